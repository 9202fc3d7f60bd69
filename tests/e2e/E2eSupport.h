// What the end-to-end tests need to drive the real DeskDancer.exe under Wine:
// start it with a private temporary folder, find its windows, read their
// styles, open its tray menu the way the shell does, take screenshots, and
// make sure it ends. Header-only; the tests link GoogleTest, ole32 and
// windowscodecs.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

inline std::wstring Widen(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                      static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

inline std::string Narrow(const std::wstring& text) {
    std::string out(text.size() * 3, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                      static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<size_t>(n));
    return out;
}

// A path of the build machine as this (Wine) process sees it.
inline std::wstring HostPath(const char* unixPath) {
    std::wstring path = L"Z:" + Widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

inline std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

inline std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

inline std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    // WM_GETTEXT, not GetWindowText: the latter does not ask other processes' windows.
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

inline std::vector<HWND> TopLevelWindows(DWORD processId, bool visibleOnly = true) {
    std::vector<HWND> found;
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == processId && (!visibleOnly || IsWindowVisible(window))) found.push_back(window);
    }
    return found;
}

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static int counter = 0;
        m_path = std::wstring(base) + L"deskdancer-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++counter) + L"\\";
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~TempFolder() {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((m_path + L"*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do DeleteFileW((m_path + found.cFileName).c_str());
            while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(m_path.c_str());
    }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// DeskDancer.exe, started with its own TEMP and TMP; ended when this goes.
class App {
public:
    explicit App(const std::wstring& tempFolder) {
        std::wstring environment;
        for (const wchar_t* entry = m_block = GetEnvironmentStringsW(); *entry; entry += wcslen(entry) + 1) {
            std::wstring line = entry;
            if (_wcsnicmp(entry, L"TEMP=", 5) != 0 && _wcsnicmp(entry, L"TMP=", 4) != 0) environment += line + L'\0';
        }
        FreeEnvironmentStringsW(m_block);
        environment += L"TEMP=" + tempFolder + L'\0';
        environment += L"TMP=" + tempFolder + L'\0';
        environment += L'\0';

        std::wstring command = L"\"" + ProgramFolder() + L"DeskDancer.exe\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                            environment.data(), nullptr, &startup, &m_process)) {
            ADD_FAILURE() << "DeskDancer.exe did not start: " << GetLastError();
            return;
        }
        CloseHandle(m_process.hThread);
        WaitForInputIdle(m_process.hProcess, 20000);
    }
    ~App() {
        if (!m_process.hProcess) return;
        if (Running()) {
            TerminateProcess(m_process.hProcess, 99);
            WaitForSingleObject(m_process.hProcess, 10000);
        }
        CloseHandle(m_process.hProcess);
    }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    DWORD Id() const { return m_process.dwProcessId; }
    HANDLE Process() const { return m_process.hProcess; }
    bool Running() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
    bool WaitForExit(int milliseconds) const {
        return WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
    }

    std::vector<HWND> VisibleWindows() const { return TopLevelWindows(Id()); }

    // A visible top-level window of the process with that caption, once it shows.
    HWND WaitForWindowTitled(const wchar_t* title, int milliseconds) const {
        HWND found = nullptr;
        WaitFor(
            [&] {
                for (HWND w : VisibleWindows())
                    if (TextOf(w) == title) found = w;
                return found != nullptr;
            },
            milliseconds);
        return found;
    }

    // The clock window: the visible top-level window of the process that shows
    // the movie (it has a child of the movie host's class).
    HWND MainWindow() const {
        HWND main = nullptr;
        WaitFor([&] {
            for (HWND w : VisibleWindows())
                if (FindWindowExW(w, nullptr, L"DeskDancerMovieHost", nullptr)) main = w;
            return main != nullptr;
        });
        return main;
    }

private:
    wchar_t* m_block = nullptr;
    PROCESS_INFORMATION m_process{};
};

// The notification-area icon's message to its window, as the shell sends it:
// wParam is the icon's identifier, the low word of lParam the mouse message.
// Wine's tray window sends these for real clicks; the tests send them directly
// when there is no tray window to click on.
constexpr UINT kTrayCallback = WM_APP + 0x200;

// The popup menu window (#32768) on screen, if any. Wine keeps menus private
// to their process, so the tests read a menu by using it, as a person would.
inline HWND OpenMenuWindow() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

// Pixels of a screen rectangle, 0x00RRGGBB, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

inline Picture Capture(const RECT& area) {
    Picture picture;
    picture.width = area.right - area.left;
    picture.height = area.bottom - area.top;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = source[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

inline RECT ClientOnScreen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// Saves a picture as a PNG for people to look at (build/win64/screenshots).
inline void SavePng(const Picture& picture, const std::wstring& name) {
    const std::wstring folder = HostPath(DESKDANCER_SCREENSHOT_DIR);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + name + L".png";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(static_cast<UINT>(picture.width), static_cast<UINT>(picture.height)))) {
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
        frame->SetPixelFormat(&format);
        frame->WritePixels(static_cast<UINT>(picture.height), static_cast<UINT>(picture.width) * 4,
                           static_cast<UINT>(picture.pixels.size() * 4),
                           reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(picture.pixels.data())));
        frame->Commit();
        encoder->Commit();
    }
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    if (factory) factory->Release();
}

