// Event sounds; see Sound.h.
#include "ui/Sound.h"

#include "ui/SystemLibrary.h"

#include <windows.h>
#include <mmsystem.h>

#include <string>

#ifndef SND_SYSTEM
#define SND_SYSTEM 0x00200000L  // Vista and later: the system sounds' volume
#endif

namespace ui {

namespace {

using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);

PlaySoundFunction PlaySoundW() {
    static const PlaySoundFunction play = [] {
        PlaySoundFunction f = nullptr;
        LoadFunction(LoadSystemLibrary(L"winmm.dll"), "PlaySoundW", f);
        return f;
    }();
    return play;
}

// Whether the user's scheme gives the event a sound: the file its current entry
// names, as Windows keeps it. PlaySound itself cannot say so when it plays in the
// background (the sound may be looked up there), so the fallback could not follow.
bool SchemeHasSound(const wchar_t* event) {
    const std::wstring name = std::wstring(L"AppEvents\\Schemes\\Apps\\.Default\\") + event + L"\\.Current";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    wchar_t file[MAX_PATH + 1] = {};
    DWORD size = sizeof file - sizeof(wchar_t), type = 0;
    const LSTATUS got = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(file), &size);
    RegCloseKey(key);
    if (got == ERROR_MORE_DATA) return true;  // a long name, but a name
    return got == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && file[0] != L'\0';
}

}  // namespace

void PlayEventSound(const wchar_t* event, const wchar_t* fallback) noexcept {
    try {
        const wchar_t* sound = SchemeHasSound(event)                  ? event
                               : fallback && SchemeHasSound(fallback) ? fallback
                                                                      : nullptr;
        PlaySoundFunction play = PlaySoundW();
        if (sound && play) play(sound, nullptr, SND_ALIAS | SND_ASYNC | SND_SYSTEM | SND_NODEFAULT);
    } catch (...) {
        // No room for the key's name: no sound, and the message still shows.
    }
}

}  // namespace ui
