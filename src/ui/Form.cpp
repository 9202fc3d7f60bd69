// Form: building the window and its controls from the design, DPI, layout, colours
// and the routing of messages to controls; see Form.h.
#include "ui/Form.h"

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Dpi.h"
#include "ui/Error.h"
#include "ui/Placement.h"
#include "ui/Theme.h"

#include <algorithm>

namespace ui {

namespace {

constexpr wchar_t kFormClass[] = L"DeskDancerForm";
constexpr int kFirstControlId = 100;
// Our note to ourselves, posted on a display change.
constexpr UINT kBringBackMessage = WM_APP + 0x120;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The minimise and maximise buttons only work beside a system menu, so without biSystemMenu those
// two flags have no effect. A SizeToolWin border with all three icons set still gets just the
// close button.
DWORD StyleFor(const FormSettings& settings) {
    DWORD style = WS_CLIPCHILDREN | WS_CAPTION;
    if (settings.border != BorderStyle::Single) style |= WS_THICKFRAME;
    if (settings.borderIcons & biSystemMenu) {
        style |= WS_SYSMENU;
        if (settings.border != BorderStyle::SizeToolWin) {
            if (settings.borderIcons & biMinimize) style |= WS_MINIMIZEBOX;
            if (settings.borderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
        }
    }
    return style;
}

DWORD ExStyleFor(const FormSettings& settings, bool mainOnTaskBar) {
    DWORD exStyle = WS_EX_CONTROLPARENT;
    if (settings.border == BorderStyle::SizeToolWin) exStyle |= WS_EX_TOOLWINDOW;
    if (settings.style == fsStayOnTop) exStyle |= WS_EX_TOPMOST;
    // A tool window gets no task-bar button unless it asks for one.
    if (mainOnTaskBar) exStyle |= WS_EX_APPWINDOW;
    return exStyle;
}

}  // namespace

// m_entries still points at controls that were members of the derived class, so a WM_DESTROY
// handled here would call OnDestroy on dead objects. The handle is therefore taken from the base
// first, and UniqueWindow destroys it at the end of this body.
Form::~Form() {
    // The derived part with the controls is gone already: detach, then destroy quietly.
    UniqueWindow window(Detach());
}

int Form::Scale(int value96) const { return ui::Scale(value96, m_dpi); }

// Call once per form: rows are appended to m_entries, not replaced. Everything a later Create
// needs is copied into members here, because creation may happen long after this call returns.
void Form::Build(const FormSettings& settings, std::function<void()> onCreate, std::vector<ResolvedRow> rows,
                 bool isMain, bool onTaskBar, HWND owner) {
    m_settings = settings;
    m_onCreate = std::move(onCreate);
    m_isMain = isMain;
    m_style = settings.style;
    for (ResolvedRow& row : rows) {
        if (!row.control) throw Error(L"A design row names no control.");
        // Braced initialisers are evaluated left to right, so the control pointer is copied before
        // the row is moved from.
        m_entries.push_back({row.control, std::move(row)});
    }
    m_onTaskBar = isMain && onTaskBar;
    m_owner = owner;
    // A hidden form other than the main one costs no window, controls or font until
    // it is first shown.
    if (!isMain && !settings.visible) return;
    Create();
}

// Safe to call repeatedly; only the first call creates. Since Create sets m_created before
// anything else, an attempt that threw is not repeated either.
void Form::HandleNeeded() {
    if (!m_created) Create();
}

// The order matters: the DPI is read from the existing window, the font is made for that DPI,
// controls are created with the font ready, and tab order and layout need the controls' handles.
void Form::Create() {
    // Set first, so that a creation handler calling Show or SetCaption, which both go through
    // HandleNeeded, does not start a second creation.
    m_created = true;
    CreateWindowForDesign(m_onTaskBar, m_owner);
    m_dpi = DpiForWindow(m_window);
    RebuildFont();
    CreateControls();
    ApplyTabOrder();
    // If this changes the size, WM_SIZE has already laid the controls out. If the size was right
    // from the start no such message comes, so Layout is also called directly.
    SizeToDesign();
    Layout();
    ApplyTheme();
    if (m_onCreate) {
        // The creation handler's errors are reported; the form is still shown.
        try {
            m_onCreate();
        } catch (...) {
            ReportError(std::current_exception());
        }
    }
    // The window was created with the designed style. SetFormStyle may have been called while
    // there was no window, when it could only record the wish in m_style, so it is applied now.
    if (m_style != m_settings.style) SetFormStyle(m_style);
    if (m_settings.visible) Show();
}

void Form::CreateWindowForDesign(bool mainOnTaskBar, HWND owner) {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The program's icon when it carries one; shared icons, never destroyed.
        windowClass.hIcon =
            static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        windowClass.hIconSm =
            static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        if (!windowClass.hIcon) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.lpszClassName = kFormClass;
        Window::RegisterClass(windowClass);
        return true;
    }();
    (void)registered;

