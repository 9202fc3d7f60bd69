// The frame pacer wakes its window from the GUI thread's own loop, with no thread
// of its own, and from the window's timer while a loop that is not ours runs.
#include "UiFixture.h"

#include "ui/FramePacer.h"
#include "ui/LoopWatch.h"
#include "ui/Window.h"

#include <tlhelp32.h>

namespace uitest {
namespace {

// A window that counts the pacer's frames and asks for the next one 20 ms later
// (or, in a train, one period after the last one was due), each frame taking
// `frameCost` milliseconds.
class PacedWindow : public ui::Window {
public:
    explicit PacedWindow(bool train = false, DWORD frameCost = 0) {
        WNDCLASSEXW windowClass{};
        windowClass.lpszClassName = L"DeskDancerPacedTest";
        RegisterClass(windowClass);
        CreateWindowExW(0, L"DeskDancerPacedTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                        GetModuleHandleW(nullptr), this);
        if (train) pacer.SetPeriod(20);
        pacer.SetTarget(m_window, [this, train, frameCost] {
            ++frames;
            if (frameCost) Sleep(frameCost);  // a frame slower than the period
            pacer.Schedule(train ? pacer.Due() + 0.02 : pacer.Now() + 0.02);
        });
    }
    ~PacedWindow() override {
        pacer.SetTarget(nullptr, nullptr);
        if (m_window) DestroyWindow(m_window);
    }

    ui::FramePacer pacer;
    int frames = 0;
    bool poked = false;  // a message of its own came

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP) {
            poked = true;
            return 0;
        }
        return pacer.OnMessage(message, wParam) ? 0 : CallDefault(message, wParam, lParam);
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
    const int stopped = window.frames;
    PumpFor(100);  // five of its 20 ms periods
    EXPECT_EQ(window.frames, stopped) << "no frame after Stop";
}

// The application's loop, one turn: a wake for a frame does not look at the queue.
void LoopTurn() {
    MSG message;
    if (ui::LoopWatch::Wait() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A train of frames a period apart keeps its pace; when the frames take longer than
// the period, the messages still get their turn between two of them.
TEST_F(UiTest, ATrainOfFramesKeepsItsPaceAndLeavesTheMessagesTheirTurn) {
    {
        PacedWindow window(/*train=*/true);
        SetTimer(window.Handle(), 1, 100, nullptr);  // the loop wakes even if the frames stop
        window.pacer.Start();
        const double start = window.pacer.Now();
        while (window.frames < 26 && window.pacer.Now() - start < 5) LoopTurn();
        const double seconds = window.pacer.Now() - start;
        // 25 periods of 20 ms after the first frame
        EXPECT_EQ(window.frames, 26);
        EXPECT_GT(seconds, 0.45);
        EXPECT_LT(seconds, 1.5);
    }
    {
        PacedWindow window(/*train=*/true, /*frameCost=*/30);
        SetTimer(window.Handle(), 1, 100, nullptr);
        window.pacer.Start();
        while (window.frames < 3) LoopTurn();
        PostMessageW(window.Handle(), WM_APP, 0, 0);
        const int posted = window.frames;
        while (!window.poked && window.frames < posted + 20) LoopTurn();
        EXPECT_TRUE(window.poked) << "the message came within " << window.frames - posted << " frames";
        EXPECT_LE(window.frames - posted, 2);
    }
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
