// The control base: the child window and the state every windowed control shares.
#include "ui/Control.h"

#include "ui/Accessible.h"
#include "ui/CommonControls.h"

#include "ui/Error.h"
#include "ui/Form.h"

namespace ui {

// Keeps a control's state in its child window and not in fields: the setters and getters go
// straight to the window, so until CreateChild has run the setters do nothing and the getters
// answer false or empty. CreateChild makes that window from a resolved row and gives it the form's
// font. OnMessage then answers for the accessible name and, in windows that are not subclassed,
// for the font; other messages go on to CallDefault.
void Control::SetEnabled(bool enabled) {
    if (m_window) EnableWindow(m_window, enabled);
}

bool Control::Enabled() const { return m_window && IsWindowEnabled(m_window); }

void Control::SetVisible(bool visible) {
    if (m_window) ShowWindow(m_window, visible ? SW_SHOWNA : SW_HIDE);
}

// Reads the window's own style bit, because IsWindowVisible also answers false while a parent is
// hidden.
bool Control::Visible() const { return m_window && (GetWindowLongPtrW(m_window, GWL_STYLE) & WS_VISIBLE) != 0; }

void Control::SetText(std::wstring_view text) {
    if (m_window) SetWindowTextW(m_window, std::wstring(text).c_str());
}

std::wstring Control::Text() const {
    if (!m_window) return {};
    // One character more for the terminator; GetWindowTextW returns the count without it, and the
    // resize cuts to that. "Alarm" takes a buffer of 6 and ends at 5.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(m_window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Control::CreateChild(Form& form, const ResolvedRow& row, const wchar_t* className, DWORD style, DWORD exStyle,
                          bool ownClass) {
    if (!ownClass) commoncontrols::Load();  // a system control: its class may come from the library
    const Bounds96& b = row.bounds;
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (row.visible) style |= WS_VISIBLE;
    if (!row.enabled) style |= WS_DISABLED;
    // For a child window the menu argument carries its identifier, so m_id must be set before this
    // call.
    m_window = CreateWindowExW(exStyle, className, std::wstring(row.text).c_str(), style, form.Scale(b.left),
                               form.Scale(b.top), form.Scale(b.width), form.Scale(b.height), form.Handle(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_id)), GetModuleHandleW(nullptr),
                               ownClass ? static_cast<Window*>(this) : nullptr);
    if (!m_window) ThrowLastError(L"CreateWindowExW", className);
    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font()), FALSE);
}

void RegisterChildClass(const wchar_t* name, HCURSOR cursor, UINT style) {
    WNDCLASSEXW windowClass{};
    windowClass.style = CS_DBLCLKS | style;
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = name;
    Window::RegisterClass(windowClass);
}

LRESULT Control::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The lambda holds its own copy of the name, so a later SetAccessibleName does not change an
    // answer already given.
    if (message == WM_GETOBJECT && !m_accessibleName.empty())
        return AnswerGetObject(m_window, wParam, lParam,
                               {.name = [name = m_accessibleName] { return name; }, .value = {}});
    // A subclassed system control stores its font itself, but DefWindowProc keeps none. The handle
    // is only remembered here, not owned.
    if (!Subclassed()) {
        if (message == WM_SETFONT) {
            m_childFont = reinterpret_cast<HFONT>(wParam);
            return 0;
        }
        if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(m_childFont);
    }
    return CallDefault(message, wParam, lParam);
}

SYSTEMTIME ToSystemTime(const DateTime& value) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(value.year);
    time.wMonth = static_cast<WORD>(value.month);
    time.wDay = static_cast<WORD>(value.day);
    time.wHour = static_cast<WORD>(value.hour);
    time.wMinute = static_cast<WORD>(value.minute);
    time.wSecond = static_cast<WORD>(value.second);
    time.wMilliseconds = static_cast<WORD>(value.millisecond);
    // The day of the week follows from the date.
    FILETIME file{};
    // An impossible date such as 30 February fails the first conversion; the fields then stay as
    // given, with wDayOfWeek 0.
    if (SystemTimeToFileTime(&time, &file)) FileTimeToSystemTime(&file, &time);
    return time;
}

DateTime FromSystemTime(const SYSTEMTIME& value) {
    return {value.wYear, value.wMonth, value.wDay, value.wHour, value.wMinute, value.wSecond, value.wMilliseconds};
}

}  // namespace ui
