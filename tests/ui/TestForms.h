// The forms the tests build: one with every kind of control, laid out like the
// program's alarm dialog plus an image and a movie host; a plain second form; a
// form larger than any desktop; and one whose design cannot be built.
#pragma once

#include "ui/Ui.h"

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

namespace uitest {

// Paints a dark panel with gold digits: enough to see the host hand over painting.
class TestSurface : public ui::MovieSurface {
public:
    void Resize(int width, int height) override {
        m_width = width;
        m_height = height;
        ++resizes;
    }
    void Paint(HDC dc) override {
        RECT all{0, 0, m_width, m_height};
        HBRUSH back = CreateSolidBrush(RGB(16, 14, 12));
        FillRect(dc, &all, back);
        DeleteObject(back);
        HFONT font = CreateFontW(-m_height * 2 / 3, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(232, 199, 102));
        DrawTextW(dc, L"14 36 50", -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        DeleteObject(font);
        ++paints;
    }
    void PointerMove(int x, int y) override { moves.push_back({x, y}); }
    void PointerLeave() override { ++leaves; }

    int resizes = 0, paints = 0, leaves = 0;
    std::vector<POINT> moves;

private:
    int m_width = 0, m_height = 0;
};

class TestForm : public ui::Form {
public:
    ui::CheckBox CheckBox1;
    ui::Label Label1;
    ui::DateTimePicker DateTimePicker1;
    ui::Label Label2;
    ui::Edit Edit1;
    ui::Image Image1;
    ui::MovieHost MoviePlayer1;
    ui::Label Label3;
    ui::Label Label4;
    ui::Timer Timer1;
    ui::PopupMenu PopupMenu1;
    ui::MenuItem AlarmClock1;
    ui::MenuItem N1;
    ui::MenuItem Exit1;
    ui::TrayIcon TrayIcon1;

    void FormCreate() {
        ++creates;
        MoviePlayer1.SetSurface(&surface);
        if (onCreate) onCreate(*this);
    }
    // As the alarm dialog does: the check box arms the picker, the edit and the timer.
    void CheckBox1Click() {
        clickStates.push_back(CheckBox1.Checked());
        DateTimePicker1.SetEnabled(CheckBox1.Checked());
        Edit1.SetEnabled(CheckBox1.Checked());
        Timer1.SetEnabled(CheckBox1.Checked());
    }
    void Timer1Timer() {
        ++ticks;
        if (onTick) onTick(*this);
    }
    void Label3Click() { ++linkClicks; }
    void AlarmClock1Click() { chosen.push_back(L"AlarmClock1"); }
    void N1Click() { chosen.push_back(L"N1"); }
    void Exit1Click() { chosen.push_back(L"Exit1"); }

    TestSurface surface;
    std::vector<bool> clickStates;
    std::vector<std::wstring> chosen;
    int creates = 0, ticks = 0, linkClicks = 0;
    std::function<void(TestForm&)> onTick;
    // Set before CreateForm: runs inside the creation handler.
    inline static std::function<void(TestForm&)> onCreate;

