// Where windows go: the desktop (all monitors), a monitor's work area, and the one
// centring rule. Not here: sizes (Dpi.h) or moving windows (their owners do).
#pragma once

#include <windows.h>

namespace ui {

// The rectangle spanning all monitors.
RECT DesktopRect();
// The work area of the monitor that holds the window (the primary one for nullptr).
RECT WorkAreaOf(HWND window);
// The top-left corner that centres a box of that size in `area`, kept within the
// area's left and top edges when the box is larger.
POINT CenteredIn(const RECT& area, SIZE size);

}  // namespace ui
