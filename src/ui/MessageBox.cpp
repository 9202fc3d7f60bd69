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
#include <windowsx.h>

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

// A reminder comes up while the user may be typing elsewhere: for a moment its
// keys are ignored, so that a key meant for another program does not dismiss it
// unseen, and a key held down from before (or pressed in that moment) is ignored,
// auto-repeat and all, until it is let go. The mouse works at once.
class KeyGuard {
public:
    // 0.75 s: a typist's reaction to something new plus the keys already on their
    // way (about eight a second at speed); held keys are handled apart, whatever the
    // user's key-repeat delay.
    static constexpr ULONGLONG kQuiet = 750;

    explicit KeyGuard(bool on) : m_until(on ? GetTickCount64() + kQuiet : 0) {
        if (!on) return;
        for (int key = 1; key < 256; ++key)
            if (GetAsyncKeyState(key) & 0x8000) m_held[static_cast<size_t>(key)] = true;
    }

    // Whether the message is a key the box must not see now.
    bool Drops(const MSG& message) {
        if (m_until == 0) return false;
        const UINT m = message.message;
        const bool down = m == WM_KEYDOWN || m == WM_SYSKEYDOWN, up = m == WM_KEYUP || m == WM_SYSKEYUP;
        const bool character = m == WM_CHAR || m == WM_SYSCHAR || m == WM_DEADCHAR || m == WM_SYSDEADCHAR;
        if (!down && !up && !character) return false;
        const bool quiet = GetTickCount64() < m_until;
        if (character) return quiet;
        const size_t key = static_cast<size_t>(message.wParam & 0xFF);
        if (up) {
            const bool held = m_held[key];
            m_held[key] = m_pressed[key] = false;
            return held || quiet;
        }
        // Bit 30: the key was down already, an auto-repeat; one whose press the box
        // did not take since its quiet moment is a key held from before.
        const bool repeat = (message.lParam & (1 << 30)) != 0;
        if (quiet || (repeat && !m_pressed[key]))
            m_held[key] = true;
        else if (!repeat)
            m_pressed[key] = true;
        return m_held[key] || quiet;
    }

private:
    ULONGLONG m_until;
    bool m_held[256] = {};     // down since before the box took keys: ignored until let go
    bool m_pressed[256] = {};  // pressed while the box takes keys
};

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
    // A text taller than the box may be scrolls in its place.
    bool Scrolls() const { return m_view.bottom - m_view.top < m_textHeight; }
    static const wchar_t* ViewportClass();
    void ScrollTo(int offset);
    bool ScrollKey(WPARAM key);
    RECT Thumb() const;
    void DrawScrollBar(HDC dc) const;
    bool OnScrollBarMouse(UINT message, WPARAM wParam, LPARAM lParam);

    const Theme& m_theme;
    std::wstring m_text, m_caption;
    MessageOptions m_options;
    UniqueFont m_font;
    int m_bandTop = 0;  // where the button's band starts
    RECT m_view{};      // where the text shows, in client coordinates
    RECT m_bar{};       // the scroll bar beside it, empty when the text fits
    int m_textHeight = 0, m_lineHeight = 1, m_scroll = 0;
    int m_dragFrom = -1, m_dragScroll = 0;  // the pointer's y when it took the thumb
    HWND m_textWindow = nullptr;            // the static control with the text
    HWND m_viewport = nullptr;              // the window it scrolls in, when it does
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

    KeyGuard guard(m_options.reminder);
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
        if (ours && guard.Drops(message)) continue;
        if (ours && message.message == WM_KEYDOWN && (message.wParam == 'C' || message.wParam == VK_INSERT) &&
            GetKeyState(VK_CONTROL) < 0) {
            Copy();
            continue;
        }
        if (ours && message.message == WM_KEYDOWN && ScrollKey(message.wParam)) continue;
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
    HWND text = m_textWindow = GetDlgItem(m_window, kTextId), button = GetDlgItem(m_window, IDOK);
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
    const int bandHeight = buttonHeight + 2 * scale(11);
    const int textLeft = margin + (icon ? iconSize + gap : 0);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE));
    // Never taller than the work area: a text that does not fit scrolls in its place,
    // with a bar beside it, and OK stays where it is seen.
    {
        WindowDc dc(text);
        SelectGuard font(dc.get(), m_font.get());
        TEXTMETRICW line{};
        GetTextMetricsW(dc.get(), &line);
        m_lineHeight = std::max<int>(1, line.tmHeight);
    }
    const RECT nonClient = AdjustWindowRectForDpi({0, 0, 0, 0}, style, exStyle, dpi);
    const int room = (work.bottom - work.top) - (nonClient.bottom - nonClient.top) - bandHeight - 2 * margin;
    // Whole lines in view, three at the least.
    const int viewHeight = std::min(textHeight, std::max(room / m_lineHeight, 3) * m_lineHeight);
    const int barWidth = viewHeight < textHeight ? SystemMetricForDpi(SM_CXVSCROLL, dpi) : 0;
    const int contentHeight = std::max(viewHeight, iconSize);
    const int clientWidth =
        std::max(textLeft + textWidth + (barWidth ? gap + barWidth : 0) + margin, buttonWidth + 2 * margin);
    m_bandTop = margin + contentHeight + margin;
    const int clientHeight = m_bandTop + bandHeight;
    m_textHeight = textHeight;
    const int viewTop = margin + (contentHeight - viewHeight) / 2;
    m_view = {textLeft, viewTop, textLeft + textWidth, viewTop + viewHeight};
    m_bar = barWidth ? RECT{m_view.right + gap, viewTop, m_view.right + gap + barWidth, viewTop + viewHeight} : RECT{};
    if (Scrolls()) {
        // The text goes into a window of the view's size, which shows the part of
        // it in view; a short text stays the box's own child, as the system's.
        m_viewport = CreateWindowExW(0, ViewportClass(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, m_view.left,
                                     m_view.top, m_view.right - m_view.left, viewHeight, m_window, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        if (m_viewport) SetParent(text, m_viewport);
    }

    if (icon) {
        // A system icon, shared: never destroyed.
        HICON error = static_cast<HICON>(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, iconSize, iconSize, LR_SHARED));
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(error), 0);
        SetWindowPos(icon, nullptr, margin, margin + (contentHeight - iconSize) / 2, iconSize, iconSize,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ScrollTo(0);
    SetWindowPos(button, nullptr, clientWidth - margin - buttonWidth, m_bandTop + (bandHeight - buttonHeight) / 2,
                 buttonWidth, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);

    const RECT frame = AdjustWindowRectForDpi({0, 0, clientWidth, clientHeight}, style, exStyle, dpi);
    const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    const POINT corner = CenteredIn(work, size);
    SetWindowPos(m_window, nullptr, corner.x, corner.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window a long text scrolls in: the box's colours for the text, which is its
// child now; the wheel goes on to the box by itself.
LRESULT CALLBACK ViewportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_CTLCOLORSTATIC) return SendMessageW(GetParent(window), message, wParam, lParam);
    if (message == WM_ERASEBKGND) return 1;  // the text covers all of it
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* ThemedBox::ViewportClass() {
    static const wchar_t* const name = [] {
        WNDCLASSEXW viewport{};
        viewport.cbSize = sizeof viewport;
        viewport.lpszClassName = L"DeskDancerMessageView";
        viewport.hInstance = GetModuleHandleW(nullptr);
        viewport.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewport.lpfnWndProc = &ViewportProc;
        RegisterClassExW(&viewport);
        return viewport.lpszClassName;
    }();
    return name;
}

// Shows the text from `offset` pixels down: the static control holding all of it
// moves up and only its part in the view is drawn.
void ThemedBox::ScrollTo(int offset) {
    const int viewHeight = m_view.bottom - m_view.top;
    m_scroll = m_viewport ? std::clamp(offset, 0, std::max(0, m_textHeight - viewHeight)) : 0;
    const POINT at = m_viewport ? POINT{0, -m_scroll} : POINT{m_view.left, m_view.top};
    SetWindowPos(m_textWindow, nullptr, at.x, at.y, m_view.right - m_view.left, m_textHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_viewport) InvalidateRect(m_window, &m_bar, TRUE);
}

// Up and down a line, a page, to the start or the end, as a text box scrolls.
bool ThemedBox::ScrollKey(WPARAM key) {
    if (!Scrolls()) return false;
    const int page = std::max<int>(m_lineHeight, m_view.bottom - m_view.top - m_lineHeight);
    switch (key) {
    case VK_UP:
        ScrollTo(m_scroll - m_lineHeight);
        return true;
    case VK_DOWN:
        ScrollTo(m_scroll + m_lineHeight);
        return true;
    case VK_PRIOR:
        ScrollTo(m_scroll - page);
        return true;
    case VK_NEXT:
        ScrollTo(m_scroll + page);
        return true;
    case VK_HOME:
        ScrollTo(0);
        return true;
    case VK_END:
        ScrollTo(m_textHeight);
        return true;
    default:
        return false;
    }
}

// The thumb: as much of the bar as the view is of the text, where the view is.
RECT ThemedBox::Thumb() const {
    const int track = m_bar.bottom - m_bar.top, viewHeight = m_view.bottom - m_view.top;
    const int length =
        std::max<int>(std::min<int>(track, m_bar.right - m_bar.left), MulDiv(track, viewHeight, m_textHeight));
    const int travel = track - length, range = std::max(1, m_textHeight - viewHeight);
    const int top = m_bar.top + MulDiv(travel, m_scroll, range);
    return {m_bar.left, top, m_bar.right, top + length};
}

void ThemedBox::DrawScrollBar(HDC dc) const {
    if (!Scrolls()) return;
    FillRect(dc, &m_bar, CachedBrush(m_theme.field));
    RECT thumb = Thumb();
    InflateRect(&thumb, -2, 0);
    FillRect(dc, &thumb, CachedBrush(m_dragFrom >= 0 ? m_theme.accent : m_theme.fieldBorder));
}

// A click above or below the thumb pages; the thumb is dragged.
bool ThemedBox::OnScrollBarMouse(UINT message, WPARAM, LPARAM lParam) {
    if (!Scrolls()) return false;
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (message == WM_LBUTTONDOWN) {
        if (!PtInRect(&m_bar, at)) return false;
        const RECT thumb = Thumb();
        if (at.y < thumb.top || at.y >= thumb.bottom) {
            const int page = std::max<int>(m_lineHeight, m_view.bottom - m_view.top - m_lineHeight);
            ScrollTo(m_scroll + (at.y < thumb.top ? -page : page));
            return true;
        }
        m_dragFrom = at.y;
        m_dragScroll = m_scroll;
        SetCapture(m_window);
        InvalidateRect(m_window, &m_bar, TRUE);
        return true;
    }
    if (m_dragFrom < 0) return false;
    if (message == WM_MOUSEMOVE) {
        const RECT thumb = Thumb();
        const int travel = std::max(1, static_cast<int>((m_bar.bottom - m_bar.top) - (thumb.bottom - thumb.top)));
        const int range = m_textHeight - (m_view.bottom - m_view.top);
        ScrollTo(m_dragScroll + MulDiv(at.y - m_dragFrom, range, travel));
        return true;
    }
    m_dragFrom = -1;  // let go, or the capture was taken away
    if (message == WM_LBUTTONUP) ReleaseCapture();
    InvalidateRect(m_window, &m_bar, TRUE);
    return true;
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
        DrawScrollBar(dc);
        return 1;
    }
    case WM_MOUSEWHEEL: {
        if (!Scrolls()) break;
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const int step =
            lines == WHEEL_PAGESCROLL ? m_view.bottom - m_view.top : static_cast<int>(lines) * m_lineHeight;
        ScrollTo(m_scroll - GET_WHEEL_DELTA_WPARAM(wParam) * step / WHEEL_DELTA);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (OnScrollBarMouse(message, wParam, lParam)) return 0;
        break;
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

// The key guard of a reminder, for the system's box: its dialog loop's messages pass
// a message-filter hook first.
thread_local KeyGuard* t_keyGuard = nullptr;

LRESULT CALLBACK KeyGuardHook(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code == MSGF_DIALOGBOX && t_keyGuard && t_keyGuard->Drops(*reinterpret_cast<const MSG*>(lParam))) return TRUE;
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
    KeyGuard guard(options.reminder);
    UniqueHook guardHook;
    if (options.reminder) {
        t_keyGuard = &guard;
        guardHook.reset(SetWindowsHookExW(WH_MSGFILTER, &KeyGuardHook, nullptr, GetCurrentThreadId()));
    }
    struct Unguard {
        ~Unguard() { t_keyGuard = nullptr; }
    } unguard;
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
