// DPI helpers; see Dpi.h. Every newer function is looked up once, from user32 or
// shcore, so that the program still starts where they do not exist.
#include "ui/Dpi.h"

#include "ui/Handles.h"
#include "ui/SystemLibrary.h"

#include <initializer_list>

namespace ui {

namespace {

using DpiAwarenessContext = HANDLE;
// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _PER_MONITOR_AWARE.
const DpiAwarenessContext kPerMonitorV2 = reinterpret_cast<DpiAwarenessContext>(-4);
const DpiAwarenessContext kPerMonitorV1 = reinterpret_cast<DpiAwarenessContext>(-3);

// A pointer left null means the system lacks that function, so callers test it before use and take
// an older path instead.
struct DpiFunctions {
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
    UINT(WINAPI* getDpiForSystem)() = nullptr;
    BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
    int(WINAPI* getSystemMetricsForDpi)(int, UINT) = nullptr;
    BOOL(WINAPI* systemParametersInfoForDpi)(UINT, UINT, void*, UINT, UINT) = nullptr;
    BOOL(WINAPI* setProcessDpiAwarenessContext)(DpiAwarenessContext) = nullptr;
    HRESULT(WINAPI* setProcessDpiAwareness)(int) = nullptr;  // shcore, Windows 8.1
    BOOL(WINAPI* setProcessDpiAware)() = nullptr;            // Vista

    DpiFunctions() {
        // GetModuleHandleW adds no reference, so there is nothing to free. user32 is already
        // loaded, since this code also calls it directly.
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        LoadFunction(user32, "GetDpiForWindow", getDpiForWindow);
        LoadFunction(user32, "GetDpiForSystem", getDpiForSystem);
        LoadFunction(user32, "AdjustWindowRectExForDpi", adjustWindowRectExForDpi);
        LoadFunction(user32, "GetSystemMetricsForDpi", getSystemMetricsForDpi);
        LoadFunction(user32, "SystemParametersInfoForDpi", systemParametersInfoForDpi);
        LoadFunction(user32, "SetProcessDpiAwarenessContext", setProcessDpiAwarenessContext);
        LoadFunction(user32, "SetProcessDPIAware", setProcessDpiAware);
    }
};

// The static is built on the first call, so the lookups run once, even if several threads arrive
// together.
const DpiFunctions& Functions() {
    static const DpiFunctions functions;
    return functions;
}

}  // namespace

// MulDiv multiplies in 64 bits and rounds to the nearest whole number: 15 at 144 DPI is 22.5 and
// becomes 23.
int Scale(int value96, UINT dpi) { return MulDiv(value96, static_cast<int>(dpi), kDesignDpi); }

UINT SystemDpi() {
    if (Functions().getDpiForSystem) return Functions().getDpiForSystem();
    // Without GetDpiForSystem the screen's device context gives the DPI; if there is none, or it
    // reports 0, the design's 96 is used.
    WindowDc screen(nullptr);
    const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

// A null window, a missing function and the 0 that GetDpiForWindow returns for an invalid handle
// all end at the system DPI.
UINT DpiForWindow(HWND window) {
    if (window && Functions().getDpiForWindow) {
        UINT dpi = Functions().getDpiForWindow(window);
        if (dpi) return dpi;
    }
    return SystemDpi();
}

// FALSE means the window has no menu bar. The older call cannot take a DPI, so there the frame
// keeps its system size and dpi has no effect. The result's left and top may be negative; callers
// use its width and height.
RECT AdjustWindowRectForDpi(const RECT& client, DWORD style, DWORD exStyle, UINT dpi) {
    RECT rect = client;
    if (Functions().adjustWindowRectExForDpi)
        Functions().adjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return rect;
}

int SystemMetricForDpi(int index, UINT dpi) {
    if (Functions().getSystemMetricsForDpi) return Functions().getSystemMetricsForDpi(index, dpi);
    // A metric of 17 at a system DPI of 96 becomes 26 at 144 (25.5, rounded).
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

NONCLIENTMETRICSW NonClientMetricsForDpi(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // On success the fonts are already sized for dpi and must not be scaled again below.
    if (Functions().systemParametersInfoForDpi &&
        Functions().systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // Scale the system's fonts from the system DPI to the one asked for.
    UINT system = SystemDpi();
    // lfHeight may be negative, and MulDiv keeps the sign: -12 at 96 becomes -18 at 144. The other
    // sizes in the structure stay at the system DPI.
    for (LOGFONTW* font : {&metrics.lfMenuFont, &metrics.lfMessageFont, &metrics.lfCaptionFont,
                           &metrics.lfSmCaptionFont, &metrics.lfStatusFont})
        font->lfHeight = MulDiv(font->lfHeight, static_cast<int>(dpi), static_cast<int>(system));
    return metrics;
}

// Tries the newest interface first and stops at the first that settles the matter. Call it before
// the first window is created, because awareness cannot be changed freely afterwards.
void EnableDpiAwareness() {
    const DpiFunctions& f = Functions();
    if (f.setProcessDpiAwarenessContext) {
        // A system that knows only v1 refuses v2, hence the second try.
        if (f.setProcessDpiAwarenessContext(kPerMonitorV2) || f.setProcessDpiAwarenessContext(kPerMonitorV1)) return;
        if (GetLastError() == ERROR_ACCESS_DENIED) return;  // already set, by the manifest or earlier
    }
    if (HMODULE shcore = LoadSystemLibrary(L"shcore.dll")) {
        decltype(f.setProcessDpiAwareness) setAwareness = nullptr;
        LoadFunction(shcore, "SetProcessDpiAwareness", setAwareness);
        // PROCESS_PER_MONITOR_DPI_AWARE; shcore stays loaded for the process's life.
        if (setAwareness) {
            // The result is ignored: a refusal because awareness is already set needs no further
            // step.
            setAwareness(2);
            return;
        }
    }
    if (f.setProcessDpiAware) f.setProcessDpiAware();
}

}  // namespace ui
