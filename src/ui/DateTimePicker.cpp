// DateTimePicker: the system picker in time mode; its value as a full date and
// time. Under a theme it is painted in the theme's field colours: the system
// control draws itself into memory, in the system's colours, and every pixel is
// carried over to the theme's colours for the same role (surface, text, disabled
// text, the field being edited, with the shades between them that smooth text
// has); its spin buttons are drawn by us. Everything it does stays the system's.
#include "ui/Controls.h"

#include "ui/Accessible.h"
#include "ui/Error.h"
#include "ui/Form.h"
#include "ui/Handles.h"
#include "ui/Theme.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

namespace ui {

namespace {

// A role the system paints with, and the theme's colours for it: the system's
// background and foreground, the theme's.
struct ColorRole {
    COLORREF systemBack, systemFore, back, fore;
};

int Channel(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// A pixel of the system's painting (0x00RRGGBB, as a DIB holds it) in the theme's
// colours: the role whose blend of background and foreground comes nearest, and
// the same blend of the theme's colours for that role.
std::uint32_t Recolor(std::uint32_t pixel, const ColorRole* roles, size_t count) {
    const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    double bestError = 1e18, bestT = 0;
    const ColorRole* best = roles;
    for (const ColorRole* role = roles; role != roles + count; ++role) {
        const int br = Channel(role->systemBack, 0), bg = Channel(role->systemBack, 8),
                  bb = Channel(role->systemBack, 16);
        const int dr = Channel(role->systemFore, 0) - br, dg = Channel(role->systemFore, 8) - bg,
                  db = Channel(role->systemFore, 16) - bb;
        const double length = static_cast<double>(dr * dr + dg * dg + db * db);
        const double t =
            length > 0 ? std::clamp(((r - br) * dr + (g - bg) * dg + (b - bb) * db) / length, 0.0, 1.0) : 0.0;
        const double er = r - (br + t * dr), eg = g - (bg + t * dg), eb = b - (bb + t * db);
        const double error = er * er + eg * eg + eb * eb;
        if (error < bestError) {
            bestError = error;
            bestT = t;
            best = role;
        }
    }
    const auto mix = [&](int shift) {
        const double back = Channel(best->back, shift), fore = Channel(best->fore, shift);
        return static_cast<std::uint32_t>(back + bestT * (fore - back) + 0.5);
    };
    return mix(0) << 16 | mix(8) << 8 | mix(16);
}

std::uint32_t ToDibColor(COLORREF c) {
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
           GetBValue(c);
}

// The spin buttons, drawn in the theme: the two halves on the field's surface, the
// pressed one in the accent, arrows in the text colour.
class SpinButtons : public Window {
public:
    explicit SpinButtons(HWND upDown) { Subclass(upDown); }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        const Theme* theme = CurrentTheme();
        if (!theme) return CallDefault(message, wParam, lParam);
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            RECT client{};
            GetClientRect(m_window, &client);
            m_pressed = GET_Y(lParam) < client.bottom / 2 ? 1 : 2;
            InvalidateRect(m_window, nullptr, FALSE);
            break;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            m_pressed = 0;
            InvalidateRect(m_window, nullptr, FALSE);
            break;
        case WM_ENABLE:
            InvalidateRect(m_window, nullptr, FALSE);
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PaintDc paint(m_window);
            Draw(paint.get(), *theme);
            return 0;
        }
        default:
            break;
        }
        return CallDefault(message, wParam, lParam);
    }

private:
    static int GET_Y(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

    void Draw(HDC dc, const Theme& theme) const {
        RECT client{};
        GetClientRect(m_window, &client);
        const bool enabled = IsWindowEnabled(m_window) != FALSE;
        const int middle = client.bottom / 2;
        for (int half = 1; half <= 2; ++half) {
            RECT part = client;
            if (half == 1)
                part.bottom = middle;
            else
                part.top = middle;
            const bool pressed = enabled && m_pressed == half;
            FillRect(dc, &part, CachedBrush(pressed ? theme.accent : theme.field));
            // A small triangle, up in the upper half and down in the lower one.
            const int cx = (part.left + part.right) / 2, cy = (part.top + part.bottom) / 2;
            const int size =
                std::max(2, static_cast<int>(std::min(part.right - part.left, part.bottom - part.top)) / 4);
            const COLORREF ink = !enabled ? theme.disabledText : pressed ? theme.field : theme.fieldText;
            for (int row = 0; row < size; ++row) {
                const int y = half == 1 ? cy - size / 2 + row : cy + size / 2 - row;
                RECT line{cx - row, y, cx + row + 1, y + 1};
                FillRect(dc, &line, CachedBrush(ink));
            }
        }
        RECT divider{client.left, middle, client.right, middle + 1};
        FillRect(dc, &divider, CachedBrush(theme.fieldBorder));
        RECT edge{client.left, client.top, client.left + 1, client.bottom};
        FillRect(dc, &edge, CachedBrush(theme.fieldBorder));
    }

    int m_pressed = 0;  // 1 the upper half, 2 the lower one
};

}  // namespace

