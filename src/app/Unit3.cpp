// Unit3: the alarm dialog (TForm3).
#include "app/Unit3.h"

#include "app/LocalTime.h"
#include "app/Unit1.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <windows.h>
#include <shellapi.h>

TForm3* Form3 = nullptr;

namespace {

const ui::Color kMoneyGreen = ui::Rgb(192, 220, 192);
const ui::Color kLinkBlue = ui::Rgb(0, 128, 255);

std::wstring LocaleString(LCTYPE what) {
    wchar_t text[128] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, what, text, 128);
    return text;
}

}  // namespace

const ui::Design<TForm3> TForm3::kDesign{
    .form =
        {
            .caption = L"Alarm Clock",
            .clientWidth96 = 322,
            .clientHeight96 = 153,
            .border = ui::BorderStyle::Single,
            .borderIcons = ui::biSystemMenu,
            .style = ui::fsNormal,
            .position = ui::FormPosition::DesktopCenter,
            .visible = false,
        },
    .controls =
        {
            {.control = &TForm3::CheckBox1,
             .bounds = {128, 8, 97, 17},
             .text = L"Enabled",
             .onEvent = &TForm3::CheckBox1Click,
             .tabOrder = 2},
            {.control = &TForm3::Label1, .bounds = {40, 43, 42, 13}, .text = L"Time:"},
            {.control = &TForm3::DateTimePicker1,
             .bounds = {88, 39, 186, 21},
             .enabled = false,
             .dateTime = {2019, 4, 18, 14, 36, 50, 927},
             .tabOrder = 0},
            {.control = &TForm3::Label2, .bounds = {40, 85, 31, 13}, .text = L"Tips:"},
            {.control = &TForm3::Edit1, .bounds = {88, 79, 186, 21}, .enabled = false, .tabOrder = 1},
            {.control = &TForm3::Label3,
             .bounds = {0, 127, 322, 13},
             .text = DESKDANCER_HOMEPAGE,
             .align = ui::Align::Bottom,
             .textAlign = ui::TextAlign::Center,
             .color = kMoneyGreen,
             .textColor = kLinkBlue,
             .onEvent = &TForm3::Label3Click},
            {.control = &TForm3::Label4,
             .bounds = {0, 140, 322, 13},
             .text = L"\u00a9 2026 DeskDancer",
             .align = ui::Align::Bottom,
             .textAlign = ui::TextAlign::Center,
             .color = kMoneyGreen,
             .textColor = kLinkBlue,
             .onEvent = &TForm3::Label3Click},
            {.control = &TForm3::Timer1, .enabled = false, .onEvent = &TForm3::Timer1Timer, .interval = 1000},
        },
};

TForm3::TForm3() : m_alarm(&LocaleTimeText) {}

void TForm3::CheckBox1Click() {
    const bool armed = CheckBox1.Checked();
    ShowArmed(armed);
    if (armed)
        m_alarm.Arm(LocalNow());
    else
        m_alarm.Disarm();
}

// The check box, then the picker, the tips and the timer, as the alarm is now.
void TForm3::ShowArmed(bool armed) {
    CheckBox1.ShowChecked(armed);
    DateTimePicker1.SetEnabled(armed);
    Edit1.SetEnabled(armed);
    Timer1.SetEnabled(armed);
}

void TForm3::Timer1Timer() {
    // A match disarms the check itself; the controls follow before the message
    // box's loop runs, so no further tick can fire while it is on screen.
    if (!m_alarm.Tick(LocalNow(), FromPicker(DateTimePicker1.Value()))) return;
    ShowArmed(false);
    const std::wstring text = L"Alarm:" + Edit1.Text();
    Form1->SetFormStyle(ui::fsNormal);
    // In front of whatever the user is doing, centred on the screen, modal for all our
    // windows, and heard.
    ui::ShowMessage(text, ui::Application::Current()->Title(), {.inFront = true, .reminder = true});
    Form1->SetFormStyle(ui::fsStayOnTop);
}

void TForm3::Label3Click() {
    // Nothing to report when no browser opens.
    ShellExecuteW(Handle(), L"open", Label3.Text().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::wstring LocaleTimeText(const alarmclock::LocalDateTime& time) {
    alarmclock::LocalDateTime whole = time;
    whole.millisecond = 0;
    const SYSTEMTIME st = ToSystemTime(whole);
    wchar_t text[128] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, 128);
    return text + LocaleString(time.hour < 12 ? LOCALE_S1159 : LOCALE_S2359);
}
