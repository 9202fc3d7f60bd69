// The frame pacer; see FramePacer.h.
#include "ui/FramePacer.h"

#include "ui/Error.h"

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
constexpr UINT_PTR kWindowTimerId = 0x4d51;
// A tick of the repeating timer this close ahead may come before the loop waits.
constexpr double kTickMargin = 0.001;
// How far a frame may be from a tick of the repeating timer and still be it.
constexpr double kTickTolerance = 0.0005;
}  // namespace

FramePacer::FramePacer() { QueryPerformanceFrequency(&m_frequency); }

FramePacer::~FramePacer() { SetTarget(nullptr, nullptr); }

double FramePacer::Now() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(m_frequency.QuadPart);
}

void FramePacer::SetTarget(HWND window, std::function<void()> onFrame) {
    if (!window) End();
    m_target = window;
    m_onFrame = window ? std::move(onFrame) : nullptr;
}

void FramePacer::Start() {
    if (!m_target) return;
    m_running = true;
    if (!m_timer) {
        m_timer.reset(
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
        if (!m_timer) m_timer.reset(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    }
    // When the loop stops or starts servicing the timer, what is due moves over.
    if (m_timer && !m_watch)
        m_watch.emplace(
            m_timer.get(), [this] { RunFrame(true); },
            [this] {
                if (m_running) Schedule(m_due);
            });
    Schedule(Now());
}

void FramePacer::SetPeriod(int milliseconds) {
    m_periodMs = std::max(0, milliseconds);
    CancelTimer();
    if (m_running) Schedule(m_due);
}

void FramePacer::Stop() {
    m_running = false;
    if (m_windowTimerSet && m_target) KillTimer(m_target, kWindowTimerId);
    m_windowTimerSet = false;
    CancelTimer();
}

void FramePacer::CancelTimer() {
    if (m_timer) CancelWaitableTimer(m_timer.get());
    m_ticking = false;
}

void FramePacer::End() {
    Stop();
    m_watch.reset();
}

void FramePacer::Schedule(double when) {
    m_due = when;
    const double now = Now();
    // A frame that ran past the next one's moment while messages wait lets them go
    // first: the window's timer comes only once the queue is otherwise empty.
    const bool yield = m_inFrame && when <= now && HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0;
    const bool windowTimer = !m_timer || !LoopWatch::Serviced() || yield;
    if (!std::isfinite(when) || !windowTimer) {
        if (m_windowTimerSet && m_target) KillTimer(m_target, kWindowTimerId);
        m_windowTimerSet = false;
    }
    if (!std::isfinite(when) || windowTimer) CancelTimer();
    if (!std::isfinite(when)) return;  // nothing will change by itself
    if (windowTimer) {
        if (m_target) {
            const double wait = std::max(0.0, when - now);
            SetTimer(m_target, kWindowTimerId,
                     std::max<UINT>(USER_TIMER_MINIMUM, static_cast<UINT>(std::ceil(wait * 1000))), nullptr);
            m_windowTimerSet = true;
        }
        return;
    }
    if (NextTickIs(when, now)) return;
    const double first = std::max(when, now);
    LARGE_INTEGER due;
    due.QuadPart = -std::max<LONGLONG>(1, std::llround((first - now) * 1e7));  // relative, in 100 ns
    m_ticking = SetWaitableTimer(m_timer.get(), &due, m_periodMs, nullptr, nullptr, FALSE) && m_periodMs > 0;
    m_firstTick = first;
}

// Whether the repeating timer's next tick is at `when` with no other tick before it:
// the tick before it woke the running frame, and it is not about to come.
bool FramePacer::NextTickIs(double when, double now) const {
    if (!m_ticking || m_wokeAt < 0) return false;
    const double period = m_periodMs / 1000.0;
    const double ticks = std::round((when - m_firstTick) / period);
    const double tick = m_firstTick + ticks * period;
    return ticks >= 1 && std::abs(when - tick) < kTickTolerance && tick - period <= m_wokeAt &&
           tick - now >= kTickMargin;
}

bool FramePacer::OnMessage(UINT message, WPARAM wParam) {
    if (message != WM_TIMER || wParam != kWindowTimerId) return false;
    RunFrame(false);
    return true;
}

// One frame at a time: a frame that runs a loop of ours (an error box, say) is not
// entered again from it; it schedules the next itself.
void FramePacer::RunFrame(bool fromTimer) {
    if (!m_running || !m_onFrame || m_inFrame) return;
    m_inFrame = true;
    m_wokeAt = fromTimer ? Now() : -1;
    try {
        m_onFrame();
    } catch (...) {
        ReportError(std::current_exception());
    }
    m_wokeAt = -1;
    m_inFrame = false;
}

}  // namespace ui
