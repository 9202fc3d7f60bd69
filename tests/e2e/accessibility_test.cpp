// What a screen reader finds, with the real executable under Wine, read from this
// process through MSAA as a reader reads it: the clock's name and value, the alarm
// dialog's controls named by their labels, Esc hiding the dialog, and the tray
// icon's menu from the keyboard.
#include "E2eSupport.h"

#include <oleacc.h>
#include <shellapi.h>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// By value: MinGW's import library has a different IID_IAccessible than Wine.
const IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

struct Read {
    bool found = false;
    std::wstring name, value;
};

Read ReadAccessible(HWND window) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Read read;
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                          reinterpret_cast<void**>(&accessible))) ||
        !accessible)
        return read;
    read.found = true;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(accessible->get_accName(self, &text)) && text) read.name = text;
    SysFreeString(text);
    text = nullptr;
    if (SUCCEEDED(accessible->get_accValue(self, &text)) && text) read.value = text;
    SysFreeString(text);
    accessible->Release();
    return read;
}

std::wstring TimeNow() {
    wchar_t text[128] = {};
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, text, 128);
    return text;
}

TEST_F(RunningClock, AScreenReaderReadsTheClocksNameAndTheTimeItShows) {
    const std::wstring before = TimeNow();
    const Read clock = ReadAccessible(m_clock);
    const std::wstring after = TimeNow();
    ASSERT_TRUE(clock.found);
    EXPECT_EQ(clock.name, L"Deskdancer") << "the application title";
    EXPECT_TRUE(clock.value == before || clock.value == after)
        << "the time in the locale's long format: " << Narrow(clock.value) << ", now " << Narrow(after);
}

// The tray icon's notifications as the shell sends them with version 4: the event in
// the low word of lParam, the icon's identifier in the high word. The icon is the
// row after the player in the clock's design, so its identifier follows the player's.
void SendTrayEvent(HWND clock, UINT event) {
    const HWND player = ChildOfClass(clock, L"DeskDancerMovieHost");
    const WORD icon = static_cast<WORD>(GetDlgCtrlID(player) + 1);
    PostMessageW(clock, kTrayCallback, 0, MAKELPARAM(event, icon));
}

HWND OpenAlarmDialogByKeyboard(const App& app, HWND clock) {
    SendTrayEvent(clock, NIN_KEYSELECT);  // Enter on the icon
    if (!WaitFor([] { return OpenMenuWindow() != nullptr; }, 5000)) return nullptr;
    PressKey(L'A');  // the access key of "Alarm Clock"
    return app.WaitForWindowTitled(L"Alarm Clock", 5000);
}

TEST_F(RunningClock, TheTrayMenuOpensFromTheKeyboardAndTheDialogIsNamedAndClosesWithEsc) {
    // The context-menu key opens the menu; Esc closes it unchosen.
    SendTrayEvent(m_clock, WM_CONTEXTMENU);
    ASSERT_TRUE(WaitFor([] { return OpenMenuWindow() != nullptr; }, 5000)) << "the context-menu key";
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([] { return OpenMenuWindow() == nullptr; }, 3000));

    // Enter on the icon, then the item's access key.
    const HWND dialog = OpenAlarmDialogByKeyboard(m_app, m_clock);
    ASSERT_TRUE(dialog) << "Enter on the icon, then A";

    // Each control by its label, as a reader announces it on focus.
    struct Named {
        const wchar_t* className;
        const wchar_t* name;
    };
    const Named controls[] = {{L"SysDateTimePick32", L"Time:"}, {L"Edit", L"Tips:"}, {L"Button", L"Enabled"}};
    for (const Named& control : controls) {
        const HWND window = ChildOfClass(dialog, control.className);
        ASSERT_TRUE(window) << Narrow(control.className);
        const Read read = ReadAccessible(window);
        EXPECT_TRUE(read.found) << Narrow(control.className);
        EXPECT_EQ(read.name, control.name) << Narrow(control.className);
    }

    SetForegroundWindow(dialog);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, 3000));
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }, 3000)) << "Esc hides the dialog";
    EXPECT_TRUE(m_app.Running()) << "and only hides it";
}

}  // namespace
