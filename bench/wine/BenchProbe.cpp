// Helps the CPU benchmark from inside Wine.
//   BenchProbe.exe first-frame PROGRAM [ARGS]   starts PROGRAM, prints the
//       milliseconds until its window first shows a picture (not one flat
//       colour), then ends it
//   BenchProbe.exe minimize                     minimises DeskDancer's clock windows
//   BenchProbe.exe display-off                  tells DeskDancer's players that
//       the display went off, the way Windows does (WM_POWERBROADCAST)
//   BenchProbe.exe pointer-away                 puts the pointer in the screen's top
//       left corner, off the clock (Wine's server starts with it in the middle of the
//       screen, over the clock, where the figure reacts and the window tracks it)
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Watches or signals the windows of other processes, one mode per run. For first-frame, FirstFrame
// starts the program, then polls VisibleWindows and ShowsAPicture until some window of that
// process shows more than one colour. The other two modes find their targets through ClockWindows
// and send each one a message, waiting for it to be handled. The exit code is 1 when no picture
// came and 2 for wrong arguments or a program that did not start.
std::vector<HWND> VisibleWindows(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid, {}};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s->pid && IsWindowVisible(w)) s->found.push_back(w);
            // TRUE continues the enumeration; a process may own several visible windows and all
            // are wanted.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool ShowsAPicture(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    // Skips windows too small to judge. A failed GetClientRect leaves the rectangle at zero and
    // ends here too.
    if (client.right < 8 || client.bottom < 8) return false;
    // What the screen shows there, child windows included.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC dc = GetDC(nullptr);
    // Moves the origin of the screen's DC to the window's client corner, so the GetPixel calls
    // below can use client coordinates.
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    // A row across the middle and one near the top (where the clock's digits are).
    const COLORREF first = GetPixel(dc, client.right / 2, client.bottom / 2);
    bool varied = false;
    // Both rows are compared with the centre pixel, and the first difference ends the loop.
    // GetPixel is slow, so only every third column is read: 201 of them for a width of 603.
    for (int x = 0; x < client.right && !varied; x += 3)
        varied = GetPixel(dc, x, client.bottom / 2) != first || GetPixel(dc, x, client.bottom / 8) != first;
    SetViewportOrgEx(dc, 0, 0, nullptr);
    ReleaseDC(nullptr, dc);
    return varied;
}

int FirstFrame(int argc, wchar_t** argv) {
    std::wstring command;
    // Quotes each argument, so a path with spaces stays one argument: prog.exe and a b become
    // "prog.exe" "a b".
    for (int i = 2; i < argc; ++i) command += std::wstring(i > 2 ? L" \"" : L"\"") + argv[i] + L"\"";
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    QueryPerformanceCounter(&start);
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The
    // clock is already running, so process creation is part of the result.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 2;
    // Negative means no picture yet; after 20000 rounds, each with a 1 ms sleep, it is still -1
    // and is printed as such.
    double ms = -1;
    for (int i = 0; i < 20000 && ms < 0; ++i) {
        for (HWND w : VisibleWindows(process.dwProcessId))
            if (ShowsAPicture(w)) {
                QueryPerformanceCounter(&now);
                ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                     static_cast<double>(frequency.QuadPart);
            }
        Sleep(1);
    }
    std::printf("first frame ms: %.1f\n", ms);
    TerminateProcess(process.hProcess, 0);
    // Termination is asynchronous. Waiting, at most 5 seconds, keeps the old process from
    // overlapping with whatever runs next.
    WaitForSingleObject(process.hProcess, 5000);
    return ms < 0 ? 1 : 0;
}

// Declared early because the overload without parameters calls it before its definition.
int DisplayOff(DWORD pid, HWND host);

// DeskDancer's clock windows: the top-level windows that host its movie player.
std::vector<HWND> ClockWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            // FindWindowExW searches direct children only, so the host must sit immediately below
            // the top-level window.
            if (IsWindowVisible(w) && FindWindowExW(w, nullptr, L"DeskDancerMovieHost", nullptr))
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

int Minimize() {
    for (HWND w : ClockWindows()) SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return 0;
}

int DisplayOff() {
    for (HWND w : ClockWindows()) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        HWND host = FindWindowExW(w, nullptr, L"DeskDancerMovieHost", nullptr);
        DisplayOff(pid, host);
    }
    return 0;
}

int DisplayOff(DWORD pid, HWND host) {
    static const GUID kConsoleDisplayState = {
        0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 2;
    // Laid out like the system's POWERBROADCAST_SETTING: the setting, the length of its data, then
    // the data. A state of 0 means the display is off.
    struct {
        GUID setting;
        DWORD length;
        DWORD state;
    } off{kConsoleDisplayState, sizeof(DWORD), 0};
    // The message carries a pointer that the receiver follows in its own address space, so the
    // block has to be in that process.
    void* remote = VirtualAllocEx(process, nullptr, sizeof off, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    WriteProcessMemory(process, remote, &off, sizeof off, nullptr);
    // SendMessageW returns only after the host has handled the message.
    SendMessageW(host, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote));
    CloseHandle(process);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetProcessDPIAware();
    if (argc >= 3 && std::wstring(argv[1]) == L"first-frame") return FirstFrame(argc, argv);
    if (argc == 2 && std::wstring(argv[1]) == L"minimize") return Minimize();
    if (argc == 2 && std::wstring(argv[1]) == L"display-off") return DisplayOff();
    if (argc == 2 && std::wstring(argv[1]) == L"pointer-away") return SetCursorPos(0, 0) ? 0 : 1;
    std::fputs("usage: BenchProbe first-frame PROGRAM [ARGS] | minimize | display-off | pointer-away\n", stderr);
    return 2;
}
