// The clock window and its tray menu, with the real executable under Wine.
#include "E2eSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// Appended straight to a folder path with no separator, so a folder passed here has to end in a
// backslash, as `gone\` does further down.
const wchar_t kMovieFile[] = L"jigglety_clock01.json";

std::string MovieAsset() { return ReadBytes(HostPath(DESKDANCER_MOVIE_ASSET)); }

TEST_F(RunningClock, IsTheOneVisibleWindowTopmostToolWindowCentredOnTheDesktop) {
    // The start-up is over: the program waits for input in its loop (WaitForInputIdle).
    EXPECT_EQ(m_app.VisibleWindows(), std::vector<HWND>{m_clock}) << "only the clock is visible after start";

    // The program under test is the build of this test program: the 32-bit
    // release runs under WOW64, as it does on 64-bit Windows.
    BOOL appIsWow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(m_app.Process(), &appIsWow64));
    EXPECT_EQ(appIsWow64 != FALSE, sizeof(void*) == 4);

    const LONG style = GetWindowLongW(m_clock, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(m_clock, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW) << "a task-bar button although a tool window";
    EXPECT_TRUE(style & WS_THICKFRAME) << "resizable";
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION) << "a title bar to move it by";
    EXPECT_FALSE(style & WS_SYSMENU) << "no title-bar buttons at all";
    EXPECT_EQ(TextOf(m_clock), L"");

    const UINT dpi = ScreenDpi();
    RECT client{};
    GetClientRect(m_clock, &client);
    EXPECT_NEAR(client.right, MulDiv(603, static_cast<int>(dpi), 96), 1) << "at " << dpi << " dpi";
    EXPECT_NEAR(client.bottom, MulDiv(295, static_cast<int>(dpi), 96), 1) << "at " << dpi << " dpi";

    RECT frame{};
    GetWindowRect(m_clock, &frame);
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
    // Written once the clock is on screen.
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(path) == MovieAsset(); }, 5000));
}

TEST_F(RunningClock, TheMovieMovesAndShowsTheTime) {
    const Picture first = Drawn(m_clock);
    Picture second;
    double changed = 0;
    EXPECT_TRUE(WaitFor(
        [&] { return (changed = DifferingShare(first, second = Capture(ClientOnScreen(m_clock)))) > 0.001; }, 3000))
        << "the seconds move on";
    SavePng(first, L"e2e_movie_1");
    SavePng(second, L"e2e_movie_2");
    EXPECT_LT(changed, 0.9) << "but the picture is still the clock";
}

TEST(ClockWindow, ASecondCopyRunsAlongsideTheFirst) {
    TempFolder temp;
    App first(temp.Path());
    // Both copies get the same folder, so they share one movie file; the last check wants it whole
    // after both have started.
    App second(temp.Path());
    EXPECT_TRUE(first.MainWindow());
    EXPECT_TRUE(second.MainWindow());
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(ReadBytes(temp.Path() + kMovieFile), MovieAsset());
}

// The error names the movie file and comes at once, not after a wait for the file
// to come free; after OK the clock window shows and its picture moves: the movie
// plays although its file could not be written.
void ExpectMessageThenADancingClock(const App& app, std::chrono::steady_clock::time_point started,
                                    const wchar_t* screenshot) {
    HWND box = WaitForMessageBox(app.Id());
    ASSERT_TRUE(box) << "the error is reported";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("the error box %.2f s after the start\n", seconds);
    // The emulated 32-bit release takes longer to start at all (about 1.5 s to its
    // first frame); the 64-bit build shows its clock in 0.6 s.
    EXPECT_LT(seconds, sizeof(void*) == 4 ? 3.0 : 1.0) << "within a second of the start";
    const std::wstring text = MessageBoxText(box);
    EXPECT_NE(text.find(kMovieFile), std::wstring::npos) << Narrow(text);
    SavePng(Capture([&] {
                RECT r;
                GetWindowRect(box, &r);
                return r;
            }()),
            screenshot);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    HWND main = app.MainWindow();
    ASSERT_TRUE(main) << "the window is still shown";
    const Picture first = Drawn(main);
    EXPECT_TRUE(WaitFor([&] { return DifferingShare(first, Capture(ClientOnScreen(main))) > 0.001; }, 3000))
        << "the clock dances";
    EXPECT_TRUE(app.Running()) << "and the program carries on";
}

