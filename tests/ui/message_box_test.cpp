// The message box in the theme: read as a screen reader reads a system message box
// (a dialog with the caption, a static text holding the message, a button "OK" with
// the id IDOK), drawn in the theme's colours, dismissed by Enter, Esc and Space,
// copied by Ctrl+C, centred, in front and modal; the system's own box without a
// theme. The box is modal, so a helper thread looks at it and answers it with the
// keyboard, as a person would.
#include "UiFixture.h"

#include "ui/Dpi.h"
#include "ui/MessageBox.h"
#include "ui/Placement.h"
#include "ui/Theme.h"

#include <thread>

using namespace uitest;

namespace {

constexpr wchar_t kCaption[] = L"Uitests";

struct BoxSeen {
    HWND box = nullptr;
    std::wstring className, caption, text, buttonText;
    int buttonId = 0, statics = 0;
    RECT frame{}, textRect{};
    bool topmost = false, foreground = false, buttonFocused = false;
    COLORREF surface = CLR_INVALID, band = CLR_INVALID;
};

HWND WaitForBox() {
    HWND box = nullptr;
    for (int i = 0; i < 250 && !box; ++i) {
        for (HWND w : OwnWindows(L"#32770"))
            if (IsWindowVisible(w)) box = w;
        if (!box) Sleep(20);
    }
    return box;
}

BoxSeen Read(HWND box) {
    BoxSeen seen;
    seen.box = box;
    WaitPainted(box);
    seen.className = ClassOf(box);
    seen.caption = WindowText(box);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring kind = ClassOf(child);
        if (_wcsicmp(kind.c_str(), L"Static") == 0 && !WindowText(child).empty()) {
            ++seen.statics;
            seen.text = WindowText(child);
            GetWindowRect(child, &seen.textRect);
        } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            seen.buttonText = WindowText(child);
            seen.buttonId = GetDlgCtrlID(child);
            GUITHREADINFO gui{};
            gui.cbSize = sizeof gui;
            seen.buttonFocused =
                GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui) && gui.hwndFocus == child;
        }
    }
    GetWindowRect(box, &seen.frame);
    seen.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    seen.foreground = GetForegroundWindow() == box;
    RECT client{};
    GetClientRect(box, &client);
    POINT surface{3, 3}, band{3, client.bottom - 3};
    ClientToScreen(box, &surface);
    ClientToScreen(box, &band);
    ui::WindowDc screen(nullptr);
    seen.surface = GetPixel(screen.get(), surface.x, surface.y);
    seen.band = GetPixel(screen.get(), band.x, band.y);
    return seen;
}

void Key(WORD key, bool control = false) {
    std::vector<INPUT> input;
    auto add = [&](WORD k, bool up) {
        INPUT one{};
        one.type = INPUT_KEYBOARD;
        one.ki.wVk = k;
        one.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        input.push_back(one);
    };
    if (control) add(VK_CONTROL, false);
    add(key, false);
    add(key, true);
    if (control) add(VK_CONTROL, true);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Shows the box on this thread while `answer` runs on another once the box is up;
// returns what the helper saw.
BoxSeen ShowAndAnswer(const std::wstring& text, const ui::MessageOptions& options,
                      const std::function<void(const BoxSeen&)>& answer) {
    BoxSeen seen;
    std::thread helper([&] {
        if (HWND box = WaitForBox()) {
            seen = Read(box);
            answer(seen);
        }
    });
    ui::ShowMessage(text, kCaption, options);
    helper.join();
    return seen;
}

// The text on one line in the message font at the screen's DPI, and that font's
// line height.
struct TextSize {
    int width = 0, lineHeight = 1;
};
TextSize MessageFontSize(const std::wstring& text) {
    NONCLIENTMETRICSW metrics = ui::NonClientMetricsForDpi(ui::SystemDpi());
    ui::UniqueFont font(CreateFontIndirectW(&metrics.lfMessageFont));
    ui::WindowDc screen(nullptr);
    ui::SelectGuard select(screen.get(), font.get());
    TEXTMETRICW tm{};
    GetTextMetricsW(screen.get(), &tm);
    SIZE extent{};
    GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    return {extent.cx, std::max<int>(1, tm.tmHeight)};
}

bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 2 && std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 2;
}

}  // namespace

