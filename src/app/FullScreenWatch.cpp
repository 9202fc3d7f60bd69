// FullScreenWatch; see FullScreenWatch.h.
#include "app/FullScreenWatch.h"

#include "ui/Form.h"

#include <shellapi.h>

namespace {

// The shell's app-bar notifications, and our note to ourselves that the
// foreground changed.
constexpr UINT kAppBarMessage = WM_APP + 0x210;
constexpr UINT kForegroundChanged = WM_APP + 0x211;

// A window event hook carries no context: the one window to tell, on the thread
// that set the hook (out-of-context events arrive on that thread).
thread_local HWND t_foregroundListener = nullptr;

void CALLBACK ForegroundChanged(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) noexcept {
    // Looked at once the event's caller is done; a post cannot throw.
    if (t_foregroundListener) PostMessageW(t_foregroundListener, kForegroundChanged, 0, 0);
}

ScreenRect ToScreenRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

ForegroundWindow ReadForegroundWindow(HWND foreground) {
    ForegroundWindow facts;
    if (!foreground) return facts;
    RECT frame{}, client{};
    GetWindowRect(foreground, &frame);
    GetClientRect(foreground, &client);
    MapWindowPoints(foreground, nullptr, reinterpret_cast<POINT*>(&client), 2);
    facts.frame = ToScreenRect(frame);
    facts.client = ToScreenRect(client);
    facts.captioned = (GetWindowLongPtrW(foreground, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    facts.visible = IsWindowVisible(foreground) && !IsIconic(foreground);
    DWORD process = 0;
    GetWindowThreadProcessId(foreground, &process);
    facts.ours = process == GetCurrentProcessId();
    wchar_t className[256] = {};
    GetClassNameW(foreground, className, 256);
    facts.className = className;
    return facts;
}

ScreenRect MonitorOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return {};
    return ToScreenRect(info.rcMonitor);
}

FullScreenWatch::~FullScreenWatch() { OnDestroy(); }

void FullScreenWatch::Create(ui::Form& form, const ui::ResolvedRow&) {
    m_owner = form.Handle();
    t_foregroundListener = m_owner;
    m_foregroundHook.reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                           &ForegroundChanged, 0, 0, WINEVENT_OUTOFCONTEXT));
    RegisterAppBar();
}

void FullScreenWatch::OnDestroy() {
    m_foregroundHook.reset();
    if (t_foregroundListener == m_owner) t_foregroundListener = nullptr;
    UnregisterAppBar();
    m_owner = nullptr;
}

// An app bar that asks for no room: registered only for ABN_FULLSCREENAPP.
void FullScreenWatch::RegisterAppBar() {
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = m_owner;
    data.uCallbackMessage = kAppBarMessage;
    m_appBar = SHAppBarMessage(ABM_NEW, &data) != FALSE;
}

void FullScreenWatch::UnregisterAppBar() {
    if (!m_appBar) return;
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = m_owner;
    SHAppBarMessage(ABM_REMOVE, &data);
    m_appBar = false;
}

bool FullScreenWatch::Seen::operator==(const Seen& other) const {
    return window == other.window && EqualRect(&frame, &other.frame) && style == other.style;
}

FullScreenWatch::Seen FullScreenWatch::Glance(HWND foreground) {
    Seen seen{foreground, {}, 0};
    if (foreground) {
        GetWindowRect(foreground, &seen.frame);
        seen.style = GetWindowLongPtrW(foreground, GWL_STYLE);
    }
    return seen;
}

void FullScreenWatch::Look() {
    if (!m_owner) return;
    const HWND foreground = GetForegroundWindow();
    const Seen seen = Glance(foreground);
    if (m_seen == seen && m_monitor) return;  // the same as last time: the same answer
    m_seen = seen;
    if (!m_monitor) m_monitor = MonitorOf(m_owner);
    const bool fullScreen = IsFullScreenOn(ReadForegroundWindow(foreground), *m_monitor);
    if (fullScreen == m_fullScreen) return;
    m_fullScreen = fullScreen;
    Fire();
}

bool FullScreenWatch::OnFormMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // The form may be on another monitor now, or the monitors changed.
    if (message == WM_WINDOWPOSCHANGED || message == WM_DISPLAYCHANGE) m_monitor.reset();
    if (message != kAppBarMessage && message != kForegroundChanged) return false;
    // The shell's other app-bar notifications (positions, z-order) concern us not.
    if (message == kForegroundChanged || wParam == ABN_FULLSCREENAPP) {
        m_seen.reset();  // a look in full
        Look();
    }
    result = 0;
    return true;
}
