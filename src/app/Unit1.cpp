// Unit1: the clock window (TForm1) and ExtractResourceToFile.
#include "app/Unit1.h"

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "ui/Accessible.h"
#include "ui/Application.h"
#include "ui/Bytes.h"
#include "ui/Error.h"

#include <windows.h>

#include <string>
#include <string_view>

TForm1* Form1 = nullptr;

namespace {
constexpr wchar_t kMovieResource[] = L"jigglety_clock01";
}

const ui::Design<TForm1> TForm1::kDesign{
    .form =
        {
            .caption = L"",
            .clientWidth96 = 603,
            .clientHeight96 = 295,
            .border = ui::BorderStyle::SizeToolWin,
            // Minimize and maximize without the system menu: a title bar with no buttons.
            .borderIcons = ui::biMinimize | ui::biMaximize,
            .style = ui::fsStayOnTop,
            .position = ui::FormPosition::DesktopCenter,
            .visible = true,
        },
    .onCreate = &TForm1::FormCreate,
    .controls =
        {
            {.control = &TForm1::MoviePlayer1, .align = ui::Align::Client},
            {.control = &TForm1::TrayIcon1, .link = &TForm1::PopupMenu1},
            {.control = &TForm1::PopupMenu1},
            {.control = &TForm1::AlarmClock1,
             .text = L"Alarm Clock",
             .onEvent = &TForm1::AlarmClock1Click,
             .link = &TForm1::PopupMenu1},
            // "Claim a red packet": the poster's offer of a payment service's cash gift.
            // Hidden, like the poster's timer below; nothing shows it.
            {.control = &TForm1::N1,
             .text = L"领支付宝红包",
             .visible = false,
             .onEvent = &TForm1::N1Click,
             .link = &TForm1::PopupMenu1},
            {.control = &TForm1::Exit1, .text = L"Exit", .onEvent = &TForm1::Exit1Click, .link = &TForm1::PopupMenu1},
            {.control = &TForm1::Timer1, .enabled = false, .onEvent = &TForm1::Timer1Timer, .interval = 300000},
            {.control = &TForm1::FullScreenWatch1, .onEvent = &TForm1::FullScreenWatch1Change},
        },
};

void TForm1::FormCreate() {
    // The clock plays the bytes it carries, so it dances whatever happens to the
    // copy in the temporary folder: that copy is still written at every start, and
    // an error writing it is reported, but nothing reads it back.
    MoviePlayer1.LoadBytes(ui::ResourceBytes(kMovieResource, RT_RCDATA), kMovieResource);
    MoviePlayer1.Play();
    // The clock's once-a-second wake is when it looks for a full-screen program
    // (the first, at once, with the clock on screen).
    MoviePlayer1.OnSecond = [this] { FullScreenWatch1.Look(); };
    // Written once the clock is on screen: the disk is no part of the first picture.
    const auto extract = [] { ExtractResourceToFile(kMovieResource, TemporaryMoviePath()); };
    if (ui::Application* application = ui::Application::Current())
        application->WhenIdle(this, extract);
    else
        extract();
}

void TForm1::AlarmClock1Click() { Form3->Show(); }

void TForm1::N1Click() { Form2->Show(); }

void TForm1::Exit1Click() { Close(); }

void TForm1::Timer1Timer() { Form2->Show(); }

// A full-screen program in front: out of the topmost band and not drawing until it
// goes. The alarm's reminder keeps the clock out of the band meanwhile, whatever
// happens here (the form style says so).
void TForm1::FullScreenWatch1Change() {
    const bool aside = FullScreenWatch1.FullScreen();
    StepAside(aside);
    MoviePlayer1.StepAside(aside);
}

namespace {
std::wstring Title() {
    const ui::Application* application = ui::Application::Current();
    return application ? application->Title() : std::wstring();
}

// The time the clock shows, as the locale writes it out in full.
std::wstring TimeShown() {
    wchar_t text[128] = {};
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, text, 128);
    return text;
}
}  // namespace

// Screen readers ask; nothing is announced by itself each second.
LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETOBJECT)
        return ui::AnswerGetObject(m_window, wParam, lParam, {.name = &Title, .value = &TimeShown});
    return Form::OnMessage(message, wParam, lParam);
}

std::wstring TemporaryMoviePath() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length > folder.size()) {
        folder.resize(length);
        length = GetTempPathW(length, folder.data());
    }
    folder.resize(length <= folder.size() ? length : 0);
    if (!folder.empty()) {
        // The long form, as the user knows the folder (not C:\Users\JOHNDO~1\...).
        const DWORD needed = GetLongPathNameW(folder.c_str(), nullptr, 0);
        std::wstring longForm(needed, L'\0');
        const DWORD got = needed ? GetLongPathNameW(folder.c_str(), longForm.data(), needed) : 0;
        if (got && got < needed) {
            longForm.resize(got);
            folder = longForm;
        }
    }
    return folder + L"jigglety_clock01.json";
}

namespace {

[[noreturn]] void ThrowFileError(const std::wstring& path, DWORD code) {
    throw ui::Error(L"Cannot write the file \"" + path + L"\": " + ui::SystemMessage(code));
}

// Writes all of `bytes` to a fresh file, or returns the system's error code.
DWORD WriteWholeFile(const std::wstring& path, const void* bytes, DWORD size) {
    ui::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes, size, &written, nullptr)) return GetLastError();
    if (written != size) return ERROR_WRITE_FAULT;
    if (!FlushFileBuffers(file.get())) return GetLastError();
    return ERROR_SUCCESS;
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
}

// Another process may hold the target open for a moment (a virus scanner or an
// indexer reading the previous copy, another copy of ours replacing it); give it
// that moment before calling the move a failure. A folder of that name, or a file
// held open for good, does not go away: the start of the clock is not held up for
// it. The time is counted, not the attempts.
constexpr ULONGLONG kReplacePatience = 250;  // milliseconds

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MoveOver(const std::wstring& from, const std::wstring& to, DWORD& error) {
    const ULONGLONG until = GetTickCount64() + kReplacePatience;
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
        if (IsFolder(to) || GetTickCount64() >= until) return false;
        Sleep(10);
    }
}

}  // namespace

void ExtractResourceToFile(const std::wstring& name, const std::wstring& path) {
    const std::string_view bytes = ui::ResourceBytes(name.c_str(), RT_RCDATA);

    wchar_t temporary[MAX_PATH + 1];
    if (!GetTempFileNameW(FolderOf(path).c_str(), L"ddx", 0, temporary)) ThrowFileError(path, GetLastError());

    DWORD error = WriteWholeFile(temporary, bytes.data(), static_cast<DWORD>(bytes.size()));
    if (error == ERROR_SUCCESS && MoveOver(temporary, path, error)) return;
    DeleteFileW(temporary);
    ThrowFileError(path, error);
}
