// The theme: our format, the resource carried by the program, a theme found (the
// forms in its colours, a design colour winning over it) and a theme not found.
#include "UiFixture.h"

using namespace uitest;

namespace {

// GetPixel gives CLR_INVALID for a point outside the visible area, which equals no RGB value, so a
// covered window fails the comparison instead of passing by chance.
COLORREF PixelOf(HWND window, int x, int y) {
    ui::WindowDc dc(window);
    return GetPixel(dc.get(), x, y);
}

const char kComplete[] = "name = T\nwindow = #010203\nwindow.text = #010203\nfield = #010203\n"
                         "field.text = #010203\nfield.border = #010203\ndisabled.text = #010203\n"
                         "accent = #010203\naccent.hot = #010203\nmenu = #010203\nmenu.text = #010203\n"
                         "menu.highlight = #010203\nmenu.highlight.text = #010203\ncaption = #010203\n"
                         "caption.text = #010203\ntitle-bar = dark\n";

}  // namespace

TEST(ThemeFormat, ATheme) {
    ui::Theme theme = ui::ParseTheme(kComplete, L"test");
    EXPECT_EQ(theme.name, L"T");
    // Three different channels, so red and blue swapped while reading would show: #010203 has to
    // become RGB(1, 2, 3), which a COLORREF stores as 0x030201.
    EXPECT_EQ(theme.window, RGB(1, 2, 3));
    EXPECT_TRUE(theme.darkTitleBar);

    struct Case {
        std::string text;
        const wchar_t* message;
    } cases[] = {
        {std::string(kComplete) + "window = #010203\n", L"line 17: \"window\" is given twice"},
        {std::string(kComplete) + "windw = #010203\n", L"line 17: unknown key \"windw\""},
        {std::string(kComplete) + "# fine\n\nwindow\n", L"line 19: expected \"key = value\""},
        {"name = T\nwindow = #01020\n", L"line 2: \"#01020\" is not a colour #RRGGBB"},
        {"name = T\nwindow = #0102GG\n", L"line 2: \"#0102GG\" is not a colour #RRGGBB"},
        {"name = T\ntitle-bar = grey\n", L"line 2: title-bar is \"dark\" or \"light\""},
        {"window = #010203\n", L"no name"},
        {"name = T\nwindow = #010203\n", L"no colour for \"window.text\""},
    };
    for (const Case& c : cases) {
        try {
            ui::ParseTheme(c.text, L"test");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ui::Error& e) {
            // A part of the message is enough, so the parser may put other text around it.
            EXPECT_NE(e.Message().find(c.message), std::wstring::npos) << ui::Narrow(e.Message());
        }
    }
}

TEST(ThemeFormat, TheProgramCarriesAuric) {
    std::vector<std::wstring> errors;
    std::vector<ui::Theme> themes = ui::LoadThemeResources(GetModuleHandleW(nullptr), errors);
    EXPECT_TRUE(errors.empty());
    // Fatal, unlike the check before it, because themes[0] is read next.
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0].name, L"Auric");
    EXPECT_TRUE(themes[0].darkTitleBar);
}

TEST_F(UiTest, ThemeFoundColoursTheFormsAndThemeNotFoundIsReported) {
    TestForm* form = nullptr;
    app.CreateForm(form);
    WaitPainted(form->Handle());
    const ui::Theme* auric = ui::CurrentTheme();
    ASSERT_TRUE(auric);
    EXPECT_EQ(auric->name, L"Auric");
    HWND window = form->Handle();
    EXPECT_EQ(PixelOf(window, form->Scale(6), form->Scale(6)), auric->window);
    // The labels' own colours win over the theme.
    EXPECT_EQ(PixelOf(form->Label3.Handle(), 2, 2), RGB(192, 220, 192));
    // What a plain label is told to paint with.
    {
        // Sends the parent the message a static control sends before it paints, then reads the
        // colours the handler left in the DC. This avoids searching for exact text colours among
        // smoothed glyph pixels.
        ui::WindowDc dc(form->Label1.Handle());
        SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()),
                     reinterpret_cast<LPARAM>(form->Label1.Handle()));
        EXPECT_EQ(GetTextColor(dc.get()), auric->windowText);
        EXPECT_EQ(GetBkColor(dc.get()), auric->window);
    }

    // Set up before ApplyTheme, so that the message box raised inside that call is seen.
    BoxWatcher boxes;
    EXPECT_FALSE(app.ApplyTheme(L"Nonesuch"));
    std::vector<SeenBox> seen = boxes.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, kTitle);
    EXPECT_EQ(seen[0].text, L"Style \"Nonesuch\" not found.");
    // The program goes on with the system's look.
    EXPECT_EQ(ui::CurrentTheme(), nullptr);
    // The pixels change only with a repaint, so wait for it before reading them again.
    WaitPainted(form->Handle());
    EXPECT_EQ(PixelOf(window, form->Scale(6), form->Scale(6)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelOf(form->Label3.Handle(), 2, 2), RGB(192, 220, 192));
}