    DWORD style = StyleFor(m_settings);
    DWORD exStyle = ExStyleFor(m_settings, mainOnTaskBar);
    // First placed for the system DPI; resized for its monitor's DPI once it exists.
    UINT dpi = SystemDpi();
    RECT client{0, 0, ui::Scale(m_settings.clientWidth96, dpi), ui::Scale(m_settings.clientHeight96, dpi)};
    RECT frame = AdjustWindowRectForDpi(client, style, exStyle, dpi);
    int x = ui::Scale(m_settings.left96, dpi);
    int y = ui::Scale(m_settings.top96, dpi);
    if (m_settings.position == FormPosition::DesktopCenter) {
        // Made where it will be shown, so that it starts at that monitor's DPI.
        const POINT corner = FirstPlaceFor({frame.right - frame.left, frame.bottom - frame.top});
        x = corner.x;
        y = corner.y;
    }
    HWND window = CreateWindowExW(exStyle, kFormClass, m_settings.caption, style, x, y, frame.right - frame.left,
                                  frame.bottom - frame.top, owner, nullptr, Instance(), static_cast<Window*>(this));
    if (!window) ThrowLastError(L"CreateWindowExW", m_settings.caption);
}

// The first entry gets 100, the third 102. An entry whose control has no window still uses up a
// number, so that identifier minus kFirstControlId stays the index into m_entries.
void Form::CreateControls() {
    int id = kFirstControlId;
    for (Entry& entry : m_entries) {
        Control& control = *entry.control;
        // The form, identifier and event handler are in place before Create runs, so the control
        // can already use them while its window is being made.
        control.m_form = this;
        control.m_id = id++;
        control.m_onEvent = entry.row.onEvent;
        control.Create(*this, entry.row);
    }
}

// A windowed control without a caption of its own right after a label in the
// design is named by that label ("Time:" before the picker).
const Form::Entry* Form::LabelOf(const Entry& entry) const {
    // The entry must be an element of m_entries itself, not a copy, because the predecessor is
    // found by stepping the pointer back by one. The first entry has none and returns early.
    if (&entry == &m_entries.front() || !entry.control->Handle() || (entry.row.text && *entry.row.text)) return nullptr;
    const Entry& before = *(&entry - 1);
    return dynamic_cast<const Label*>(before.control) && before.row.text && *before.row.text ? &before : nullptr;
}

// Entries without a window or with a negative tab order are left where they are in the z-order.
// Pointers are collected rather than copies, as LabelOf needs the original elements.
void Form::ApplyTabOrder() {
    std::vector<const Entry*> ordered;
    for (const Entry& entry : m_entries)
        if (entry.control->Handle() && entry.row.tabOrder >= 0) ordered.push_back(&entry);
    // A stable sort keeps controls with equal tab order in design order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Entry* a, const Entry* b) { return a->row.tabOrder < b->row.tabOrder; });
    // The z-order of the children is the tab order: put them first, in order, each
    // after its label, where the system's screen-reader support looks for a name.
    HWND previous = HWND_TOP;
    // Each window goes directly behind the one placed before it, and the first goes to the top.
    // With tab orders 1 and 0 in the design, the second control lands on top and the first right
    // below it.
    const auto place = [&](HWND window) {
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
    };
    for (const Entry* entry : ordered) {
        if (const Entry* label = LabelOf(*entry)) {
            place(label->control->Handle());
            entry->control->SetAccessibleName(label->row.text);
        }
        place(entry->control->Handle());
    }
}

// Used both at creation, when no control has a handle yet and the loop sends nothing, and after a
// DPI change, when every existing child window must switch to the new font.
void Form::RebuildFont() {
    LOGFONTW font{};
    font.lfHeight = ui::Scale(m_settings.font.height96, m_dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    // Copies at most LF_FACESIZE - 1 characters and always terminates, so a longer face name is
    // cut rather than overrunning the field.
    lstrcpynW(font.lfFaceName, m_settings.font.face, LF_FACESIZE);
    HFONT created = CreateFontIndirectW(&font);
    // Thrown before m_font is touched, so after a failure the form and its controls keep the font
    // they had.
    if (!created) ThrowLastError(L"CreateFontIndirectW", m_settings.font.face);
    UniqueFont old = std::move(m_font);
    m_font.reset(created);
    for (Entry& entry : m_entries)
        if (HWND child = entry.control->Handle())
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(created), TRUE);
    // `old` is deleted here, after no control uses it any more.
}

// Corrects the size chosen for the system DPI once the monitor's DPI is known. On a monitor at the
// system DPI the size normally comes out the same.
void Form::SizeToDesign() {
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE));
    RECT client{0, 0, Scale(m_settings.clientWidth96), Scale(m_settings.clientHeight96)};
    RECT frame = AdjustWindowRectForDpi(client, style, exStyle, m_dpi);
    SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::PlaceFirst() {
    // A move onto a monitor of another DPI resizes the window (WM_DPICHANGED):
    // placed again at its new size, it is centred where it now is.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const UINT dpi = m_dpi;
        RECT frame{};
        GetWindowRect(m_window, &frame);
        const POINT corner = FirstPlaceFor({frame.right - frame.left, frame.bottom - frame.top});
        SetWindowPos(m_window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_dpi == dpi) break;
    }
}

