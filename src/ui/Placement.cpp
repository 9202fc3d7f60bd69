// Desktop, work areas and centring; see Placement.h.
#include "ui/Placement.h"

#include <algorithm>

namespace ui {

// Asks the system for the desktop and work areas and works out centred positions in virtual-screen
// coordinates, which can be negative left of or above the primary monitor.
RECT DesktopRect() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

RECT WorkAreaOf(HWND window) {
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// In an area from 0 to 1000, a box 400 wide starts at 300; one 1200 wide would start at -100 and
// is held at 0.
POINT CenteredIn(const RECT& area, SIZE size) {
    return {std::max<LONG>(area.left, area.left + (area.right - area.left - size.cx) / 2),
            std::max<LONG>(area.top, area.top + (area.bottom - area.top - size.cy) / 2)};
}

}  // namespace ui
