// Accessible: what a screen reader learns about a window of ours: the system's
// standard object for the window answers everything (role, place, state, focus)
// except what the owner says itself, the name and the value. The clock gives both;
// a control named by its label gives the name. Nothing is announced by itself:
// readers ask.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace ui {

// What the owner says; an empty function leaves that answer to the standard object.
struct AccessibleText {
    std::function<std::wstring()> name;
    std::function<std::wstring()> value;
};

// The answer to WM_GETOBJECT for the window's client area: the standard object with
// the name and value from `text`. Other requests go to DefWindowProc.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, const AccessibleText& text);

}  // namespace ui
