// The time picker in the theme: its pixels in the theme's colours, disabled,
// enabled and with a field being edited, and all else the system picker's: the
// keys edit the fields in place, and a screen reader reads its label and value.
#include "UiFixture.h"

#include "ui/Theme.h"

#include <commctrl.h>
#include <oleacc.h>

#include <map>

using namespace uitest;

namespace {

// By value: MinGW's import library has a different IID_IAccessible than Wine.
const IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

COLORREF FromDib(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

struct Look {
    COLORREF commonest = CLR_INVALID;
    std::map<COLORREF, int> counts;
    int Near(COLORREF colour, int tolerance = 24) const {
        int n = 0;
        for (const auto& [c, count] : counts) n += ::Near(c, colour, tolerance) ? count : 0;
        return n;
    }
};

// The picker's pixels on screen, once painted: the whole window, its frame too, or
// inside the frame only.
Look LookAt(HWND picker, bool insideOnly = false) {
    WaitPainted(GetParent(picker));
    Look look;
    RECT area{};
    GetWindowRect(picker, &area);
    if (insideOnly) InflateRect(&area, -3, -3);
    for (std::uint32_t p : ScreenPixels(area)) ++look.counts[FromDib(p)];
    int most = 0;
    for (const auto& [c, count] : look.counts)
        if (count > most) most = count, look.commonest = c;
    return look;
}

// A click on the field `x` pixels into the picker, as a user chooses what to edit;
// back once it shows in the theme's highlight. Wine's picker takes keys only once a
// click has chosen a field while it had the focus already: a second click, which
// Windows takes the same way.
void ClickField(HWND picker, int x) {
    RECT field{};
    GetWindowRect(picker, &field);
    SetCursorPos(field.left + x, (field.top + field.bottom) / 2);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    const COLORREF highlight = ui::CurrentTheme()->menuHighlight;
    for (int n = 0; n < 2; ++n) {
        SendInput(2, click, sizeof(INPUT));
        PumpUntil([&] { return GetFocus() == picker && (GetQueueStatus(QS_MOUSEBUTTON) & 0xFFFF) == 0; });
    }
    PumpUntil([&] { return LookAt(picker, true).Near(highlight, 8) > 20; });
}

}  // namespace

TEST_F(UiTest, TheTimePickerIsDrawnInTheThemeDisabledEnabledAndWhileEdited) {
    const ui::Theme& theme = *ui::CurrentTheme();
    TestForm* form = nullptr;
    app.CreateForm(form);
    HWND picker = form->DateTimePicker1.Handle();
    ASSERT_FALSE(form->DateTimePicker1.Enabled()) << "disabled as designed";
    RECT area{};
    GetWindowRect(picker, &area);
    InflateRect(&area, 4, 4);

    const Look disabled = LookAt(picker);
    SaveScreenshot(ScreenshotPath(L"picker-disabled-96.png"), area);
    EXPECT_EQ(disabled.commonest, theme.field) << "the field's surface, as the tips box has it";
    EXPECT_GT(disabled.Near(theme.disabledText), 20) << "the time in the theme's disabled text";
    EXPECT_EQ(disabled.Near(GetSysColor(COLOR_BTNFACE), 8) + disabled.Near(GetSysColor(COLOR_WINDOW), 8), 0)
        << "nothing of the system's light grey or white";

    form->CheckBox1.SetChecked(true);  // enables the picker
    SetFocus(form->Edit1.Handle());
    const Look enabled = LookAt(picker);
    EXPECT_EQ(enabled.commonest, theme.field);
    EXPECT_GT(enabled.Near(theme.fieldText), 20) << "the time in the theme's text colour";
    EXPECT_EQ(enabled.Near(GetSysColor(COLOR_WINDOW), 8), 0) << "no white box";
    EXPECT_GT(enabled.Near(theme.fieldBorder, 4), 0) << "its frame in the border colour";

    ClickField(picker, form->Scale(8));  // the hours are being edited
    const Look edited = LookAt(picker, /*insideOnly=*/true);
    SaveScreenshot(ScreenshotPath(L"picker-edited-96.png"), area);
    EXPECT_GT(edited.Near(theme.menuHighlight, 8), 20) << "the field being edited in the theme's highlight";
    EXPECT_EQ(edited.Near(GetSysColor(COLOR_HIGHLIGHT), 8), 0) << "nothing of the system's highlight";
    EXPECT_GT(LookAt(picker).Near(theme.accent, 4), edited.Near(theme.accent, 4)) << "the frame gold with the focus";
}

TEST_F(UiTest, TheTimePickerEditsInPlaceAndReadsAsItsLabelAndTime) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    form->CheckBox1.SetChecked(true);
    HWND picker = form->DateTimePicker1.Handle();
    SetForegroundWindow(form->Handle());
    ASSERT_EQ(form->DateTimePicker1.Value().hour, 14);
    ClickField(picker, form->Scale(8));  // the hours, as a user starts
    const auto press = [](WORD key) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[1].ki.wVk = key;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
    };
    press(VK_UP);
    EXPECT_TRUE(PumpUntil([&] { return form->DateTimePicker1.Value().hour == 15; })) << "up: the next hour";
    press('4');
    EXPECT_TRUE(PumpUntil([&] { return form->DateTimePicker1.Value().hour == 16; })) << "typed: 4 PM";
    press(VK_RIGHT);
    press(VK_DOWN);
    EXPECT_TRUE(PumpUntil([&] { return form->DateTimePicker1.Value().minute == 35; }))
        << "right, then down: the minute before";
    // The spin buttons, drawn by us, still the system's: up, on the minutes.
    HWND spin = FindWindowExW(picker, nullptr, UPDOWN_CLASSW, nullptr);
    ASSERT_TRUE(spin);
    RECT arrows{};
    GetWindowRect(spin, &arrows);
    SetCursorPos((arrows.left + arrows.right) / 2, arrows.top + 2);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
    EXPECT_TRUE(PumpUntil([&] { return form->DateTimePicker1.Value().minute == 36; })) << "the spin button: up";
    const ui::DateTime value = form->DateTimePicker1.Value();
    EXPECT_EQ(value.hour * 100 + value.second, 1650) << "and nothing else";

    ui::ComInit com;
    IAccessible* accessible = nullptr;
    ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(picker, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                                     reinterpret_cast<void**>(&accessible))) &&
                accessible);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr, shown = nullptr;
    accessible->get_accName(self, &name);
    accessible->get_accValue(self, &shown);
    SYSTEMTIME time = ui::ToSystemTime(value);
    wchar_t expected[128] = {};
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, expected, 128);
    EXPECT_EQ(std::wstring(name ? name : L""), L"Time:") << "named by its label";
    EXPECT_EQ(std::wstring(shown ? shown : L""), expected) << "its value the time it shows";
    SysFreeString(name);
    SysFreeString(shown);
    accessible->Release();
}
