// The player control's loading: a damaged movie file is a clear error, never a crash.
#include "app/MoviePlayer.h"

#include "ui/Error.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::wstring TempFile(const wchar_t* name, const std::string& bytes) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // GetTempPathW's result ends in a backslash, so the name is appended directly.
    const std::wstring path = std::wstring(folder) + name;
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before the caller loads it. Binary mode keeps each \n from becoming \r\n.
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
    return path;
}

TEST(MoviePlayerLoading, DamagedOrMissingFilesAreClearErrors) {
    struct Case {
        const wchar_t* name;
        std::string bytes;
    };
    const Case cases[] = {
        {L"dd-garbage.json", "\x89PNG\r\n\x1a\n garbage"},
        {L"dd-truncated.json", R"({"v":"5.7.4","fr":40,"ip":0,"op":10,"w":160,"h":80,"layers":[{"ty":4,)"},
        {L"dd-empty.json", ""},
    };
    for (const Case& c : cases) {
        const std::wstring path = TempFile(c.name, c.bytes);
        MoviePlayer player;
        try {
            player.Movie(path);
            // ADD_FAILURE records the failure without leaving the test, so the file is still
            // deleted and the remaining cases run.
            ADD_FAILURE() << "accepted " << ui::Narrow(c.name);
        } catch (const ui::Error& e) {
            // The message has to name the offending file as well as say that it cannot be played.
            EXPECT_NE(e.Message().find(c.name), std::wstring::npos) << ui::Narrow(e.Message());
            EXPECT_NE(e.Message().find(L"cannot be played"), std::wstring::npos) << ui::Narrow(e.Message());
        }
        DeleteFileW(path.c_str());
    }
    MoviePlayer player;
    // Here the folder itself is absent; only the exception's type is checked, not its text.
    EXPECT_THROW(player.Movie(L"C:\\no\\such\\folder\\movie.json"), ui::Error);
}

}  // namespace