struct DateTimePicker::Spin {
    SpinButtons buttons;
};

DateTimePicker::DateTimePicker() = default;
DateTimePicker::~DateTimePicker() = default;

void DateTimePicker::Create(Form& form, const ResolvedRow& row) {
    CreateChild(form, row, DATETIMEPICK_CLASSW, WS_TABSTOP | DTS_TIMEFORMAT);
    Subclass(m_window);  // for its accessible name, from its label, and its colours
    if (row.dateTime.year != 0) SetValue(row.dateTime);
    if (HWND upDown = FindWindowExW(m_window, nullptr, UPDOWN_CLASSW, nullptr))
        m_spin.reset(new Spin{SpinButtons(upDown)});
}

DateTime DateTimePicker::Value() const {
    SYSTEMTIME time{};
    if (m_window) SendMessageW(m_window, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    return FromSystemTime(time);
}

void DateTimePicker::SetValue(const DateTime& value) {
    SYSTEMTIME time = ToSystemTime(value);
    if (!SendMessageW(m_window, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)))
        throw Error(L"The time picker refused the value.");
}

// The system's picture of the control, carried over to the theme's colours.
void DateTimePicker::PaintThemed(HDC target, const Theme& theme) {
    RECT client{};
    GetClientRect(m_window, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    UniqueBitmap section(CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDc memory(CreateCompatibleDC(target));
    if (!section || !memory) {
        CallDefault(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target), PRF_CLIENT | PRF_ERASEBKGND);
        return;
    }
    SelectGuard select(memory.get(), section.get());
    auto* pixels = static_cast<std::uint32_t*>(bits);
    const size_t count = static_cast<size_t>(width) * height;
    // Controls draw themselves into a DC they are given through WM_PRINTCLIENT or,
    // some, through WM_PAINT, the background on its own or not at all; a marker
    // colour says what they left, and a marker left everywhere that they drew
    // nothing.
    static constexpr std::uint32_t kUntouched = 0x00FE01FE;
    const auto drawn = [&](UINT how) {
        std::fill(pixels, pixels + count, kUntouched);
        CallDefault(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.get()), 0);
        CallDefault(how, reinterpret_cast<WPARAM>(memory.get()), how == WM_PRINTCLIENT ? PRF_CLIENT : 0);
        GdiFlush();
        return std::any_of(pixels, pixels + count, [](std::uint32_t p) { return (p & 0xFFFFFF) != kUntouched; });
    };
    if (!drawn(WM_PRINTCLIENT) && !drawn(WM_PAINT)) {
        CallDefault(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target), PRF_CLIENT | PRF_ERASEBKGND);
        return;
    }
    // Enabled, the text on the window colour and the field being edited in the
    // highlight's; disabled, grey text on either surface. (Greys lie between black
    // and white too: the state says which roles there can be.)
    const ColorRole enabled[] = {
        {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), theme.field, theme.fieldText},
        {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT), theme.menuHighlight, theme.menuHighlightText},
    };
    const ColorRole disabled[] = {
        {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_GRAYTEXT), theme.field, theme.disabledText},
        {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_GRAYTEXT), theme.field, theme.disabledText},
    };
    const bool on = IsWindowEnabled(m_window) != FALSE;
    const ColorRole* roles = on ? enabled : disabled;
    for (size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i] & 0xFFFFFF;
        pixels[i] = p == kUntouched ? ToDibColor(roles[0].back) : Recolor(p, roles, 2);
    }
    BitBlt(target, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
}

// The time as the picker shows it, in the user's time format: what a screen reader
// reads as its value (Wine's accessibility knows nothing of the picker).
std::wstring DateTimePicker::ShownText() const {
    const SYSTEMTIME time = ToSystemTime(Value());
    wchar_t text[128] = {};
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, text, 128);
    return text;
}

LRESULT DateTimePicker::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETOBJECT) {
        AccessibleText text{.name = {}, .value = [this] { return ShownText(); }};
        if (!AccessibleName().empty()) text.name = [this] { return AccessibleName(); };
        return AnswerGetObject(m_window, wParam, lParam, text);
    }
    const Theme* theme = CurrentTheme();
    if (theme) {
        switch (message) {
        case WM_ERASEBKGND:
            return 1;  // painted whole below
        case WM_PAINT: {
            PaintDc paint(m_window);
            PaintThemed(paint.get(), *theme);
            return 0;
        }
        case WM_NCPAINT: {
            const LRESULT result = Control::OnMessage(message, wParam, lParam);
            DrawFieldFrame(m_window, *theme);  // as the tips box has it
            return result;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE: {
            const LRESULT result = Control::OnMessage(message, wParam, lParam);
            InvalidateRect(m_window, nullptr, FALSE);
            DrawFieldFrame(m_window, *theme);
            return result;
        }
        default:
            break;
        }
    }
    return Control::OnMessage(message, wParam, lParam);
}

}  // namespace ui
