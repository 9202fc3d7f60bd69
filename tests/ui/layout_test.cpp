// Layout of a form built from its design table: control places and sizes, font and
// client size at 96 and 144 dpi (and after a DPI change), centring on the virtual
// desktop, the always-on-top switch, and closing forms.
#include "UiFixture.h"

#include "ui/Dpi.h"

using namespace uitest;

namespace {

struct Expected {
    const char* name;
    HWND window;
    RECT rect;
};

// Every windowed control of the test form where the design puts it at that DPI:
// scaled design rectangles, and the two labels docked to the bottom at full width.
std::vector<Expected> ExpectedLayout(TestForm& form, UINT dpi) {
    auto s = [dpi](int v) { return ui::Scale(v, dpi); };
    auto at = [&](int l, int t, int w, int h) { return RECT{s(l), s(t), s(l) + s(w), s(t) + s(h)}; };
    RECT client{};
    GetClientRect(form.Handle(), &client);
    int width = client.right, bottom = client.bottom, line = s(13);
    return {
        {"CheckBox1", form.CheckBox1.Handle(), at(128, 8, 97, 17)},
        {"Label1", form.Label1.Handle(), at(40, 43, 42, 13)},
        {"DateTimePicker1", form.DateTimePicker1.Handle(), at(88, 39, 186, 21)},
        {"Label2", form.Label2.Handle(), at(40, 85, 31, 13)},
        {"Edit1", form.Edit1.Handle(), at(88, 79, 186, 21)},
        {"Image1", form.Image1.Handle(), at(290, 8, 120, 150)},
        {"MoviePlayer1", form.MoviePlayer1.Handle(), at(10, 110, 270, 56)},
        {"Label3", form.Label3.Handle(), RECT{0, bottom - 2 * line, width, bottom - line}},
        {"Label4", form.Label4.Handle(), RECT{0, bottom - line, width, bottom}},
    };
}

// `clientToo`: whether the system draws the frame at that DPI, so that the client
// area comes out at the designed size.
void CheckLayout(TestForm& form, UINT dpi, bool clientToo = true) {
    RECT client{};
    GetClientRect(form.Handle(), &client);
    if (clientToo) {
        EXPECT_EQ(client.right, ui::Scale(420, dpi));
        EXPECT_EQ(client.bottom, ui::Scale(200, dpi));
    }
    LOGFONTW font{};
    GetObjectW(form.Font(), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, MulDiv(-11, static_cast<int>(dpi), 96));
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    for (const Expected& e : ExpectedLayout(form, dpi)) {
        ASSERT_TRUE(e.window) << e.name;
        RECT actual = ChildRect(e.window);
        EXPECT_TRUE(SameRect(actual, e.rect))
            << e.name << " at " << dpi << " dpi: " << Show(actual) << ", expected " << Show(e.rect);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(e.window, WM_GETFONT, 0, 0)), form.Font()) << e.name;
    }
}

class FormLayout : public UiTest {};

}  // namespace

TEST_F(FormLayout, Dpi96) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form && form->Handle());
    ASSERT_EQ(form->Dpi(), 96u) << "the default test prefix runs at 96 dpi";
    CheckLayout(*form, 96);

    // Moved to a 144-dpi monitor: the suggested rectangle is taken, fonts rebuilt and
    // the controls laid out again from the design. (The message is simulated: the
    // system keeps drawing the frame at 96 dpi, so the client area is not checked.)
    RECT frame = WindowRect(form->Handle());
    RECT client{0, 0, ui::Scale(420, 144), ui::Scale(200, 144)};
    RECT suggested =
        ui::AdjustWindowRectForDpi(client, static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_STYLE)),
                                   static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE)), 144);
    OffsetRect(&suggested, frame.left - suggested.left, frame.top - suggested.top);
    SendMessageW(form->Handle(), ui::kWmDpiChanged, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->Dpi(), 144u);
    EXPECT_TRUE(SameRect(WindowRect(form->Handle()), suggested));
    CheckLayout(*form, 144, false);
}

// Width of an icon's picture, in pixels.
int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

TEST_F(FormLayout, TheTrayIconIsDrawnAnewAtTheSizeEachDpiAsksFor) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form && form->Handle());
    EXPECT_EQ(IconWidth(form->TrayIcon1.Icon()), ui::SystemMetricForDpi(SM_CXSMICON, form->Dpi()));
    for (UINT dpi : {120u, 144u, 168u, 288u, 96u}) {
        RECT suggested = WindowRect(form->Handle());
        SendMessageW(form->Handle(), ui::kWmDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        const int expected = ui::SystemMetricForDpi(SM_CXSMICON, dpi);
        EXPECT_EQ(IconWidth(form->TrayIcon1.Icon()), expected) << dpi << " dpi";
        EXPECT_GT(expected, 0);
    }
}

