// Message boxes: one OK button, the text and a caption, drawn in the current theme
// when there is one (surface, text, button and frame colours; the dark title bar
// where Windows has one), and the system's own box when there is none. The themed
// box keeps what the system's does: a dialog window (#32770) with the caption, a
// static text control holding the message and a button "OK" with the id IDOK, as
// automation and screen readers expect; Enter, Esc and Space dismiss it; Ctrl+C
// copies it in the system's format; long texts wrap, and one taller than the work
// area scrolls inside the box (wheel, keys, a scroll bar in the theme) with OK in
// sight; it is scaled for its monitor's DPI and centred on the screen. It sounds as the system's would: the
// error box plays the scheme's "Critical Stop"; a reminder plays the user's
// reminder sound. Not here: what the program says.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ui {

struct MessageOptions {
    // The window the box belongs to and disables while it is up; nullptr: all the
    // windows of this thread are disabled (task-modal).
    HWND owner = nullptr;
    bool errorIcon = false;
    // In the topmost band and brought to the foreground: in front of other programs.
    bool inFront = false;
    // A reminder: it plays the user's reminder sound as it appears (the scheme's
    // "Calendar Reminder", else its default notification sound, else nothing), and
    // for a moment takes no keys, nor any key held down when it came, so that keys
    // meant for another program do not dismiss it unseen; the mouse works at once.
    bool reminder = false;
};

// Shows the box and returns once the user has dismissed it. Messages of other
// windows go on being dispatched meanwhile. A WM_QUIT met while it waits ends it
// and is posted again for the caller's loop.
void ShowMessage(std::wstring_view text, std::wstring_view caption, const MessageOptions& options = {});

// What Ctrl+C puts on the clipboard for a box with that caption and text, in the
// system message box's format.
std::wstring MessageClipboardText(std::wstring_view caption, std::wstring_view text);

}  // namespace ui