    static const ui::Design<TestForm> kDesign;
};

inline constexpr ui::Color kMoneyGreen = ui::Rgb(192, 220, 192);
inline constexpr ui::Color kLinkBlue = ui::Rgb(0, 128, 255);

inline const ui::Design<TestForm> TestForm::kDesign{
    .form = {.caption = L"Alarm Clock",
             .clientWidth96 = 420,
             .clientHeight96 = 200,
             .border = ui::BorderStyle::Single,
             .borderIcons = ui::biSystemMenu,
             .style = ui::fsNormal,
             .position = ui::FormPosition::DesktopCenter,
             .visible = true},
    .onCreate = &TestForm::FormCreate,
    .controls = {
        {.control = &TestForm::CheckBox1,
         .bounds = {128, 8, 97, 17},
         .text = L"Enabled",
         .onEvent = &TestForm::CheckBox1Click,
         .tabOrder = 2},
        {.control = &TestForm::Label1, .bounds = {40, 43, 42, 13}, .text = L"Time:"},
        {.control = &TestForm::DateTimePicker1,
         .bounds = {88, 39, 186, 21},
         .enabled = false,
         .dateTime = {2019, 4, 18, 14, 36, 50, 927},
         .tabOrder = 0},
        {.control = &TestForm::Label2, .bounds = {40, 85, 31, 13}, .text = L"Tips:"},
        {.control = &TestForm::Edit1,
         .bounds = {88, 79, 186, 21},
         .text = L"Tea is ready",
         .enabled = false,
         .tabOrder = 1},
        {.control = &TestForm::Image1,
         .bounds = {290, 8, 120, 150},
         .resource = L"TESTPICTURE",
         .fit = {.stretch = true, .proportional = true, .center = true}},
        {.control = &TestForm::MoviePlayer1, .bounds = {10, 110, 270, 56}},
        {.control = &TestForm::Label3,
         .bounds = {0, 174, 420, 13},
         .text = L"https://deskdancer.app/",
         .align = ui::Align::Bottom,
         .textAlign = ui::TextAlign::Center,
         .color = kMoneyGreen,
         .textColor = kLinkBlue,
         .onEvent = &TestForm::Label3Click},
        {.control = &TestForm::Label4,
         .bounds = {0, 187, 420, 13},
         .text = L"(c) 2026 DeskDancer",
         .align = ui::Align::Bottom,
         .textAlign = ui::TextAlign::Center,
         .color = kMoneyGreen,
         .textColor = kLinkBlue,
         .onEvent = &TestForm::Label3Click},
        {.control = &TestForm::Timer1, .enabled = false, .onEvent = &TestForm::Timer1Timer, .interval = 50},
        {.control = &TestForm::PopupMenu1},
        {.control = &TestForm::AlarmClock1,
         .text = L"Alarm Clock",
         .onEvent = &TestForm::AlarmClock1Click,
         .link = &TestForm::PopupMenu1},
        {.control = &TestForm::N1,
         .text = L"Poster",
         .visible = false,
         .onEvent = &TestForm::N1Click,
         .link = &TestForm::PopupMenu1},
        {.control = &TestForm::Exit1, .text = L"Exit", .onEvent = &TestForm::Exit1Click, .link = &TestForm::PopupMenu1},
        {.control = &TestForm::TrayIcon1, .link = &TestForm::PopupMenu1},
    }};

// A plain sizeable form, hidden at creation, with the framework's title-bar buttons.
class SecondForm : public ui::Form {
public:
    ui::Label Label1;
    static const ui::Design<SecondForm> kDesign;
};

inline const ui::Design<SecondForm> SecondForm::kDesign{
    .form = {.caption = L"Second", .clientWidth96 = 200, .clientHeight96 = 100},
    .controls = {{.control = &SecondForm::Label1, .bounds = {8, 8, 120, 13}, .text = L"Second form"}}};

// Wider and taller than any desktop of the test bench: kept within its left and top edges.
class HugeForm : public ui::Form {
public:
    static const ui::Design<HugeForm> kDesign;
};

inline const ui::Design<HugeForm> HugeForm::kDesign{
    .form = {.caption = L"Huge", .clientWidth96 = 4000, .clientHeight96 = 3000, .visible = true}};

// Its picture does not exist: the form cannot be built.
class BrokenForm : public ui::Form {
public:
    ui::Image Image1;
    static const ui::Design<BrokenForm> kDesign;
};

inline const ui::Design<BrokenForm> BrokenForm::kDesign{
    .form = {.caption = L"Broken", .clientWidth96 = 100, .clientHeight96 = 100, .visible = true},
    .controls = {{.control = &BrokenForm::Image1, .bounds = {0, 0, 100, 100}, .resource = L"NO_SUCH_PICTURE"}}};

// Its picture is there but is no PNG: found when the form is built, decoded only
// when shown.
class HiddenPictureForm : public ui::Form {
public:
    ui::Image Image1;
    static const ui::Design<HiddenPictureForm> kDesign;
};

inline const ui::Design<HiddenPictureForm> HiddenPictureForm::kDesign{
    .form = {.caption = L"Hidden picture", .clientWidth96 = 100, .clientHeight96 = 100, .visible = false},
    .controls = {{.control = &HiddenPictureForm::Image1, .bounds = {0, 0, 100, 100}, .resource = L"NOT_A_PICTURE"}}};

// Whether the shell holds the form's tray icon: a change of nothing to it succeeds.
inline bool ShellHoldsTrayIcon(const TestForm& form) {
    NOTIFYICONDATAW probe{};
    probe.cbSize = sizeof probe;
    probe.hWnd = form.Handle();
    probe.uID = static_cast<UINT>(form.TrayIcon1.Id());
    return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

}  // namespace uitest
