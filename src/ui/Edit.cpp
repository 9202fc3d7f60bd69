// Edit: a single-line edit box; under a theme, the field colours and a border of ours.
#include "ui/Controls.h"

#include "ui/Form.h"
#include "ui/Theme.h"

#include "ui/Handles.h"

namespace ui {

// The colours are stored before the window exists, so OnCtlColor has them from its first message
// on. Subclassing needs the finished window and comes last.
void Edit::Create(Form& form, const ResolvedRow& row) {
    m_color = row.color;
    m_textColor = row.textColor;
    CreateChild(form, row, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE);
    Subclass(m_window);
}

// A design colour wins over the theme, and the theme over the system. Null means that this control
// has no colours of its own to give.
HBRUSH Edit::OnCtlColor(HDC dc) {
    const Theme* theme = CurrentTheme();
    if (!theme && !DesignColorApplies(m_color) && !DesignColorApplies(m_textColor)) return nullptr;
    COLORREF back = DesignColorApplies(m_color) ? m_color.rgb : theme ? theme->field : GetSysColor(COLOR_WINDOW);
    COLORREF text = DesignColorApplies(m_textColor) ? m_textColor.rgb
                    : theme                         ? theme->fieldText
                                                    : GetSysColor(COLOR_WINDOWTEXT);
    // A disabled box is greyed even when the design sets a text colour.
    if (!IsWindowEnabled(m_window)) text = theme ? theme->disabledText : GetSysColor(COLOR_GRAYTEXT);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    // The brush must match SetBkColor, which colours only the background behind the text.
    return CachedBrush(back);
}

LRESULT Edit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The default handling runs first, so that our frame is drawn over the system's border.
    const LRESULT result = Control::OnMessage(message, wParam, lParam);
    const Theme* theme = CurrentTheme();
    if (!theme || (message != WM_NCPAINT && message != WM_ENABLE && message != WM_SETFOCUS && message != WM_KILLFOCUS))
        return result;
    DrawFieldFrame(m_window, *theme);
    return result;
}

}  // namespace ui
