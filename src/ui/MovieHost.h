// MovieHost: a child window (usually aligned to the client area) that hands its
// painting, size and pointer movement to a MovieSurface. Not here: the player.
#pragma once

#include "ui/Control.h"
#include "ui/MovieSurface.h"

namespace ui {

class MovieHost : public Control {
public:
    // Attaches the surface (not owned; nullptr detaches) and tells it the size.
    void SetSurface(MovieSurface* surface);
    // Asks for a repaint, e.g. when the player has a new frame.
    void Invalidate() const;
    SIZE ClientSize() const;
    // The window's own device context, kept for its lifetime: frames are blitted
    // to it without taking and releasing a DC each time (nullptr before Create).
    HDC OwnDc() const { return m_ownDc; }

protected:
    void Create(Form& form, const ResolvedRow& row) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    MovieSurface* m_surface = nullptr;
    HDC m_ownDc = nullptr;    // the class's CS_OWNDC: never released
    bool m_tracking = false;  // TrackMouseEvent is armed for the next leave
};

}  // namespace ui
