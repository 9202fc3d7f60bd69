// The end of the session (log-off, shutdown) with the real executable under Wine:
// the clock lets it end and goes at once, its icon with it, whatever it shows.
// Windows sends every top-level window the two end-session messages; Wine's own
// end of a session does not reach a program here, so the test sends them as
// Windows does.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace e2e;

TEST(Session, EndingTheSessionEndsTheClockAtOnceWithItsIconWhateverIsOnScreen) {
    BeDpiAware();
    struct Case {
        const char* what;
        std::function<bool(const App&)> prepare;
    };
    const Case cases[] = {
        {"the clock alone", [](const App&) { return true; }},
        {"the alarm dialog open", [](const App& app) { return ChooseAlarmClock(app) != nullptr; }},
        {"an alarm's reminder on screen", [](const App& app) { return ShowReminder(app) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        App app(temp.Path());
        const HWND clock = app.MainWindow();
        ASSERT_TRUE(clock);
        ASSERT_TRUE(WaitForTrayIcon()) << "the icon shows";
        ASSERT_TRUE(c.prepare(app));

        DWORD_PTR mayEnd = 0;
        ASSERT_TRUE(
            SendMessageTimeoutW(clock, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &mayEnd));
        EXPECT_EQ(mayEnd, TRUE) << "nothing to save: the session may end";
        const auto ending = std::chrono::steady_clock::now();
        SendMessageTimeoutW(clock, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
        // The emulated 32-bit release is given a second more.
        EXPECT_TRUE(app.WaitForExit(sizeof(void*) == 4 ? 2000 : 1000)) << "gone within a second";
        std::printf("%s: gone %.2f s after the end of the session\n", c.what,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - ending).count());
        DWORD code = 99;
        GetExitCodeProcess(app.Process(), &code);
        EXPECT_EQ(code, 0u) << "ended, not killed";
        // Wine also clears the icons of a process that is gone, so this cannot tell
        // who removed it; the form-layer tests see the icon go before the process.
        EXPECT_TRUE(WaitFor([] { return !TrayWindow() || !IsWindowVisible(TrayWindow()); }, 2000))
            << "its icon went with it";
        EXPECT_EQ(ReadBytes(temp.Path() + L"jigglety_clock01.json"), ReadBytes(HostPath(DESKDANCER_MOVIE_ASSET)))
            << "the movie file is whole";
    }
}

}  // namespace