// Share of pixels that differ between two pictures of the same size.
inline double DifferingShare(const Picture& a, const Picture& b) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

// The screen rectangle once what it shows has settled: the same in two looks in a
// row (for windows that do not animate: a dialog, a box, a menu, the tray).
inline Picture Settled(const RECT& area, int milliseconds = 5000) {
    Picture last, now;
    WaitFor(
        [&] {
            now = Capture(area);
            const bool same = !now.pixels.empty() && now.pixels == last.pixels;
            last = now;
            return same;
        },
        milliseconds);
    return now;
}

// The window's client area once it shows a picture: more than a few colours, not
// the one colour of a window not yet painted.
inline Picture Drawn(HWND window, int milliseconds = 5000) {
    Picture now;
    WaitFor(
        [&] {
            now = Capture(ClientOnScreen(window));
            std::vector<std::uint32_t> colours;
            for (size_t i = 0; i < now.pixels.size() && colours.size() <= 10; i += 7)
                if (std::find(colours.begin(), colours.end(), now.pixels[i]) == colours.end())
                    colours.push_back(now.pixels[i]);
            return colours.size() > 10;
        },
        milliseconds);
    return now;
}

inline RECT FrameOf(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame;
}

}  // namespace e2e

namespace e2e {

// Tests see the screen in real pixels, like the program (which is DPI aware).
inline void BeDpiAware() {
    static const bool done = SetProcessDPIAware() != FALSE;
    (void)done;
}

inline UINT ScreenDpi() {
    BeDpiAware();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

// Wine's notification area when no desktop panel offers one: a small window of
// its own, showing the icons in a row.
inline HWND TrayWindow() { return FindWindowW(L"__winex11_standalone_tray", nullptr); }

// Waits until the notification area shows an icon and has drawn it.
inline bool WaitForTrayIcon() {
    if (!WaitFor([] { return TrayWindow() && IsWindowVisible(TrayWindow()); })) return false;
    Settled(ClientOnScreen(TrayWindow()));
    return true;
}

// Clicks on the first icon of the notification area with the given button,
// through the system's input queue as a user's click would arrive.
inline bool ClickTrayIcon(bool right, bool twice = false) {
    HWND tray = TrayWindow();
    if (!tray) return false;
    RECT client = ClientOnScreen(tray);
    const int size = client.bottom - client.top;
    SetCursorPos(client.left + size / 2, client.top + size / 2);
    const DWORD down = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    const DWORD up = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    for (int n = 0; n < (twice ? 2 : 1); ++n) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = down;
        input[1].mi.dwFlags = up;
        SendInput(2, input, sizeof(INPUT));
        Sleep(60);
    }
    return true;
}

inline void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(60);
}

