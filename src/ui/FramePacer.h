// FramePacer: wakes a window for its next frame. The GUI thread's message loop waits
// on a waitable timer (high-resolution where Windows has one, see LoopWatch) and runs
// the frame straight from that wait: no message, no trip through the window manager,
// and a busy GUI thread skips frames instead of queueing them. Without a waitable
// timer, and while a loop that is not ours runs the messages (a menu, a message box,
// moving the window), the window's own timer stands in, at the system tick's mercy.
// The owner says when the next frame is due, in seconds of Now(); a train of frames
// a period apart costs no re-arming (the timer repeats by itself), and frames slower
// than their period still leave the waiting messages their turn. Any animated
// control can use it. Not here: what a frame draws, or whether anybody can see it
// (Audience).
#pragma once

#include "ui/Handles.h"
#include "ui/LoopWatch.h"

#include <windows.h>

#include <functional>
#include <optional>

namespace ui {

class FramePacer {
public:
    FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;
    ~FramePacer();

    // The window whose frames are paced and what runs a frame, on the GUI thread
    // (nullptr: none; ends pacing). A frame that throws is reported as the window
    // procedure reports it.
    void SetTarget(HWND window, std::function<void()> onFrame);

    // Frames usually follow each other this far apart (0: no such rhythm). The
    // waitable timer then repeats at this period, and a frame scheduled one period
    // after the one that is running is already armed for.
    void SetPeriod(int milliseconds);

    // Starts pacing with a frame at once; Stop cancels what is due.
    void Start();
    void Stop();
    bool Running() const { return m_running; }

    // The next frame at `when` (seconds of Now(), never earlier than now); infinity:
    // none until the next Schedule.
    void Schedule(double when);
    double Due() const { return m_due; }

    // For the target's message handler: whether the message was the pacer's (its
    // window timer); the frame has run then.
    bool OnMessage(UINT message, WPARAM wParam);

    // The monotonic clock the pacer counts in, in seconds.
    double Now() const;

private:
    void End();
    void RunFrame(bool fromTimer);
    void CancelTimer();
    bool NextTickIs(double when, double now) const;

    LARGE_INTEGER m_frequency{};
    UniqueKernelHandle m_timer;
    std::optional<LoopWatch> m_watch;
    HWND m_target = nullptr;
    std::function<void()> m_onFrame;
    bool m_inFrame = false;
    int m_periodMs = 0;
    bool m_ticking = false;  // the waitable timer repeats from m_firstTick on
    double m_firstTick = 0;
    double m_wokeAt = -1;  // when the running frame's timer tick woke it; -1: not so woken
    bool m_running = false;
    bool m_windowTimerSet = false;
    double m_due = 0;
};

}  // namespace ui
