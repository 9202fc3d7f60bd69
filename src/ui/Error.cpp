// Exceptions of the form layer; see Error.h.
#include "ui/Error.h"

namespace ui {

// m_utf8 is made from the member, since the parameter has been moved from; this relies on
// m_message being declared first. Converting here lets what() be noexcept.
Error::Error(std::wstring message) : m_message(std::move(message)), m_utf8(Narrow(m_message)) {}

namespace {

// Builds, for example, CreateWindowExW failed for "Main": followed by the system's text and (5).
// An empty object drops the "for" part.
std::wstring Describe(std::wstring_view call, std::wstring_view object, DWORD code) {
    std::wstring text(call);
    text += L" failed";
    if (!object.empty()) {
        text += L" for \"";
        text += object;
        text += L"\"";
    }
    text += L": ";
    text += SystemMessage(code);
    return text;
}

}  // namespace

Win32Error::Win32Error(std::wstring_view call, std::wstring_view object, DWORD code)
    : Error(Describe(call, object, code)), m_code(code) {}

void ThrowLastError(std::wstring_view call, std::wstring_view object) {
    // Read before anything else can overwrite it. A code of 0 would read as success, so E_FAIL
    // stands in for it.
    DWORD code = GetLastError();
    throw Win32Error(call, object, code == 0 ? static_cast<DWORD>(E_FAIL) : code);
}

// Success codes other than S_OK, such as S_FALSE, pass without a throw.
void ThrowIfFailed(HRESULT result, std::wstring_view call, std::wstring_view object) {
    if (FAILED(result)) throw Win32Error(call, object, static_cast<DWORD>(result));
}

std::wstring SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to its own memory in buffer, hence the
    // cast and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are passed.
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length && buffer) {
        text.assign(buffer, length);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    }
    if (buffer) LocalFree(buffer);
    wchar_t number[32];
    // HRESULT failures have the top bit set and read better in hex: 5 stays 5, while E_FAIL shows
    // as 0x80004005.
    wsprintfW(number, code >= 0x80000000u ? L"0x%08X" : L"%u", code);
    if (text.empty()) return std::wstring(L"error ") + number;
    return text + L" (" + number + L")";
}

std::wstring Widen(std::string_view utf8) {
    // The conversion call treats a length of 0 as an error. With an explicit length, size counts
    // no terminator.
    if (utf8.empty()) return {};
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

std::wstring NumberText(unsigned long long value) {
    wchar_t digits[24];
    wchar_t* first = std::end(digits);
    // Digits are written backwards from the end: 1024 stores 4, 2, 0, 1. Testing after the first
    // digit makes 0 give "0"; the largest 64-bit value needs 20 of the 24 places.
    do *--first = static_cast<wchar_t>(L'0' + value % 10);
    while (value /= 10);
    return std::wstring(first, std::end(digits));
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The pointer must hold an exception. Error is caught before its base class, so its wide text is
// returned without a detour through UTF-8.
std::wstring MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return Widen(e.what());
    } catch (...) {
        return L"Unknown error.";
    }
}

}  // namespace ui
