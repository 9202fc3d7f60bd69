// The themed message box and the system's as the fallback; see MessageBox.h.
//
// The themed box is made from a dialog template in memory, so that its window and
// controls are of the system's classes, as a system message box's are; it is then
// subclassed (ui::Window) for its colours, its button's drawing (custom draw keeps
// the button a real default push button) and Ctrl+C. Sizes and places are set
// after creation, at the monitor's DPI, from the message font as Windows uses it.
#include "ui/MessageBox.h"

#include "ui/Dpi.h"
#include "ui/Error.h"
#include "ui/Handles.h"
#include "ui/LoopWatch.h"
#include "ui/Placement.h"
#include "ui/Sound.h"
#include "ui/Theme.h"
#include "ui/Window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

namespace ui {

namespace {

constexpr WORD kTextId = 0xFFFF;  // the system's box gives its text this id too
constexpr WORD kIconId = 20;
constexpr WORD kButtonClass = 0x0080, kStaticClass = 0x0082;

// A dialog template built in memory: DLGTEMPLATE, then its items, each DWORD-aligned.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, DWORD exStyle, std::wstring_view caption, WORD items) {
        Long(style);
        Long(exStyle);
        m_words.push_back(items);
        m_words.insert(m_words.end(), {0, 0, 0, 0, 0, 0});  // x, y, cx, cy; no menu, the dialog class
        String(caption);
    }
    void Item(DWORD style, WORD id, WORD windowClass, std::wstring_view text) {
        if (m_words.size() % 2) m_words.push_back(0);
        Long(style | WS_CHILD | WS_VISIBLE);
        Long(0);
        m_words.insert(m_words.end(), {0, 0, 0, 0, id, 0xFFFF, windowClass});
        String(text);
        m_words.push_back(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Long(DWORD value) { m_words.insert(m_words.end(), {LOWORD(value), HIWORD(value)}); }
    void String(std::wstring_view text) {
        m_words.insert(m_words.end(), text.begin(), text.end());
        m_words.push_back(0);
    }
    std::vector<WORD> m_words;
};

INT_PTR CALLBACK BoxDialogProc(HWND, UINT message, WPARAM, LPARAM) noexcept {
    return message == WM_INITDIALOG;  // everything else goes through ThemedBox::OnMessage
}

// What the system's box would play as it appears: the error sound with the error
// icon, and for a reminder the user's reminder sound.
void PlaySoundOf(const MessageOptions& options) {
    if (options.errorIcon) PlayEventSound(L"SystemHand");
    if (options.reminder) PlayEventSound(L"Notification.Reminder", L"Notification.Default");
}

// Disables the windows a modal box stands in front of; enables them again when gone.
class ModalScope {
public:
    ModalScope(HWND owner, HWND box) : m_box(box) {
        if (owner) {
            Disable(owner);
            return;
        }
        EnumThreadWindows(GetCurrentThreadId(), &ModalScope::DisableOne, reinterpret_cast<LPARAM>(this));
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    ~ModalScope() {
        for (HWND window : m_disabled)
            if (IsWindow(window)) EnableWindow(window, TRUE);
    }

private:
    static BOOL CALLBACK DisableOne(HWND window, LPARAM param) noexcept {
        auto* self = reinterpret_cast<ModalScope*>(param);
        return window == self->m_box || self->Disable(window);
    }
    // False when there is no room to remember the window: it is then left enabled,
    // and so are the ones after it.
    bool Disable(HWND window) noexcept {
        if (!IsWindowEnabled(window) || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) return true;
        try {
            m_disabled.push_back(window);
        } catch (...) {
            return false;
        }
        EnableWindow(window, FALSE);
        return true;
    }
    HWND m_box;
    std::vector<HWND> m_disabled;
};

class ThemedBox : public Window {
public:
    ThemedBox(const Theme& theme, std::wstring_view text, std::wstring_view caption, const MessageOptions& options)
        : m_theme(theme), m_text(text), m_caption(caption), m_options(options) {}

    void Run();

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    void DrawButton(const NMCUSTOMDRAW& draw) const;
    void Copy() const;

    const Theme& m_theme;
    std::wstring m_text, m_caption;
    MessageOptions m_options;
    UniqueFont m_font;
    int m_bandTop = 0;  // where the button's band starts
    bool m_done = false;
};

void ThemedBox::Run() {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOIDLEMSG;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | (m_options.inFront ? WS_EX_TOPMOST : 0);
    DialogTemplate dialog(style, exStyle, m_caption, m_options.errorIcon ? 3 : 2);
    if (m_options.errorIcon) dialog.Item(SS_ICON, kIconId, kStaticClass, L"");
    dialog.Item(SS_LEFT | SS_NOPREFIX | WS_GROUP, kTextId, kStaticClass, m_text);
    dialog.Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, kButtonClass, L"OK");

    UniqueWindow box(
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), m_options.owner, &BoxDialogProc, 0));
    if (!box) ThrowLastError(L"CreateDialogIndirectParamW", m_caption);
    Subclass(box.get());
    Layout();
    ApplyThemeToTitleBar(box.get(), &m_theme);