// The clock plays the movie it carries: when its copy in the temporary folder
// cannot be written, the error is reported, and the clock dances all the same.
TEST(ClockWindow, AMovieFileThatCannotBeWrittenGivesAMessageYetTheClockDances) {
    struct Case {
        const char* what;
        const wchar_t* screenshot;
        std::function<std::wstring(const std::wstring& folder)> prepare;  // returns the TEMP to give the program
    };
    const Case cases[] = {
        {"the temporary folder is missing", L"e2e_unwritable_temp_message",
         [](const std::wstring& folder) { return folder + L"gone\\"; }},
        {"a folder takes the file's name", L"e2e_movie_name_taken_message",
         [](const std::wstring& folder) {
             CreateDirectoryW((folder + kMovieFile).c_str(), nullptr);
             return folder;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const std::wstring folder = c.prepare(temp.Path());
        const auto started = std::chrono::steady_clock::now();
        App app(folder);
        ExpectMessageThenADancingClock(app, started, c.screenshot);
        RemoveDirectoryW((temp.Path() + kMovieFile).c_str());
    }
}

TEST(ClockWindow, AMovieFileHeldOpenWithoutSharingGivesAMessageYetTheClockDances) {
    TempFolder temp;
    const std::wstring path = temp.Path() + kMovieFile;
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(held, "not a movie", 11, &written, nullptr);
    {
        const auto started = std::chrono::steady_clock::now();
        App app(temp.Path());
        ExpectMessageThenADancingClock(app, started, L"e2e_movie_file_held_message");
    }
    CloseHandle(held);
}

HWND OpenTrayMenu() {
    if (!WaitForTrayIcon()) return nullptr;
    ClickTrayIcon(true);
    HWND menu = nullptr;
    WaitFor([&] { return (menu = OpenMenuWindow()) != nullptr; }, 5000);
    return menu;
}

TEST_F(RunningClock, TrayMenuOffersAlarmClockThenExitAndExitEndsTheProgram) {

    HWND menu = OpenTrayMenu();
    ASSERT_TRUE(menu) << "a right click on the icon opens the menu";
    RECT menuRect{};
    GetWindowRect(menu, &menuRect);
    SavePng(Settled(menuRect), L"e2e_tray_menu");
    EXPECT_EQ(CountMenuItemsByKeyboard(menu), 2) << "two items: the poster's stays hidden";

    PressKey(VK_RETURN);  // the first item
    HWND dialog = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            for (HWND w : m_app.VisibleWindows())
                if (TextOf(w) == L"Alarm Clock") dialog = w;
            return dialog != nullptr;
        },
        5000))
        << "the first item is Alarm Clock";

    menu = OpenTrayMenu();
    ASSERT_TRUE(menu);
    PressKey(VK_UP);  // from nothing highlighted, up goes round to the last item
    PressKey(VK_RETURN);
    EXPECT_TRUE(m_app.WaitForExit(10000)) << "the last item is Exit, and it ends the program";
    EXPECT_EQ(ReadBytes(m_temp.Path() + kMovieFile), MovieAsset()) << "the movie file stays";
}

TEST_F(RunningClock, TrayMenuALeftClickOrDoubleClickShowsNothing) {
    ASSERT_TRUE(WaitForTrayIcon());
    ClickTrayIcon(false);
    ClickTrayIcon(false, true);
    Sleep(700);  // what must not happen would have happened by now
    EXPECT_EQ(OpenMenuWindow(), nullptr);
    EXPECT_EQ(m_app.VisibleWindows(), std::vector<HWND>{m_clock});
}

}  // namespace

