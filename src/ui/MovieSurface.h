// What the movie host hands to the player: painting, resizing and the pointer.
// Implemented by the player side; the host owns nothing of it. Coordinates and sizes
// are pixels of the host's client area (the monitor's DPI already applied).
#pragma once

#include <windows.h>

namespace ui {

class MovieSurface {
public:
    virtual ~MovieSurface() = default;
    // The client area is now this large (also called once when attached).
    virtual void Resize(int width, int height) = 0;
    // Paint the whole client area (width x height from the last Resize) into dc.
    virtual void Paint(HDC dc) = 0;
    virtual void PointerMove(int x, int y) = 0;
    // The pointer left the client area.
    virtual void PointerLeave() = 0;
};

}  // namespace ui
