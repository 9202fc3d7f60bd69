// The frame pacer; see FramePacer.h.
#include "ui/FramePacer.h"

#include <algorithm>
#include <cmath>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Arms one timer for the next frame and turns its expiry into a message to the target window.
// Start schedules a frame at once; the target recognises it with IsFrame, draws, and calls
// Schedule for the next. Schedule picks between the waitable timer and the window's own timer.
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
    // Ends pacing while m_target is still known, because killing the window timer needs it.
    if (!window) End();
    m_target = window;
}

void FramePacer::Start() {
    if (!m_target) return;
    m_running = true;
    if (!m_timer) {
        m_timer.reset(
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
        // Windows versions without high-resolution timers refuse the flag above, so an ordinary
        // auto-reset timer is tried next.
        if (!m_timer) m_timer.reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    }
    // When the loop stops or starts servicing the timer, what is due moves over.
    if (m_timer && !m_watch)
        m_watch.emplace(
            m_timer.get(), [this] { Signalled(); },
            [this] {
                if (m_running) Schedule(m_due);
            });
    Schedule(Now());
}

// Leaves m_framePending alone, since a posted frame may still be in the queue; IsFrame clears it.
void FramePacer::Stop() {
    m_running = false;
    if (m_windowTimerSet && m_target) KillTimer(m_target, kWindowTimerId);
    m_windowTimerSet = false;
    if (m_timer) CancelWaitableTimer(m_timer.get());
}

void FramePacer::End() {
    Stop();
    m_watch.reset();
    m_framePending = false;
}

// At most one timer stays armed. A wait of 0.0165 s becomes 17 ms on the window timer or -165000
// on the waitable one.
void FramePacer::Schedule(double when) {
    m_due = when;
    const bool windowTimer = !m_timer || !LoopWatch::Serviced();
    if (!std::isfinite(when) || !windowTimer) {
        if (m_windowTimerSet && m_target) KillTimer(m_target, kWindowTimerId);
        m_windowTimerSet = false;
    }
    if (!std::isfinite(when) || windowTimer) {
        if (m_timer) CancelWaitableTimer(m_timer.get());
    }
    if (!std::isfinite(when)) return;  // nothing will change by itself
    const double wait = std::max(0.0, when - Now());
    if (windowTimer) {
        if (m_target) {
            // This timer repeats until it is killed or set again.
            SetTimer(m_target, kWindowTimerId,
                     std::max<UINT>(USER_TIMER_MINIMUM, static_cast<UINT>(std::ceil(wait * 1000))), nullptr);
            m_windowTimerSet = true;
        }
        return;
    }
    LARGE_INTEGER due;
    // At least 1, so the value stays negative and therefore relative.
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

// The timer went off: one frame message in flight at a time.
void FramePacer::Signalled() {
    if (m_running && m_target && !m_framePending) {
        m_framePending = true;
        // A failed post clears the flag, or no further frame would ever be posted.
        if (!PostMessageW(m_target, kFrameMessage, 0, 0)) m_framePending = false;
    }
}

}  // namespace ui
