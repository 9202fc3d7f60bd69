// FullScreenWatch: tells the clock when a full-screen program (a game, a video, a
// presentation) is in front on the clock's monitor, so that the clock can step out
// of its way. It reads the foreground window and the monitor from the system and
// asks IsFullScreenOn. It looks when the foreground changes (a window event), when
// the shell says a full-screen program came or went (an app-bar notification), and
// whenever its owner calls Look, which the clock does once a second: Windows can
// miss a program that goes full screen without changing the foreground, and Wine
// raises neither signal for other processes' windows. A control without a window
// of its own, living on its form's messages; its change event runs whenever the
// answer changes. The once-a-second look is cheap while nothing changed: the same
// foreground window with the same place and style, and the form on the same
// monitor (read again only when the form moves or the displays change), give the
// same answer. Not here: what the clock does about it.
#pragma once

#include "app/FullScreen.h"
#include "ui/Control.h"
#include "ui/Handles.h"

#include <windows.h>

#include <optional>

// What the clock reads about the foreground window and its own monitor now.
ForegroundWindow ReadForegroundWindow(HWND foreground);
ScreenRect MonitorOf(HWND window);

class FullScreenWatch : public ui::Control {
public:
    ~FullScreenWatch() override;

    // Whether a full-screen program is in front on the form's monitor, as last seen.
    bool FullScreen() const { return m_fullScreen; }
    // Looks at the foreground window now; the change event runs if the answer changed.
    void Look();

protected:
    void Create(ui::Form& form, const ui::ResolvedRow& row) override;
    bool OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnDestroy() override;

private:
    struct WinEventHookTraits {
        using Type = HWINEVENTHOOK;
        static constexpr Type Invalid() { return nullptr; }
        static void Close(Type hook) { UnhookWinEvent(hook); }
    };

    void RegisterAppBar();
    void UnregisterAppBar();

    // What the last look saw, to tell whether another would see anything new.
    struct Seen {
        HWND window = nullptr;
        RECT frame{};
        LONG_PTR style = 0;
        bool operator==(const Seen& other) const;
    };
    static Seen Glance(HWND foreground);

    HWND m_owner = nullptr;
    std::optional<Seen> m_seen;
    std::optional<ScreenRect> m_monitor;  // the form's monitor, until the form moves
    ui::UniqueHandle<WinEventHookTraits> m_foregroundHook;
    bool m_appBar = false;  // the form is registered as an app bar, for the shell's notifications
    bool m_fullScreen = false;
};
