// Errors of the form layer: exceptions that carry a wide message for the message box,
// and Win32Error, which names the failed call, the object it worked on and the
// system's own words for the error code. Not here: showing them (Application does).
#pragma once

#include <windows.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ui {

class Error : public std::exception {
public:
    explicit Error(std::wstring message);
    const std::wstring& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    std::wstring m_message;
    std::string m_utf8;
};

class Win32Error : public Error {
public:
    Win32Error(std::wstring_view call, std::wstring_view object, DWORD code);
    DWORD Code() const { return m_code; }

private:
    DWORD m_code;
};

// Throws a Win32Error for GetLastError() (or for the HRESULT).
[[noreturn]] void ThrowLastError(std::wstring_view call, std::wstring_view object = {});
void ThrowIfFailed(HRESULT result, std::wstring_view call, std::wstring_view object = {});

// FormatMessageW's text for a system error code or HRESULT, without the trailing newline.
std::wstring SystemMessage(DWORD code);

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);
// A whole number as text ("1024"). Not std::to_wstring, which brings a whole wide
// printf into the executable with it.
std::wstring NumberText(unsigned long long value);

// The text to show for any exception: ui::Error's message, what() of others.
std::wstring MessageOf(const std::exception_ptr& error);

// Hands an error caught in a callback to the application's handler (a message box
// if there is no application object). Every dispatch of the form layer ends here;
// defined with the application object.
void ReportError(const std::exception_ptr& error) noexcept;

}  // namespace ui
