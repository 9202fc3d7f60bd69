// The floor that DeskDancer's CPU use is measured against: a window that does
// nothing but blit a fixed frame of the given size every 25 ms, paced the way
// DeskDancer paces its frames.
//   BlitFloor.exe [WIDTH HEIGHT]        (default 603 295)
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cwchar>

#include "Floor.h"

namespace {

HBITMAP g_frame = nullptr;
int g_width = 603, g_height = 295;

void Blit(HDC dc) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, g_frame);
    BitBlt(dc, 0, 0, g_width, g_height, memory, 0, 0, SRCCOPY);
    // The bitmap must be selected out before the DC is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SetProcessDPIAware();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc >= 3) {
        g_width = _wtoi(argv[1]);
        g_height = _wtoi(argv[2]);
    }

    g_frame = bench::CheckerPixels(g_width, g_height);
    HWND window = bench::ShowFloorWindow(instance, L"BlitFloor", &bench::FloorProc<Blit>, g_width, g_height,
                                         WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    HANDLE timer = bench::FloorTimer();
    LARGE_INTEGER due;
    due.QuadPart = -250000;
    SetWaitableTimer(timer, &due, 25, nullptr, nullptr, FALSE);

    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            HDC dc = GetDC(window);
            Blit(dc);
            ReleaseDC(window, dc);
        }
        if (!bench::PumpMessages()) return 0;
    }
}
