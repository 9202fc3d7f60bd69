// The clock when the user turned Windows' animations off, or while battery saver
// or energy saver is on, with the real executable under Wine: the figure keeps its
// idle pose while the digits go on changing; otherwise it dances. The user's
// setting is restored after each test.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using namespace e2e;

bool AnimationsOn() {
    BOOL on = TRUE;
    SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &on, 0);
    return on != FALSE;
}

// Sets Windows' "show animations" and tells every window; the user's setting comes
// back when this goes, whatever the test found.
class AnimationSetting {
public:
    AnimationSetting() : m_original(AnimationsOn()) {}
    ~AnimationSetting() { Set(m_original); }
    AnimationSetting(const AnimationSetting&) = delete;
    AnimationSetting& operator=(const AnimationSetting&) = delete;
    static bool Set(bool on) {
        return SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(on)),
                                     SPIF_SENDCHANGE) != FALSE;
    }

private:
    bool m_original;
};

struct Motion {
    bool figureMoved = false;
    bool digitsChanged = false;
};

// Watches the clock for a few seconds: the digits are the top third of the stage,
// the figure below them (the stage fills the window's height at its designed shape).
Motion Watch(HWND clock, int milliseconds) {
    const RECT client = ClientOnScreen(clock);
    const int height = client.bottom - client.top;
    const RECT digits{client.left, client.top, client.right, client.top + height * 95 / 295};
    const RECT figure{client.left, client.top + height * 100 / 295, client.right, client.bottom};
    const Picture firstDigits = Capture(digits);
    const Picture firstFigure = Capture(figure);
    Motion motion;
    for (int waited = 0; waited < milliseconds; waited += 50) {
        Sleep(50);
        motion.figureMoved |= DifferingShare(firstFigure, Capture(figure)) > 0.0;
    }
    motion.digitsChanged = DifferingShare(firstDigits, Capture(digits)) > 0.0;
    return motion;
}

// Wine keeps each process's copy of a system parameter once read, so a running
// clock does not see another process change it; the clock started with animations
// off shows the choice here, and the in-process tests follow a live change.
TEST(ReducedMotion, WithAnimationsOffTheFigureKeepsStillWhileTheDigitsChange) {
    BeDpiAware();
    AnimationSetting setting;
    ASSERT_TRUE(AnimationSetting::Set(false));
    ASSERT_FALSE(AnimationsOn());
    TempFolder temp;
    App app(temp.Path());
    const HWND clock = app.MainWindow();
    ASSERT_TRUE(clock);
    // The first frames of the start drawn.
    EXPECT_TRUE(WaitFor([&] { return !Watch(clock, 200).figureMoved; }, 3000));
    const Motion calm = Watch(clock, 3500);
    EXPECT_FALSE(calm.figureMoved) << "animations off: the idle pose";
    EXPECT_TRUE(calm.digitsChanged) << "the time still shows";
    SavePng(Capture(ClientOnScreen(clock)), L"e2e_animations_off");
}

TEST(ReducedMotion, WithAnimationsOnTheFigureDances) {
    BeDpiAware();
    AnimationSetting setting;
    ASSERT_TRUE(AnimationSetting::Set(true));
    TempFolder temp;
    App app(temp.Path());
    const HWND clock = app.MainWindow();
    ASSERT_TRUE(clock);
    EXPECT_TRUE(Watch(clock, 2500).figureMoved) << "the figure dances each second";
}

// Windows' notification of a power setting's new value, as it reaches the window
// registered for it: the setting in the program's own memory.
void SendPowerSetting(const App& app, HWND window, const GUID& setting, DWORD value) {
    struct Setting {
        GUID guid;
        DWORD length;
        DWORD value;
    } data{setting, sizeof(DWORD), value};
    static_assert(offsetof(Setting, value) == offsetof(POWERBROADCAST_SETTING, Data));
    void* remote = VirtualAllocEx(app.Process(), nullptr, sizeof data, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_TRUE(remote);
    WriteProcessMemory(app.Process(), remote, &data, sizeof data, nullptr);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote),
                        SMTO_ABORTIFHUNG, 5000, &result);
    EXPECT_EQ(result, TRUE) << "the notification is answered";
    VirtualFreeEx(app.Process(), remote, 0, MEM_RELEASE);
}

// Wine's power status never says that battery saver is on and it sends no power
// notifications, so the test sends the one Windows sends, to the window that
// registered for it (the clock's movie), where the program learns of the setting.
TEST(ReducedMotion, WhileBatteryOrEnergySaverIsOnTheFigureKeepsStill) {
    BeDpiAware();
    AnimationSetting setting;
    ASSERT_TRUE(AnimationSetting::Set(true));
    struct Case {
        const char* what;
        GUID setting;
        DWORD on;
    };
    const Case cases[] = {
        {"battery saver (Windows 10)",
         {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}},
         1},
        {"energy saver (Windows 11)",
         {0x550e8400, 0xe29b, 0x41d4, {0xa7, 0x16, 0x44, 0x66, 0x55, 0x44, 0x00, 0x00}},
         1},
    };
    TempFolder temp;
    App app(temp.Path());
    const HWND clock = app.MainWindow();
    ASSERT_TRUE(clock);
    const HWND movie = ChildOfClass(clock, L"DeskDancerMovieHost");
    ASSERT_TRUE(movie);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendPowerSetting(app, movie, c.setting, c.on);
        // A jiggle under way when the setting came ends in the idle pose.
        EXPECT_TRUE(WaitFor([&] { return !Watch(clock, 200).figureMoved; }, 3000));
        const Motion saving = Watch(clock, 3500);
        EXPECT_FALSE(saving.figureMoved) << "saving power: the idle pose";
        EXPECT_TRUE(saving.digitsChanged) << "the time still shows";
        SendPowerSetting(app, movie, c.setting, 0);
        EXPECT_TRUE(Watch(clock, 2500).figureMoved) << "saver off: it dances again";
    }
    EXPECT_TRUE(app.Running());
}

}  // namespace
