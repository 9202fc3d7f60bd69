// Resources and whole files; see Bytes.h.
#include "ui/Bytes.h"

#include "ui/Error.h"
#include "ui/Handles.h"

namespace ui {

std::wstring ResourceLabel(const wchar_t* name) {
    // A numeric name is a number stored in the pointer itself, not an address: 101 becomes "#101"
    // and must never be read as a string.
    return IS_INTRESOURCE(name) ? L"#" + NumberText(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name);
}

std::string_view ResourceBytes(const wchar_t* name, const wchar_t* type, HMODULE module) {
    if (!module) module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, name, type);
    // A failed step leaves null for the next, so one test after the last covers them all.
    HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) throw Error(L"The resource \"" + ResourceLabel(name) + L"\" was not found in the program.");
    // The view points straight at the module's data, with nothing copied or to be freed. Its
    // length comes from the resource, so zero bytes inside are kept.
    return {bytes, SizeofResource(module, info)};
}

std::string ReadWholeFile(const std::wstring& path, std::size_t limit) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) ThrowLastError(L"CreateFileW", path);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) ThrowLastError(L"GetFileSizeEx", path);
    // Checked before the buffer is allocated; a size equal to the limit still passes.
    if (static_cast<unsigned long long>(size.QuadPart) > limit)
        throw Error(L"The file \"" + path + L"\" is too large (" +
                    NumberText(static_cast<unsigned long long>(size.QuadPart)) + L" bytes, limit " + NumberText(limit) +
                    L").");
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        ThrowLastError(L"ReadFile", path);
    // The file may shrink after it was measured: with 10 bytes expected and 6 read, 6 remain. An
    // empty file skips the read and gives an empty string.
    bytes.resize(read);
    return bytes;
}

}  // namespace ui
