// LoopWatch: a kernel object that the GUI thread's own message loop waits on along
// with its messages, so that a waitable timer can wake the thread without a second
// thread that only waits for it (under Wine every thread costs about a megabyte).
// When the object is signalled, the loop calls the watch's handler on the GUI
// thread. The loops are Application's (Run and ProcessMessages). Loops that Windows
// runs itself -- a menu, a message box, a window being moved or sized -- wait for
// messages only: while one runs, Serviced() is false and every watch's owner is
// told, so that it can use a window timer instead (every loop dispatches WM_TIMER).
// A wake for a handle costs no look at the message queue; the messages wait only
// while a watched handle is signalled, so a handler leaves its handle unsignalled
// (an auto-reset timer is, once waited for) and does not have it signalled again
// before the loop has waited once more. Not here: what the handlers do.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

class LoopWatch {
public:
    // Watches `handle` (which must outlive the watch) until destroyed.
    LoopWatch(HANDLE handle, std::function<void()> onSignalled, std::function<void()> onLoopChange);
    ~LoopWatch();
    LoopWatch(const LoopWatch&) = delete;
    LoopWatch& operator=(const LoopWatch&) = delete;

    // Whether watched handles are serviced now: a loop of ours exists and no other
    // loop runs the thread's messages.
    static bool Serviced();

    // For the loop of ours: while `on`, Serviced() may be true.
    static void SetLoopRunning(bool on);
    // Blocks until a message is waiting or a watched handle is signalled; for a
    // handle, runs its handler. Returns whether messages may be waiting (false: a
    // handler ran and the queue is as it was).
    static bool Wait();
    // Runs the handlers of the handles signalled by now, without waiting.
    static void Poll();

    // While one lives, a loop that is not ours runs the thread's messages.
    class ForeignLoop {
    public:
        ForeignLoop() { Enter(); }
        ~ForeignLoop() { Leave(); }
        ForeignLoop(const ForeignLoop&) = delete;
        ForeignLoop& operator=(const ForeignLoop&) = delete;
        static void Enter();
        static void Leave();
    };

private:
    static void Changed();
    static bool Run(DWORD woke);

    HANDLE m_handle;
    std::function<void()> m_onSignalled;
    std::function<void()> m_onLoopChange;
};

}  // namespace ui
