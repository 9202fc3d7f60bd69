// TrayIcon; see TrayIcon.h.
#include "ui/TrayIcon.h"

#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/Error.h"
#include "ui/Form.h"
#include "ui/Menu.h"

#include <shellapi.h>

#include <utility>

namespace ui {

namespace {

UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

}  // namespace

TrayIcon::~TrayIcon() { OnDestroy(); }

void TrayIcon::OnDestroy() {
    if (Application* application = Application::Current()) application->CancelWhenIdle(this);
    Remove();
}

void TrayIcon::Create(Form& form, const ResolvedRow& row) {
    m_owner = form.Handle();
    m_menu = dynamic_cast<PopupMenu*>(row.link);
    m_visible = row.visible;
    m_hint = row.text;
    if (m_hint.empty())
        if (Application* application = Application::Current()) m_hint = application->Title();
    LoadIconFor(form.Dpi());
    (void)TaskbarCreatedMessage();
    // The icon joins the notification area once the form is on screen: the shell's
    // round trip is no part of the first picture.
    if (Application* application = Application::Current())
        application->WhenIdle(this, [this] {
            if (m_visible) Add();
        });
    else if (m_visible)
        Add();
}

// The program's icon at the small-icon size of that DPI (the image of the icon
// nearest that size, scaled if none is exactly it); the system's application icon
// (shared, not ours to destroy) when the program has none.
void TrayIcon::LoadIconFor(UINT dpi) {
    const int size = SystemMetricForDpi(SM_CXSMICON, dpi);
    UniqueIcon loaded(
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, 0)));
    m_icon = loaded ? loaded.get() : LoadIconW(nullptr, IDI_APPLICATION);
    // The old one goes only now that nothing hands it to the shell any more.
    m_ownIcon = std::move(loaded);
}

// A new scale: the shell is given the icon drawn for it, not a blurred resize.
void TrayIcon::OnDpiChanged() {
    if (!m_form) return;
    LoadIconFor(m_form->Dpi());
    if (!m_added) return;
    NOTIFYICONDATAW data = Data();
    data.uFlags = NIF_ICON;
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

NOTIFYICONDATAW TrayIcon::Data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_owner;
    data.uID = static_cast<UINT>(m_id);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = m_icon;
    lstrcpynW(data.szTip, m_hint.c_str(), ARRAYSIZE(data.szTip));  // 127 characters and the end
    return data;
}

void TrayIcon::Add() {
    if (m_added || !m_owner) return;
    NOTIFYICONDATAW data = Data();
    // Without a notification area (no shell yet) this fails; "TaskbarCreated" retries.
    m_added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    // Keyboard notifications (NIN_KEYSELECT, WM_CONTEXTMENU) come with version 4.
    data.uVersion = NOTIFYICON_VERSION_4;
    if (m_added) Shell_NotifyIconW(NIM_SETVERSION, &data);
}

void TrayIcon::Remove() {
    if (!m_added) return;
    NOTIFYICONDATAW data = Data();
    Shell_NotifyIconW(NIM_DELETE, &data);
    m_added = false;
}

void TrayIcon::SetVisible(bool visible) {
    m_visible = visible;
    if (visible)
        Add();
    else
        Remove();
}

void TrayIcon::OpenMenu() {
    if (!m_menu) return;
    // The menu only closes on a click elsewhere if our window is in the foreground.
    SetForegroundWindow(m_owner);
    if (Application* application = Application::Current()) application->ProcessMessages();
    POINT point{};
    GetCursorPos(&point);
    m_menu->Popup(point.x, point.y);
}

bool TrayIcon::OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == TaskbarCreatedMessage()) {
        // The shell restarted and forgot every icon.
        m_added = false;
        if (m_visible) Add();
        return false;  // other icons of the form want to hear it too
    }
    // The icon's identifier is in wParam before version 4 and in the high word of
    // lParam since; the event is the low word of lParam in both.
    const WPARAM id = static_cast<WPARAM>(m_id);
    if (message != kCallbackMessage || (wParam != id && HIWORD(lParam) != id)) return false;
    result = 0;
    const UINT event = LOWORD(lParam);
    const bool afterLeftClick = std::exchange(m_afterLeftClick, false);
    const bool afterRightClick = std::exchange(m_afterRightClick, false);
    switch (event) {
    case WM_LBUTTONUP:
        m_afterLeftClick = true;  // version 4 follows it with NIN_SELECT: still a left click
        break;
    case WM_RBUTTONUP:
        m_afterRightClick = true;  // version 4 follows it with WM_CONTEXTMENU: the same menu
        OpenMenu();
        break;
    case NIN_SELECT:
        if (!afterLeftClick) OpenMenu();  // Space on the icon
        break;
    case NIN_KEYSELECT:
        OpenMenu();  // Enter on the icon
        break;
    case WM_CONTEXTMENU:
        if (!afterRightClick) OpenMenu();  // the context-menu key, Shift+F10
        break;
    default:
        break;
    }
    return true;
}

}  // namespace ui
