// The standard controls a design row can name: label, single-line edit, check box
// and time-of-day picker, each a system control with our colours. Not here: the
// controls without a window of their own (Timer.h, Menu.h, TrayIcon.h) and our own
// window classes (Image.h, MovieHost.h).
#pragma once

#include "ui/Control.h"

#include <memory>

namespace ui {

// A fixed-size text; clickable (hand cursor) when a handler is bound. Its own
// colours win over the theme's.
class Label : public Control {
protected:
    void Create(Form& form, const ResolvedRow& row) override;
    void OnCommand(WORD code) override;
    HBRUSH OnCtlColor(HDC dc) override;
    bool OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    Color m_color{};
    Color m_textColor{};
    bool m_clickable = false;
};

// A single-line text box, drawn in the theme's field colours with a border of ours.
class Edit : public Control {
protected:
    void Create(Form& form, const ResolvedRow& row) override;
    HBRUSH OnCtlColor(HDC dc) override;
    // Subclassed: our border over the system's, under a theme.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Color m_color{};
    Color m_textColor{};
};

// A check box whose handler runs on every change of its state, by the user or by
// SetChecked. Under a theme we draw it ourselves (custom draw), so that the box
// follows the theme too.
class CheckBox : public Control {
public:
    bool Checked() const;
    void SetChecked(bool checked);
    // Shows the state without running the handler: for a program that has already
    // done what the handler would do.
    void ShowChecked(bool checked);

protected:
    void Create(Form& form, const ResolvedRow& row) override;
    void OnCommand(WORD code) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    HBRUSH OnCtlColor(HDC dc) override;

private:
    void Draw(HDC dc, const RECT& bounds, UINT state) const;
    COLORREF Back() const;
    COLORREF Fore() const;
    Color m_color{};
    Color m_textColor{};
};

// The system date-time picker in time mode (locale format, fields edited in place,
// spin buttons). Its value is a full date and time. Under a theme it is painted in
// the theme's field colours, as the tips box is, spin buttons included; what it
// does, answers and tells stays the system's.
class DateTimePicker : public Control {
public:
    DateTimePicker();
    ~DateTimePicker() override;
    DateTime Value() const;
    void SetValue(const DateTime& value);

protected:
    void Create(Form& form, const ResolvedRow& row) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Spin;
    void PaintThemed(HDC target, const struct Theme& theme);
    std::wstring ShownText() const;
    std::unique_ptr<Spin> m_spin;
};

}  // namespace ui
