// The alarm dialog from the tray menu to the reminder, with the real
// executable under Wine.
#include "E2eSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

struct Dialog {
    HWND window, check, picker, edit;
};

Dialog Controls(HWND window) {
    return {window, ChildOfClass(window, L"Button"), ChildOfClass(window, L"SysDateTimePick32"),
            ChildOfClass(window, L"Edit")};
}

bool Checked(HWND check) { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Arms the alarm a few seconds ahead with a reminder, as a user would: tick
// "Enabled", set the time, type the tips, close the dialog.
SYSTEMTIME Arm(const App& app, const Dialog& d, const std::wstring& tips, int secondsAhead) {
    ClickOn(d.check);
    EXPECT_TRUE(WaitFor([&] { return Checked(d.check); }, 3000));
    EXPECT_TRUE(IsWindowEnabled(d.picker)) << "\"Enabled\" enables the picker";
    EXPECT_TRUE(IsWindowEnabled(d.edit)) << "and the tips";

    SYSTEMTIME when = LocalTimeIn(secondsAhead);
    when.wYear = 2019;  // the date never matters
    when.wMonth = 4;
    when.wDay = 18;
    RemotePicker(app.Process(), d.picker).Set(when);

    ClickOn(d.edit);
    SendMessageW(d.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    TypeText(tips);
    EXPECT_TRUE(WaitFor([&] { return TextOf(d.edit) == tips; }, 3000));
    PostMessageW(d.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(d.window); }, 3000)) << "closing only hides it";
    return when;
}

TEST_F(RunningClock, AlarmFromTheTrayMenuToTheReminderAndBack) {

    HWND window = ChooseAlarmClock(m_app);
    ASSERT_TRUE(window) << "\"Alarm Clock\" shows the dialog";
    const Dialog d = Controls(window);
    ASSERT_TRUE(d.check && d.picker && d.edit);

    // Centred on the desktop, in its initial state.
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_NEAR(frame.left + frame.right,
                2 * GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN), 2);
    EXPECT_NEAR(frame.top + frame.bottom,
                2 * GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN), 2);
    EXPECT_FALSE(Checked(d.check));
    EXPECT_FALSE(IsWindowEnabled(d.picker));
    EXPECT_FALSE(IsWindowEnabled(d.edit));
    EXPECT_EQ(TextOf(d.edit), L"");
    const SYSTEMTIME initial = RemotePicker(m_app.Process(), d.picker).Get();
    EXPECT_EQ(initial.wHour * 10000 + initial.wMinute * 100 + initial.wSecond, 143650);
    SavePng(Settled(frame), L"e2e_alarm_dialog");

    // Choosing "Alarm Clock" again leaves one dialog, in front.
    ASSERT_EQ(ChooseAlarmClock(m_app), window);
    int dialogs = 0;
    for (HWND w : m_app.VisibleWindows()) dialogs += TextOf(w) == L"Alarm Clock";
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(GetForegroundWindow(), window);

    Arm(m_app, d, L"Tea is ready", 4);
    EXPECT_TRUE(Topmost(m_clock));

    HWND box = WaitForMessageBox(m_app.Id(), 20000);
    ASSERT_TRUE(box) << "the alarm fires";
    EXPECT_EQ(TextOf(box), L"Deskdancer") << "captioned with the title";
    EXPECT_EQ(MessageBoxText(box), L"Alarm:Tea is ready");
    EXPECT_FALSE(Topmost(m_clock)) << "the m_clock steps out of the topmost band meanwhile";
    EXPECT_TRUE(Topmost(box)) << "the reminder is in front";
    RECT boxFrame{};
    GetWindowRect(box, &boxFrame);
    SavePng(Capture(boxFrame), L"e2e_alarm_message");
    // Typing on as it appears does not dismiss it unseen; a click does.
    PressKey(VK_RETURN);
    PressKey(VK_SPACE);
    Settled(boxFrame);
    EXPECT_TRUE(IsWindowVisible(box)) << "keys at once do not dismiss the reminder";
    ClickOn(FindWindowExW(box, nullptr, L"Button", nullptr));  // OK
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return Topmost(m_clock); }, 3000)) << "and is back on top after OK";

    // Next time the dialog shows the disarmed state, with the tips kept.
    ASSERT_EQ(ChooseAlarmClock(m_app), window);
    EXPECT_FALSE(Checked(d.check));
    EXPECT_FALSE(IsWindowEnabled(d.picker));
    EXPECT_FALSE(IsWindowEnabled(d.edit));
    EXPECT_EQ(TextOf(d.edit), L"Tea is ready");

    // An empty reminder reads "Alarm:".
    Arm(m_app, d, L"", 3);
    box = WaitForMessageBox(m_app.Id(), 20000);
    ASSERT_TRUE(box);
    EXPECT_EQ(MessageBoxText(box), L"Alarm:");
    PostMessageW(box, WM_COMMAND, IDOK, 0);

    // The poster window never showed.
    for (HWND w : m_app.VisibleWindows())
        EXPECT_TRUE(w == m_clock || w == window || w == box) << Narrow(ClassOf(w)) << " " << Narrow(TextOf(w));
}

}  // namespace
