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

// The caption passed with each box that ShowAndAnswer shows. It comes back in the caption check
// and as the second line of the clipboard text, so the literal in the Ctrl+C test has to change
// with it.
constexpr wchar_t kCaption[] = L"Uitests";

// A copy of what the box looked like while it was up. The tests check it after the box is gone,
// when its handle can no longer be asked for anything. A null `box` means that no box came up in
// time, and the other fields then keep their defaults.
struct BoxSeen {
    HWND box = nullptr;
    std::wstring className, caption, text, buttonText;
    int buttonId = 0, statics = 0;
    RECT frame{}, textRect{};
    bool topmost = false, foreground = false, buttonFocused = false;
    COLORREF surface = CLR_INVALID, band = CLR_INVALID;
};

// Runs on the helper thread, because the test's thread is held inside ShowMessage until the box
// closes. It looks up to 250 times with 20 ms between, about 5 seconds, then returns null. Dialogs
// not yet visible are passed over.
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

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text. The data
// handle still belongs to the clipboard, so it is unlocked but not freed, and the text is copied
// out before the clipboard is closed.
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
    // Written by the helper and read here only after the join, so it needs no lock. The same holds
    // for what `answer` captures by reference.
    BoxSeen seen;
    std::thread helper([&] {
        // `answer` has to dismiss the box, by key or by command: ShowMessage returns only then,
        // and the join comes after it.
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

// Allows each channel to differ by 2. A red of 38 matches 40 but not 41. The channels are widened
// to int before the subtraction, so a negative difference does not wrap.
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
    // Shown without `inFront`, so it is answered by a posted command, which reaches the box
    // whether or not it has the focus.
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
    // Ctrl+C comes last because the clipboard is read once, after the loop. It must leave the box
    // open, so Enter follows to close it.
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
    // The form's state is taken inside the answer, while the box is still up. After ShowMessage
    // returns, the form is enabled again and the check would come too late.
    ShowAndAnswer(L"Alarm:", {}, [&](const BoxSeen& seen) {
        disabledMeanwhile = !IsWindowEnabled(form->Handle());
        PostMessageW(seen.box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(disabledMeanwhile) << "our windows wait for the box";
    EXPECT_TRUE(IsWindowEnabled(form->Handle())) << "and take input again after it";

    // Without a theme: the system's box, which says the same.
    const ui::Theme* theme = ui::CurrentTheme();
    // With no current theme ShowMessage falls back to the system's box. The theme is put back
    // straight after, before the checks, because other tests in this file use the current theme
    // without asking whether there is one.
    ui::SetCurrentTheme(nullptr);
    const BoxSeen seen = ShowAndAnswer(L"Alarm:Tea", {.inFront = true},
                                       [](const BoxSeen& box) { PostMessageW(box.box, WM_COMMAND, IDOK, 0); });
    ui::SetCurrentTheme(theme);
    EXPECT_EQ(seen.className, L"#32770");
    EXPECT_EQ(seen.text, L"Alarm:Tea");
    EXPECT_EQ(seen.buttonId, IDOK);
    EXPECT_FALSE(Near(seen.surface, theme->window)) << "not in the theme's colours";
}

namespace {

std::wstring FullText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The first window of that class among the box's children and theirs: a long text
// is held by the window it scrolls in.
HWND ChildOfClass(HWND parent, const wchar_t* name) {
    struct Search {
        const wchar_t* name;
        HWND found = nullptr;
    } search{name};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            if (_wcsicmp(ClassOf(child).c_str(), s.name) != 0) return TRUE;
            s.found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool Inside(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A real click at the middle of a window, through the system's input queue.
void ClickOn(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

// A key going down (or coming up) alone; down again while down is auto-repeat.
void KeyEdge(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(INPUT));
}

std::wstring Reminder(size_t length) {
    std::wstring text = L"Alarm:";
    const std::wstring words = L"call the plumber about the tap in the kitchen ";
    while (text.size() < length) text += words;
    text.resize(length);
    return text;
}

}  // namespace

TEST_F(UiTest, MessageBoxALongReminderStaysOnItsMonitorAndScrollsWithOKInSight) {
    const RECT work = ui::WorkAreaOf(nullptr);
    for (const size_t length : {size_t{18}, size_t{2000}, size_t{10000}, size_t{30000}}) {
        SCOPED_TRACE(length);
        const std::wstring text = Reminder(length);
        bool scrolled = false, wheeled = false, paged = false, wholeText = false, okInSight = false, taller = false;
        const BoxSeen seen = ShowAndAnswer(text, {.inFront = true}, [&](const BoxSeen& box) {
            HWND ok = GetDlgItem(box.box, IDOK), shown = ChildOfClass(box.box, L"Static");
            RECT okRect{};
            GetWindowRect(ok, &okRect);
            okInSight = Inside(box.frame, okRect) && Inside(work, okRect);
            wholeText = FullText(shown) == text;  // what screen readers and automation read
            RECT all{};
            GetWindowRect(shown, &all);
            taller = all.bottom - all.top > box.frame.bottom - box.frame.top;
            if (length == 30000) SaveScreenshot(ScreenshotPath(L"message-box-30000.png"), box.frame);
            // The end of the text: the picture of the text changes where it scrolls;
            // and so it does with the wheel, and a click on the bar below its thumb.
            const std::vector<std::uint32_t> top = ScreenPixels(box.frame);
            const auto movedBy = [&](const std::function<void()>& act) {
                Key(VK_HOME);
                WaitPainted(box.box);
                act();
                WaitPainted(box.box);
                return ScreenPixels(box.frame) != top;
            };
            scrolled = movedBy([] { Key(VK_END); });
            if (scrolled) {
                RECT view{};
                GetWindowRect(GetParent(shown), &view);
                wheeled = movedBy([&] {
                    SetCursorPos((view.left + view.right) / 2, (view.top + view.bottom) / 2);
                    INPUT wheel{};
                    wheel.type = INPUT_MOUSE;
                    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
                    wheel.mi.mouseData = static_cast<DWORD>(-3 * WHEEL_DELTA);
                    SendInput(1, &wheel, sizeof wheel);
                });
                paged = movedBy([&] {
                    SetCursorPos(box.frame.right - 20, view.bottom - 10);  // the bar's track, low down
                    INPUT click[2] = {};
                    click[0].type = click[1].type = INPUT_MOUSE;
                    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
                    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
                    SendInput(2, click, sizeof(INPUT));
                });
            }
            Key('C', true);
            ClickOn(ok);
        });
        ASSERT_TRUE(seen.box);
        EXPECT_FALSE(IsWindow(seen.box)) << "a click on OK dismissed it";
        EXPECT_TRUE(Inside(work, seen.frame)) << Show(seen.frame) << " within " << Show(work);
        EXPECT_TRUE(okInSight) << "OK on screen, in the box";
        EXPECT_TRUE(wholeText) << "the box holds all of the text";
        EXPECT_EQ(scrolled, taller) << "a text taller than the box scrolls in it, and only such a text";
        EXPECT_EQ(wheeled, scrolled) << "with the wheel too";
        EXPECT_EQ(paged, scrolled) << "and the scroll bar";
        if (length <= 2000) {
            EXPECT_FALSE(taller) << "it fits";
        }
        if (length >= 30000) {
            EXPECT_TRUE(taller) << "taller than any screen";
        }
        EXPECT_EQ(ClipboardText(), ui::MessageClipboardText(kCaption, text)) << "Ctrl+C copies all of it";
    }
}

// A reminder pops up while the user types elsewhere: keys held down then do not
// reach it, nor do keys in its first moment; after it, Enter dismisses it. A click
// works at once.
TEST_F(UiTest, MessageBoxAReminderIsNotDismissedByKeysMeantForAnotherProgram) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_TRUE(form);
    SetForegroundWindow(form->Handle());
    SetFocus(form->Edit1.Handle());

    // Enter held down in the form (auto-repeat) when the reminder comes.
    KeyEdge(VK_RETURN, false);
    PumpPending();
    bool stayedThroughRepeats = false;
    DWORD dismissedAfter = 0;
    const BoxSeen held = ShowAndAnswer(L"Alarm:Tea", {.inFront = true, .reminder = true}, [&](const BoxSeen& box) {
        const DWORD shown = GetTickCount();
        while (GetTickCount() - shown < 1200) {  // repeats past the quiet moment
            KeyEdge(VK_RETURN, false);
            Sleep(33);
        }
        KeyEdge(VK_RETURN, true);
        WaitPainted(box.box);
        stayedThroughRepeats = IsWindowVisible(box.box) != FALSE;
        Key(VK_RETURN);  // a fresh press, well after it appeared
        dismissedAfter = GetTickCount() - shown;
    });
    ASSERT_TRUE(held.box);
    EXPECT_TRUE(stayedThroughRepeats) << "a key held down when it came does not dismiss it";
    EXPECT_FALSE(IsWindow(held.box)) << "Enter a second later does";
    std::printf("dismissed by Enter %lu ms after it appeared\n", dismissedAfter);

    // Enter at once: ignored; a click at once: dismissed.
    bool stayedThroughEnter = false;
    const BoxSeen clicked = ShowAndAnswer(L"Alarm:Tea", {.inFront = true, .reminder = true}, [&](const BoxSeen& box) {
        Key(VK_RETURN);
        Key(VK_SPACE);
        Key(VK_ESCAPE);
        WaitPainted(box.box);
        stayedThroughEnter = IsWindowVisible(box.box) != FALSE;
        ClickOn(GetDlgItem(box.box, IDOK));
    });
    ASSERT_TRUE(clicked.box);
    EXPECT_TRUE(stayedThroughEnter) << "keys in its first moment do not dismiss it";
    EXPECT_FALSE(IsWindow(clicked.box)) << "a click does, at once";
}