// Chooses "Alarm Clock" from the tray menu, as a user would; the dialog once it shows.
inline HWND ChooseAlarmClock(const App& app) {
    if (!WaitForTrayIcon()) return nullptr;
    ClickTrayIcon(true);
    if (!WaitFor([] { return OpenMenuWindow() != nullptr; }, 5000)) return nullptr;
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    return app.WaitForWindowTitled(L"Alarm Clock", 5000);
}

// A message box (#32770) of the process, once it is on screen.
inline HWND WaitForMessageBox(DWORD processId, int milliseconds = 15000) {
    HWND box = nullptr;
    WaitFor(
        [&] {
            for (HWND w : TopLevelWindows(processId))
                if (ClassOf(w) == L"#32770") box = w;
            return box != nullptr;
        },
        milliseconds);
    return box;
}

// The text of a message box: its static control that is not the icon.
inline std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == L"Static" && !TextOf(child).empty()) text = TextOf(child);
    return text;
}

}  // namespace e2e

namespace e2e {

// The number of items of the open menu: the highlight steps down through the
// items with the down key and comes round to the first again. Leaves the
// first item highlighted.
inline int CountMenuItemsByKeyboard(HWND menu) {
    RECT area{};
    GetWindowRect(menu, &area);
    std::vector<Picture> seen{Settled(area)};  // nothing highlighted yet
    for (int step = 0; step < 12; ++step) {
        PressKey(VK_DOWN);
        Picture now;
        // The highlight moves on every step, round to the first item too.
        WaitFor([&] { return DifferingShare(now = Settled(area), seen.back()) > 0.0; }, 2000);
        if (seen.size() > 1 && DifferingShare(now, seen[1]) == 0.0) return static_cast<int>(seen.size()) - 1;
        seen.push_back(std::move(now));
    }
    return -1;
}

}  // namespace e2e

