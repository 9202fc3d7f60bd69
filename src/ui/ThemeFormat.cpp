// The theme's text format; see ThemeFormat.h.
#include "ui/ThemeFormat.h"

#include <map>

namespace ui {

namespace {

// Turns a theme's text into a name and a set of colours, one line at a time, and stops at the
// first error by throwing. Each line is trimmed, split at its first equals sign, checked against
// the keys already seen and then stored. A table pairs each colour key with the member it fills;
// it serves both to look keys up and, after the last line, to find the colours that were not
// given.
struct ColorKey {
    std::string_view key;
    ColorRef ThemeColors::*member;
};

// An entry here makes its key both accepted and required, so a theme text without it is refused.
constexpr ColorKey kColorKeys[] = {
    {"window", &ThemeColors::window},
    {"window.text", &ThemeColors::windowText},
    {"field", &ThemeColors::field},
    {"field.text", &ThemeColors::fieldText},
    {"field.border", &ThemeColors::fieldBorder},
    {"disabled.text", &ThemeColors::disabledText},
    {"accent", &ThemeColors::accent},
    {"accent.hot", &ThemeColors::accentHot},
    {"menu", &ThemeColors::menu},
    {"menu.text", &ThemeColors::menuText},
    {"menu.highlight", &ThemeColors::menuHighlight},
    {"menu.highlight.text", &ThemeColors::menuHighlightText},
    {"caption", &ThemeColors::caption},
    {"caption.text", &ThemeColors::captionText},
};

// Stripping the carriage return as well lets files with CRLF line ends read the same as those with
// LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseColor(std::string_view value, ColorRef& color) {
    if (value.size() != 7 || value[0] != '#') return false;
    ColorRef channels[3];
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(value[static_cast<size_t>(1 + 2 * i)]);
        const int low = HexDigit(value[static_cast<size_t>(2 + 2 * i)]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<ColorRef>(high * 16 + low);
    }
    // Red goes into the lowest byte, the reverse of the written order: "#102030" becomes
    // 0x00302010.
    color = channels[0] | channels[1] << 8 | channels[2] << 16;
    return true;
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
}

// Line numbers count from 1; 0 stands for an error of the whole text, such as a missing key, and
// leaves the line out of the message.
[[noreturn]] void Fail(std::string_view source, int line, std::string_view what) {
    std::string message = "Theme " + Quoted(source);
    if (line > 0) message += ", line " + std::to_string(line);
    message += ": " + std::string(what);
    throw ThemeFormatError(message);
}

}  // namespace

ThemeText ReadThemeText(std::string_view text, std::string_view source) {
    ThemeText theme;
    // The keys are views into the text or into kColorKeys, both of which outlive the map, so
    // nothing is copied.
    std::map<std::string_view, bool> seen;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline takes all that remains, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        // Only a leading # makes a comment, so the # of a colour value is left alone.
        if (line.empty() || line.front() == '#') continue;  // blank or comment
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) Fail(source, lineNumber, "expected \"key = value\"");
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        // Looking up a new key inserts it as false, so the first use passes and a second one
        // fails.
        if (seen[key]) Fail(source, lineNumber, Quoted(key) + " is given twice");
        seen[key] = true;
        if (key == "name") {
            if (value.empty()) Fail(source, lineNumber, "the name is empty");
            theme.name = std::string(value);
            continue;
        }
        if (key == "title-bar") {
            if (value != "dark" && value != "light") Fail(source, lineNumber, "title-bar is \"dark\" or \"light\"");
            theme.colors.darkTitleBar = value == "dark";
            continue;
        }
        const ColorKey* match = nullptr;
        for (const ColorKey& candidate : kColorKeys)
            if (candidate.key == key) match = &candidate;
        if (!match) Fail(source, lineNumber, "unknown key " + Quoted(key));
        if (!ParseColor(value, theme.colors.*(match->member)))
            Fail(source, lineNumber, Quoted(value) + " is not a colour #RRGGBB");
    }
    // These checks wait for the end because keys may come in any order. The title-bar key is not
    // among them: without it darkTitleBar stays false.
    if (!seen["name"]) Fail(source, 0, "no name");
    for (const ColorKey& candidate : kColorKeys)
        if (!seen[candidate.key]) Fail(source, 0, "no colour for " + Quoted(candidate.key));
    return theme;
}

}  // namespace ui
