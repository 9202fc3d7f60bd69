// Notification-area icon: the program's icon with the title as its tooltip (at most
// 127 characters), its popup menu on right-button release and from the keyboard
// (Enter, Space or the context-menu key on the icon, with the shell's version-4
// notifications), nothing on left clicks, no balloons. It is drawn anew at the size
// a new DPI asks for, comes back when the task bar is re-created and goes when its
// form is destroyed.
#pragma once

#include "ui/Control.h"
#include "ui/Handles.h"

#include <shellapi.h>

#include <string>

namespace ui {

class PopupMenu;

class TrayIcon : public Control {
public:
    ~TrayIcon() override;
    void SetVisible(bool visible) override;
    bool Visible() const override { return m_visible; }

    // The icon the notification area shows, at the small-icon size of the form's DPI.
    HICON Icon() const { return m_icon; }

    // The window message the icon reports pointer events with.
    static constexpr UINT kCallbackMessage = WM_APP + 0x200;

protected:
    void Create(Form& form, const ResolvedRow& row) override;
    bool OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnDestroy() override;
    void OnDpiChanged() override;

private:
    void LoadIconFor(UINT dpi);
    NOTIFYICONDATAW Data() const;
    void Add();
    void Remove();
    void OpenMenu();

    PopupMenu* m_menu = nullptr;
    HWND m_owner = nullptr;
    std::wstring m_hint;
    UniqueIcon m_ownIcon;
    HICON m_icon = nullptr;
    bool m_visible = true;
    bool m_added = false;
    // The shell's notification just after a mouse click is that click's echo, not a key.
    bool m_afterLeftClick = false;
    bool m_afterRightClick = false;
};

}  // namespace ui
