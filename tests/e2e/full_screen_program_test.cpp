// The clock and full-screen programs, with the real executable under Wine: a
// window of this test program covering the whole screen in front sends the clock
// out of the topmost band and to sleep; when it goes, the clock is back on top and
// drawing; a maximised window with a title bar changes nothing.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace e2e;

// CPU time the process has used so far, user and kernel, in seconds: what a task
// manager reads.
double CpuSeconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// Whether the clock draws: its client area changes within a couple of seconds.
bool Drawing(HWND clock) {
    const Picture before = Capture(ClientOnScreen(clock));
    return PumpUntil([&] { return DifferingShare(before, Capture(ClientOnScreen(clock))) > 0.001; }, 2500);
}

TEST_F(RunningClock, StepsAsideForAFullScreenProgramAndSleepsThenComesBackOnTopAtOnce) {
    ASSERT_TRUE(Topmost(m_clock));
    FrontWindow program(FrontWindow::kFullScreen, PrimaryMonitor());
    ASSERT_EQ(GetForegroundWindow(), program.Handle()) << "the full-screen window has the foreground";
    EXPECT_TRUE(PumpUntil([&] { return !Topmost(m_clock); }, 2500)) << "the clock left the topmost band";
    Pump(1200);  // the frame under way when it stepped aside, and the start's last work, done

    // Measured from outside, as a task manager would, over a few seconds.
    const double cpuBefore = CpuSeconds(m_app.Process());
    const auto wallBefore = std::chrono::steady_clock::now();
    Pump(4000);
    const double cpuAfter = CpuSeconds(m_app.Process());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    ASSERT_GT(cpuBefore, 0.0) << "the process's times are readable (it used some CPU to start)";
    const double share = (cpuAfter - cpuBefore) / wall;
    std::printf("stepped aside: %.2f %% of one core over %.1f s\n", 100 * share, wall);
    // One look a second. The 32-bit release runs emulated here, every instruction
    // of it and of its Wine about twenty times dearer: 1.7 % measured where the
    // 64-bit build takes 0.5 to 1.5 %.
    const double bound = sizeof(void*) == 4 ? 0.05 : 0.02;
    EXPECT_LT(share, bound) << "asleep behind the full-screen program";
    EXPECT_FALSE(Topmost(m_clock)) << "still out of the way";

    program.Close();
    const auto gone = std::chrono::steady_clock::now();
    // Within a second; the half second more is for the emulated 32-bit run.
    EXPECT_TRUE(PumpUntil([&] { return Topmost(m_clock); }, 1500)) << "back on top when the program went";
    const double back = std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count();
    std::printf("back on top %.2f s after the full-screen window went\n", back);
    EXPECT_TRUE(Drawing(m_clock)) << "and drawing again";
    SavePng(Capture(ClientOnScreen(m_clock)), L"e2e_full_screen_back");
}

TEST_F(RunningClock, AMaximisedWindowInFrontChangesNothing) {
    FrontWindow program(FrontWindow::kMaximised, PrimaryMonitor());
    ASSERT_EQ(GetForegroundWindow(), program.Handle());
    ASSERT_TRUE(IsZoomed(program.Handle()));
    Pump(2500);  // two looks at least
    EXPECT_TRUE(Topmost(m_clock));
    EXPECT_TRUE(Drawing(m_clock));
    SavePng(Capture(ClientOnScreen(m_clock)), L"e2e_full_screen_maximised_behind");
}

}  // namespace
