// Themes: the colours a form and its controls are drawn in, read from our own small
// text format (see assets/theme/Auric.theme for the format) and carried in the
// executable as resources of type "THEME". One theme is current for the process;
// with none, or while a high-contrast theme is on, the controls keep the system's look. Not here: the drawing itself
// (each control draws with the colours it resolves from here).
#pragma once

#include "ui/Design.h"
#include "ui/ThemeFormat.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// A theme: its name and colours (COLORREFs, see ThemeFormat.h).
struct Theme : ThemeColors {
    std::wstring name;
};

// Reads a theme from its text. Throws ui::Error naming the source and line on a
// malformed line, an unknown key, a bad colour or a missing key.
Theme ParseTheme(std::string_view text, std::wstring_view source);

// The themes carried as "THEME" resources in the module, parsed. A resource that does
// not parse is reported through the error list and skipped.
std::vector<Theme> LoadThemeResources(HMODULE module, std::vector<std::wstring>& errors);

// The theme everything is drawn in (nullptr: the system's look): the chosen one,
// except while a high-contrast theme is on, when the system's colours rule.
const Theme* CurrentTheme();
// The theme the program chose, high contrast or not.
const Theme* ChosenTheme();
void SetCurrentTheme(const Theme* theme);

// Whether the user has a high-contrast theme on (SPI_GETHIGHCONTRAST), and whether
// the program draws as if so (the decision CurrentTheme follows).
bool SystemHighContrast();
void SetHighContrast(bool on);
bool HighContrast();
// A colour the design gives counts, unless high contrast rules.
inline bool DesignColorApplies(const Color& color) { return color.set && !HighContrast(); }

// The title bar in the theme: dark where Windows has a dark one, the caption colours
// where Windows lets us set them; the system's with no theme.
void ApplyThemeToTitleBar(HWND window, const Theme* theme);

// A field's border in the theme, over the system's sunken edge in the window's
// frame: a line in the border colour (the accent while it has the focus) and one in
// the field's colour. The tips box and the time picker have it.
void DrawFieldFrame(HWND window, const Theme& theme);

// A solid brush of that colour, cached for the life of the process: WM_CTLCOLOR*
// answers are asked for on every paint, and creating a brush each time leaks.
HBRUSH CachedBrush(COLORREF color);

}  // namespace ui
