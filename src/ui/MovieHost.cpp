// MovieHost; see MovieHost.h.
#include "ui/MovieHost.h"

#include "ui/Form.h"
#include "ui/Handles.h"
#include "ui/Theme.h"

#include <windowsx.h>

namespace ui {

namespace {
constexpr wchar_t kMovieHostClass[] = L"DeskDancerMovieHost";
}

void MovieHost::Create(Form& form, const ControlSpec& spec) {
    RegisterChildClass(kMovieHostClass, &ChildWindowProc<MovieHost>, LoadCursorW(nullptr, IDC_ARROW));
    ControlSpec bare = spec;
    bare.text = {};
    CreateChild(form, bare, kMovieHostClass, 0, 0, this);
}

SIZE MovieHost::ClientSize() const {
    RECT client{};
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

bool MovieHost::HandleMessage(HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_ERASEBKGND:
        result = 1;  // everything is painted in WM_PAINT
        return true;
    case WM_PAINT: {
        PaintDc paint(window);
        if (m_surface) {
            m_surface->Paint(paint.get());
        } else {
            RECT client{};
            GetClientRect(window, &client);
            FillRect(paint.get(), &client, CachedBrush(m_form->BackColor()));
        }
        result = 0;
        return true;
    }
    case WM_SIZE:
        if (m_surface) m_surface->Resize(LOWORD(lParam), HIWORD(lParam));
        InvalidateRect(window, nullptr, FALSE);
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        if (!m_tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            m_tracking = TrackMouseEvent(&track) != FALSE;
        }
        if (m_surface) m_surface->PointerMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        result = 0;
        return true;
    case WM_MOUSELEAVE:
        m_tracking = false;
        if (m_surface) m_surface->PointerLeave();
        result = 0;
        return true;
    default:
        return false;
    }
}

}  // namespace ui
