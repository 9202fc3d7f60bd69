// The clock on a desk of two monitors side by side, with the real executable
// under Wine on the private two-monitor X server (tests/wine/two-monitors.sh):
// where its windows first appear, how a window left where no monitor is comes
// back, and full-screen programs on either monitor. DESKDANCER_DESK names the
// layout the server was started with: "equal" (two 1280x800 monitors) or "wide"
// (a 1280x800 primary with a 1920x1080 monitor to its right).
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace e2e;

std::wstring Desk() {
    wchar_t desk[32] = {};
    GetEnvironmentVariableW(L"DESKDANCER_DESK", desk, 32);
    return desk;
}

bool Inside(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The monitor that holds all of the window, or -1.
int MonitorHolding(const std::vector<Screen>& monitors, const RECT& frame) {
    for (size_t i = 0; i < monitors.size(); ++i)
        if (Inside(monitors[i].area, frame)) return static_cast<int>(i);
    return -1;
}

RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Where a form of ours must first appear: on two equal monitors the rectangle
// spanning both would put it across the seam, so it is centred on one monitor's
// work area; beside a larger monitor the design's place (the desktop's centre) is
// wholly on the larger one, and it stays there.
void ExpectFirstPlace(const std::vector<Screen>& monitors, HWND window, const char* what) {
    SCOPED_TRACE(what);
    const RECT frame = FrameOf(window);
    const int holder = MonitorHolding(monitors, frame);
    ASSERT_GE(holder, 0) << "wholly on one monitor";
    const RECT centre = Desk() == L"equal" ? monitors[static_cast<size_t>(holder)].work : VirtualScreen();
    EXPECT_NEAR(frame.left + frame.right, centre.left + centre.right, 2);
    EXPECT_NEAR(frame.top + frame.bottom, centre.top + centre.bottom, 2);
    if (Desk() == L"wide") {
        EXPECT_EQ(holder, 1) << "on the larger monitor";
    }
}

class TwoMonitors : public RunningClock {
protected:
    void SetUp() override {
        RunningClock::SetUp();
        m_monitors = Monitors();
        ASSERT_EQ(m_monitors.size(), 2u) << "run on the two-monitor server, with DESKDANCER_DESK set";
        ASSERT_TRUE(Desk() == L"equal" || Desk() == L"wide");
    }
    std::vector<Screen> m_monitors;
};

TEST_F(TwoMonitors, TheClockAndTheAlarmDialogFirstAppearWhollyOnOneMonitor) {
    ExpectFirstPlace(m_monitors, m_clock, "the clock");
    HWND dialog = ChooseAlarmClock(m_app);
    ASSERT_TRUE(dialog);
    ExpectFirstPlace(m_monitors, dialog, "the alarm dialog");
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, 2000));
    SavePng(Capture(VirtualScreen()), L"e2e_two_monitors_" + Desk());
}

TEST_F(TwoMonitors, AClockLeftWhereNoMonitorIsComesBackAfterADisplayChange) {
    const RECT desk = VirtualScreen();
    SetWindowPos(m_clock, nullptr, desk.right + 300, desk.bottom + 300, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(MonitorHolding(m_monitors, FrameOf(m_clock)), -1) << "moved where no monitor is";
    const SIZE size{FrameOf(m_clock).right - FrameOf(m_clock).left, FrameOf(m_clock).bottom - FrameOf(m_clock).top};

    const auto changed = std::chrono::steady_clock::now();
    SendMessageTimeoutW(m_clock, WM_DISPLAYCHANGE, 32, MAKELPARAM(desk.right - desk.left, desk.bottom - desk.top),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    const auto onAWorkArea = [&] {
        for (const Screen& m : m_monitors)
            if (Inside(m.work, FrameOf(m_clock))) return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(onAWorkArea, 1000)) << "back on a monitor within a second";
    std::printf("back on a monitor %.2f s after the display change\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - changed).count());
    const RECT back = FrameOf(m_clock);
    EXPECT_EQ(back.right - back.left, size.cx) << "its size kept";
    EXPECT_EQ(back.bottom - back.top, size.cy);
    EXPECT_TRUE(Topmost(m_clock));
}

TEST_F(TwoMonitors, AFullScreenProgramSendsTheClockAsideOnlyOnTheClocksOwnMonitor) {
    const int own = MonitorHolding(m_monitors, FrameOf(m_clock));
    ASSERT_GE(own, 0);
    const Screen& other = m_monitors[own == 0 ? 1 : 0];
    {
        FrontWindow program(FrontWindow::kFullScreen, other.area);
        ASSERT_EQ(GetForegroundWindow(), program.Handle());
        Pump(2200);  // the clock looks once a second: two looks at least
        EXPECT_TRUE(Topmost(m_clock)) << "a full-screen program on the other monitor leaves it on top";
    }
    FrontWindow program(FrontWindow::kFullScreen, m_monitors[static_cast<size_t>(own)].area);
    ASSERT_EQ(GetForegroundWindow(), program.Handle());
    EXPECT_TRUE(PumpUntil([&] { return !Topmost(m_clock); }, 2500)) << "one on its own monitor sends it aside";
    program.Close();
    EXPECT_TRUE(PumpUntil([&] { return Topmost(m_clock); }, 1500)) << "and it is back when that one goes";
}

}  // namespace
