// Records the frames DeskDancer's clock shows: the program's own forms, movie and
// player in this process, started as DeskDancer starts, and every frame the player
// blits written down with its moment (milliseconds into the local minute) and the
// rectangle blitted, over one whole minute after the start has settled (two
// seconds), so that every moment of a minute comes once. The damage floor
// (DamageFloor.exe) replays such a trace.
//   FrameTrace.exe OUT.txt
// Lines of OUT: "size W H" (the clock's client area), then "MS LEFT TOP RIGHT BOTTOM"
// a frame, MS from 0 to 59999.
#include "app/AppTitle.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "ui/Application.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <vector>

namespace {

constexpr ULONGLONG kSettle = 2000, kMinute = 60000;

struct Shown {
    ULONGLONG tick;
    int ms;
    movie::IntRect area;
};
std::vector<Shown> g_shown;
ULONGLONG g_start = 0;

// Milliseconds into the local minute now.
int MillisecondsIntoMinute() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wSecond * 1000 + now.wMilliseconds;
}

void CALLBACK TimeUp(HWND, UINT, UINT_PTR, DWORD) {
    Form1->MoviePlayer1.OnFrameShown = nullptr;
    Form1->Close();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 2) return 2;
    FILE* out = _wfopen(argv[1], L"w");
    if (!out) return 2;
    g_shown.reserve(4096);
    // The pointer off the clock, as it mostly is on a desk (Wine's server starts with
    // it in the middle of the screen, where the clock is).
    SetCursorPos(0, 0);

    ui::Application application;
    application.Initialize(&ApplicationTitle);
    application.SetMainFormOnTaskBar(true);
    application.ApplyTheme(L"Auric");
    g_start = GetTickCount64();
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    if (application.StartupFailed() || !Form1) return 1;
    const SIZE size = Form1->MoviePlayer1.ClientSize();
    Form1->MoviePlayer1.OnFrameShown = [](const movie::IntRect& area) {
        g_shown.push_back({GetTickCount64(), MillisecondsIntoMinute(), area});
    };
    // The program's own loop, which paces the frames, until the minute is over.
    SetTimer(nullptr, 0, static_cast<UINT>(kSettle + kMinute + 200), &TimeUp);
    const int code = application.Run();
    std::fprintf(out, "size %ld %ld\n", size.cx, size.cy);
    for (const Shown& s : g_shown)
        if (s.tick >= g_start + kSettle && s.tick < g_start + kSettle + kMinute)
            std::fprintf(out, "%d %d %d %d %d\n", s.ms, s.area.left, s.area.top, s.area.right, s.area.bottom);
    std::fclose(out);
    return code;
}
