// The theme's text format, without Windows: what it accepts, what it refuses and
// why (source and line in the message), and the theme the program carries.
#include "ui/ThemeFormat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string kComplete = "name = T\nwindow = #010203\nwindow.text = #a0B0c0\nfield = #010203\n"
                              "field.text = #010203\nfield.border = #010203\ndisabled.text = #010203\n"
                              "accent = #010203\naccent.hot = #010203\nmenu = #010203\nmenu.text = #010203\n"
                              "menu.highlight = #010203\nmenu.highlight.text = #010203\ncaption = #010203\n"
                              "caption.text = #FFFFFF\ntitle-bar = light\n";

// Red is written first in the text but is the lowest byte of the value: #010203 has red 01, green
// 02 and blue 03 and becomes 0x030201.
TEST(ThemeText, ReadsNameColoursAsColorRefsAndTheTitleBar) {
    const ui::ThemeText theme = ui::ReadThemeText(kComplete, "test");
    EXPECT_EQ(theme.name, "T");
    EXPECT_EQ(theme.colors.window, 0x030201u) << "0x00BBGGRR, as Windows takes it";
    EXPECT_EQ(theme.colors.windowText, 0xC0B0A0u) << "either case of hex digits";
    EXPECT_EQ(theme.colors.captionText, 0xFFFFFFu);
    EXPECT_FALSE(theme.colors.darkTitleBar);

    // Comments, blank lines, spaces, tabs and CRLF line ends change nothing.
    std::string spaced = "# a comment\r\n\r\n";
    // Turns `name = T` into the same line with extra spaces and a tab around the equals sign and
    // CRLF at its end. The values keep their leading #, so this also shows that a # there does not
    // start a comment.
    for (char c : kComplete)
        spaced += c == '\n' ? std::string("\r\n") : c == '=' ? std::string(" \t= ") : std::string(1, c);
    const ui::ThemeText same = ui::ReadThemeText(spaced, "test");
    EXPECT_EQ(same.name, "T");
    EXPECT_EQ(same.colors.windowText, 0xC0B0A0u);
}

TEST(ThemeText, RefusesMalformedThemesSayingWhereAndWhy) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {kComplete + "window = #010203\n", "Theme \"test\", line 17: \"window\" is given twice"},
        {kComplete + "windw = #010203\n", "line 17: unknown key \"windw\""},
        {kComplete + "# fine\n\nwindow\n", "line 19: expected \"key = value\""},
        {"name = T\nwindow = #01020\n", "line 2: \"#01020\" is not a colour #RRGGBB"},
        {"name = T\nwindow = #0102GG\n", "line 2: \"#0102GG\" is not a colour #RRGGBB"},
        {"name = T\nwindow = 010203\n", "line 2: \"010203\" is not a colour #RRGGBB"},
        {"name = T\ntitle-bar = grey\n", "line 2: title-bar is \"dark\" or \"light\""},
        {"name =\n", "line 1: the name is empty"},
        {"window = #010203\n", "Theme \"test\": no name"},
        {"name = T\nwindow = #010203\n", "no colour for \"window.text\""},
        {"", "no name"},
    };
    for (const Case& c : cases) {
        // The failure is reached only when nothing was thrown. An exception of another type is not
        // caught here and fails the test by itself.
        try {
            ui::ReadThemeText(c.text, "test");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ui::ThemeFormatError& e) {
            // Looks for the expected words anywhere in the message, so most cases leave out the
            // `Theme "test"` prefix that the first one checks.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ThemeText, TheCarriedThemeAuricReads) {
    // The source directory is a string literal given by the build and joined to the path, so the
    // test does not depend on the directory it is run from. Binary mode hands the reader the line
    // ends just as they are stored.
    std::ifstream file(DESKDANCER_SOURCE_DIR "/assets/theme/Auric.theme", std::ios::binary);
    ASSERT_TRUE(file) << "assets/theme/Auric.theme";
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    const ui::ThemeText theme = ui::ReadThemeText(text, "Auric.theme");
    EXPECT_EQ(theme.name, "Auric");
    EXPECT_TRUE(theme.colors.darkTitleBar);
    // Red 26 goes to the low byte and blue 1F to the high one, giving 0x1F2326.
    EXPECT_EQ(theme.colors.window, 0x1F2326u) << "#26231F";
    EXPECT_EQ(theme.colors.accent, 0x37AFD4u) << "#D4AF37";
}

}  // namespace