TEST_F(FormLayout, Dpi144) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form && form->Handle());
    ASSERT_EQ(form->Dpi(), 144u) << "run with DESKDANCER_WINE_DPI=144";
    CheckLayout(*form, 144);
}

TEST_F(UiTest, FirstShowCentresOnTheVirtualDesktopThenTheFormStaysWhereItWasLeft) {
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    auto expectCentred = [&](HWND window, const char* what) {
        RECT r = WindowRect(window);
        EXPECT_EQ(r.left, left + (width - (r.right - r.left)) / 2) << what;
        EXPECT_EQ(r.top, top + (height - (r.bottom - r.top)) / 2) << what;
    };
    TestForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form->Visible());
    expectCentred(form->Handle(), "visible at creation");

    // Moved by the user, hidden and shown again: it stays where it was left.
    SetWindowPos(form->Handle(), nullptr, left + 10, top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    form->Hide();
    form->Show();
    EXPECT_EQ(WindowRect(form->Handle()).left, left + 10);
    EXPECT_EQ(WindowRect(form->Handle()).top, top + 20);

    // Created hidden: centred when first shown.
    SecondForm* second = nullptr;
    app.CreateForm(second);
    ASSERT_FALSE(second->Visible());
    SetWindowPos(second->Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    second->Show();
    expectCentred(second->Handle(), "hidden at creation, then shown");

    // Larger than the desktop: kept within its left and top edges.
    HugeForm* huge = nullptr;
    app.CreateForm(huge);
    EXPECT_EQ(WindowRect(huge->Handle()).left, left);
    EXPECT_EQ(WindowRect(huge->Handle()).top, top);
}

TEST_F(UiTest, StayOnTopSwitchKeepsTheSameWindowPlaceAndSizeAndDoesNotActivate) {
    TestForm* form = nullptr;
    SecondForm* other = nullptr;
    app.CreateForm(form);
    app.CreateForm(other);
    HWND window = form->Handle();
    auto topmost = [&] { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    // Started as the program starts it, its tray icon in place: under Wine a window
    // of a process without one does not enter the topmost band.
    ASSERT_TRUE(PumpUntil([&] {
        app.ProcessMessages();
        return ShellHoldsTrayIcon(*form);
    }));
    form->SetFormStyle(ui::fsStayOnTop);
    ASSERT_TRUE(topmost());
    other->Show();
    PumpUntil([&] { return GetForegroundWindow() == other->Handle(); });
    HWND active = GetForegroundWindow();
    ASSERT_EQ(active, other->Handle());
    RECT before = WindowRect(window);

    for (ui::FormStyle style : {ui::fsNormal, ui::fsStayOnTop, ui::fsNormal, ui::fsStayOnTop}) {
        form->SetFormStyle(style);
        PumpPending();
        EXPECT_EQ(form->Handle(), window);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(topmost(), style == ui::fsStayOnTop);
        EXPECT_EQ(form->GetFormStyle(), style);
        EXPECT_TRUE(SameRect(WindowRect(window), before)) << Show(WindowRect(window)) << " vs " << Show(before);
        EXPECT_EQ(GetForegroundWindow(), active) << "the switch must not activate the form";
        EXPECT_TRUE(IsWindowVisible(window));
    }
    EXPECT_EQ(form->creates, 1) << "never re-created";
}

TEST_F(UiTest, ClosingAFormThatIsNotTheMainOneOnlyHidesIt) {
    TestForm* main = nullptr;
    SecondForm* second = nullptr;
    app.CreateForm(main);
    app.CreateForm(second);
    ASSERT_EQ(app.MainForm(), main);
    EXPECT_FALSE(second->Visible());
    EXPECT_EQ(second->Handle(), nullptr) << "a hidden form gets its window when first shown";

    second->Show();
    EXPECT_TRUE(second->Visible());
    HWND window = second->Handle();
    second->Close();
    EXPECT_FALSE(second->Visible());
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(second->Handle(), window);

    // The close button (the system's close command) hides it the same way.
    second->Show();
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(second->Visible());
    EXPECT_TRUE(IsWindow(window));
    second->Show();
    EXPECT_TRUE(second->Visible()) << "shown again, it is the same window";
    EXPECT_EQ(second->Handle(), window);

    // The main form's close destroys it, and with it the forms it owns.
    HWND mainWindow = main->Handle();
    main->Close();
    EXPECT_FALSE(IsWindow(mainWindow));
    EXPECT_FALSE(IsWindow(window));
}