namespace {

using namespace e2e;

// Counts pixels near a colour (0xRRGGBB) in a picture.
int CountNear(const Picture& picture, std::uint32_t rgb, int tolerance) {
    int count = 0;
    for (std::uint32_t p : picture.pixels) {
        // Each channel is converted to int before subtracting, since an unsigned difference would
        // wrap below zero. The top byte is ignored. For 0xf0bf40 and tolerance 24, red must be 216
        // to 255, green 167 to 215 and blue 40 to 88.
        const int dr = static_cast<int>((p >> 16) & 255) - static_cast<int>((rgb >> 16) & 255);
        const int dg = static_cast<int>((p >> 8) & 255) - static_cast<int>((rgb >> 8) & 255);
        const int db = static_cast<int>(p & 255) - static_cast<int>(rgb & 255);
        count += std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance;
    }
    return count;
}

void SetClientSize(HWND window, int width, int height) {
    // AdjustWindowRectEx grows this client rectangle by the frame and can make left and top
    // negative, so the window size is right minus left and bottom minus top. SWP_NOZORDER keeps
    // the clock's place in the topmost band.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    // Near the top left, so that the whole window stays on the screen.
    SetWindowPos(window, nullptr, 10, 60, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

constexpr std::uint32_t kCharcoal = 0x1c1a17;  // the movie's background
constexpr std::uint32_t kGold = 0xf0bf40;      // its digits

TEST_F(RunningClock, ResizingRescalesTheWholeStageWithItsProportions) {
    struct Shape {
        int width, height;
    };
    for (const Shape shape : {Shape{900, 295}, Shape{603, 600}, Shape{1206, 590}}) {
        SetClientSize(m_clock, shape.width, shape.height);
        // The 2:1 stage, as large as fits, centred; the rest in the movie's colour.
        const int stageWidth = std::min(shape.width, shape.height * 2);
        const int stageHeight = stageWidth / 2;
        const int left = (shape.width - stageWidth) / 2, top = (shape.height - stageHeight) / 2;
        Picture picture;
        int outside = 0, outsideCharcoal = 0;
        // Until the window shows the movie at its new size.
        WaitFor(
            [&] {
                picture = Capture(ClientOnScreen(m_clock));
                if (picture.width != shape.width || picture.height != shape.height) return false;
                outside = outsideCharcoal = 0;
                for (int y = 0; y < picture.height; ++y)
                    for (int x = 0; x < picture.width; ++x)
                        if (x < left - 1 || x > left + stageWidth || y < top - 1 || y > top + stageHeight) {
                            ++outside;
                            outsideCharcoal += picture.pixels[static_cast<size_t>(y) * picture.width + x] == kCharcoal;
                        }
                return outsideCharcoal == outside;
            },
            3000);
        ASSERT_EQ(picture.width, shape.width);
        ASSERT_EQ(picture.height, shape.height);
        SavePng(picture, L"e2e_resized_" + std::to_wstring(shape.width) + L"x" + std::to_wstring(shape.height));
        EXPECT_EQ(outsideCharcoal, outside) << shape.width << "x" << shape.height;
        // The digits scale with the stage: gold covers about the same share of it.
        const double gold = CountNear(picture, kGold, 24) / static_cast<double>(stageWidth * stageHeight);
        EXPECT_GT(gold, 0.01) << shape.width << "x" << shape.height;
        EXPECT_LT(gold, 0.2) << shape.width << "x" << shape.height;
    }
}

TEST_F(RunningClock, ThePointerOverTheHeadMakesTheDancerBlush) {
    const RECT client = ClientOnScreen(m_clock);
    const double scale = (client.right - client.left) / 160.0;  // the stage fills the width
    auto toScreen = [&](double x, double y) {
        return POINT{client.left + static_cast<int>(x * scale), client.top + static_cast<int>(y * scale)};
    };
    constexpr std::uint32_t kBlush = 0xf28480;
    // The hour's celebration blushes too, and it and the minute's reaction (1.5 s from the
    // minute's start) come before a hover: one playing refuses it, one starting ends it.
    // Keep the next three seconds clear of both.
    WaitFor(
        [] {
            SYSTEMTIME now;
            GetLocalTime(&now);
            return now.wSecond >= 3 && now.wSecond <= 54 && !(now.wMinute == 0 && now.wSecond < 5);
        },
        12000);
    const POINT away = toScreen(150, 70), head = toScreen(80, 35);
    SetCursorPos(away.x, away.y);
    int before = 0;
    WaitFor([&] { return (before = CountNear(Capture(client), kBlush, 12)) < 8; }, 3000);
    SetCursorPos(head.x, head.y);
    const POINT nudge = {head.x + 1, head.y};
    Sleep(100);                      // two moves, not one the input queue merges
    SetCursorPos(nudge.x, nudge.y);  // a move inside the window
    // The cheeks show from 0.2 s to 0.7 s into the reaction. Look until they do:
    // the emulated 32-bit build and a busy machine can start it a little late.
    Picture over;
    int blush = 0;
    WaitFor(
        [&] {
            over = Capture(client);
            blush = CountNear(over, kBlush, 12);
            return blush > before + 40;
        },
        2000);
    SavePng(over, L"e2e_hover_head");
    EXPECT_LT(before, 8) << "no cheeks before (a few edge pixels of the nose come close)";
    EXPECT_GT(blush, before + 40) << "cheeks show while the pointer is over the head";
}

}  // namespace
