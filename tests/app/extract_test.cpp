// ExtractResourceToFile with real resources embedded in this test program.
// The concurrency case starts copies of this program as writer and reader
// processes (see main), as two copies of DeskDancer starting at once would.
#include "app/Unit1.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string ResourceBytes(const wchar_t* name) {
    HRSRC info = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));
    if (!info) throw std::runtime_error("test resource missing");
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, info)));
    // Copied by its size, because resource data has no terminating zero and may contain zero
    // bytes.
    return std::string(data, SizeofResource(nullptr, info));
}

// Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty string.
std::string ReadWhole(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const std::wstring& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on.
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

std::wstring ThisProgram() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class ExtractTest : public testing::Test {
protected:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // The process id and the tick count keep runs apart, and the backslash at the end lets
        // tests append a file name directly.
        m_dir = std::wstring(base) + L"deskdancer-extract-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount()) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(m_dir.c_str(), nullptr));
    }
    void TearDown() override {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((m_dir + L"*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // The entries "." and ".." come up here too; DeleteFileW just fails on folders.
                // The files must go first, since RemoveDirectoryW takes only an empty folder.
                DeleteFileW((m_dir + found.cFileName).c_str());
            } while (FindNextFileW(find, &found));
            // An open search keeps the folder in use, so it is closed before the folder is
            // removed.
            FindClose(find);
        }
        RemoveDirectoryW(m_dir.c_str());
    }
    // Lists plain files only, in the order the file system gives them; a folder that cannot be
    // listed counts as empty.
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((m_dir + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return names;
    }
    std::wstring m_dir;
};

TEST_F(ExtractTest, ReplacesALargerOldFileWithExactlyTheResourceBytes) {
    const std::wstring path = m_dir + L"movie.json";
    const std::string expected = ResourceBytes(L"SMALL_ASSET");
    // Long enough that writing over it without cutting it off would leave a tail of x's behind a
    // shorter resource.
    WriteWhole(path, std::string(100000, 'x'));

    ExtractResourceToFile(L"small_asset", path);  // names match without regard to case
    EXPECT_EQ(ReadWhole(path), expected);

    ExtractResourceToFile(L"SMALL_ASSET", path);  // a second call leaves the same bytes
    EXPECT_EQ(ReadWhole(path), expected);
    EXPECT_EQ(Files(), std::vector<std::wstring>{L"movie.json"}) << "no temporary file left behind";
}

TEST_F(ExtractTest, MissingResourceNamesItAndCreatesNoFile) {
    const std::wstring path = m_dir + L"movie.json";
    try {
        ExtractResourceToFile(L"no_such_asset", path);
        // Records the failure and returns from the test, so reaching this line skips the checks
        // below.
        FAIL() << "expected an error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_asset"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(ExtractTest, UnwritablePathNamesTheFileAndTheReason) {
    struct Case {
        std::wstring path;
        const char* fragment;
    };
    // One path lies in a folder that does not exist, the other has characters Windows forbids in
    // file names.
    const Case cases[] = {
        {m_dir + L"missing-folder\\movie.json", "missing-folder"},
        {m_dir + L"bad|name?.json", "bad|name?.json"},
    };
    for (const Case& c : cases) {
        try {
            ExtractResourceToFile(L"SMALL_ASSET", c.path);
            // Unlike FAIL, this lets the loop go on to the next path.
            ADD_FAILURE() << "expected an error for " << c.fragment;
        } catch (const std::exception& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
            // More than five characters must follow the fragment: "bad|name?.json" has 14, so if
            // it starts at position 10 the message must be longer than 29.
            EXPECT_GT(message.size(), message.find(c.fragment) + std::string(c.fragment).size() + 5)
                << "the system's reason follows the name: " << message;
        }
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(ExtractTest, ConcurrentWritersNeverShowAHalfWrittenFile) {
    const std::wstring path = m_dir + L"movie.json";
    const std::string expected = ResourceBytes(L"BIG_ASSET");
    // Puts a complete file in place before any child starts, so the reader has something to
    // compare from its first open.
    ExtractResourceToFile(L"BIG_ASSET", path);

    auto start = [&](const wchar_t* role) {
        // The quotes keep paths with spaces as single arguments; main expects exactly program,
        // role and path.
        std::wstring command = L"\"" + ThisProgram() + L"\" " + role + L" \"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        EXPECT_TRUE(
            CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
        CloseHandle(process.hThread);
        // The caller owns the process handle and closes it after the wait.
        return process.hProcess;
    };
    HANDLE processes[] = {start(L"--writer"), start(L"--writer"), start(L"--reader")};
    for (HANDLE process : processes) {
        ASSERT_EQ(WaitForSingleObject(process, 120000), WAIT_OBJECT_0);
        // A value no child returns, so a failed query is not taken for success.
        DWORD code = 99;
        GetExitCodeProcess(process, &code);
        EXPECT_EQ(code, 0u) << "a child reported a failure (2 = torn read)";
        CloseHandle(process);
    }
    EXPECT_EQ(ReadWhole(path), expected);
}

// Child roles for the concurrency test.
int Writer(const std::wstring& path) {
    try {
        // Repeated so that the two writers keep replacing the file under each other and under the
        // reader.
        for (int i = 0; i < 40; ++i) ExtractResourceToFile(L"BIG_ASSET", path);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer: %s\n", e.what());  // the parent's log shows why
        return 1;
    }
}

int Reader(const std::wstring& path) {
    const std::string expected = ResourceBytes(L"BIG_ASSET");
    const DWORD until = GetTickCount() + 3000;
    int reads = 0;
    while (GetTickCount() < until) {
        // Open the way a player would: others may replace the file meanwhile.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;  // between a move's two steps on some systems; not a torn copy
        // One byte more than expected, so a file that is too long shows up: for 1,000 expected
        // bytes the buffer holds 1,001, and a longer file fills it and differs. A failed read
        // leaves got at 0 and counts as a mismatch.
        std::string bytes(expected.size() + 1, '\0');
        DWORD got = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        CloseHandle(file);
        bytes.resize(got);
        if (bytes != expected) return 2;
        ++reads;
    }
    // A run without one successful read proves nothing, so it returns 3 and not success.
    return reads > 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    // The roles are handled before GoogleTest starts, so a child does its one job and never runs
    // the tests, which would start more children. The wide command line keeps path characters that
    // the narrow argv could lose.
    if (wargc == 3 && std::wstring(wargv[1]) == L"--writer") return Writer(wargv[2]);
    if (wargc == 3 && std::wstring(wargv[1]) == L"--reader") return Reader(wargv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
