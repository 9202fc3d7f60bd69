// Theme parsing, the theme resources and the current theme; see Theme.h.
#include "ui/Theme.h"

#include "ui/Error.h"
#include "ui/Handles.h"

#include <dwmapi.h>

#include <exception>
#include <map>
#include <memory>

namespace ui {

namespace {

struct ColorKey {
    std::string_view key;
    COLORREF Theme::*member;
};

constexpr ColorKey kColorKeys[] = {
    {"window", &Theme::window},
    {"window.text", &Theme::windowText},
    {"field", &Theme::field},
    {"field.text", &Theme::fieldText},
    {"field.border", &Theme::fieldBorder},
    {"disabled.text", &Theme::disabledText},
    {"accent", &Theme::accent},
    {"accent.hot", &Theme::accentHot},
    {"menu", &Theme::menu},
    {"menu.text", &Theme::menuText},
    {"menu.highlight", &Theme::menuHighlight},
    {"menu.highlight.text", &Theme::menuHighlightText},
    {"caption", &Theme::caption},
    {"caption.text", &Theme::captionText},
};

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

bool ParseColor(std::string_view value, COLORREF& color) {
    if (value.size() != 7 || value[0] != '#') return false;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        int high = HexDigit(value[static_cast<size_t>(1 + 2 * i)]);
        int low = HexDigit(value[static_cast<size_t>(2 + 2 * i)]);
        if (high < 0 || low < 0) return false;
        channels[i] = high * 16 + low;
    }
    color = RGB(channels[0], channels[1], channels[2]);
    return true;
}

[[noreturn]] void Fail(std::wstring_view source, int line, std::wstring_view what) {
    std::wstring message = L"Theme \"" + std::wstring(source) + L"\"";
    if (line > 0) message += L", line " + std::to_wstring(line);
    message += L": " + std::wstring(what);
    throw Error(message);
}

const Theme*& Current() {
    static const Theme* current = nullptr;
    return current;
}

}  // namespace

Theme ParseTheme(std::string_view text, std::wstring_view source) {
    Theme theme;
    std::map<std::string_view, bool> seen;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;  // blank or comment
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) Fail(source, lineNumber, L"expected \"key = value\"");
        std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        if (seen[key]) Fail(source, lineNumber, L"\"" + Widen(key) + L"\" is given twice");
        seen[key] = true;
        if (key == "name") {
            if (value.empty()) Fail(source, lineNumber, L"the name is empty");
            theme.name = Widen(value);
            continue;
        }
        if (key == "title-bar") {
            if (value != "dark" && value != "light") Fail(source, lineNumber, L"title-bar is \"dark\" or \"light\"");
            theme.darkTitleBar = value == "dark";
            continue;
        }
        const ColorKey* match = nullptr;
        for (const ColorKey& candidate : kColorKeys)
            if (candidate.key == key) match = &candidate;
        if (!match) Fail(source, lineNumber, L"unknown key \"" + Widen(key) + L"\"");
        if (!ParseColor(value, theme.*(match->member)))
            Fail(source, lineNumber, L"\"" + Widen(value) + L"\" is not a colour #RRGGBB");
    }
    if (!seen["name"]) Fail(source, 0, L"no name");
    for (const ColorKey& candidate : kColorKeys)
        if (!seen[candidate.key]) Fail(source, 0, L"no colour for \"" + Widen(candidate.key) + L"\"");
    return theme;
}

namespace {

struct LoadContext {
    std::vector<Theme> themes;
    std::vector<std::wstring>* errors;
    std::exception_ptr failure;  // out of memory and the like, rethrown after the enumeration
};

void ReadThemeResource(HMODULE module, LPCWSTR type, LPWSTR name, LoadContext& context) {
    std::wstring label =
        IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name);
    HRSRC info = FindResourceW(module, name, type);
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
    if (!bytes) {
        context.errors->push_back(Win32Error(L"LoadResource", label, GetLastError()).Message());
        return;
    }
    try {
        context.themes.push_back(ParseTheme(std::string_view(bytes, SizeofResource(module, info)), label));
    } catch (const Error& e) {
        context.errors->push_back(e.Message());
    }
}

// A Win32 callback: nothing may leave it by an exception.
BOOL CALLBACK OnThemeResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    auto& context = *reinterpret_cast<LoadContext*>(param);
    try {
        ReadThemeResource(module, type, name, context);
        return TRUE;
    } catch (...) {
        context.failure = std::current_exception();
        return FALSE;
    }
}

}  // namespace

std::vector<Theme> LoadThemeResources(HMODULE module, std::vector<std::wstring>& errors) {
    LoadContext context{{}, &errors, nullptr};
    // No "THEME" resources at all is not an error: the caller reports the missing name.
    EnumResourceNamesW(module, L"THEME", OnThemeResource, reinterpret_cast<LONG_PTR>(&context));
    if (context.failure) std::rethrow_exception(context.failure);
    return std::move(context.themes);
}

const Theme* CurrentTheme() { return Current(); }

void SetCurrentTheme(const Theme* theme) { Current() = theme; }

void ApplyThemeToTitleBar(HWND window, const Theme* theme) {
    // DWM attributes newer than the headers: dark title bar (20; 19 on early Windows 10
    // builds), caption and caption text colours (Windows 11).
    constexpr DWORD kDwmDarkMode = 20, kDwmDarkModeOld = 19, kDwmCaptionColor = 35, kDwmTextColor = 36;
    BOOL dark = theme && theme->darkTitleBar;
    if (FAILED(DwmSetWindowAttribute(window, kDwmDarkMode, &dark, sizeof dark)))
        DwmSetWindowAttribute(window, kDwmDarkModeOld, &dark, sizeof dark);
    if (theme) {
        // Windows 11 only; older systems refuse the attributes, which is fine.
        DwmSetWindowAttribute(window, kDwmCaptionColor, &theme->caption, sizeof theme->caption);
        DwmSetWindowAttribute(window, kDwmTextColor, &theme->captionText, sizeof theme->captionText);
    }
}

HBRUSH CachedBrush(COLORREF color) {
    static std::map<COLORREF, UniqueBrush> brushes;
    UniqueBrush& brush = brushes[color];
    if (!brush) brush.reset(CreateSolidBrush(color));
    return brush.get();
}

}  // namespace ui
