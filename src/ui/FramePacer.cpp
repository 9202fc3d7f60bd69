// The frame pacer; see FramePacer.h.
#include "ui/FramePacer.h"

#include <algorithm>
#include <cmath>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace ui {

namespace {
constexpr UINT kFrameMessage = WM_APP + 0x101;
constexpr UINT_PTR kWindowTimerId = 0x4d51;
}  // namespace

FramePacer::FramePacer() { QueryPerformanceFrequency(&m_frequency); }

FramePacer::~FramePacer() { SetTarget(nullptr); }

double FramePacer::Now() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(m_frequency.QuadPart);
}

void FramePacer::SetTarget(HWND window) {
    if (!window) EndThread();
    m_target = window;
}

void FramePacer::Start() {
    if (!m_target.load()) return;
    m_running = true;
    if (!m_stop) m_stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_timer) {
        m_timer.reset(
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
        if (!m_timer) m_timer.reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    }
    m_useWindowTimer = !m_timer || !m_stop;
    if (!m_useWindowTimer && !m_thread.joinable()) {
        ResetEvent(m_stop.get());
        m_thread = std::thread([this] { Loop(); });
    }
    Schedule(Now());
}

void FramePacer::Stop() {
    m_running = false;
    if (HWND target = m_target.load()) KillTimer(target, kWindowTimerId);
    if (m_timer) CancelWaitableTimer(m_timer.get());
}

void FramePacer::EndThread() {
    Stop();
    if (m_thread.joinable()) {
        SetEvent(m_stop.get());
        m_thread.join();
    }
    m_framePending = false;
}

void FramePacer::Schedule(double when) {
    m_due = when;
    HWND target = m_target.load();
    if (!std::isfinite(when)) {  // nothing will change by itself
        if (m_useWindowTimer && target)
            KillTimer(target, kWindowTimerId);
        else if (m_timer)
            CancelWaitableTimer(m_timer.get());
        return;
    }
    const double wait = std::max(0.0, when - Now());
    if (m_useWindowTimer) {
        if (target)
            SetTimer(target, kWindowTimerId,
                     std::max<UINT>(USER_TIMER_MINIMUM, static_cast<UINT>(std::ceil(wait * 1000))), nullptr);
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -std::max<LONGLONG>(1, std::llround(wait * 1e7));  // relative, in 100 ns
    SetWaitableTimer(m_timer.get(), &due, 0, nullptr, nullptr, FALSE);
}

bool FramePacer::IsFrame(UINT message, WPARAM wParam) {
    if (message == kFrameMessage) {
        m_framePending = false;
        return true;
    }
    return message == WM_TIMER && wParam == kWindowTimerId;
}

void FramePacer::Loop() {
    const HANDLE handles[] = {m_stop.get(), m_timer.get()};
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1) return;
        // One frame message in flight at a time.
        HWND target = m_target.load();
        if (target && !m_framePending.exchange(true))
            if (!PostMessageW(target, kFrameMessage, 0, 0)) m_framePending = false;
    }
}

}  // namespace ui