    // Declared after the box: our windows are enabled again before it goes, so that
    // activation returns to them.
    ModalScope modal(m_options.owner, box.get());
    ShowWindow(box.get(), SW_SHOW);
    if (m_options.inFront) SetForegroundWindow(box.get());
    SetFocus(GetDlgItem(box.get(), IDOK));
    PlaySoundOf(m_options);

    LoopWatch::ForeignLoop loop;  // ours, but it does not wait on the watched handles
    MSG message{};
    while (!m_done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that owns it
            break;
        }
        if (got == -1) break;
        const bool ours = message.hwnd == box.get() || IsChild(box.get(), message.hwnd);
        if (ours && message.message == WM_KEYDOWN && (message.wParam == 'C' || message.wParam == VK_INSERT) &&
            GetKeyState(VK_CONTROL) < 0) {
            Copy();
            continue;
        }
        if (IsDialogMessageW(box.get(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ThemedBox::Layout() {
    const UINT dpi = DpiForWindow(m_window);
    auto scale = [dpi](int value96) { return ui::Scale(value96, dpi); };
    NONCLIENTMETRICSW metrics = NonClientMetricsForDpi(dpi);
    m_font.reset(CreateFontIndirectW(&metrics.lfMessageFont));
    if (!m_font) ThrowLastError(L"CreateFontIndirectW", metrics.lfMessageFont.lfFaceName);
    HWND text = GetDlgItem(m_window, kTextId), button = GetDlgItem(m_window, IDOK);
    HWND icon = GetDlgItem(m_window, kIconId);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), FALSE);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), FALSE);

    // The text wraps at words, as the system box wraps it, within most of the screen.
    const RECT work = WorkAreaOf(m_options.owner);
    const int margin = scale(16), gap = scale(12);
    const int iconSize = icon ? SystemMetricForDpi(SM_CXICON, dpi) : 0;
    const int maxTextWidth = std::max<int>(scale(120), (work.right - work.left) * 5 / 8 - 2 * margin - iconSize);
    RECT measured{0, 0, maxTextWidth, 0};
    {
        WindowDc dc(text);
        SelectGuard font(dc.get(), m_font.get());
        DrawTextW(dc.get(), m_text.c_str(), static_cast<int>(m_text.size()), &measured,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL);
    }
    const int textWidth = measured.right, textHeight = std::max<int>(measured.bottom, 1);
    const int buttonWidth = scale(88), buttonHeight = scale(26);
    const int contentHeight = std::max(textHeight, iconSize);
    const int bandHeight = buttonHeight + 2 * scale(11);
    const int textLeft = margin + (icon ? iconSize + gap : 0);
    const int clientWidth = std::max(textLeft + textWidth + margin, buttonWidth + 2 * margin);
    m_bandTop = margin + contentHeight + margin;
    const int clientHeight = m_bandTop + bandHeight;

    if (icon) {
        // A system icon, shared: never destroyed.
        HICON error = static_cast<HICON>(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, iconSize, iconSize, LR_SHARED));
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(error), 0);
        SetWindowPos(icon, nullptr, margin, margin + (contentHeight - iconSize) / 2, iconSize, iconSize,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowPos(text, nullptr, textLeft, margin + (contentHeight - textHeight) / 2, textWidth, textHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(button, nullptr, clientWidth - margin - buttonWidth, m_bandTop + (bandHeight - buttonHeight) / 2,
                 buttonWidth, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);

    const RECT frame = AdjustWindowRectForDpi({0, 0, clientWidth, clientHeight},
                                              static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)),
                                              static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)), dpi);
    const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    const POINT corner = CenteredIn(work, size);
    SetWindowPos(m_window, nullptr, corner.x, corner.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT ThemedBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        // The surface, and below it the button's band with a line along its top.
        auto dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        GetClientRect(m_window, &client);
        RECT surface = client, band = client, line = client;
        surface.bottom = band.top = m_bandTop;
        line.top = m_bandTop;
        line.bottom = m_bandTop + 1;
        FillRect(dc, &surface, CachedBrush(m_theme.window));
        FillRect(dc, &band, CachedBrush(m_theme.menu));
        FillRect(dc, &line, CachedBrush(m_theme.fieldBorder));
        return 1;
    }
    case WM_CTLCOLORDLG:
        return reinterpret_cast<LRESULT>(CachedBrush(m_theme.window));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        auto dc = reinterpret_cast<HDC>(wParam);
        const bool onBand = reinterpret_cast<HWND>(lParam) == GetDlgItem(m_window, IDOK);
        SetTextColor(dc, m_theme.windowText);
        SetBkColor(dc, onBand ? m_theme.menu : m_theme.window);
        return reinterpret_cast<LRESULT>(CachedBrush(onBand ? m_theme.menu : m_theme.window));
    }
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (header.idFrom != IDOK || header.code != NM_CUSTOMDRAW) break;
        const auto& draw = *reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
        DrawButton(draw);
        return CDRF_SKIPDEFAULT;
    }
    case WM_COMMAND:
        // OK, and IDCANCEL for Esc and the close button: one answer either way.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            m_done = true;
            return 0;
        }
        break;
    case WM_CLOSE:
        m_done = true;
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    default:
        break;
    }
    return CallDefault(message, wParam, lParam);
}

