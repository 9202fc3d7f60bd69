// Monitors, work areas and the placing of windows; see Placement.h.
#include "ui/Placement.h"

#include "ui/Dpi.h"

namespace ui {

namespace {

// Turns Win32 rectangles into the plain boxes of the placement rules and back, so the arithmetic
// stays there and the system calls here. Monitors are read afresh for each question and passed to
// the rules with a size or a window's frame. The answer returns to the caller as a corner or goes
// straight to SetWindowPos. Nothing is kept between calls.
Box ToBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const Box& b) { return {b.left, b.top, b.right, b.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM param) noexcept {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A monitor that cannot be read is left out; TRUE lets the enumeration go on to the next.
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    try {
        reinterpret_cast<std::vector<Monitor>*>(param)->push_back(
            {ToBox(info.rcMonitor), ToBox(info.rcWork), (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    } catch (...) {
        return FALSE;  // out of memory: the monitors found so far
    }
    return TRUE;
}

}  // namespace

std::vector<Monitor> Monitors() {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.empty()) {
        const RECT work = WorkAreaOf(nullptr);
        monitors.push_back({ToBox(work), ToBox(work), true});
    }
    return monitors;
}

RECT WorkAreaOf(HWND window) {
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    // If this call fails too, the caller gets an empty rectangle at 0,0.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

POINT CenteredIn(const RECT& area, SIZE size) {
    const Spot corner = CentredIn(ToBox(area), size.cx, size.cy);
    return {corner.x, corner.y};
}

POINT FirstPlaceFor(SIZE size) {
    const Spot corner = FirstPlace(Monitors(), size.cx, size.cy);
    return {corner.x, corner.y};
}

bool BringBackOnScreen(HWND window) {
    RECT frame{};
    // A minimised or maximised window's frame is not its normal place, so moving by it would be
    // wrong.
    if (!window || !GetWindowRect(window, &frame) || IsIconic(window) || IsZoomed(window)) return false;
    const bool tool = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    const int grip = SystemMetricForDpi(tool ? SM_CYSMCAPTION : SM_CYCAPTION, DpiForWindow(window));
    const RECT back = ToRect(Rescued(Monitors(), ToBox(frame), grip));
    // Rescued hands back the same frame when enough of it shows, so equality means there is
    // nothing to move.
    if (EqualRect(&back, &frame)) return false;
    SetWindowPos(window, nullptr, back.left, back.top, back.right - back.left, back.bottom - back.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    return true;
}

}  // namespace ui
