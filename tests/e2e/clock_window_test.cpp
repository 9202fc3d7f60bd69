// The clock window and its tray menu, with the real executable under Wine.
#include "E2eSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

const wchar_t kMovieFile[] = L"jigglety_clock01.json";

std::string MovieAsset() { return ReadBytes(HostPath(DESKDANCER_MOVIE_ASSET)); }

TEST(ClockWindow, IsTheOneVisibleWindowTopmostToolWindowCentredOnTheDesktop) {
    BeDpiAware();
    TempFolder temp;
    App app(temp.Path());
    HWND main = app.MainWindow();
    ASSERT_TRUE(main);
    Sleep(500);
    EXPECT_EQ(app.VisibleWindows(), std::vector<HWND>{main}) << "only the clock is visible after start";

    const LONG style = GetWindowLongW(main, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(main, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW) << "a task-bar button although a tool window";
    EXPECT_TRUE(style & WS_THICKFRAME) << "resizable";
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION) << "a title bar to move it by";
    EXPECT_FALSE(style & WS_SYSMENU) << "no title-bar buttons at all";
    EXPECT_EQ(TextOf(main), L"");

    const UINT dpi = ScreenDpi();
    RECT client{};
    GetClientRect(main, &client);
    EXPECT_NEAR(client.right, MulDiv(603, static_cast<int>(dpi), 96), 1) << "at " << dpi << " dpi";
    EXPECT_NEAR(client.bottom, MulDiv(295, static_cast<int>(dpi), 96), 1) << "at " << dpi << " dpi";

    RECT frame{};
    GetWindowRect(main, &frame);
    const int desktopLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int desktopTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    EXPECT_NEAR(frame.left + frame.right, 2 * desktopLeft + desktopWidth, 2);
    EXPECT_NEAR(frame.top + frame.bottom, 2 * desktopTop + desktopHeight, 2);

    SavePng(Capture(frame), dpi == 96 ? L"e2e_clock_window" : L"e2e_clock_window_dpi" + std::to_wstring(dpi));
}

TEST(ClockWindow, ReplacesALargerOldMovieFileWithExactlyTheEmbeddedMovie) {
    TempFolder temp;
    const std::wstring path = temp.Path() + kMovieFile;
    WriteBytes(path, std::string(300000, '#'));
    App app(temp.Path());
    ASSERT_TRUE(app.MainWindow());
    EXPECT_EQ(ReadBytes(path), MovieAsset());
}

TEST(ClockWindow, TheMovieMovesAndShowsTheTime) {
    BeDpiAware();
    TempFolder temp;
    App app(temp.Path());
    HWND main = app.MainWindow();
    ASSERT_TRUE(main);
    Sleep(800);
    const Picture first = Capture(ClientOnScreen(main));
    Sleep(1100);
    const Picture second = Capture(ClientOnScreen(main));
    SavePng(first, L"e2e_movie_1");
    SavePng(second, L"e2e_movie_2");
    const double changed = DifferingShare(first, second);
    EXPECT_GT(changed, 0.001) << "a second later the seconds have moved on";
    EXPECT_LT(changed, 0.9) << "but the picture is still the clock";
}

TEST(ClockWindow, ASecondCopyRunsAlongsideTheFirst) {
    TempFolder temp;
    App first(temp.Path());
    App second(temp.Path());
    EXPECT_TRUE(first.MainWindow());
    EXPECT_TRUE(second.MainWindow());
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(ReadBytes(temp.Path() + kMovieFile), MovieAsset());
}

TEST(ClockWindow, AnUnwritableTemporaryFolderGivesAMessageAndAnEmptyClock) {
    TempFolder temp;
    const std::wstring missing = temp.Path() + L"gone\\";  // never created
    App app(missing);
    HWND box = WaitForMessageBox(app.Id());
    ASSERT_TRUE(box) << "the error is reported";
    const std::wstring text = MessageBoxText(box);
    EXPECT_NE(text.find(kMovieFile), std::wstring::npos) << Narrow(text);
    SavePng(Capture([&] { RECT r; GetWindowRect(box, &r); return r; }()), L"e2e_unwritable_temp_message");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    HWND main = app.MainWindow();
    EXPECT_TRUE(main) << "the window is still shown";
    Sleep(500);
    EXPECT_TRUE(app.Running()) << "and the program carries on";
}

HWND OpenTrayMenu() {
    if (!WaitFor([] { return TrayWindow() != nullptr; }))
        return nullptr;
    Sleep(300);
    ClickTrayIcon(true);
    HWND menu = nullptr;
    WaitFor([&] { return (menu = OpenMenuWindow()) != nullptr; }, 5000);
    return menu;
}

TEST(TrayMenu, OffersAlarmClockThenExitAndExitEndsTheProgram) {
    BeDpiAware();
    TempFolder temp;
    App app(temp.Path());
    ASSERT_TRUE(app.MainWindow());

    HWND menu = OpenTrayMenu();
    ASSERT_TRUE(menu) << "a right click on the icon opens the menu";
    RECT menuRect{};
    GetWindowRect(menu, &menuRect);
    SavePng(Capture(menuRect), L"e2e_tray_menu");
    EXPECT_EQ(CountMenuItemsByKeyboard(menu), 2) << "two items: the poster's stays hidden";

    PressKey(VK_RETURN);  // the first item
    HWND dialog = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        for (HWND w : app.VisibleWindows())
            if (TextOf(w) == L"Alarm Clock")
                dialog = w;
        return dialog != nullptr;
    }, 5000)) << "the first item is Alarm Clock";

    menu = OpenTrayMenu();
    ASSERT_TRUE(menu);
    PressKey(VK_UP);  // from nothing highlighted, up goes round to the last item
    PressKey(VK_RETURN);
    EXPECT_TRUE(app.WaitForExit(10000)) << "the last item is Exit, and it ends the program";
    EXPECT_EQ(ReadBytes(temp.Path() + kMovieFile), MovieAsset()) << "the movie file stays";
}

TEST(TrayMenu, ALeftClickOrDoubleClickShowsNothing) {
    TempFolder temp;
    App app(temp.Path());
    HWND main = app.MainWindow();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }));
    Sleep(300);
    ClickTrayIcon(false);
    ClickTrayIcon(false, true);
    Sleep(700);
    EXPECT_EQ(OpenMenuWindow(), nullptr);
    EXPECT_EQ(app.VisibleWindows(), std::vector<HWND>{main});
}

}  // namespace
