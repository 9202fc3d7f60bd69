// The full-screen rule; see FullScreen.h.
#include "app/FullScreen.h"

#include <cwctype>

namespace {

// Edges may coincide: a frame from -8 to 1928 covers a monitor from 0 to 1920, and so does an
// exact fit.
bool Covers(const ScreenRect& outer, const ScreenRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

bool SameClass(const std::wstring& name, const wchar_t* shellClass) {
    size_t i = 0;
    for (; i < name.size() && shellClass[i]; ++i)
        if (std::towlower(name[i]) != std::towlower(shellClass[i])) return false;
    // Both must end together, so neither "Worker" nor "WorkerW2" matches "WorkerW".
    return i == name.size() && !shellClass[i];
}

// The desktop and the task bars: the shell makes them as large as a monitor.
bool IsShellWindow(const std::wstring& className) {
    for (const wchar_t* shellClass : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (SameClass(className, shellClass)) return true;
    return false;
}

}  // namespace

bool IsFullScreenOn(const ForegroundWindow& window, const ScreenRect& monitor) {
    if (!window.visible || window.ours || IsShellWindow(window.className)) return false;
    // MonitorOf returns all zeros when it fails, and a frame around the origin would cover that.
    if (monitor.right <= monitor.left || monitor.bottom <= monitor.top) return false;
    if (!Covers(window.frame, monitor)) return false;
    // With a title bar, a client top of 23 on a monitor starting at 0 fails here.
    return !window.captioned || Covers(window.client, monitor);
}
