// The common controls library, loaded on first use; see CommonControls.h.
#include "ui/CommonControls.h"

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

// F must match the export's real signature, as nothing checks the cast. A missing export gives
// nullptr.
template <typename F> F Function(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The version the manifest asks for (6 where there is one) comes with the process's
// activation context.
const Library& TheLibrary() {
    // A static local is initialised once, even with several threads. A failed load is remembered
    // too and not tried again. The module is never freed, so the pointers stay valid.
    static const Library library = [] {
        Library l;
        HMODULE module = LoadLibraryW(L"comctl32.dll");
        if (!module) return l;
        const auto init = Function<decltype(&::InitCommonControlsEx)>(module, "InitCommonControlsEx");
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_DATE_CLASSES | ICC_WIN95_CLASSES};
        if (init) init(&classes);
        l.setSubclass = Function<decltype(l.setSubclass)>(module, "SetWindowSubclass");
        l.removeSubclass = Function<decltype(l.removeSubclass)>(module, "RemoveWindowSubclass");
        l.defSubclassProc = Function<decltype(l.defSubclassProc)>(module, "DefSubclassProc");
        // True only when all four exports were found; the wrappers test just the pointer they use.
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
