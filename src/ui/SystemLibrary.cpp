// System DLLs loaded at run time; see SystemLibrary.h.
#include "ui/SystemLibrary.h"

#include <string>

namespace ui {

HMODULE LoadSystemLibrary(const wchar_t* name) {
    if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    // Vista and 7 without the update that brought LOAD_LIBRARY_SEARCH_SYSTEM32 refuse
    // the flag: the system folder's full path says the same.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return LoadLibraryW(path.c_str());
}

}  // namespace ui
