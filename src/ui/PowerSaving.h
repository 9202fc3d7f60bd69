// PowerSaving: whether Windows asks programs to save power now: battery saver
// (Windows 10) or energy saver (Windows 11) on. It reads the power status once
// when attached and then follows the system's notifications of its change; this
// is the one place the program learns it. An animated control asks it whether to
// move less. Older systems have neither, and the answer there is always no.
// Not here: what the control does about it.
#pragma once

#include <windows.h>

namespace ui {

class PowerSaving {
public:
    PowerSaving() = default;
    PowerSaving(const PowerSaving&) = delete;
    PowerSaving& operator=(const PowerSaving&) = delete;
    ~PowerSaving() { Detach(); }

    // Reads the power status and registers the window for the notifications of its
    // change; Detach undoes it.
    void Attach(HWND window);
    void Detach();

    // For the window's message handler: true when the message told of a change of
    // the answer's inputs; `handled` with `result` when it is answered here.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled, LRESULT& result);

    bool On() const { return m_energySaverKnown ? m_energySaver : m_batterySaver; }

private:
    void ReadStatus();

    bool m_batterySaver = false;
    bool m_energySaver = false;
    bool m_energySaverKnown = false;  // Windows 11 tells of energy saver, which then rules
    HPOWERNOTIFY m_batterySaverNotification = nullptr;
    HPOWERNOTIFY m_energySaverNotification = nullptr;
};

}  // namespace ui