TEST_F(UiTest, MessageBoxReadsAsASystemBoxDrawsInTheThemeAndSitsCentredInFront) {
    const ui::Theme& theme = *ui::CurrentTheme();
    const std::wstring longText = L"Alarm:" + std::wstring(40, L'x') + L" " + [] {
        std::wstring words;
        for (int i = 0; i < 12; ++i) words += L"remember the tea on the stove ";
        return words;
    }();
    struct Case {
        const char* what;
        std::wstring text;
    };
    const Case cases[] = {{"short", L"Alarm:Tea is ready"}, {"long", longText}, {"empty tips", L"Alarm:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BoxSeen seen = ShowAndAnswer(c.text, {.inFront = true}, [](const BoxSeen&) { Key(VK_RETURN); });
        ASSERT_TRUE(seen.box) << "the box showed";
        EXPECT_FALSE(IsWindow(seen.box)) << "and is gone after Enter";
        EXPECT_EQ(seen.className, L"#32770") << "a dialog window";
        EXPECT_EQ(seen.caption, kCaption);
        EXPECT_EQ(seen.statics, 1) << "no icon, one text";
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.buttonText, L"OK");
        EXPECT_EQ(seen.buttonId, IDOK);
        EXPECT_TRUE(seen.buttonFocused);
        EXPECT_TRUE(seen.topmost);
        EXPECT_TRUE(seen.foreground);
        EXPECT_TRUE(Near(seen.surface, theme.window)) << std::hex << seen.surface;
        EXPECT_TRUE(Near(seen.band, theme.menu)) << std::hex << seen.band;

        const RECT work = ui::WorkAreaOf(nullptr);
        EXPECT_NEAR(seen.frame.left + seen.frame.right, work.left + work.right, 2) << "centred on the screen";
        EXPECT_NEAR(seen.frame.top + seen.frame.bottom, work.top + work.bottom, 2);
        // Long texts wrap within the screen instead of running off it: whole lines
        // of the message font, as many as the text needs at the width it was given.
        EXPECT_LE(seen.frame.right - seen.frame.left, work.right - work.left);
        const TextSize size = MessageFontSize(c.text);
        const int height = seen.textRect.bottom - seen.textRect.top;
        const int width = seen.textRect.right - seen.textRect.left;
        EXPECT_EQ(height % size.lineHeight, 0) << height << " px in lines of " << size.lineHeight;
        const int lines = height / size.lineHeight;
        EXPECT_GE(lines * width, size.width) << "all of it shows";
        if (c.text.size() > 200) {
            EXPECT_GE(lines, 3) << "it wraps";
        } else {
            EXPECT_EQ(lines, 1);
        }
    }
}

TEST_F(UiTest, MessageBoxScreenshotInTheTheme) {
    ShowAndAnswer(L"Alarm:Tea is ready", {.inFront = true}, [](const BoxSeen& seen) {
        RECT area = seen.frame;
        InflateRect(&area, 8, 8);
        SaveScreenshot(ScreenshotPath(L"message-box-96.png"), area);
        Key(VK_RETURN);
    });
    ShowAndAnswer(L"Cannot write the file \"C:\\temp\\movie.json\": Access denied. (5)", {.errorIcon = true},
                  [](const BoxSeen& seen) {
                      EXPECT_EQ(seen.statics, 1) << "the error icon is a static without text";
                      RECT area = seen.frame;
                      InflateRect(&area, 8, 8);
                      SaveScreenshot(ScreenshotPath(L"error-box-96.png"), area);
                      PostMessageW(seen.box, WM_COMMAND, IDOK, 0);
                  });
}

TEST_F(UiTest, MessageBoxEnterEscSpaceDismissItAndCtrlCCopiesIt) {
    struct Case {
        const char* what;
        std::function<void()> keys;
    };
    const Case cases[] = {{"Enter", [] { Key(VK_RETURN); }},
                          {"Esc", [] { Key(VK_ESCAPE); }},
                          {"Space", [] { Key(VK_SPACE); }},
                          {"Ctrl+C, then Enter", [] {
                               Key('C', true);
                               Key(VK_RETURN);
                           }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BoxSeen seen = ShowAndAnswer(L"Alarm:Tea", {.inFront = true}, [&](const BoxSeen&) { c.keys(); });
        ASSERT_TRUE(seen.box);
        EXPECT_FALSE(IsWindow(seen.box)) << "dismissed";
    }
    EXPECT_EQ(ClipboardText(), L"---------------------------\r\nUitests\r\n---------------------------\r\nAlarm:Tea\r\n"
                               L"---------------------------\r\nOK   \r\n---------------------------\r\n");
}

TEST_F(UiTest, MessageBoxIsModalForOurWindowsAndTheSystemsOwnWithoutATheme) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form);
    bool disabledMeanwhile = false;
    ShowAndAnswer(L"Alarm:", {}, [&](const BoxSeen& seen) {
        disabledMeanwhile = !IsWindowEnabled(form->Handle());
        PostMessageW(seen.box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(disabledMeanwhile) << "our windows wait for the box";
    EXPECT_TRUE(IsWindowEnabled(form->Handle())) << "and take input again after it";

    // Without a theme: the system's box, which says the same.
    const ui::Theme* theme = ui::CurrentTheme();
    ui::SetCurrentTheme(nullptr);
    const BoxSeen seen = ShowAndAnswer(L"Alarm:Tea", {.inFront = true},
                                       [](const BoxSeen& box) { PostMessageW(box.box, WM_COMMAND, IDOK, 0); });
    ui::SetCurrentTheme(theme);
    EXPECT_EQ(seen.className, L"#32770");
    EXPECT_EQ(seen.text, L"Alarm:Tea");
    EXPECT_EQ(seen.buttonId, IDOK);
    EXPECT_FALSE(Near(seen.surface, theme->window)) << "not in the theme's colours";
}