namespace e2e {

inline HWND ChildOfClass(HWND parent, const wchar_t* className) {
    return FindWindowExW(parent, nullptr, className, nullptr);
}

inline void ClickAt(POINT point, bool right = false) {
    SetCursorPos(point.x, point.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(100);
}

inline void ClickOn(HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    ClickAt({(area.left + area.right) / 2, (area.top + area.bottom) / 2});
}

inline void TypeText(const std::wstring& text) {
    for (wchar_t c : text) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wScan = input[1].ki.wScan = c;
        input[0].ki.dwFlags = KEYEVENTF_UNICODE;
        input[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
        Sleep(20);
    }
}

// The date-time picker of another process, read and set through a buffer in
// that process (the picker's messages carry pointers).
class RemotePicker {
public:
    RemotePicker(HANDLE process, HWND picker) : m_process(process), m_picker(picker) {
        m_buffer = VirtualAllocEx(process, nullptr, sizeof(SYSTEMTIME), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemotePicker() {
        if (m_buffer) VirtualFreeEx(m_process, m_buffer, 0, MEM_RELEASE);
    }
    SYSTEMTIME Get() const {
        SYSTEMTIME value{};
        SendMessageW(m_picker, 0x1001 /* DTM_GETSYSTEMTIME */, 0, reinterpret_cast<LPARAM>(m_buffer));
        ReadProcessMemory(m_process, m_buffer, &value, sizeof value, nullptr);
        return value;
    }
    void Set(const SYSTEMTIME& value) const {
        WriteProcessMemory(m_process, m_buffer, &value, sizeof value, nullptr);
        SendMessageW(m_picker, 0x1002 /* DTM_SETSYSTEMTIME */, 0 /* GDT_VALID */, reinterpret_cast<LPARAM>(m_buffer));
    }

private:
    HANDLE m_process;
    HWND m_picker;
    void* m_buffer = nullptr;
};

}  // namespace e2e

namespace e2e {

// The local time that many seconds from now.
inline SYSTEMTIME LocalTimeIn(int seconds) {
    SYSTEMTIME when;
    GetLocalTime(&when);
    FILETIME file;
    SystemTimeToFileTime(&when, &file);
    ULARGE_INTEGER t{{file.dwLowDateTime, file.dwHighDateTime}};
    t.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ull;
    file = {t.LowPart, t.HighPart};
    FileTimeToSystemTime(&file, &when);
    return when;
}

// Arms the alarm from the tray menu for `seconds` from now, with the tips as they
// are, and waits for its reminder.
inline HWND ShowReminder(const App& app, int seconds = 2) {
    HWND dialog = ChooseAlarmClock(app);
    if (!dialog) return nullptr;
    HWND check = ChildOfClass(dialog, L"Button"), picker = ChildOfClass(dialog, L"SysDateTimePick32");
    ClickOn(check);
    if (!WaitFor([&] { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000)) return nullptr;
    RemotePicker(app.Process(), picker).Set(LocalTimeIn(seconds));
    return WaitForMessageBox(app.Id(), (seconds + 8) * 1000);
}

}  // namespace e2e

namespace e2e {

// A test with DeskDancer running on a temporary folder of its own, its clock
// window on screen.
class RunningClock : public testing::Test {
protected:
    void SetUp() override {
        BeDpiAware();
        m_clock = m_app.MainWindow();
        ASSERT_TRUE(m_clock) << "the clock window did not show";
    }
    TempFolder m_temp;
    App m_app{m_temp.Path()};
    HWND m_clock = nullptr;
};

}  // namespace e2e

namespace e2e {

inline bool Topmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Waits like WaitFor, running this thread's windows meanwhile.
inline bool PumpUntil(const std::function<bool()>& condition, int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

inline void Pump(int milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

// The monitors of the desk, the primary first; each its whole area and work area.
struct Screen {
    RECT area, work;
};
inline BOOL CALLBACK AddScreen(HMONITOR monitor, HDC, RECT*, LPARAM param) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    auto& list = *reinterpret_cast<std::vector<Screen>*>(param);
    const Screen screen{info.rcMonitor, info.rcWork};
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        list.insert(list.begin(), screen);
    else
        list.push_back(screen);
    return TRUE;
}
inline std::vector<Screen> Monitors() {
    std::vector<Screen> found;
    EnumDisplayMonitors(nullptr, nullptr, &AddScreen, reinterpret_cast<LPARAM>(&found));
    return found;
}
inline RECT PrimaryMonitor() { return Monitors().front().area; }

// A window of this test program in front of everything else on a monitor: a
// borderless one covering all of it (a game, a video), or a maximised one with a
// title bar.
class FrontWindow {
public:
    enum Kind { kFullScreen, kMaximised };
    FrontWindow(Kind kind, const RECT& monitor) {
        static const ATOM windowClass = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            wc.lpszClassName = L"DeskDancerTestFrontWindow";
            return RegisterClassExW(&wc);
        }();
        (void)windowClass;
        if (kind == kFullScreen) {
            m_window =
                CreateWindowExW(0, L"DeskDancerTestFrontWindow", L"A full-screen program", WS_POPUP, monitor.left,
                                monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
            ShowWindow(m_window, SW_SHOW);
        } else {
            m_window = CreateWindowExW(0, L"DeskDancerTestFrontWindow", L"A maximised program", WS_OVERLAPPEDWINDOW,
                                       monitor.left + 100, monitor.top + 100, 400, 300, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
            ShowWindow(m_window, SW_SHOWMAXIMIZED);
        }
        SetForegroundWindow(m_window);
        PumpUntil([&] { return GetForegroundWindow() == m_window; }, 2000);
    }
    ~FrontWindow() { Close(); }
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;

    void Close() {
        if (m_window) DestroyWindow(m_window);
        m_window = nullptr;
    }
    HWND Handle() const { return m_window; }

private:
    HWND m_window = nullptr;
};

}  // namespace e2e
