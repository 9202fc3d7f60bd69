// Battery and energy saver; see PowerSaving.h.
#include "ui/PowerSaving.h"

#include <cstring>

namespace ui {

namespace {
// GUID_POWER_SAVING_STATUS (Windows 10: battery saver, 0 off, 1 on) and
// GUID_ENERGY_SAVER_STATUS (Windows 11: 0 off, 1 standard, 2 high savings).
const GUID kPowerSavingStatus = {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};
const GUID kEnergySaverStatus = {0x550e8400, 0xe29b, 0x41d4, {0xa7, 0x16, 0x44, 0x66, 0x55, 0x44, 0x00, 0x00}};
// SYSTEM_POWER_STATUS's SystemStatusFlag (Reserved1 in older headers): battery saver.
constexpr BYTE kSystemStatusBatterySaver = 1;
}  // namespace

// Detaching first keeps a second Attach from losing the earlier handles. The status is read before
// registering, so there is an answer even if a registration fails; its null handle is then skipped
// by Detach.
void PowerSaving::Attach(HWND window) {
    Detach();
    ReadStatus();
    // Each registration is also answered at once with the setting's present value.
    m_batterySaverNotification =
        RegisterPowerSettingNotification(window, &kPowerSavingStatus, DEVICE_NOTIFY_WINDOW_HANDLE);
    m_energySaverNotification =
        RegisterPowerSettingNotification(window, &kEnergySaverStatus, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void PowerSaving::Detach() {
    if (m_batterySaverNotification) UnregisterPowerSettingNotification(m_batterySaverNotification);
    if (m_energySaverNotification) UnregisterPowerSettingNotification(m_energySaverNotification);
    // Cleared so that the destructor, or another Detach, does not unregister a handle twice.
    m_batterySaverNotification = m_energySaverNotification = nullptr;
}

void PowerSaving::ReadStatus() {
    SYSTEM_POWER_STATUS status{};
    // When the call fails, the last known value stays.
    if (GetSystemPowerStatus(&status)) m_batterySaver = (status.Reserved1 & kSystemStatusBatterySaver) != 0;
}

bool PowerSaving::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled, LRESULT& result) {
    handled = false;
    if (message != WM_POWERBROADCAST) return false;
    if (wParam == PBT_APMPOWERSTATUSCHANGE) {
        ReadStatus();
        // The change is reported but handled stays false, so result is not set and the caller
        // still has the message to answer.
        return true;
    }
    if (wParam != PBT_POWERSETTINGCHANGE || !lParam) return false;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
    const bool batterySaver = IsEqualGUID(setting->PowerSetting, kPowerSavingStatus) != 0;
    const bool energySaver = IsEqualGUID(setting->PowerSetting, kEnergySaverStatus) != 0;
    if (!batterySaver && !energySaver) return false;  // another setting: somebody else's
    // Data is a byte array, hence the copy into a DWORD. A shorter payload changes no state, yet
    // the message is still answered below.
    if (setting->DataLength >= sizeof(DWORD)) {
        DWORD value;
        std::memcpy(&value, setting->Data, sizeof value);
        if (energySaver) {
            // Both 1 and 2 count as on. A value of 0 also marks the setting as known, and from
            // then on On() ignores m_batterySaver, even when that is true.
            m_energySaver = value != 0;
            m_energySaverKnown = true;
        } else {
            m_batterySaver = value != 0;
        }
    }
    handled = true;
    result = TRUE;
    return true;
}

}  // namespace ui
