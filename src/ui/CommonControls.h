// The common controls library, loaded when a form first needs it: the system
// controls (check box, edit box, label, time picker) and window subclassing come
// from it, and a program that shows only windows of its own classes never maps it
// (about a megabyte under Wine). Not here: the controls themselves.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace ui::commoncontrols {

// Loads the library and registers its classes, once; false if it is not there.
bool Load();

// As the library's functions of these names; without the library the first two fail
// and DefSubclassProc passes the message to DefWindowProc.
BOOL SetWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ui::commoncontrols
