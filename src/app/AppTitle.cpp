// The application title rule (see AppTitle.h).
#include "app/AppTitle.h"

#include <cwctype>

std::wstring ApplicationTitle(std::wstring_view exePath) {
    // The colon also ends the folder part, so "C:clock.exe" gives "clock".
    const size_t slash = exePath.find_last_of(L"\\/:");
    std::wstring_view name = slash == std::wstring_view::npos ? exePath : exePath.substr(slash + 1);
    // Without a dot, find returns npos and substr keeps the whole name; ".exe" gives an empty
    // title.
    name = name.substr(0, name.find(L'.'));

    std::wstring title(name);
    for (size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(title[i])));
    return title;
}
