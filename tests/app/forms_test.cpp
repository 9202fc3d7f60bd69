// The program's forms built from their real designs with the real embedded
// assets, in this process: the clock's player sleeping between the movie's changes and
// drawing straight into the DIB section it shows,
// the poster window shown through the clock window's (switched-off) triggers, and the
// alarm dialog's design.
#include "app/AppTitle.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "e2e/E2eSupport.h"
#include "ui/Application.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
};

// Where the picture lies: the pixels that differ from the window's corner.
Box PictureBounds(const e2e::Picture& p) {
    const std::uint32_t background = p.pixels[0];
    Box box{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.pixels[static_cast<size_t>(y) * p.width + x] != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// The start-up sequence of the program, once for all tests here.
class ProgramForms : public testing::Test {
protected:
    static void SetUpTestSuite() {
        e2e::BeDpiAware();
        s_application = new ui::Application;
        s_application->Initialize(&ApplicationTitle);
        s_application->SetMainFormOnTaskBar(true);
        s_application->ApplyTheme(L"Auric");
        s_application->CreateForm(Form1);
        s_application->CreateForm(Form2);
        s_application->CreateForm(Form3);
        s_application->ProcessMessages();
        s_startedLean = !Form2->Handle() && !Form3->Handle() && !GetModuleHandleW(L"comctl32.dll");
    }
    static void TearDownTestSuite() {
        delete s_application;
        s_application = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(s_application->StartupFailed()); }

public:
    static void Pump() { s_application->ProcessMessages(); }

protected:
    static ui::Application* s_application;
    static bool s_startedLean;
};
ui::Application* ProgramForms::s_application = nullptr;
bool ProgramForms::s_startedLean = false;

// Runs the program's loop until `done`, for at most `milliseconds`; whether it came true.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
        ProgramForms::Pump();
        if (done()) return true;
        if (GetTickCount() - start > static_cast<DWORD>(milliseconds)) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The client area on screen once it has settled: the same in two looks in a row.
e2e::Picture Settled(HWND window) {
    e2e::Picture last, now;
    PumpUntil([&] {
        now = e2e::Capture(e2e::ClientOnScreen(window));
        const bool same = !now.pixels.empty() && now.pixels == last.pixels;
        last = now;
        return same;
    });
    return now;
}

// The poster and the alarm dialog get their windows when first needed; until then
// not even the common controls library is loaded.
TEST_F(ProgramForms, HiddenFormsCostNoWindowsUntilFirstNeeded) {
    EXPECT_TRUE(s_startedLean);
    Form3->HandleNeeded();
    ASSERT_TRUE(Form3->Handle());
    EXPECT_TRUE(GetModuleHandleW(L"comctl32.dll"));
    EXPECT_FALSE(Form3->Visible());
}

TEST_F(ProgramForms, AlarmDialogStartsDisarmedWithItsDesignedValuesAndTabOrder) {
    Form3->HandleNeeded();
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(Form3->Caption(), L"Alarm Clock");
    EXPECT_FALSE(Form3->CheckBox1.Checked());
    EXPECT_FALSE(Form3->DateTimePicker1.Enabled());
    EXPECT_FALSE(Form3->Edit1.Enabled());
    EXPECT_FALSE(Form3->Timer1.Enabled());
    EXPECT_EQ(Form3->Edit1.Text(), L"");
    EXPECT_EQ(Form3->DateTimePicker1.Value(), (ui::DateTime{2019, 4, 18, 14, 36, 50, 927}));
    EXPECT_EQ(Form3->Label3.Text(), DESKDANCER_HOMEPAGE);
    EXPECT_EQ(Form3->Label4.Text(), L"\u00a9 2026 DeskDancer");

    // Checked, the picker, the tips and the timer follow; the tab order is
    // picker, tips, check box.
    Form3->CheckBox1.SetChecked(true);
    EXPECT_TRUE(Form3->DateTimePicker1.Enabled());
    EXPECT_TRUE(Form3->Edit1.Enabled());
    EXPECT_TRUE(Form3->Timer1.Enabled());
    HWND dialog = Form3->Handle();
    HWND picker = Form3->DateTimePicker1.Handle();
    EXPECT_EQ(GetNextDlgTabItem(dialog, picker, FALSE), Form3->Edit1.Handle());
    EXPECT_EQ(GetNextDlgTabItem(dialog, Form3->Edit1.Handle(), FALSE), Form3->CheckBox1.Handle());
    EXPECT_EQ(GetNextDlgTabItem(dialog, Form3->CheckBox1.Handle(), FALSE), picker);
    Form3->CheckBox1.SetChecked(false);
    EXPECT_FALSE(Form3->Timer1.Enabled());
}

// Between the dancer's moves nothing is drawn: the next frame is the next second.
// The pointer brings it forward, since it may have entered or left a hover area.
TEST_F(ProgramForms, TheClockSleepsUntilTheNextSecondAndThePointerWakesIt) {
    MoviePlayer& player = Form1->MoviePlayer1;
    ASSERT_TRUE(Form1->Visible());
    auto waitForStillness = [&] {
        PumpUntil([&] { return player.SecondsToNextFrame() > 0.1; });
        return player.SecondsToNextFrame();
    };
    const double asleep = waitForStillness();
    EXPECT_GT(asleep, 0.1) << "the figure stands still most of each second";
    EXPECT_LE(asleep, 1.01) << "the digits change every second";

    HWND window = player.Handle();
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_LE(player.SecondsToNextFrame(), 0.026) << "a move: the next frame within a frame period";
    EXPECT_GT(waitForStillness(), 0.1) << "and back to sleep when it changed nothing";
    SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    EXPECT_LE(player.SecondsToNextFrame(), 0.026) << "leaving too";
}

// The movie draws straight into the DIB section the window is blitted from: the
// frame's pixels are the section's bits, and the window shows exactly them. At no
// size (the window squeezed to nothing) there is no section and nothing breaks; back
// at its size, the movie shows again.
TEST_F(ProgramForms, TheClockDrawsIntoTheSectionItShowsAtAnySize) {
    MoviePlayer& player = Form1->MoviePlayer1;
    HWND window = player.Handle();
    SetWindowPos(Form1->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RECT place = e2e::ClientOnScreen(window);
    MapWindowPoints(nullptr, Form1->Handle(), reinterpret_cast<POINT*>(&place), 2);
    const auto resize = [&](int width, int height) {
        SetWindowPos(window, nullptr, place.left, place.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        PumpUntil([&] {
            const SIZE client = player.ClientSize();
            const movie::Bitmap& frame = player.Frame();
            const bool framed =
                width > 0 && height > 0 ? frame.width == width && frame.height == height : frame.pixels.empty();
            return client.cx == width && client.cy == height && framed;
        });
    };
    // Between two frames, with Wine's copy of the window on the screen brought up to date.
    const auto settle = [&] {
        PumpUntil([&] { return player.SecondsToNextFrame() > 0.3; });
        const std::uint64_t shown = player.FramesShown();
        Settled(window);
        return player.FramesShown() == shown;
    };
    const auto showsItsFrame = [&](const char* when) {
        ASSERT_TRUE(settle()) << when;
        const movie::Bitmap& frame = player.Frame();
        ASSERT_TRUE(player.FrameSection()) << when;
        DIBSECTION section{};
        ASSERT_EQ(GetObjectW(player.FrameSection(), sizeof section, &section), static_cast<int>(sizeof section))
            << when;
        EXPECT_EQ(section.dsBm.bmBits, frame.pixels.data()) << when;
        EXPECT_TRUE(frame.pixels.Borrowed()) << when;
        EXPECT_EQ(section.dsBm.bmBitsPixel, 32) << when;
        EXPECT_EQ(section.dsBm.bmWidth, frame.width) << when;
        EXPECT_EQ(std::abs(section.dsBm.bmHeight), frame.height) << when;
        const SIZE client = player.ClientSize();
        EXPECT_EQ(frame.width, client.cx) << when;
        EXPECT_EQ(frame.height, client.cy) << when;
        const e2e::Picture shown = e2e::Capture(e2e::ClientOnScreen(window));
        e2e::Picture drawn{frame.width, frame.height, {}};
        for (std::uint32_t p : frame.pixels) drawn.pixels.push_back(p & 0xFFFFFF);
        EXPECT_EQ(e2e::DifferingShare(shown, drawn), 0.0) << when << ": the window shows the frame";
    };
    const int width = place.right - place.left, height = place.bottom - place.top;
    showsItsFrame("as started");
    struct Size {
        int width, height;
    };
    for (const Size none : {Size{0, 0}, Size{0, 40}, Size{40, 0}}) {
        resize(none.width, none.height);
        EXPECT_FALSE(player.FrameSection()) << none.width << "x" << none.height;
        EXPECT_TRUE(player.Frame().pixels.empty()) << none.width << "x" << none.height;
    }
    resize(width / 2, height);
    showsItsFrame("at half its width");
    resize(width, height);
    showsItsFrame("back at its size");
}

// A new system time, time zone or time format, or a resume from sleep: the digits
// are read at every frame, so the next frame comes at once rather than at the next
// second. WM_TIMECHANGE and the resume reach top-level windows only.
TEST_F(ProgramForms, ANewTimeOrTimeFormatOrAResumeBringsTheNextFrameAtOnce) {
    MoviePlayer& player = Form1->MoviePlayer1;
    struct Change {
        const char* what;
        UINT message;
        WPARAM wParam;
        const wchar_t* text;
    };
    const Change changes[] = {{"system time", WM_TIMECHANGE, 0, nullptr},
                              {"time zone or format", WM_SETTINGCHANGE, 0, L"intl"},
                              {"resume from sleep", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, nullptr}};
    for (const Change& change : changes) {
        PumpUntil([&] { return player.SecondsToNextFrame() > 0.1; });
        ASSERT_GT(player.SecondsToNextFrame(), 0.1) << change.what << ": the figure stands still first";
        SendMessageW(Form1->Handle(), change.message, change.wParam, reinterpret_cast<LPARAM>(change.text));
        EXPECT_LE(player.SecondsToNextFrame(), 0.0) << change.what;
    }
    // Other settings leave the pace alone.
    PumpUntil([&] { return player.SecondsToNextFrame() > 0.1; });
    SendMessageW(Form1->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
    EXPECT_GT(player.SecondsToNextFrame(), 0.0) << "another setting";
}

// The digits follow the user's time format live: on a 12-hour clock the hours run 1
// to 12 with the AM/PM mark beside the seconds; on a 24-hour clock there is no mark.
// The user's format is restored whatever happens.
TEST_F(ProgramForms, TheClockFollowsTheUsersHourCycleLive) {
    struct Restore {
        wchar_t original[96] = {};
        Restore() { GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, original, 96); }
        ~Restore() { Set(original); }
        static void Set(const wchar_t* format) {
            SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format);
            SendMessageW(Form1->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
        }
    } restore;
    MoviePlayer& player = Form1->MoviePlayer1;
    // The mark's place on the stage (160 x 80, fitted into the frame and centred).
    const auto mark = [&] {
        const movie::Bitmap& frame = player.Frame();
        const double scale = std::min(frame.width / 160.0, frame.height / 80.0);
        const int left = static_cast<int>((frame.width - 160 * scale) / 2),
                  top = static_cast<int>((frame.height - 80 * scale) / 2);
        std::vector<std::uint32_t> pixels;
        for (int y = top + static_cast<int>(14 * scale); y < top + static_cast<int>(23 * scale); ++y)
            for (int x = left + static_cast<int>(134 * scale); x < left + static_cast<int>(152 * scale); ++x)
                pixels.push_back(frame.pixels[static_cast<size_t>(y) * frame.width + x]);
        return pixels;
    };
    const auto shown = [&](const wchar_t* format) {
        Restore::Set(format);
        const std::uint64_t before = player.FramesShown();
        PumpUntil([&] { return player.FramesShown() > before; });
        return mark();
    };
    const std::vector<std::uint32_t> none = shown(L"HH:mm:ss");
    EXPECT_FALSE(player.TwelveHour());
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [&](std::uint32_t p) { return p == none.front(); }))
        << "no mark on a 24-hour clock";
    EXPECT_NE(shown(L"h:mm:ss tt"), none) << "the mark on a 12-hour clock";
    EXPECT_TRUE(player.TwelveHour());
    EXPECT_EQ(shown(L"H:mm:ss"), none) << "and none again";
    EXPECT_FALSE(player.TwelveHour());
}

// The alarm's reminder keeps the clock out of the topmost band whatever the
// full-screen watch says, and a full-screen program keeps it out whatever the
// reminder does; only with both gone is it on top again.
TEST_F(ProgramForms, TheReminderAndAFullScreenProgramEachKeepTheClockLowered) {
    const auto topmost = [] { return (GetWindowLongW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    ASSERT_TRUE(topmost());
    Form1->SetFormStyle(ui::fsNormal);  // the reminder comes up
    Form1->StepAside(true);             // a full-screen program comes
    EXPECT_FALSE(topmost());
    Form1->StepAside(false);  // and goes: the reminder is still up
    EXPECT_FALSE(topmost());
    Form1->StepAside(true);
    Form1->SetFormStyle(ui::fsStayOnTop);  // the reminder goes: the program is still in front
    EXPECT_FALSE(topmost());
    Form1->StepAside(false);
    EXPECT_TRUE(topmost()) << "both gone";
}

// Windows' "show animations" followed live: off, the movie starts no move (the
// digits still follow the clock); on again, it dances. The user's setting is
// restored whatever happens.
TEST_F(ProgramForms, TheClockFollowsTheAnimationSettingLive) {
    struct Restore {
        BOOL original = TRUE;
        Restore() { SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &original, 0); }
        ~Restore() { Set(original); }
        // Wine tells the windows only when the setting is also saved.
        static void Set(BOOL on) {
            SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(on)),
                                  SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
        }
    } restore;
    // The form hears the broadcast through its own message loop.
    Restore::Set(FALSE);
    EXPECT_TRUE(PumpUntil([] { return Form1->MoviePlayer1.Calm(); })) << "animations off";
    Restore::Set(TRUE);
    EXPECT_TRUE(PumpUntil([] { return !Form1->MoviePlayer1.Calm(); })) << "animations on again";
}

// With a high-contrast theme on, the dialog is drawn in the system's colours, its
// designed money-green lines included; when it goes, in "Auric" again. Wine cannot
// switch high contrast on, so the test gives the form layer the answer it would read.
TEST_F(ProgramForms, HighContrastDrawsTheDialogInTheSystemsColoursAndBack) {
    ui::Application& application = *s_application;
    const auto pixelAt = [&](int x96, int y96) {
        const e2e::Picture picture = Settled(Form3->Handle());
        const std::uint32_t rgb =
            picture.pixels[static_cast<size_t>(Form3->Scale(y96)) * picture.width + Form3->Scale(x96)];
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    };
    Form3->Show();
    SetWindowPos(Form3->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(ui::ChosenTheme());
    const COLORREF auric = ui::ChosenTheme()->window;
    ASSERT_NE(auric, GetSysColor(COLOR_BTNFACE)) << "the theme differs from the system's look";
    EXPECT_EQ(pixelAt(10, 20), auric) << "in the theme";

    application.FollowHighContrast(true);
    EXPECT_EQ(pixelAt(10, 20), GetSysColor(COLOR_BTNFACE)) << "the surface";
    EXPECT_EQ(pixelAt(3, 133), GetSysColor(COLOR_BTNFACE)) << "the designed money-green line";
    e2e::SavePng(e2e::Capture(e2e::ClientOnScreen(Form3->Handle())), L"alarm_dialog_high_contrast");

    application.FollowHighContrast(false);
    EXPECT_EQ(pixelAt(10, 20), auric) << "back in the theme";
    EXPECT_EQ(pixelAt(3, 133), RGB(192, 220, 192)) << "and the money green";
    e2e::SavePng(e2e::Capture(e2e::ClientOnScreen(Form3->Handle())), L"alarm_dialog_auric");
    Form3->Hide();
}

TEST_F(ProgramForms, PosterShowsWholeCentredWithItsProportionsAtAnyShape) {
    // As designed nothing shows it: its menu item is hidden, its timer off.
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(Form1->N1.Visible());
    EXPECT_FALSE(Form1->Timer1.Enabled());

    Form1->N1Click();
    Form1->Timer1Timer();  // showing it twice makes no second window
    Pump();
    ASSERT_TRUE(Form2->Visible());
    EXPECT_EQ(e2e::TopLevelWindows(GetCurrentProcessId()).size(), 2u) << "the clock and one poster";

    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{547, 411}, {300, 620}, {820, 260}, {240, 240}};
    for (const Shape& shape : shapes) {
        RECT frame{0, 0, shape.width, shape.height};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(Form2->Handle(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(Form2->Handle(), GWL_EXSTYLE)));
        SetWindowPos(Form2->Handle(), HWND_TOPMOST, 40, 40, frame.right - frame.left, frame.bottom - frame.top, 0);
        const e2e::Picture picture = Settled(Form2->Handle());
        e2e::SavePng(picture, L"poster_" + std::to_wstring(shape.width) + L"x" + std::to_wstring(shape.height));
        const Box box = PictureBounds(picture);
        const int w = box.right - box.left, h = box.bottom - box.top;
        const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        EXPECT_NEAR(static_cast<double>(w) / h, 568.0 / 852.0, 0.02) << where;
        EXPECT_NEAR(box.left, picture.width - box.right, 2) << where << ": centred across";
        EXPECT_NEAR(box.top, picture.height - box.bottom, 2) << where << ": centred down";
        EXPECT_TRUE(w >= picture.width - 2 || h >= picture.height - 2) << where << ": as large as it fits";
    }
}

}  // namespace
