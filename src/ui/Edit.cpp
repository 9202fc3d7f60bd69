// Edit: a single-line edit box; under a theme, the field colours and a border of ours.
#include "ui/Controls.h"

#include "ui/Form.h"
#include "ui/Theme.h"

#include <commctrl.h>

namespace ui {

void Edit::Create(Form& form, const ControlSpec& spec) {
    m_color = spec.color;
    m_textColor = spec.textColor;
    CreateChild(form, spec, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE);
    SetWindowSubclass(m_window, &Edit::BorderProc, 1, 0);
}

HBRUSH Edit::OnCtlColor(HDC dc) {
    const Theme* theme = CurrentTheme();
    if (!theme && !m_color.set && !m_textColor.set) return nullptr;
    COLORREF back = m_color.set ? m_color.rgb : theme ? theme->field : GetSysColor(COLOR_WINDOW);
    COLORREF text = m_textColor.set ? m_textColor.rgb : theme ? theme->fieldText : GetSysColor(COLOR_WINDOWTEXT);
    if (!IsWindowEnabled(m_window)) text = theme ? theme->disabledText : GetSysColor(COLOR_GRAYTEXT);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    return CachedBrush(back);
}

LRESULT CALLBACK Edit::BorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    const Theme* theme = CurrentTheme();
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &Edit::BorderProc, 1);
    if (!theme || (message != WM_NCPAINT && message != WM_ENABLE && message != WM_SETFOCUS && message != WM_KILLFOCUS))
        return result;
    // Over the system's sunken edge: a line in the border colour (gold when focused)
    // and one in the field colour.
    HDC dc = GetWindowDC(window);
    if (!dc) return result;
    RECT frame{};
    GetWindowRect(window, &frame);
    OffsetRect(&frame, -frame.left, -frame.top);
    bool focused = GetFocus() == window;
    FrameRect(dc, &frame, CachedBrush(focused ? theme->accent : theme->fieldBorder));
    InflateRect(&frame, -1, -1);
    FrameRect(dc, &frame, CachedBrush(theme->field));
    ReleaseDC(window, dc);
    return result;
}

}  // namespace ui
