// The clock when the user turned Windows' animations off, with the real executable
// under Wine: the figure keeps its idle pose while the digits go on changing; with
// animations on it dances. The user's setting is restored after each test.
#include "E2eSupport.h"

#include <gtest/gtest.h>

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
    Sleep(1000);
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
    Sleep(1000);
    EXPECT_TRUE(Watch(clock, 2500).figureMoved) << "the figure dances each second";
}

}  // namespace
