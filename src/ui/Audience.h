// Audience: is anybody watching a window? Not when its top-level window is hidden or
// minimised, the session is locked, the display is off, or the window has stepped
// aside for a full-screen program (its owner says so). An animated control asks
// it before drawing, and it says when the answer may have changed. Not here: what
// the control does about it.
#pragma once

#include <windows.h>

namespace ui {

class Audience {
public:
    Audience() = default;
    Audience(const Audience&) = delete;
    Audience& operator=(const Audience&) = delete;
    ~Audience() { Detach(); }

    // Registers the window for session and display notifications; Detach undoes it.
    void Attach(HWND window);
    void Detach();

    // For the window's message handler: true when the message told something about
    // the audience (the answer may have changed); `handled` with `result` when the
    // message is answered here.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled, LRESULT& result);

    // The window has stepped out of the way of a full-screen program: nobody looks
    // at it until it steps back.
    void StepAside(bool aside) { m_steppedAside = aside; }
    bool SteppedAside() const { return m_steppedAside; }

    // On screen and not stepped aside.
    bool Watching() const { return !m_steppedAside && OnScreen(); }
    // Shown, not minimised, the session unlocked and the display on.
    bool OnScreen() const;

private:
    HWND m_window = nullptr;
    bool m_sessionLocked = false;
    bool m_displayOff = false;
    bool m_steppedAside = false;
    bool m_sessionNotification = false;
    HPOWERNOTIFY m_displayNotification = nullptr;
};

}  // namespace ui
