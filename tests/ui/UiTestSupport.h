// Helpers of the form-layer tests: pumping messages, a watcher thread that reads and
// dismisses the message boxes a test expects, driving a popup menu from outside,
// and screenshots saved as PNG through WIC.
#pragma once

#include "ui/Error.h"
#include "ui/Handles.h"
#include "ui/LoopWatch.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace uitest {

// Runs the messages (and the watched handles) waiting now, as the application's
// loop does, then returns.
inline void PumpPending() {
    ui::LoopWatch::Poll();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Runs this thread's messages until `done`, for at most `timeout` milliseconds;
// whether it came true.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpPending();
        if (done()) return true;
        if (GetTickCount() - start > timeout) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Runs this thread's messages for that long: for what must not happen meanwhile,
// the window of time in which it would have.
inline void PumpFor(DWORD milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

inline std::wstring WindowText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

// Top-level windows of this process with that class.
inline std::vector<HWND> OwnWindows(const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == s.className)
                s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct SeenBox {
    std::wstring caption;
    std::wstring text;
};

// Reads every message box of this process that appears, then presses its OK.
class BoxWatcher {
public:
    BoxWatcher() : m_thread([this] { Watch(); }) {}
    ~BoxWatcher() {
        m_stop = true;
        m_thread.join();
    }
    std::vector<SeenBox> Seen() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_seen.size();
    }

private:
    void Watch() {
        std::vector<HWND> handled;
        while (!m_stop) {
            for (HWND box : OwnWindows(L"#32770")) {
                if (std::find(handled.begin(), handled.end(), box) != handled.end()) continue;
                handled.push_back(box);
                SeenBox seen{WindowText(box), {}};
                EnumChildWindows(
                    box,
                    [](HWND child, LPARAM param) -> BOOL {
                        std::wstring text = WindowText(child);
                        if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0 && !text.empty())
                            *reinterpret_cast<std::wstring*>(param) += text;
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&seen.text));
                {
                    std::lock_guard lock(m_mutex);
                    m_seen.push_back(seen);
                }
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
            Sleep(20);
        }
    }

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<SeenBox> m_seen;
    std::thread m_thread;
};

inline std::wstring ScreenshotPath(const std::wstring& name) {
    std::string dir = DESKDANCER_SCREENSHOT_DIR;
    std::wstring path = ui::Widen(dir);
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;  // Wine maps the Unix root to Z:
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    CreateDirectoryW(path.c_str(), nullptr);
    return path + L"\\" + name;
}

// Saves that area of the screen as a PNG file. Callable from any thread.
inline void SaveScreenshot(const std::wstring& path, RECT area) {
    ui::ComInit com(COINIT_MULTITHREADED);
    int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    ui::UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
        ui::WindowDc screen(nullptr);
        ui::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
        ui::SelectGuard select(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY | CAPTUREBLT);
    }
    auto* pixels = static_cast<BYTE*>(bits);
    for (int i = 0; i < width * height; ++i) pixels[i * 4 + 3] = 255;
    ui::ComPtr<IWICImagingFactory> factory;
    ui::ThrowIfFailed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(factory.put())),
                      L"CoCreateInstance");
    ui::ComPtr<IWICStream> stream;
    ui::ThrowIfFailed(factory->CreateStream(stream.put()), L"CreateStream");
    ui::ThrowIfFailed(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), L"InitializeFromFilename", path);
    ui::ComPtr<IWICBitmapEncoder> encoder;
    ui::ThrowIfFailed(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put()), L"CreateEncoder");
    ui::ThrowIfFailed(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache), L"IWICBitmapEncoder::Initialize");
    ui::ComPtr<IWICBitmapFrameEncode> frame;
    ui::ThrowIfFailed(encoder->CreateNewFrame(frame.put(), nullptr), L"CreateNewFrame");
    ui::ThrowIfFailed(frame->Initialize(nullptr), L"IWICBitmapFrameEncode::Initialize");
    ui::ThrowIfFailed(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), L"SetSize");
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    ui::ThrowIfFailed(frame->SetPixelFormat(&format), L"SetPixelFormat");
    UINT stride = static_cast<UINT>(width) * 4;
    ui::ThrowIfFailed(frame->WritePixels(static_cast<UINT>(height), stride, stride * static_cast<UINT>(height), pixels),
                      L"WritePixels");
    ui::ThrowIfFailed(frame->Commit(), L"IWICBitmapFrameEncode::Commit");
    ui::ThrowIfFailed(encoder->Commit(), L"IWICBitmapEncoder::Commit");
}

// The pixels of a screen rectangle, rows top to bottom.
inline std::vector<std::uint32_t> ScreenPixels(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return {};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    ui::UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return {};
    {
        ui::WindowDc screen(nullptr);
        ui::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
        ui::SelectGuard select(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY);
    }
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    return std::vector<std::uint32_t>(first, first + static_cast<size_t>(width) * height);
}

// Whether the window and its children have nothing left to paint.
inline bool Painted(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (!Painted(child)) return false;
    return true;
}

// Waits until the window has painted and its pixels on screen have settled (the
// same in two looks in a row), running this thread's messages when the window is
// this thread's; another thread's window paints on its own. Whether it settled.
inline bool WaitPainted(HWND window, DWORD timeout = 3000) {
    const bool ours = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    RECT area{};
    GetWindowRect(window, &area);
    std::vector<std::uint32_t> last;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start <= timeout) {
        if (ours) PumpPending();
        std::vector<std::uint32_t> now;
        if (Painted(window)) {
            now = ScreenPixels(area);
            if (!now.empty() && now == last) return true;
        }
        last = std::move(now);
        if (ours)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        else
            Sleep(20);
    }
    return false;
}

// Waits on a thread of its own for a popup menu of this process, lets `act` look
// at it (the menu window), then sends it the keys given.
class MenuDriver {
public:
    MenuDriver(std::function<void(HWND)> act, std::vector<std::pair<UINT, WPARAM>> keys)
        : m_thread([this, act = std::move(act), keys = std::move(keys)] {
              for (int i = 0; i < 500 && !m_stop; ++i) {
                  std::vector<HWND> menus = OwnWindows(L"#32768");
                  if (!menus.empty()) {
                      WaitPainted(menus.front());
                      act(menus.front());
                      for (auto [message, key] : keys) PostMessageW(menus.front(), message, key, 0);
                      return;
                  }
                  Sleep(20);
              }
          }) {}
    ~MenuDriver() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A child window's rectangle in its parent's client coordinates.
inline RECT ChildRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace uitest
