// Unit1: the clock window (TForm1) and ExtractResourceToFile.
#include "app/Unit1.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::wstring SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

[[noreturn]] void ThrowFileError(const std::wstring& path, DWORD code) {
    throw std::runtime_error(Utf8(L"Cannot write the file \"" + path + L"\": " + SystemMessage(code)));
}

struct FileCloser {
    HANDLE file;
    ~FileCloser() { CloseHandle(file); }
};

// Writes all of `bytes` to a fresh file, or returns the system's error code.
DWORD WriteWholeFile(const std::wstring& path, const void* bytes, DWORD size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    FileCloser closer{file};
    DWORD written = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr))
        return GetLastError();
    if (written != size)
        return ERROR_WRITE_FAULT;
    if (!FlushFileBuffers(file))
        return GetLastError();
    return ERROR_SUCCESS;
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L".";
    return path.substr(0, slash + 1);
}

// Another process may hold the target open for a moment (it is reading the
// previous copy); give it a little time before calling the move a failure.
bool MoveOver(const std::wstring& from, const std::wstring& to, DWORD& error) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            return false;
        Sleep(20);
    }
    return false;
}

}  // namespace

void ExtractResourceToFile(const std::wstring& name, const std::wstring& path) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(self, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = info ? LoadResource(self, info) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        throw std::runtime_error(Utf8(L"The resource \"" + name + L"\" was not found in the program."));
    const DWORD size = SizeofResource(self, info);

    wchar_t temporary[MAX_PATH + 1];
    if (!GetTempFileNameW(FolderOf(path).c_str(), L"ddx", 0, temporary))
        ThrowFileError(path, GetLastError());

    DWORD error = WriteWholeFile(temporary, bytes, size);
    if (error == ERROR_SUCCESS && MoveOver(temporary, path, error))
        return;
    DeleteFileW(temporary);
    ThrowFileError(path, error);
}
