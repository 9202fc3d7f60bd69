// The floor that DeskDancer's CPU use is measured against: a window that does
// nothing but blit a fixed frame of the given size every 25 ms, paced the way
// DeskDancer paces its frames.
//   BlitFloor.exe [WIDTH HEIGHT]        (default 603 295)
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cwchar>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Copies one checkerboard bitmap to a window again and again, on a single thread. wWinMain sets
// the size, fills g_frame and creates the window, then waits for either a timer tick or a message.
// A tick blits directly, without going through WM_PAINT, which uses the same Blit when the system
// asks for a repaint. The bitmap and its size are fixed before the window exists and do not change
// later. The flag is defined here for SDK headers that lack it.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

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

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Claims the background is erased, since the blit covers the whole client area anyway.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the window; without it WM_PAINT would come back endlessly.
        Blit(BeginPaint(window, &paint));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SetProcessDPIAware();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // argv[0] is the program, so both numbers are needed; a lone width leaves the defaults.
    if (argc >= 3) {
        g_width = _wtoi(argv[1]);
        g_height = _wtoi(argv[2]);
    }

    BITMAPINFO info{};
    // The negative height makes row 0 the top one, and 32-bit rows need no padding, so pixel (x,
    // y) is at y * g_width + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), g_width, -g_height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    g_frame = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // Squares of 16 pixels: (20, 5) gives 1 + 0, odd, the first colour; (20, 20) gives 1 + 1,
    // even, the second.
    for (int y = 0; y < g_height; ++y)
        for (int x = 0; x < g_width; ++x) pixels[y * g_width + x] = ((x / 16 + y / 16) % 2) ? 0x1c1a17 : 0xf0c040;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"BlitFloor";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, g_width, g_height};
    const DWORD style = WS_OVERLAPPEDWINDOW;
    // Grows the client size by the borders and title, so the blitted area is exactly the requested
    // one. The styles must match those given to CreateWindowExW.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOOLWINDOW);
    HWND window =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"BlitFloor", L"", style, 100, 100, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);

    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    // Systems without high-resolution timers refuse the flag; an ordinary auto-reset timer takes
    // over.
    if (!timer) timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    LARGE_INTEGER due;
    // Negative means relative, in units of 100 ns: 250000 of them are 25 ms, the same as the
    // period.
    due.QuadPart = -250000;
    SetWaitableTimer(timer, &due, 25, nullptr, nullptr, FALSE);

    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            HDC dc = GetDC(window);
            Blit(dc);
            ReleaseDC(window, dc);
        }
        MSG message;
        // Empties the queue on every wake-up, because the wait does not report messages that an
        // earlier peek already saw.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}
