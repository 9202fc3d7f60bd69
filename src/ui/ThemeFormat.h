// The theme's text format, read without Windows: one "key = value" per line, blank
// lines and "#" comments ignored, colours as #RRGGBB, every key given once, unknown
// keys refused (see assets/theme/Auric.theme). Portable, and tested natively; the
// form layer (Theme.h) turns the result into the theme its windows draw with.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ui {

// A colour in the layout of Windows' COLORREF: 0x00BBGGRR.
using ColorRef = std::uint32_t;

// What a theme says, apart from its name.
struct ThemeColors {
    ColorRef window = 0;  // form surfaces
    ColorRef windowText = 0;
    ColorRef field = 0;  // edit and check-box interiors
    ColorRef fieldText = 0;
    ColorRef fieldBorder = 0;
    ColorRef disabledText = 0;
    ColorRef accent = 0;     // check marks, focus, highlight
    ColorRef accentHot = 0;  // accent under the pointer
    ColorRef menu = 0;
    ColorRef menuText = 0;
    ColorRef menuHighlight = 0;
    ColorRef menuHighlightText = 0;
    ColorRef caption = 0;  // title bar, where Windows lets us colour it
    ColorRef captionText = 0;
    bool darkTitleBar = false;
};

struct ThemeText {
    std::string name;  // UTF-8
    ThemeColors colors;
};

// A malformed theme; what() names the source and the line, in UTF-8.
class ThemeFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a theme. `source` names it in errors (UTF-8). Throws ThemeFormatError on a
// malformed line, an unknown key, a key given twice, a bad colour or a missing key.
ThemeText ReadThemeText(std::string_view text, std::string_view source);

}  // namespace ui
