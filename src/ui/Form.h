// A form: one top-level window built from a design table, with its controls, its
// font and colours at the monitor's DPI, and the message routing its controls need.
// Program windows derive from it (class TForm1 : public ui::Form) and add their
// controls as members and their handlers as member functions. Not here: creating
// forms and the event loop (Application does both).
#pragma once

#include "ui/Control.h"
#include "ui/Design.h"
#include "ui/Handles.h"
#include "ui/Window.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Form : public Window {
public:
    Form() = default;
    // Destroys the window, quietly: the derived form's controls are gone by then.
    ~Form() override;

    UINT Dpi() const { return m_dpi; }
    HFONT Font() const { return m_font.get(); }
    int Scale(int value96) const;
    bool IsMain() const { return m_isMain; }

    // Shows the form (centred on the desktop the first time, if so designed, or on
    // one monitor where that would put it across two) or, if it is on screen
    // already, brings it to the front. After a display change, and when shown
    // again, a form left where no monitor shows it comes back onto one. A hidden
    // form other than the main one gets its window and controls then, or at
    // HandleNeeded if sooner.
    void Show();
    void HandleNeeded();
    void Hide();
    bool Visible() const;
    // Asks the form to close: the main form ends the program, any other only hides.
    // The main form lets the session end (log-off, shutdown) and ends the program
    // with it.
    void Close();

    // Moves the window into or out of the topmost band; nothing else about it changes.
    void SetFormStyle(FormStyle style);
    FormStyle GetFormStyle() const { return m_style; }
    // Out of the way of a full-screen program: the window goes behind everything and
    // out of the topmost band until it steps back, whatever its form style; stepping
    // back puts it in the band its form style says. Not activated, moved or resized.
    void StepAside(bool aside);
    bool SteppedAside() const { return m_steppedAside; }

    void SetCaption(std::wstring_view caption);
    std::wstring Caption() const;

    // Colours of the form's surface and text: the design's, else the theme's, else the system's.
    COLORREF BackColor() const;
    COLORREF TextColor() const;

    // The control with that child-window identifier, or nullptr.
    Control* ControlById(int id) const;

    // Re-reads the theme: title bar, colours, repaint.
    void ApplyTheme();

protected:
    // A form class may handle a message itself, passing the rest on to Form::OnMessage.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class Application;

    struct Entry {
        Control* control;
        ResolvedRow row;
    };

    void Build(const FormSettings& settings, std::function<void()> onCreate, std::vector<ResolvedRow> rows, bool isMain,
               bool onTaskBar, HWND owner);
    void Create();
    void CreateWindowForDesign(bool onTaskBar, HWND owner);
    void CreateControls();
    const Entry* LabelOf(const Entry& entry) const;
    void ApplyTabOrder();
    void RebuildFont();
    void SizeToDesign();
    void PlaceFirst();
    void Layout();
    void OnDpiChanged(UINT dpi, const RECT* suggested);
    // What the controls hold of the system (the tray icon, hooks) goes back, as
    // when the window is destroyed; the window itself stays.
    void ReleaseControls() noexcept;
    bool RouteToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    FormSettings m_settings{};
    std::function<void()> m_onCreate;
    std::vector<Entry> m_entries;
    UniqueFont m_font;
    UINT m_dpi = 96;
    FormStyle m_style = fsNormal;
    bool m_steppedAside = false;
    bool m_isMain = false;
    bool m_positioned = false;  // has been placed once; afterwards it stays where it was left
    bool m_created = false;     // the window and controls exist (or failed to)
    bool m_onTaskBar = false;
    HWND m_owner = nullptr;
};

}  // namespace ui
