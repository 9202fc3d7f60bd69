// Window: the one way messages reach our code. Every window of ours derives from
// it: forms, controls of our own window classes, and system controls we subclass
// for behaviour of our own. Each message goes to the virtual OnMessage behind one
// try/catch that hands any error to the application's handler, so no exception
// ever crosses a window procedure. `this` travels in lpCreateParams for our
// classes (stored at WM_NCCREATE, cleared at WM_NCDESTROY; earlier messages such
// as WM_GETMINMAXINFO go to DefWindowProc), and in the subclass data for system
// controls. It also tells LoopWatch while Windows runs a loop of its own for the
// window (moving or sizing it, its menus). Not here: what any window does with its
// messages.
#pragma once

#include <windows.h>

namespace ui {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Detaches from the window (it is not destroyed: a child goes with its parent,
    // a form destroys its own window).
    virtual ~Window();

    HWND Handle() const { return m_window; }

    // Registers a window class of ours (once) whose messages come to OnMessage.
    // `windowClass` needs only the name, cursor, icons and style; the procedure and
    // instance are filled in. Create windows of it with this object as lpCreateParams.
    static void RegisterClass(WNDCLASSEXW windowClass);

protected:
    // Every message of the window. The default passes it on to the window's default
    // procedure (DefWindowProc, or the system control's own for a subclassed one).
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);

    // Routes a system control's messages (a window created elsewhere) to OnMessage.
    void Subclass(HWND window);
    bool Subclassed() const { return m_subclassed; }

    // Stops routing messages here and hands the window back to the caller.
    HWND Detach();

    HWND m_window = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self) noexcept;
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    bool m_subclassed = false;
    int m_foreignLoops = 0;  // entered and not yet left
};

}  // namespace ui
