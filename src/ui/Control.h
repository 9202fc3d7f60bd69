// The base of every control a design row can name. A control is inert until its
// form builds it from its row; windowed controls then own a child window of the
// form (destroyed with it), the others (timer, menu, tray icon) live on messages of
// the form's window. Not here: any particular kind (see Controls.h).
#pragma once

#include "ui/Design.h"
#include "ui/Error.h"
#include "ui/Window.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace ui {

class Form;

class Control : public Window {
public:
    // Handle(): the control's child window; nullptr for a control without one, or before creation.
    Form* Owner() const { return m_form; }
    // The control's identifier in its form: its child window's, or the one a control
    // without a window is known by to the system (the tray icon's, say).
    int Id() const { return m_id; }

    virtual void SetEnabled(bool enabled);
    virtual bool Enabled() const;
    virtual void SetVisible(bool visible);
    virtual bool Visible() const;
    void SetText(std::wstring_view text);
    std::wstring Text() const;
    // The name screen readers announce for a control without a caption of its own:
    // its label's text (the form gives it). Empty: the system's own answer.
    void SetAccessibleName(std::wstring name) { m_accessibleName = std::move(name); }
    const std::wstring& AccessibleName() const { return m_accessibleName; }

protected:
    friend class Form;

    // Builds the control from its row; the form's window exists.
    virtual void Create(Form& form, const ResolvedRow& row) = 0;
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
    // For our own window classes (RegisterChildClass), ownClass hands this control to
    // the window as lpCreateParams, so that its messages come to OnMessage.
    void CreateChild(Form& form, const ResolvedRow& row, const wchar_t* className, DWORD style, DWORD exStyle = 0,
                     bool ownClass = false);
    // Runs the bound handler (if any); errors go to the caller.
    void Fire() const {
        if (m_onEvent) m_onEvent();
    }

    // Windows of our own classes keep the font the form gives them, for WM_GETFONT.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    Form* m_form = nullptr;
    HFONT m_childFont = nullptr;
    int m_id = 0;
    std::function<void()> m_onEvent;
    std::wstring m_accessibleName;
};

// Registers a window class of ours for child controls, once, with `style` beside
// CS_DBLCLKS; their messages come to the control's OnMessage (see Window).
void RegisterChildClass(const wchar_t* name, HCURSOR cursor, UINT style = 0);

}  // namespace ui
