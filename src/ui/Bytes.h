// Bytes the program reads whole: its own embedded resources and small files. One
// place for the find/load/lock sequence and for reading a file in one go, so that
// every caller reports a missing resource or an unreadable file the same way.
// Not here: what the bytes mean (themes, pictures, movies parse them themselves).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// The bytes of resource `name` of type `type` in `module` (nullptr: this executable).
// They stay valid as long as the module is loaded. Names match without regard to case.
// Throws ui::Error naming the resource when there is none of that name and type.
std::string_view ResourceBytes(const wchar_t* name, const wchar_t* type, HMODULE module = nullptr);

// A resource name as a person reads it: the name itself, or "#12" for a numeric one.
std::wstring ResourceLabel(const wchar_t* name);

// The whole file at `path`; other programs may go on reading, writing or deleting it.
// Throws ui::Error naming the file and the system's reason when it cannot be read,
// or saying so when it is larger than `limit` bytes.
std::string ReadWholeFile(const std::wstring& path, std::size_t limit);

}  // namespace ui
