// Where windows go on desks of one or more monitors: the first place of a form
// and the way back after a display change, without Windows.
#include "ui/PlacementRule.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ui {
std::ostream& operator<<(std::ostream& out, const Spot& s) { return out << "(" << s.x << ", " << s.y << ")"; }
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}
}  // namespace ui

namespace {

using ui::Box;
using ui::Monitor;
using ui::Spot;

// A monitor whose task bar takes `bar` pixels off its bottom.
Monitor Screen(int left, int top, int width, int height, bool primary = false, int bar = 40) {
    return {{left, top, left + width, top + height}, {left, top, left + width, top + height - bar}, primary};
}

// The clock window at 96 dpi: 603 x 295 inside a thin tool-window frame.
constexpr int kClockWidth = 611, kClockHeight = 320;

struct FirstPlaceCase {
    const char* what;
    std::vector<Monitor> monitors;
    int width, height;
    Spot expected;
};

void CheckFirstPlaces(const std::vector<FirstPlaceCase>& cases) {
    for (const FirstPlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::FirstPlace(c.monitors, c.width, c.height), c.expected);
    }
}

TEST(PlacementRule, FirstPlaceIsTheDesktopsCentreWhereverThatIsOnOneMonitor) {
    CheckFirstPlaces({
        {"one monitor: the design's place, though the task bar is not counted",
         {Screen(0, 0, 1280, 1024, true)},
         kClockWidth,
         kClockHeight,
         {334, 352}},
        {"a small primary with a larger monitor to its right: wholly on the larger one",
         {Screen(0, 0, 1280, 800, true), Screen(1280, 0, 1920, 1080)},
         kClockWidth,
         kClockHeight,
         {1294, 380}},
        {"a monitor left of the primary: the desktop's centre falls on the primary",
         {Screen(-1280, 0, 1280, 1024), Screen(0, 0, 1920, 1080, true)},
         kClockWidth,
         kClockHeight,
         {14, 380}},
        {"three in a row: the middle one",
         {Screen(0, 0, 1280, 1024, true), Screen(1280, 0, 1280, 1024), Screen(2560, 0, 1280, 1024)},
         kClockWidth,
         kClockHeight,
         {1614, 352}},
        {"larger than the only monitor: kept within its left and top edges",
         {Screen(0, 0, 800, 600, true)},
         1000,
         700,
         {0, 0}},
    });
}

TEST(PlacementRule, FirstPlaceThatWouldStraddleMonitorsIsTheWorkAreaCentreOfTheOneHoldingMost) {
    CheckFirstPlaces({
        {"two equal monitors: 306 pixels on the left one, 305 on the right",
         {Screen(0, 0, 1280, 800, true), Screen(1280, 0, 1280, 800)},
         kClockWidth,
         kClockHeight,
         {334, 220}},
        {"the same with the primary on the right: the left one still holds more",
         {Screen(0, 0, 1280, 800), Screen(1280, 0, 1280, 800, true)},
         kClockWidth,
         kClockHeight,
         {334, 220}},
        {"an even width splits evenly: the primary, on the right",
         {Screen(0, 0, 1280, 800), Screen(1280, 0, 1280, 800, true)},
         600,
         300,
         {1280 + 340, 230}},
        {"a monitor above the primary, split evenly: the primary",
         {Screen(0, -1080, 1920, 1080), Screen(0, 0, 1920, 1080, true)},
         kClockWidth,
         300,
         {654, 370}},
        {"monitors of different heights: where no monitor is counts for none",
         {Screen(0, 0, 1800, 1080), Screen(1800, 0, 2040, 300, true, 0)},
         kClockWidth,
         kClockHeight,
         {594, 360}},
        {"larger than every monitor: the primary's work area, kept within its edges",
         {Screen(0, 0, 1280, 800), Screen(1280, 0, 1280, 800, true)},
         3000,
         700,
         {1280, 30}},
    });
}

TEST(PlacementRule, FirstPlaceTieGoesToTheMonitorNearestTheDesktopsCentreBeforeThePrimary) {
    // Too wide for the desktop, the window is kept within its left edge and covers
    // all four monitors alike; the two in the middle are nearer the desktop's centre
    // than the primary on the left.
    const std::vector<Monitor> monitors = {Screen(0, 0, 1000, 800, true), Screen(1000, 0, 1000, 800),
                                           Screen(2000, 0, 1000, 800), Screen(3000, 0, 1000, 800)};
    EXPECT_EQ(ui::FirstPlace(monitors, 5000, 300), (Spot{1000, 230}));
}

TEST(PlacementRule, AWindowLostAfterADisplayChangeComesBackOntoTheNearestWorkArea) {
    const std::vector<Monitor> two = {Screen(0, 0, 1280, 800, true), Screen(1280, 0, 1920, 1080)};
    const std::vector<Monitor> one = {Screen(0, 0, 1280, 800, true)};
    constexpr int kGrip = 18;  // a tool window's title bar at 96 dpi
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        Box window;
        Box expected;
    };
    const Case cases[] = {
        {"wholly on a monitor: stays", two, {1500, 100, 2111, 420}, {1500, 100, 2111, 420}},
        {"across the seam: stays", two, {1000, 100, 1611, 420}, {1000, 100, 1611, 420}},
        {"its grip's worth left at the right edge: stays", one, {1262, 100, 1873, 420}, {1262, 100, 1873, 420}},
        {"less than its grip left at the right edge: back, as little as it takes",
         one,
         {1263, 100, 1874, 420},
         {669, 100, 1280, 420}},
        {"on the monitor that went: onto the one left, its size kept",
         one,
         {2000, 500, 2611, 820},
         {669, 440, 1280, 760}},
        {"behind the task bar only: above it", one, {100, 770, 711, 1090}, {100, 440, 711, 760}},
        {"far above and left of everything", two, {-5000, -5000, -4389, -4680}, {0, 0, 611, 320}},
        {"larger than what is left: as large as its work area", one, {1400, 0, 2900, 1000}, {0, 0, 1280, 760}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::Rescued(c.monitors, c.window, kGrip), c.expected);
    }
}

}  // namespace
