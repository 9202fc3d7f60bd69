// Themes: the colours a form and its controls are drawn in, read from our own small
// text format (see assets/theme/Auric.theme for the format) and carried in the
// executable as resources of type "THEME". One theme is current for the process;
// with none the controls keep the system's look. Not here: the drawing itself
// (each control draws with the colours it resolves from here).
#pragma once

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

// The current theme (nullptr: the system's look).
const Theme* CurrentTheme();
void SetCurrentTheme(const Theme* theme);

// The title bar in the theme: dark where Windows has a dark one, the caption colours
// where Windows lets us set them; the system's with no theme.
void ApplyThemeToTitleBar(HWND window, const Theme* theme);

// A solid brush of that colour, cached for the life of the process: WM_CTLCOLOR*
// answers are asked for on every paint, and creating a brush each time leaks.
HBRUSH CachedBrush(COLORREF color);

}  // namespace ui
