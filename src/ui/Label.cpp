// Label: a static control with our colours and an optional click handler.
#include "ui/Controls.h"

#include "ui/Form.h"
#include "ui/Theme.h"

namespace ui {

void Label::Create(Form& form, const ResolvedRow& row) {
    m_color = row.color;
    m_textColor = row.textColor;
    m_clickable = static_cast<bool>(row.onEvent);
    DWORD style = row.textAlign == TextAlign::Center  ? SS_CENTER
                  : row.textAlign == TextAlign::Right ? SS_RIGHT
                                                      : SS_LEFTNOWORDWRAP;
    if (m_clickable) style |= SS_NOTIFY;  // clicks, and a window that takes the pointer
    CreateChild(form, row, L"STATIC", style);
}

void Label::OnCommand(WORD code) {
    if (code == STN_CLICKED || code == STN_DBLCLK) Fire();
}

HBRUSH Label::OnCtlColor(HDC dc) {
    if (!DesignColorApplies(m_color) && !DesignColorApplies(m_textColor)) return nullptr;  // the form's colours
    COLORREF back = DesignColorApplies(m_color) ? m_color.rgb : m_form->BackColor();
    SetTextColor(dc, DesignColorApplies(m_textColor) ? m_textColor.rgb : m_form->TextColor());
    SetBkColor(dc, back);
    return CachedBrush(back);
}

bool Label::OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The static control asks its parent first; the hand says "this is a link".
    if (message != WM_SETCURSOR || !m_clickable || reinterpret_cast<HWND>(wParam) != m_window ||
        LOWORD(lParam) != HTCLIENT)
        return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    result = TRUE;
    return true;
}

}  // namespace ui
