// The common controls library, loaded on first use; see CommonControls.h.
#include "ui/CommonControls.h"

#include "ui/SystemLibrary.h"

namespace ui::commoncontrols {

namespace {

// Finds the subclassing functions of comctl32.dll at run time and wraps them under their usual
// names. The first call to any wrapper or to Load fills this table once, and later calls share it.
// Where a function was not found, each wrapper has its own fallback, so callers need not call Load
// first.
struct Library {
    decltype(&::SetWindowSubclass) setSubclass = nullptr;
    decltype(&::RemoveWindowSubclass) removeSubclass = nullptr;
    decltype(&::DefSubclassProc) defSubclassProc = nullptr;
    bool loaded = false;
};

// The version the manifest asks for (6 where there is one) comes with the process's
// activation context, which a plain load by name follows.
const Library& TheLibrary() {
    static const Library library = [] {
        Library l;
        HMODULE module = LoadLibraryW(L"comctl32.dll");
        if (!module) return l;
        decltype(&::InitCommonControlsEx) init = nullptr;
        LoadFunction(module, "InitCommonControlsEx", init);
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES | ICC_WIN95_CLASSES};
        if (init) init(&classes);
        LoadFunction(module, "SetWindowSubclass", l.setSubclass);
        LoadFunction(module, "RemoveWindowSubclass", l.removeSubclass);
        LoadFunction(module, "DefSubclassProc", l.defSubclassProc);
        l.loaded = init && l.setSubclass && l.removeSubclass && l.defSubclassProc;
        return l;
    }();
    return library;
}

}  // namespace

bool Load() { return TheLibrary().loaded; }

BOOL SetWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
    const Library& l = TheLibrary();
    if (!l.setSubclass) {
        // Gives a caller that asks GetLastError a reason for the FALSE.
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    return l.setSubclass(window, proc, id, data);
}

BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id) {
    const Library& l = TheLibrary();
    return l.removeSubclass ? l.removeSubclass(window, proc, id) : FALSE;
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Library& l = TheLibrary();
    // Without the library the message still gets the system's default handling instead of being
    // dropped.
    return l.defSubclassProc ? l.defSubclassProc(window, message, wParam, lParam)
                             : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ui::commoncontrols
