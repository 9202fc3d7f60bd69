// Popup menu and items; see Menu.h.
#include "ui/Menu.h"

#include "ui/Dpi.h"
#include "ui/Error.h"
#include "ui/Form.h"
#include "ui/Handles.h"
#include "ui/LoopWatch.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cwctype>

namespace ui {

namespace {

// The characters a mnemonic may be given to automatically.
bool MnemonicCandidate(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
}

// Returns the upper-case character after the first single "&", or 0 when there is none. "Save &&
// E&xit" skips the pair and gives X. The `i + 1 < size` bound keeps an empty caption and a
// trailing "&" from reading past the end.
wchar_t Mnemonic(const std::wstring& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] != L'&') return static_cast<wchar_t>(std::towupper(caption[i + 1]));
        ++i;  // "&&" is a literal ampersand
    }
    return 0;
}

}  // namespace

// Items attach themselves to the menu named by the row's link, so the order in which they are
// created is the order in which they are shown. A null link fails the cast too and throws.
void MenuItem::Create(Form&, const ResolvedRow& row) {
    m_caption = row.text;
    m_visible = row.visible;
    m_enabled = row.enabled;
    auto* menu = dynamic_cast<PopupMenu*>(row.link);
    if (!menu) throw Error(L"The menu item \"" + m_caption + L"\" is linked to no popup menu.");
    menu->m_items.push_back(this);
}

// Nothing native is made here: `Popup` builds a fresh menu each time, so changes to captions and
// states show at the next opening.
void PopupMenu::Create(Form&, const ResolvedRow&) {}

// Compares addresses only and never dereferences `item`, so item data that came from another menu
// can be passed in.
bool PopupMenu::Owns(const MenuItem* item) const {
    for (const MenuItem* own : m_items)
        if (own == item) return true;
    return false;
}

UniqueMenu PopupMenu::BuildMenu() {
    UniqueMenu menu(CreatePopupMenu());
    if (!menu) ThrowLastError(L"CreatePopupMenu");
    const Theme* theme = CurrentTheme();
    std::wstring used;
    m_shown.clear();
    for (MenuItem* item : m_items) {
        if (!item->m_visible) continue;
        // Starts again from the plain caption at each build, so that inserted ampersands don't
        // pile up.
        item->m_shown = item->m_caption;
        if (wchar_t given = Mnemonic(item->m_caption)) {
            used += given;
        } else {
            // Takes the first character not yet in `used`: after "Open" has become "&Open",
            // "Options" becomes "O&ptions". If none is free, the item stays without a mnemonic.
            for (size_t i = 0; i < item->m_shown.size(); ++i) {
                wchar_t upper = static_cast<wchar_t>(std::towupper(item->m_shown[i]));
                if (MnemonicCandidate(upper) && used.find(upper) == std::wstring::npos) {
                    item->m_shown.insert(i, 1, L'&');
                    used += upper;
                    break;
                }
            }
        }
        m_shown.push_back(item);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_STRING;
        // Starting at 1 leaves 0 free, which TrackPopupMenu returns when nothing was chosen.
        info.wID = static_cast<UINT>(m_shown.size());  // 1-based position among the shown
        info.fType = theme ? MFT_OWNERDRAW : MFT_STRING;
        info.fState = item->m_enabled ? MFS_ENABLED : MFS_DISABLED;
        // `Measure` and `Draw` get their item back from this pointer.
        info.dwItemData = reinterpret_cast<ULONG_PTR>(item);
        info.dwTypeData = item->m_shown.data();
        if (!InsertMenuItemW(menu.get(), static_cast<UINT>(m_shown.size() - 1), TRUE, &info))
            ThrowLastError(L"InsertMenuItemW", item->m_caption);
    }
    if (theme) {
        MENUINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIM_BACKGROUND;
        info.hbrBack = CachedBrush(theme->menu);
        SetMenuInfo(menu.get(), &info);
    }
    return menu;
}

MenuItem* PopupMenu::Popup(int x, int y) {
    UniqueMenu menu = BuildMenu();
    HWND owner = m_form->Handle();
    // Set before tracking starts, because WM_MENUCHAR arrives while TrackPopupMenu runs and is
    // matched against this handle.
    m_open = menu.get();
    UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN;
    int chosen = 0;
    {
        // The inner scope ends before `Click`, so the watches are told that the menu's loop is
        // over before the item's handler runs.
        LoopWatch::ForeignLoop loop;
        chosen = static_cast<int>(TrackPopupMenu(menu.get(), flags, x, y, 0, owner, nullptr));
    }
    m_open = nullptr;
    // So that the menu closes when the user clicks elsewhere next time (our window
    // was brought to the foreground for it).
    PostMessageW(owner, WM_NULL, 0, 0);
    // Turns the id back into an index: id 3 is `m_shown[2]`.
    if (chosen <= 0 || chosen > static_cast<int>(m_shown.size())) return nullptr;
    MenuItem* item = m_shown[static_cast<size_t>(chosen - 1)];
    item->Click();
    return item;
}

