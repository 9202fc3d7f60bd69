// Theme parsing, the theme resources and the current theme; see Theme.h.
#include "ui/Theme.h"

#include "ui/Bytes.h"
#include "ui/Error.h"
#include "ui/Handles.h"

#include <dwmapi.h>

#include <exception>
#include <map>
#include <memory>

namespace ui {

namespace {

const Theme*& Current() {
    static const Theme* current = nullptr;
    return current;
}

}  // namespace

Theme ParseTheme(std::string_view text, std::wstring_view source) {
    try {
        ThemeText read = ReadThemeText(text, Narrow(source));
        Theme theme;
        static_cast<ThemeColors&>(theme) = read.colors;
        theme.name = Widen(read.name);
        return theme;
    } catch (const ThemeFormatError& e) {
        throw Error(Widen(e.what()));
    }
}

namespace {

struct LoadContext {
    std::vector<Theme> themes;
    std::vector<std::wstring>* errors;
    std::exception_ptr failure;  // out of memory and the like, rethrown after the enumeration
};

void ReadThemeResource(HMODULE module, LPCWSTR type, LPWSTR name, LoadContext& context) {
    try {
        const std::string_view bytes = ResourceBytes(name, type, module);
        context.themes.push_back(ParseTheme(bytes, ResourceLabel(name)));
    } catch (const Error& e) {
        context.errors->push_back(e.Message());
    }
}

// A Win32 callback: nothing may leave it by an exception.
BOOL CALLBACK OnThemeResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) noexcept {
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

namespace {
bool g_highContrast = false;
}

const Theme* CurrentTheme() { return g_highContrast ? nullptr : Current(); }

const Theme* ChosenTheme() { return Current(); }

bool SystemHighContrast() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

void SetHighContrast(bool on) { g_highContrast = on; }

bool HighContrast() { return g_highContrast; }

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

void DrawFieldFrame(HWND window, const Theme& theme) {
    WindowDc dc(window, DCX_WINDOW);
    if (!dc.get()) return;
    RECT frame{};
    GetWindowRect(window, &frame);
    OffsetRect(&frame, -frame.left, -frame.top);
    FrameRect(dc.get(), &frame, CachedBrush(GetFocus() == window ? theme.accent : theme.fieldBorder));
    InflateRect(&frame, -1, -1);
    FrameRect(dc.get(), &frame, CachedBrush(theme.field));
}

HBRUSH CachedBrush(COLORREF color) {
    static std::map<COLORREF, UniqueBrush> brushes;
    UniqueBrush& brush = brushes[color];
    if (!brush) brush.reset(CreateSolidBrush(color));
    return brush.get();
}

}  // namespace ui
