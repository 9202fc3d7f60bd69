// Whether the foreground window is a full-screen program (a game, a video, a
// presentation) on the monitor the clock is on, so that the clock can step out
// of its way. Portable: no Windows headers, tested natively; the clock window
// gathers the facts from the system.
#pragma once

#include <string>

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// What the clock reads about the foreground window.
struct ForegroundWindow {
    ScreenRect frame;        // the window rectangle, on screen
    ScreenRect client;       // the client area, on screen
    bool captioned = false;  // it has a title bar
    bool visible = false;    // shown and not minimised
    bool ours = false;       // one of this program's windows
    std::wstring className;  // the window class, for the shell's own windows
};

// True when the window covers the whole monitor rectangle (not only its work
// area) and is not the desktop, the task bar or one of ours. A maximised window
// with a title bar is not full screen even where it overlaps the monitor's
// edges: its client area does not reach the top of the monitor.
bool IsFullScreenOn(const ForegroundWindow& window, const ScreenRect& monitor);
