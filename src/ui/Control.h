// The base of every control a design row can name. A control is inert until its
// form builds it from its row; windowed controls then own a child window of the
// form (destroyed with it), the others (timer, menu, tray icon) live on messages of
// the form's window. Not here: any particular kind (see Controls.h).
#pragma once

#include "ui/Design.h"
#include "ui/Error.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace ui {

class Form;

class Control {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    // The control's child window; nullptr for a control without one, or before creation.
    HWND Handle() const { return m_window; }
    Form* Owner() const { return m_form; }

    virtual void SetEnabled(bool enabled);
    virtual bool Enabled() const;
    virtual void SetVisible(bool visible);
    virtual bool Visible() const;
    void SetText(std::wstring_view text);
    std::wstring Text() const;

protected:
    friend class Form;
    template <class T> friend LRESULT CALLBACK ChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Builds the control from its row; the form's window exists.
    virtual void Create(Form& form, const ControlSpec& spec) = 0;
    // Windowed controls, routed by the child's identifier.
    virtual void OnCommand(WORD /*code*/) {}
    virtual bool OnNotify(NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
    // A brush for WM_CTLCOLOR*, having set the DC's colours; nullptr: the system's.
    virtual HBRUSH OnCtlColor(HDC /*dc*/) { return nullptr; }
    // Messages of the form's own window, offered to every control in design order.
    virtual bool OnFormMessage(UINT /*message*/, WPARAM, LPARAM, LRESULT& /*result*/) { return false; }
    // The form's DPI changed: fonts are rebuilt, the form lays out afterwards.
    virtual void OnDpiChanged() {}
    // The form's window is being destroyed.
    virtual void OnDestroy() {}

    // Creates the control's child window at its scaled place, with the form's font.
    // `param` reaches the window as lpCreateParams (for our own window classes).
    void CreateChild(Form& form, const ControlSpec& spec, const wchar_t* className, DWORD style, DWORD exStyle = 0,
                     void* param = nullptr);
    // Runs the bound handler (if any); errors go to the caller.
    void Fire() const {
        if (m_onEvent) m_onEvent();
    }

    Form* m_form = nullptr;
    HWND m_window = nullptr;
    HFONT m_childFont = nullptr;  // windows of our own classes: the form's font
    int m_id = 0;
    std::function<void()> m_onEvent;
};

// Registers a window class of ours for child controls, once; the procedure is
// ChildWindowProc<T>, which hands messages to T::HandleMessage inside one try/catch.
void RegisterChildClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor);

template <class T> LRESULT CALLBACK ChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ui

namespace ui {

template <class T> LRESULT CALLBACK ChildWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    try {
        LRESULT result = 0;
        if (self->HandleMessage(window, message, wParam, lParam, result)) return result;
        // Our classes keep the font the form gives them, for WM_GETFONT.
        if (message == WM_SETFONT) {
            self->m_childFont = reinterpret_cast<HFONT>(wParam);
            return 0;
        }
        if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(self->m_childFont);
    } catch (...) {
        ReportError(std::current_exception());
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ui
