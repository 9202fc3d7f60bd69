// The floor of the second kind: what showing DeskDancer's frames costs when nothing
// but the blitting is done. A topmost tool window of the clock's size wakes on a
// waitable timer at exactly the moments of a trace of DeskDancer's frames
// (FrameTrace.exe) and blits exactly their rectangles, from a DIB made once, taking a
// window DC and releasing it for every blit as a simple player would.
//   DamageFloor.exe TRACE.txt
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Floor.h"

namespace {

struct Frame {
    int ms;  // into the local minute
    RECT area;
};

HDC g_pixels = nullptr;  // the DIB, selected into a memory DC
int g_width = 0, g_height = 0;

int MillisecondsIntoMinute() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wSecond * 1000 + now.wMilliseconds;
}

void Paint(HDC dc) { BitBlt(dc, 0, 0, g_width, g_height, g_pixels, 0, 0, SRCCOPY); }

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SetProcessDPIAware();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 2) return 2;
    FILE* in = _wfopen(argv[1], L"r");
    if (!in || std::fscanf(in, "size %d %d", &g_width, &g_height) != 2) return 2;
    std::vector<Frame> frames;
    Frame f{};
    while (std::fscanf(in, "%d %ld %ld %ld %ld", &f.ms, &f.area.left, &f.area.top, &f.area.right, &f.area.bottom) == 5)
        frames.push_back(f);
    std::fclose(in);
    if (frames.empty()) return 2;
    std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.ms < b.ms; });

    g_pixels = CreateCompatibleDC(nullptr);
    SelectObject(g_pixels, bench::CheckerPixels(g_width, g_height));
    HWND window = bench::ShowFloorWindow(instance, L"DamageFloor", &bench::FloorProc<Paint>, g_width, g_height,
                                         WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN,
                                         WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_APPWINDOW);
    HANDLE timer = bench::FloorTimer();
    int last = MillisecondsIntoMinute();
    for (;;) {
        // The next frame of the trace after now, round the minute.
        const auto next = std::upper_bound(frames.begin(), frames.end(), last,
                                           [](int ms, const Frame& entry) { return ms < entry.ms; });
        const int due = next == frames.end() ? frames.front().ms + 60000 : next->ms;
        LARGE_INTEGER wait;
        wait.QuadPart = -10000LL * std::max(1, due - MillisecondsIntoMinute());
        SetWaitableTimer(timer, &wait, 0, nullptr, nullptr, FALSE);
        const DWORD woke = MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            // Every frame whose moment has come since the last wake, each blitted as
            // the player blits it.
            const int now = MillisecondsIntoMinute();
            for (const Frame& shown : frames) {
                const bool come = now >= last ? shown.ms > last && shown.ms <= now : shown.ms > last || shown.ms <= now;
                if (!come) continue;
                HDC dc = GetDC(window);
                BitBlt(dc, shown.area.left, shown.area.top, shown.area.right - shown.area.left,
                       shown.area.bottom - shown.area.top, g_pixels, shown.area.left, shown.area.top, SRCCOPY);
                ReleaseDC(window, dc);
            }
            last = now;
        }
        if (!bench::PumpMessages()) return 0;
    }
}
