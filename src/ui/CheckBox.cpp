// CheckBox: the system's auto check box, drawn by us under a theme (NM_CUSTOMDRAW of
// the version 6 common controls), so that keyboard, focus and state stay the system's.
#include "ui/Controls.h"

#include "ui/Form.h"
#include "ui/Handles.h"
#include "ui/Theme.h"

#include <commctrl.h>

#include <algorithm>

namespace ui {

void CheckBox::Create(Form& form, const ResolvedRow& row) {
    m_color = row.color;
    m_textColor = row.textColor;
    CreateChild(form, row, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX);
    SendMessageW(m_window, BM_SETCHECK, row.checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::Checked() const { return m_window && SendMessageW(m_window, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
    if (Checked() == checked) return;
    SendMessageW(m_window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Fire();  // a change by the program runs the handler like a click does
}

void CheckBox::ShowChecked(bool checked) {
    if (m_window) SendMessageW(m_window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::OnCommand(WORD code) {
    if (code == BN_CLICKED) Fire();  // the auto check box has already changed its state
}

// The design's colours, else the form's (which follow the theme).
COLORREF CheckBox::Back() const { return DesignColorApplies(m_color) ? m_color.rgb : m_form->BackColor(); }
COLORREF CheckBox::Fore() const { return DesignColorApplies(m_textColor) ? m_textColor.rgb : m_form->TextColor(); }

HBRUSH CheckBox::OnCtlColor(HDC dc) {
    if (!CurrentTheme() && !DesignColorApplies(m_color) && !DesignColorApplies(m_textColor)) return nullptr;
    SetTextColor(dc, Fore());
    SetBkColor(dc, Back());
    return CachedBrush(Back());
}

bool CheckBox::OnNotify(NMHDR& header, LRESULT& result) {
    if (header.code != NM_CUSTOMDRAW || !CurrentTheme()) return false;
    auto& draw = reinterpret_cast<NMCUSTOMDRAW&>(header);
    if (draw.dwDrawStage != CDDS_PREPAINT) return false;
    Draw(draw.hdc, draw.rc, draw.uItemState);
    result = CDRF_SKIPDEFAULT;
    return true;
}

void CheckBox::Draw(HDC dc, const RECT& bounds, UINT state) const {
    const Theme& theme = *CurrentTheme();
    bool enabled = IsWindowEnabled(m_window) != FALSE;
    bool hot = (state & (CDIS_HOT | CDIS_SELECTED)) != 0;
    FillRect(dc, &bounds, CachedBrush(Back()));

    // The box: a square of the field colour with a border, gold when hot.
    int size = m_form->Scale(13);
    int top = bounds.top + (bounds.bottom - bounds.top - size) / 2;
    RECT box{bounds.left, top, bounds.left + size, top + size};
    FillRect(dc, &box, CachedBrush(theme.field));
    FrameRect(dc, &box, CachedBrush(!enabled ? theme.disabledText : hot ? theme.accentHot : theme.fieldBorder));

    if (Checked()) {
        // A tick through three points of the box, stroked with a round pen.
        int weight = std::max(2, m_form->Scale(2));
        UniquePen pen(CreatePen(PS_SOLID, weight, enabled ? theme.accent : theme.disabledText));
        SelectGuard selectPen(dc, pen.get());
        POINT tick[3] = {{box.left + size * 3 / 13, box.top + size * 7 / 13},
                         {box.left + size * 5 / 13, box.top + size * 9 / 13},
                         {box.left + size * 10 / 13, box.top + size * 4 / 13}};
        Polyline(dc, tick, 3);
    }

    // The caption, right of the box.
    RECT text = bounds;
    text.left = box.right + m_form->Scale(4);
    std::wstring caption = Text();
    SelectGuard selectFont(dc, m_form->Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? Fore() : theme.disabledText);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    if (!(state & CDIS_SHOWKEYBOARDCUES)) format |= DT_HIDEPREFIX;  // underlines only once the keyboard is in use
    DrawTextW(dc, caption.c_str(), -1, &text, format);
    if (state & CDIS_FOCUS) {
        RECT measured = text;
        DrawTextW(dc, caption.c_str(), -1, &measured, format | DT_CALCRECT);
        int height = measured.bottom - measured.top;
        int textTop = text.top + (text.bottom - text.top - height) / 2;
        RECT focus{text.left - 2, textTop - 1, measured.right + 2, textTop + height + 1};
        FrameRect(dc, &focus, CachedBrush(theme.accent));
    }
}

}  // namespace ui
