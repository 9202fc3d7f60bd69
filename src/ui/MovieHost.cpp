// MovieHost; see MovieHost.h.
#include "ui/MovieHost.h"

#include "ui/Form.h"
#include "ui/Handles.h"
#include "ui/Theme.h"

#include <windowsx.h>

namespace ui {

namespace {
// Forwards a child window's size, painting and pointer movement to the attached surface, and fills
// the window with the form's back colour while none is attached. Attaching passes on the current
// size before a repaint is asked for, so the surface knows its dimensions by its first Paint;
// WM_SIZE keeps them in step afterwards.
constexpr wchar_t kMovieHostClass[] = L"DeskDancerMovieHost";
}

void MovieHost::Create(Form& form, const ResolvedRow& row) {
    RegisterChildClass(kMovieHostClass, LoadCursorW(nullptr, IDC_ARROW), CS_OWNDC);
    ResolvedRow bare = row;
    bare.text = L"";
    CreateChild(form, bare, kMovieHostClass, 0, 0, true);
    m_ownDc = GetDC(m_window);
}

SIZE MovieHost::ClientSize() const {
    RECT client{};
    // Without a window the size stays 0 x 0, and SetSurface passes that on.
    if (m_window) GetClientRect(m_window, &client);
    return {client.right, client.bottom};
}

void MovieHost::SetSurface(MovieSurface* surface) {
    m_surface = surface;
    if (m_surface) {
        SIZE size = ClientSize();
        m_surface->Resize(size.cx, size.cy);
    }
    Invalidate();
}

void MovieHost::Invalidate() const {
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

LRESULT MovieHost::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // everything is painted in WM_PAINT
    case WM_PAINT: {
        PaintDc paint(m_window);
        if (m_surface) {
            m_surface->Paint(paint.get());
        } else {
            RECT client{};
            GetClientRect(m_window, &client);
            FillRect(paint.get(), &client, CachedBrush(m_form->BackColor()));
        }
        return 0;
    }
    case WM_SIZE:
        if (m_surface) m_surface->Resize(LOWORD(lParam), HIWORD(lParam));
        InvalidateRect(m_window, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (!m_tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_window, 0};
            m_tracking = TrackMouseEvent(&track) != FALSE;
        }
        if (m_surface) m_surface->PointerMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_NCDESTROY:
        m_ownDc = nullptr;  // it goes with the window
        return Control::OnMessage(message, wParam, lParam);
    case WM_MOUSELEAVE:
        m_tracking = false;
        if (m_surface) m_surface->PointerLeave();
        return 0;
    default:
        return Control::OnMessage(message, wParam, lParam);
    }
}

}  // namespace ui
