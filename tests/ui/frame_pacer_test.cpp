// The frame pacer wakes its window from the GUI thread's own loop, with no thread
// of its own, and from the window's timer while a loop that is not ours runs.
#include "UiFixture.h"

#include "ui/FramePacer.h"
#include "ui/LoopWatch.h"
#include "ui/Window.h"

#include <tlhelp32.h>

namespace uitest {
namespace {

// A window that counts the pacer's frames and asks for the next one 20 ms later.
class PacedWindow : public ui::Window {
public:
    PacedWindow() {
        WNDCLASSEXW windowClass{};
        windowClass.lpszClassName = L"DeskDancerPacedTest";
        RegisterClass(windowClass);
        CreateWindowExW(0, L"DeskDancerPacedTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                        GetModuleHandleW(nullptr), this);
        pacer.SetTarget(m_window);
    }
    ~PacedWindow() override {
        pacer.SetTarget(nullptr);
        if (m_window) DestroyWindow(m_window);
    }

    ui::FramePacer pacer;
    int frames = 0;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (!pacer.IsFrame(message, wParam)) return CallDefault(message, wParam, lParam);
        ++frames;
        pacer.Schedule(pacer.Now() + 0.02);
        return 0;
    }
};

int ThreadsOfThisProcess() {
    ui::UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}

// A loop like a menu's or a message box's: messages only, until `done`.
bool ForeignPumpUntil(const std::function<bool()>& done, DWORD timeout = 5000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeout) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return true;
}

TEST_F(UiTest, ThePacerWakesItsWindowFromOurLoopWithoutAThreadAndFromItsTimerInOtherLoops) {
    const int threadsBefore = ThreadsOfThisProcess();
    PacedWindow window;
    window.pacer.Start();
    EXPECT_TRUE(PumpUntil([&] { return window.frames >= 5; })) << "frames through the application's loop";
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore) << "pacing started no thread";

    const int before = window.frames;
    {
        ui::LoopWatch::ForeignLoop loop;
        EXPECT_FALSE(ui::LoopWatch::Serviced());
        EXPECT_TRUE(ForeignPumpUntil([&] { return window.frames - before >= 5; }))
            << "frames while a loop that is not ours runs";
    }

    const int after = window.frames;
    EXPECT_TRUE(PumpUntil([&] { return window.frames - after >= 5; })) << "frames through our loop again";
    window.pacer.Stop();
    PumpPending();  // a frame already posted
    const int stopped = window.frames;
    PumpFor(100);  // five of its 20 ms periods
    EXPECT_EQ(window.frames, stopped) << "no frame after Stop";
}

// Windows runs a loop of its own while a window is moved or sized or its menu is
// open; a window destroyed inside one leaves it.
TEST_F(UiTest, WindowsOwnLoopsAreSeenFromTheWindowsMessages) {
    struct Case {
        const char* name;
        UINT enter, leave;
        bool destroyInside;
    };
    const Case cases[] = {{"moving or sizing", WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE, false},
                          {"a menu", WM_ENTERMENULOOP, WM_EXITMENULOOP, false},
                          {"destroyed while moved", WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<PacedWindow>();
        ASSERT_TRUE(ui::LoopWatch::Serviced());
        SendMessageW(window->Handle(), c.enter, 0, 0);
        EXPECT_FALSE(ui::LoopWatch::Serviced());
        if (c.destroyInside)
            window.reset();
        else
            SendMessageW(window->Handle(), c.leave, 0, 0);
        EXPECT_TRUE(ui::LoopWatch::Serviced());
        if (window) SendMessageW(window->Handle(), c.leave, 0, 0);  // an unmatched leave changes nothing
        EXPECT_TRUE(ui::LoopWatch::Serviced());
    }
}

}  // namespace
}  // namespace uitest
