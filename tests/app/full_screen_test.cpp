// The rule that decides when the clock steps out of a full-screen program's way,
// on the windows and monitors a desktop has.
#include "app/FullScreen.h"

#include <gtest/gtest.h>

namespace {

constexpr ScreenRect kLeftMonitor{-1920, 0, 0, 1080};
constexpr ScreenRect kMainMonitor{0, 0, 2560, 1440};
constexpr ScreenRect kMainWorkArea{0, 0, 2560, 1392};  // a 48-pixel task bar at the bottom

ForegroundWindow Borderless(ScreenRect r) { return {r, r, false, true, false, L"GameWindow"}; }

// A maximised window with a title bar: its frame overhangs the work area by 8 pixels.
ForegroundWindow Maximised(ScreenRect work) {
    const ScreenRect frame{work.left - 8, work.top - 8, work.right + 8, work.bottom + 8};
    const ScreenRect client{work.left, work.top + 23, work.right, work.bottom};
    return {frame, client, true, true, false, L"Notepad"};
}

struct Case {
    const char* what;
    ForegroundWindow window;
    ScreenRect monitor;
    bool fullScreen;
};

TEST(FullScreen, OnlyAProgramCoveringTheClocksWholeMonitorCounts) {
    ForegroundWindow hidden = Borderless(kMainMonitor);
    hidden.visible = false;
    ForegroundWindow ours = Borderless(kMainMonitor);
    ours.ours = true;
    ForegroundWindow desktop = Borderless(kMainMonitor);
    desktop.className = L"WorkerW";
    ForegroundWindow progman = Borderless(kMainMonitor);
    progman.className = L"progman";
    ForegroundWindow taskBar = Borderless(kMainMonitor);
    taskBar.className = L"Shell_TrayWnd";
    ForegroundWindow captionedFull = Borderless(kMainMonitor);  // a presentation in full screen keeps its style bits
    captionedFull.captioned = true;
    ForegroundWindow edged = Borderless(kMainMonitor);  // a sunken client edge inside a full-monitor frame
    edged.client = {2, 2, 2558, 1438};

    const Case cases[] = {
        {"borderless window the size of the monitor", Borderless(kMainMonitor), kMainMonitor, true},
        {"larger than the monitor", Borderless({-1, -1, 2561, 1441}), kMainMonitor, true},
        {"one pixel short", Borderless({0, 0, 2560, 1439}), kMainMonitor, false},
        {"only the work area", Borderless(kMainWorkArea), kMainMonitor, false},
        {"maximised with a task bar", Maximised(kMainWorkArea), kMainMonitor, false},
        {"maximised without a task bar", Maximised(kMainMonitor), kMainMonitor, false},
        {"full screen on the other monitor", Borderless(kLeftMonitor), kMainMonitor, false},
        {"full screen on the left monitor, clock there too", Borderless(kLeftMonitor), kLeftMonitor, true},
        {"spanning both monitors", Borderless({-1920, 0, 2560, 1440}), kMainMonitor, true},
        {"captioned but its client fills the monitor", captionedFull, kMainMonitor, true},
        {"a thin client edge inside a full frame", edged, kMainMonitor, true},
        {"hidden or minimised", hidden, kMainMonitor, false},
        {"one of the clock's own windows", ours, kMainMonitor, false},
        {"the desktop", desktop, kMainMonitor, false},
        {"the desktop, class name in other case", progman, kMainMonitor, false},
        {"the task bar", taskBar, kMainMonitor, false},
        {"no monitor known", Borderless(kMainMonitor), ScreenRect{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFullScreenOn(c.window, c.monitor), c.fullScreen) << c.what;
}

}  // namespace
