// Per-monitor DPI: the one scaling helper for 96-dpi design values, and the DPI
// functions of Windows 10 that the Vista headers hide, loaded at run time with the
// system DPI as the fallback on older systems. Not here: what a form does on a DPI
// change (Form does that).
#pragma once

#include <windows.h>

namespace ui {

inline constexpr UINT kDesignDpi = 96;
// Messages newer than the headers we compile against.
inline constexpr UINT kWmDpiChanged = 0x02E0;
inline constexpr UINT kWmGetDpiScaledSize = 0x02E4;

// A 96-dpi design value at the given DPI (rounded like MulDiv).
int Scale(int value96, UINT dpi);

// The DPI of the screen: what the system uses for windows that do not say better.
UINT SystemDpi();
// The DPI of the monitor the window is on (the system DPI before Windows 10).
UINT DpiForWindow(HWND window);
// The window rectangle around a client rectangle, with the frame measured at that DPI.
RECT AdjustWindowRectForDpi(const RECT& client, DWORD style, DWORD exStyle, UINT dpi);
int SystemMetricForDpi(int index, UINT dpi);
// The menu, caption and message fonts at that DPI.
NONCLIENTMETRICSW NonClientMetricsForDpi(UINT dpi);

// Makes the process per-monitor aware (v2, else v1, else system aware) when no
// manifest has done it already. Harmless when one has.
void EnableDpiAwareness();

}  // namespace ui