void ThemedBox::DrawButton(const NMCUSTOMDRAW& draw) const {
    const bool pressed = (draw.uItemState & CDIS_SELECTED) != 0;
    const bool hot = (draw.uItemState & CDIS_HOT) != 0;
    const bool focused = (draw.uItemState & CDIS_FOCUS) != 0 || GetFocus() == draw.hdr.hwndFrom;
    RECT bounds = draw.rc;
    FillRect(draw.hdc, &bounds, CachedBrush(pressed ? m_theme.accent : m_theme.field));
    FrameRect(draw.hdc, &bounds, CachedBrush(hot ? m_theme.accentHot : focused ? m_theme.accent : m_theme.fieldBorder));
    if (focused) {
        InflateRect(&bounds, -1, -1);
        FrameRect(draw.hdc, &bounds, CachedBrush(m_theme.accent));
    }
    wchar_t caption[32] = {};
    GetWindowTextW(draw.hdr.hwndFrom, caption, 32);
    SelectGuard font(draw.hdc, m_font.get());
    SetBkMode(draw.hdc, TRANSPARENT);
    SetTextColor(draw.hdc, pressed ? m_theme.field : m_theme.fieldText);
    RECT text = draw.rc;
    DrawTextW(draw.hdc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void ThemedBox::Copy() const {
    const std::wstring text = MessageClipboardText(m_caption, m_text);
    if (!OpenClipboard(m_window)) return;
    struct Closer {
        ~Closer() { CloseClipboard(); }
    } closer;
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return;
    void* target = GlobalLock(memory.get());
    if (!target) return;
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory.get());
    if (SetClipboardData(CF_UNICODETEXT, memory.get())) memory.release();  // the clipboard owns it now
}

// The system's own box, with a hook that makes sure of the topmost band on systems
// that drop MB_TOPMOST.
thread_local HWND t_topmostBox = nullptr;

LRESULT CALLBACK TopmostHook(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code == HCBT_ACTIVATE && !t_topmostBox) {
        t_topmostBox = reinterpret_cast<HWND>(wParam);
        SetWindowPos(t_topmostBox, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ShowSystemMessage(std::wstring_view text, std::wstring_view caption, const MessageOptions& options) {
    UINT flags = MB_OK | (options.errorIcon ? MB_ICONERROR : 0) | (options.owner ? 0 : MB_TASKMODAL);
    UniqueHook hook;
    if (options.inFront) {
        flags |= MB_SETFOREGROUND | MB_TOPMOST;
        t_topmostBox = nullptr;
        hook.reset(SetWindowsHookExW(WH_CBT, &TopmostHook, nullptr, GetCurrentThreadId()));
    }
    LoopWatch::ForeignLoop loop;
    // The system's box sounds its icon itself; a reminder has none.
    if (options.reminder) PlaySoundOf({.reminder = true});
    MessageBoxW(options.owner, std::wstring(text).c_str(), std::wstring(caption).c_str(), flags);
}

}  // namespace

std::wstring MessageClipboardText(std::wstring_view caption, std::wstring_view text) {
    const std::wstring rule = L"---------------------------\r\n";
    return rule + std::wstring(caption) + L"\r\n" + rule + std::wstring(text) + L"\r\n" + rule + L"OK   \r\n" + rule;
}

void ShowMessage(std::wstring_view text, std::wstring_view caption, const MessageOptions& options) {
    if (const Theme* theme = CurrentTheme()) {
        try {
            ThemedBox box(*theme, text, caption, options);
            box.Run();
            return;
        } catch (...) {
            // The message still gets through, in the system's box.
        }
    }
    ShowSystemMessage(text, caption, options);
}

}  // namespace ui
