// Where a window goes on a desk of one or more monitors, as plain arithmetic on
// rectangles: the first place of a form, and the way back for a window that a
// display change left (nearly) nowhere. Portable, and tested natively; Placement.h
// reads the monitors from the system and moves the windows.
#pragma once

#include <vector>

namespace ui {

// A rectangle in screen pixels, right and bottom exclusive.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const Box&, const Box&) = default;
};

struct Spot {
    int x = 0, y = 0;
    friend bool operator==(const Spot&, const Spot&) = default;
};

struct Monitor {
    Box area;  // the whole monitor
    Box work;  // what the task bar and app bars leave of it
    bool primary = false;
};

// The rectangle spanning all monitors.
Box DesktopBox(const std::vector<Monitor>& monitors);

// The top-left corner that centres a box of that size in `area`, kept within the
// area's left and top edges when the box is larger.
Spot CentredIn(const Box& area, int width, int height);

// A window's first place: centred on the rectangle spanning all monitors, kept
// within its left and top edges, wherever that puts it wholly on one monitor.
// Where it would straddle monitors (or stand partly where none is), it is centred
// on the work area of the monitor that would hold most of it; on a tie, the one
// nearest the desktop's centre, then the primary.
Spot FirstPlace(const std::vector<Monitor>& monitors, int width, int height);

// The window's rectangle after a display change: unchanged while at least `grip`
// pixels of it (a title bar's height) in both directions are left on some
// monitor's work area; otherwise moved onto the work area of the nearest monitor,
// as little as it takes, and made smaller only where it does not fit there.
Box Rescued(const std::vector<Monitor>& monitors, const Box& window, int grip);

}  // namespace ui
