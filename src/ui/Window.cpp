// The one message dispatch; see Window.h.
#include "ui/Window.h"

#include "ui/CommonControls.h"
#include "ui/Error.h"
#include "ui/LoopWatch.h"

#include <exception>

namespace ui {

namespace {
// Procedure and id together name the subclass, so setting and removing must use the same one; a
// second Subclass on the same control would replace the first object's pointer rather than stack
// on it.
constexpr UINT_PTR kSubclassId = 0x4444;  // "DD"
}

Window::~Window() { Detach(); }

// Can be called repeatedly: with no window left it returns null. Both window procedures call it at
// WM_NCDESTROY, the destructor calls it again.
HWND Window::Detach() {
    // A window that goes in mid-loop gets no exit message here; with one menu loop still counted,
    // this makes the one Leave that balances its Enter.
    for (; m_foreignLoops > 0; --m_foreignLoops) LoopWatch::ForeignLoop::Leave();
    HWND window = m_window;
    if (!window) return nullptr;
    if (m_subclassed)
        commoncontrols::RemoveWindowSubclass(window, &Window::SubclassProc, kSubclassId);
    else if (GetWindowLongPtrW(window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    m_subclassed = false;
    m_window = nullptr;
    return window;
}

void Window::RegisterClass(WNDCLASSEXW windowClass) {
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Window::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // A name already registered is left as it is, so the first caller's cursor, icons and style
    // hold.
    if (GetClassInfoExW(windowClass.hInstance, windowClass.lpszClassName, &existing)) return;
    if (!RegisterClassExW(&windowClass)) ThrowLastError(L"RegisterClassExW", windowClass.lpszClassName);
}

void Window::Subclass(HWND window) {
    if (!commoncontrols::SetWindowSubclass(window, &Window::SubclassProc, kSubclassId,
                                           reinterpret_cast<DWORD_PTR>(this)))
        ThrowLastError(L"SetWindowSubclass");
    // Set only after success, so a throw leaves the object unattached.
    m_window = window;
    m_subclassed = true;
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) { return CallDefault(message, wParam, lParam); }

LRESULT Window::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_subclassed ? commoncontrols::DefSubclassProc(m_window, message, wParam, lParam)
                        : DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // Windows runs the messages itself while the window is moved or sized, or its menu is open.
    if (message == WM_ENTERSIZEMOVE || message == WM_ENTERMENULOOP) {
        ++m_foreignLoops;
        LoopWatch::ForeignLoop::Enter();
    } else if ((message == WM_EXITSIZEMOVE || message == WM_EXITMENULOOP) && m_foreignLoops > 0) {
        // An exit whose enter was not seen here is ignored, keeping the count from going below
        // zero.
        --m_foreignLoops;
        LoopWatch::ForeignLoop::Leave();
    }
    try {
        return OnMessage(message, wParam, lParam);
    } catch (...) {
        ReportError(std::current_exception());
        // The failed message counts as answered with 0, which for WM_NCCREATE makes the window's
        // creation fail.
        return 0;
    }
}

LRESULT CALLBACK Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (self) {
            // Set before Dispatch, so OnMessage and CallDefault already have the handle during
            // WM_NCCREATE.
            self->m_window = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = self->Dispatch(message, wParam, lParam);
    // Detached after Dispatch, so OnMessage still has its handle for this last message; the object
    // must therefore outlive that call.
    if (message == WM_NCDESTROY) self->Detach();
    return result;
}

LRESULT CALLBACK Window::SubclassProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) noexcept {
    auto* self = reinterpret_cast<Window*>(data);
    const LRESULT result = self->Dispatch(message, wParam, lParam);
    if (message == WM_NCDESTROY) self->Detach();
    return result;
}

}  // namespace ui