// Positions are worked out afresh from the 96-DPI design values on each call, so rounding errors
// do not add up over repeated resizes or DPI changes.
void Form::Layout() {
    if (!m_window) return;
    RECT client{};
    GetClientRect(m_window, &client);
    auto place = [](HWND child, int x, int y, int width, int height) {
        SetWindowPos(child, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Bottom-docked controls stack upwards from the bottom edge, the one designed
    // lowest nearest to it.
    std::vector<const Entry*> docked;
    for (const Entry& entry : m_entries)
        if (entry.control->Handle() && entry.row.align == Align::Bottom) docked.push_back(&entry);
    std::stable_sort(docked.begin(), docked.end(),
                     [](const Entry* a, const Entry* b) { return a->row.bounds.top > b->row.bounds.top; });
    // Holds the height still free above the docked controls. At 96 DPI with a client height of
    // 300, controls designed at top 270 (height 30) and top 250 (height 20) land at 270 and 250,
    // leaving 250 for a client-aligned control.
    int bottom = client.bottom;
    for (const Entry* entry : docked) {
        int height = Scale(entry->row.bounds.height);
        bottom -= height;
        place(entry->control->Handle(), 0, bottom, client.right, height);
    }
    for (const Entry& entry : m_entries) {
        HWND child = entry.control->Handle();
        if (!child) continue;
        const Bounds96& b = entry.row.bounds;
        // A client-aligned control takes the full width above the docked ones. Its height is held
        // at zero when the docked controls need more room than the window has.
        if (entry.row.align == Align::Client)
            place(child, 0, 0, client.right, std::max(0, bottom));
        else if (entry.row.align == Align::None)
            place(child, Scale(b.left), Scale(b.top), Scale(b.width), Scale(b.height));
    }
}

// m_dpi changes first because the font, the controls and Layout all scale by it.
void Form::OnDpiChanged(UINT dpi, const RECT* suggested) {
    m_dpi = dpi;
    RebuildFont();
    for (Entry& entry : m_entries) entry.control->OnDpiChanged();
    if (suggested)
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Needed even after the resize above: with no suggested rectangle, or one of unchanged size,
    // no WM_SIZE arrives to trigger it.
    Layout();
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void Form::ReleaseControls() noexcept {
    for (Entry& entry : m_entries) {
        try {
            entry.control->OnDestroy();
        } catch (...) {
            // Going anyway.
        }
    }
}

void Form::Show() {
    HandleNeeded();
    if (!m_positioned) {
        if (m_settings.position == FormPosition::DesktopCenter) PlaceFirst();
        m_positioned = true;
    } else {
        BringBackOnScreen(m_window);  // where it was left may be gone
    }
    if (IsIconic(m_window))
        ShowWindow(m_window, SW_RESTORE);
    else if (!IsWindowVisible(m_window))
        ShowWindow(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    BringWindowToTop(m_window);
}

void Form::Hide() {
    if (m_window) ShowWindow(m_window, SW_HIDE);
}

bool Form::Visible() const { return m_window && IsWindowVisible(m_window); }

// Goes through WM_CLOSE so that a derived form's OnMessage sees it just as it sees a click on the
// close button. The send is synchronous: the message has been handled when this returns.
void Form::Close() {
    if (m_window) SendMessageW(m_window, WM_CLOSE, 0, 0);
}

namespace {
// Does nothing without a window, so callers may change style or step aside before creation. The
// flags leave position, size, activation and the owner's place in the z-order alone.
void PlaceInZOrder(HWND window, HWND after) {
    if (window) SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}
}  // namespace

void Form::SetFormStyle(FormStyle style) {
    m_style = style;
    // Stepped aside, the window stays behind: the style applies when it steps back.
    if (!m_steppedAside) PlaceInZOrder(m_window, style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST);
}

// A repeated call with the same value changes nothing. On stepping back, a form that is not
// fsStayOnTop is not moved: it is already in the right band and stays at the bottom until
// something raises it.
void Form::StepAside(bool aside) {
    if (aside == m_steppedAside) return;
    m_steppedAside = aside;
    // HWND_NOTOPMOST would put the window in front of a full-screen program that is
    // not topmost itself; the bottom leaves the topmost band too.
    if (aside)
        PlaceInZOrder(m_window, HWND_BOTTOM);
    else if (m_style == fsStayOnTop)
        PlaceInZOrder(m_window, HWND_TOPMOST);
}

void Form::SetCaption(std::wstring_view caption) {
    // On a form not yet created this runs the whole of Create, including the creation handler,
    // before the caption is set.
    HandleNeeded();
    SetWindowTextW(m_window, std::wstring(caption).c_str());
}

std::wstring Form::Caption() const {
    if (!m_created) return m_settings.caption;
    // The reported length excludes the terminator, hence the extra character, and may be larger
    // than the real one, so the string is then cut to the count actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(m_window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Worked out on each call instead of being stored, so after a theme change a repaint is enough to
// bring in the new colour.
COLORREF Form::BackColor() const {
    if (DesignColorApplies(m_settings.color)) return m_settings.color.rgb;
    if (const Theme* theme = CurrentTheme()) return theme->window;
    return GetSysColor(COLOR_BTNFACE);
}

COLORREF Form::TextColor() const {
    if (DesignColorApplies(m_settings.textColor)) return m_settings.textColor.rgb;
    if (const Theme* theme = CurrentTheme()) return theme->windowText;
    return GetSysColor(COLOR_WINDOWTEXT);
}

// The reverse of the numbering in CreateControls: 102 gives index 2. Identifiers below 100 or past
// the last entry give nullptr.
Control* Form::ControlById(int id) const {
    int index = id - kFirstControlId;
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return nullptr;
    return m_entries[static_cast<size_t>(index)].control;
}

void Form::ApplyTheme() {
    if (!m_window) return;
    ApplyThemeToTitleBar(m_window, CurrentTheme());
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// Returns true when a control, or the colour handling here, has settled the message and result
// holds the answer. On false the message carries on through OnMessage.
bool Form::RouteToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
        if (lParam == 0) return false;  // menus and accelerators; IsDialogMessage's IDOK/IDCANCEL
        if (Control* control = ControlById(LOWORD(wParam))) {
            control->OnCommand(HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_NOTIFY: {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        Control* control = ControlById(static_cast<int>(header.idFrom));
        return control && control->OnNotify(header, result);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        auto dc = reinterpret_cast<HDC>(wParam);
        Control* control = ControlById(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        // The control's own brush wins. Without one, an edit box, or a form with neither a theme
        // nor an applicable design colour, falls back to default handling; other controls take the
        // form's colours.
        HBRUSH brush = control ? control->OnCtlColor(dc) : nullptr;
        if (!brush && (message == WM_CTLCOLOREDIT || (!CurrentTheme() && !DesignColorApplies(m_settings.color))))
            return false;  // edit boxes keep the system's field colours by default
        if (!brush) {
            SetTextColor(dc, TextColor());
            SetBkColor(dc, BackColor());
            // The system does not delete a brush returned from these messages, so a cached one is
            // handed out instead of a new one each time.
            brush = CachedBrush(BackColor());
        }
        result = reinterpret_cast<LRESULT>(brush);
        return true;
    }
    default:
        return false;
    }
}

LRESULT Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (RouteToControl(message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_COMMAND:
        // Esc in a form with a close button closes it as that button would.
        if (wParam == IDCANCEL && lParam == 0 && !m_isMain && (m_settings.borderIcons & biSystemMenu)) {
            Close();
            return 0;
        }
        break;
    case WM_DISPLAYCHANGE:
        // Monitors came, went or changed: once the system has settled, no window of
        // ours is left where nobody can reach it.
        PostMessageW(m_window, kBringBackMessage, 0, 0);
        break;
    case kBringBackMessage:
        if (m_positioned) BringBackOnScreen(m_window);
        return 0;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) PostMessageW(m_window, kBringBackMessage, 0, 0);
        [[fallthrough]];
    case WM_SYSCOLORCHANGE:
        // Top-level windows hear of a high-contrast theme coming or going; the
        // message goes on to the controls.
        if (m_isMain)
            if (Application* application = Application::Current())
                application->FollowHighContrast(SystemHighContrast());
        break;
    case WM_QUERYENDSESSION:
        if (m_isMain) return TRUE;  // nothing to save: the session may end
        break;
    case WM_ENDSESSION:
        if (m_isMain && wParam)
            if (Application* application = Application::Current()) application->EndSession();
        return 0;
    case WM_CLOSE:
        if (m_isMain)
            DestroyWindow(m_window);
        else
            Hide();
        return 0;
    case WM_DESTROY:
        for (Entry& entry : m_entries) entry.control->OnDestroy();
        if (m_isMain)
            if (Application* application = Application::Current()) application->OnMainFormDestroyed();
        return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(m_window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, CachedBrush(BackColor()));
        return 1;
    }
    case WM_SIZE:
        Layout();
        return 0;
    case kWmDpiChanged:
        OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case kWmGetDpiScaledSize: {
        // The exact frame for the new DPI around the client area scaled by the change,
        // rather than the system's linear guess.
        UINT dpi = static_cast<UINT>(wParam);
        RECT client{};
        GetClientRect(m_window, &client);
        RECT scaled{0, 0, MulDiv(client.right, static_cast<int>(dpi), static_cast<int>(m_dpi)),
                    MulDiv(client.bottom, static_cast<int>(dpi), static_cast<int>(m_dpi))};
        RECT frame = AdjustWindowRectForDpi(scaled, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)),
                                            static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)), dpi);
        auto* size = reinterpret_cast<SIZE*>(lParam);
        size->cx = frame.right - frame.left;
        size->cy = frame.bottom - frame.top;
        return TRUE;
    }
    default:
        break;
    }
    for (Entry& entry : m_entries)
        if (entry.control->OnFormMessage(message, wParam, lParam, result)) return result;
    return CallDefault(message, wParam, lParam);
}

}  // namespace ui