// The font is kept until the form's DPI changes. If it can't be created, the form's font stands in
// and the next call tries again.
HFONT PopupMenu::MenuFont() {
    if (!m_font || m_fontDpi != m_form->Dpi()) {
        NONCLIENTMETRICSW metrics = NonClientMetricsForDpi(m_form->Dpi());
        m_font.reset(CreateFontIndirectW(&metrics.lfMenuFont));
        m_fontDpi = m_form->Dpi();
    }
    return m_font ? m_font.get() : m_form->Font();
}

void PopupMenu::Measure(MEASUREITEMSTRUCT& measure) {
    auto* item = reinterpret_cast<MenuItem*>(measure.itemData);
    RECT text{};
    {
        WindowDc dc(m_form->Handle());
        SelectGuard font(dc.get(), MenuFont());
        DrawTextW(dc.get(), item->m_shown.c_str(), -1, &text, DT_SINGLELINE | DT_CALCRECT);
    }
    // 28 is the left inset that `Draw` uses too, and 16 is left free on the right; change the
    // inset in both places.
    measure.itemWidth = static_cast<UINT>(text.right + m_form->Scale(28 + 16));
    measure.itemHeight = static_cast<UINT>(std::max<int>(text.bottom + m_form->Scale(8), m_form->Scale(22)));
}

void PopupMenu::Draw(const DRAWITEMSTRUCT& draw) {
    const Theme* theme = CurrentTheme();
    if (!theme) return;
    auto* item = reinterpret_cast<MenuItem*>(draw.itemData);
    bool selected = (draw.itemState & ODS_SELECTED) != 0;
    bool grayed = (draw.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    RECT bounds = draw.rcItem;
    // A disabled item keeps the plain background even when selected.
    FillRect(draw.hDC, &bounds, CachedBrush(selected && !grayed ? theme->menuHighlight : theme->menu));
    if (selected && !grayed) {
        // A darker rule on the left edge marks the highlighted item.
        RECT rule{bounds.left, bounds.top, bounds.left + m_form->Scale(3), bounds.bottom};
        FillRect(draw.hDC, &rule, CachedBrush(theme->accentHot));
    }
    RECT text = bounds;
    text.left += m_form->Scale(28);
    SelectGuard font(draw.hDC, MenuFont());
    SetBkMode(draw.hDC, TRANSPARENT);
    SetTextColor(draw.hDC, grayed ? theme->disabledText : selected ? theme->menuHighlightText : theme->menuText);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    // Hides the underline but still drops the "&" from the drawn text.
    if (draw.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
    DrawTextW(draw.hDC, item->m_shown.c_str(), -1, &text, format);
}

bool PopupMenu::OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_MEASUREITEM: {
        auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // The type is tested first, since item data is a `MenuItem` pointer only for menus; false
        // leaves the message to others.
        if (measure.CtlType != ODT_MENU || !Owns(reinterpret_cast<MenuItem*>(measure.itemData))) return false;
        Measure(measure);
        result = TRUE;
        return true;
    }
    case WM_DRAWITEM: {
        auto& draw = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (draw.CtlType != ODT_MENU || !Owns(reinterpret_cast<MenuItem*>(draw.itemData))) return false;
        Draw(draw);
        result = TRUE;
        return true;
    }
    case WM_MENUCHAR: {
        // Owner-drawn items have no text for the system to match: we match the mnemonic.
        if (reinterpret_cast<HMENU>(lParam) != m_open || !m_open) return false;
        // Upper-cased because `Mnemonic` returns upper case.
        wchar_t key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(LOWORD(wParam))));
        for (size_t i = 0; i < m_shown.size(); ++i) {
            if (Mnemonic(m_shown[i]->m_shown) == key) {
                // MNC_EXECUTE takes the zero-based position, not the 1-based id; `m_shown` has the
                // same order as the native menu.
                result = MAKELRESULT(i, MNC_EXECUTE);
                return true;
            }
        }
        result = MAKELRESULT(0, MNC_IGNORE);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace ui
