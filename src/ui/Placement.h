// Where windows go: the monitors as the system has them, a form's first place and
// the way back for a window a display change left (nearly) nowhere, by the rules
// of PlacementRule.h. Not here: sizes (Dpi.h), or when to move (the forms decide).
#pragma once

#include "ui/PlacementRule.h"

#include <windows.h>

#include <vector>

namespace ui {

// Every monitor of the desktop now; one made of the work area if none can be read.
std::vector<Monitor> Monitors();
// The work area of the monitor that holds the window (the primary one for nullptr).
RECT WorkAreaOf(HWND window);
// The top-left corner that centres a box of that size in `area`, kept within the
// area's left and top edges when the box is larger.
POINT CenteredIn(const RECT& area, SIZE size);

// Where a form's window of that size goes when first shown.
POINT FirstPlaceFor(SIZE size);
// Moves the top-level window back onto a monitor's work area if a title bar's
// height of it is no longer on any; true when it moved.
bool BringBackOnScreen(HWND window);

}  // namespace ui
