// FramePacer: wakes a window for its next frame. The GUI thread's message loop waits
// on a waitable timer (high-resolution where Windows has one, see LoopWatch) and
// posts one frame message at a time to the window, so a busy GUI thread skips frames
// instead of queueing them. Without a waitable timer, and while a loop that is not
// ours runs the messages (a menu, a message box, moving the window), the window's own
// timer stands in, at the system tick's mercy. The
// owner says when the next frame is due, in seconds of Now(). Any animated control
// can use it. Not here: what a frame draws, or whether anybody can see it (Audience).
#pragma once

#include "ui/Handles.h"
#include "ui/LoopWatch.h"

#include <windows.h>

#include <optional>

namespace ui {

class FramePacer {
public:
    FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;
    ~FramePacer();

    // The window that gets the frames (nullptr: none; ends pacing).
    void SetTarget(HWND window);

    // Starts pacing with a frame at once; Stop cancels what is due.
    void Start();
    void Stop();
    bool Running() const { return m_running; }

    // The next frame at `when` (seconds of Now(), never earlier than now); infinity:
    // none until the next Schedule.
    void Schedule(double when);
    double Due() const { return m_due; }

    // For the target's message handler: whether the message is a frame from the
    // pacer (the next may then be posted).
    bool IsFrame(UINT message, WPARAM wParam);

    // The monotonic clock the pacer counts in, in seconds.
    double Now() const;

private:
    void End();
    void Signalled();

    LARGE_INTEGER m_frequency{};
    UniqueKernelHandle m_timer;
    std::optional<LoopWatch> m_watch;
    HWND m_target = nullptr;
    bool m_framePending = false;
    bool m_running = false;
    bool m_windowTimerSet = false;
    double m_due = 0;
};

}  // namespace ui
