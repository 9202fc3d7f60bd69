// Who is watching; see Audience.h.
#include "ui/Audience.h"

#include <wtsapi32.h>

#include <cstring>

namespace ui {

namespace {
// The console display's state (Windows 8 and later) and the monitor's power
// (Vista and 7): 0 off, 1 on, 2 dimmed.
const GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
const GUID kMonitorPowerOn = {0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};
}  // namespace

void Audience::Attach(HWND window) {
    // Drops earlier registrations first, so attaching again, even to another window, leaves none
    // behind.
    Detach();
    m_window = window;
    m_sessionNotification = WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
    m_displayNotification =
        RegisterPowerSettingNotification(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    // The older setting is asked for only when the newer one is refused, so one handle at most is
    // held and one field is enough.
    if (!m_displayNotification)
        m_displayNotification = RegisterPowerSettingNotification(window, &kMonitorPowerOn, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void Audience::Detach() {
    // Needs m_window, which is therefore cleared last. The cleared fields make a second Detach
    // harmless, as when the destructor follows an explicit call.
    if (m_sessionNotification) WTSUnRegisterSessionNotification(m_window);
    if (m_displayNotification) UnregisterPowerSettingNotification(m_displayNotification);
    m_sessionNotification = false;
    m_displayNotification = nullptr;
    m_window = nullptr;
}

bool Audience::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled, LRESULT& result) {
    handled = false;
    if (message == WM_WTSSESSION_CHANGE) {
        if (wParam == WTS_SESSION_LOCK)
            m_sessionLocked = true;
        else if (wParam == WTS_SESSION_UNLOCK)
            m_sessionLocked = false;
        // Reported for other session changes too; the caller merely asks again. `handled` stays
        // false, so the message goes on to its usual handling.
        return true;
    }
    if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE && lParam) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        // The window may hear of other settings too (battery saver, say): not ours.
        if (!IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) &&
            !IsEqualGUID(setting->PowerSetting, kMonitorPowerOn))
            return false;
        if (setting->DataLength >= sizeof(DWORD)) {
            DWORD state;
            std::memcpy(&state, setting->Data, sizeof state);
            // Only 0 counts as off: 1 (on) and 2 (dimmed) both leave the display watchable.
            m_displayOff = state == 0;
        }
        handled = true;
        result = TRUE;
        return true;
    }
    return false;
}

bool Audience::OnScreen() const {
    // Hiding and minimising happen to the top-level window, so a child control asks about its
    // root. Before Attach and after Detach there is no window, and the answer is false.
    HWND top = m_window ? GetAncestor(m_window, GA_ROOT) : nullptr;
    return top && IsWindowVisible(top) && !IsIconic(top) && !m_sessionLocked && !m_displayOff;
}

}  // namespace ui
