// Functions that only newer Windows has, or that live in DLLs the program loads
// when it first needs them, looked up at run time, so that the executable still
// starts on every Windows it supports. Not here: what the functions are for.
#pragma once

#include <windows.h>

namespace ui {

// The system DLL of that name, from the system folder only (never the program's
// or the current folder); nullptr if it is not there.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Sets `function` to the function of that name in `module`, or to nullptr where the
// module or the function is missing.
template <class F> void LoadFunction(HMODULE module, const char* name, F& function) {
    function = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace ui
