// The Player and its clock extension on tests/movie/data/tiny_clock.json: digits follow
// the injected clock (on a 24-hour and a 12-hour clock, with its AM/PM mark), segments play on second/minute/hour
// changes with their priorities, hover areas react to the pointer, unchanged frames are detected (and a new buffer at
// the old one's address is not taken for one), and the letterbox takes the movie's background colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "movie/Movie.h"

namespace {

const std::string kTinyClock = std::string(DESKDANCER_SOURCE_DIR) + "/tests/movie/data/tiny_clock.json";

class TinyClock : public testing::Test {
protected:
    void SetUp() override {
        movie = movie::Movie(kTinyClock);
        ASSERT_TRUE(movie.Ok()) << movie.Error();
        movie.SetClock([this] { return now; });
        target.Resize(400, 200);  // twice the stage size
    }

    bool RenderAt(double seconds) { return movie.Render(seconds, target); }

    // Digit slot i shows digit n as a white bar 3*(n+1) stage units tall (tiny_clock.json).
    int DigitShown(int slot) const {
        const int x = 2 * (8 + slot * 31 + (slot >= 2 ? 6 : 0) + (slot >= 4 ? 6 : 0) + 10);
        int white = 0;
        for (int y = 0; y < target.height; ++y)
            if (target.pixels[static_cast<size_t>(y * target.width + x)] == 0xFFFFFFFFu) ++white;
        return static_cast<int>(std::lround(white / 6.0)) - 1;
    }

    // The AM/PM slot (tiny_clock.json): a white bar on the left for AM, on the right
    // for PM; -1 when neither shows.
    int MarkShown() const {
        const auto white = [&](int stageX) {
            return target.pixels[static_cast<size_t>(2 * 50 * target.width + 2 * stageX)] == 0xFFFFFFFFu;
        };
        if (white(159) == white(181)) return -1;
        return white(159) ? 0 : 1;
    }

    movie::Movie movie;
    movie::LocalTime now{12, 34, 56, 0};
    movie::Bitmap target;
};

TEST_F(TinyClock, DigitsFollowTheInjectedClock) {
    RenderAt(0);
    const int expected[6] = {1, 2, 3, 4, 5, 6};
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(DigitShown(slot), expected[slot]) << "slot " << slot;
    now = {9, 5, 7, 0};
    EXPECT_TRUE(RenderAt(0.01));
    const int later[6] = {0, 9, 0, 5, 0, 7};
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(DigitShown(slot), later[slot]) << "slot " << slot;
}

TEST_F(TinyClock, TwelveHourClockShowsHoursOneToTwelveAndTheMark) {
    struct Case {
        int hour;
        int h10, h1, mark;  // mark: 0 AM, 1 PM
    };
    const Case cases[] = {{0, 1, 2, 0}, {1, 0, 1, 0}, {11, 1, 1, 0}, {12, 1, 2, 1}, {13, 0, 1, 1}, {23, 1, 1, 1}};
    double t = 0;
    for (const Case& c : cases) {
        now = {c.hour, 5, 9, 0, /*twelveHour=*/true};
        RenderAt(t += 0.01);
        EXPECT_EQ(DigitShown(0), c.h10) << c.hour << ":05";
        EXPECT_EQ(DigitShown(1), c.h1) << c.hour << ":05";
        EXPECT_EQ(MarkShown(), c.mark) << c.hour << ":05";
        EXPECT_EQ(DigitShown(2), 0) << "the minutes as on a 24-hour clock";
        EXPECT_EQ(DigitShown(3), 5);
    }
    // A 24-hour clock: the hours as they are and no mark.
    now = {13, 5, 9, 0, /*twelveHour=*/false};
    RenderAt(t += 0.01);
    EXPECT_EQ(DigitShown(0), 1);
    EXPECT_EQ(DigitShown(1), 3);
    EXPECT_EQ(MarkShown(), -1) << "no mark on a 24-hour clock";
    // Without a clock the slot plays as authored, as other players show it: AM.
    movie.RenderFrame(0, target, 0xFF000000u);
    EXPECT_EQ(MarkShown(), 0);
}

TEST_F(TinyClock, SegmentsPlayOnClockEventsWithPriorities) {
    movie.Play();
    RenderAt(10.0);
    EXPECT_EQ(movie.CurrentSegment(), "idle");
    RenderAt(10.5);
    EXPECT_NEAR(movie.CurrentFrame(), 15.0f, 0.01f);  // idle loops frames 0..30 at 30 fps

    now.second = 57;
    RenderAt(11.0);
    EXPECT_EQ(movie.CurrentSegment(), "second");
    EXPECT_NEAR(movie.CurrentFrame(), 30.0f, 0.01f);
    RenderAt(11.0 + 19.0 / 30);
    EXPECT_EQ(movie.CurrentSegment(), "second");
    RenderAt(11.0 + 21.0 / 30);  // "second" lasts 20 frames, then idle carries on
    EXPECT_EQ(movie.CurrentSegment(), "idle");
    EXPECT_NEAR(movie.CurrentFrame(), 1.0f, 0.01f);

    now.minute = 35;
    now.second = 0;
    RenderAt(12.0);
    EXPECT_EQ(movie.CurrentSegment(), "minute");  // the minute wins over the second
    now.second = 1;
    RenderAt(12.2);
    EXPECT_EQ(movie.CurrentSegment(), "minute");  // a second event cannot interrupt it
    EXPECT_NEAR(movie.CurrentFrame(), 56.0f, 0.01f);
    now.hour = 13;
    RenderAt(12.4);
    EXPECT_EQ(movie.CurrentSegment(), "hour");
    EXPECT_NEAR(movie.CurrentFrame(), 80.0f, 0.01f);
    now.minute = 36;
    RenderAt(12.5);
    EXPECT_EQ(movie.CurrentSegment(), "hour");
    EXPECT_NEAR(movie.CurrentFrame(), 83.0f, 0.01f);
}

TEST_F(TinyClock, HoverAreaPlaysOverAndOut) {
    movie.Play();
    RenderAt(0);
    movie.PointerMove(20, 20);  // outside the area
    RenderAt(0.1);
    EXPECT_EQ(movie.CurrentSegment(), "idle");
    movie.PointerMove(340, 150);  // the area is stage 150..190 x 60..90, doubled
    RenderAt(0.2);
    EXPECT_EQ(movie.CurrentSegment(), "hover.button.over");
    movie.PointerMove(345, 155);  // still inside: nothing new
    RenderAt(0.25);
    EXPECT_EQ(movie.CurrentSegment(), "hover.button.over");
    EXPECT_NEAR(movie.CurrentFrame(), 101.5f, 0.01f);
    movie.PointerLeave();
    RenderAt(0.3);
    EXPECT_EQ(movie.CurrentSegment(), "hover.button.out");
    RenderAt(0.3 + 11.0 / 30);
    EXPECT_EQ(movie.CurrentSegment(), "idle");
    // A hover reaction cannot interrupt the minute segment.
    now.minute = 35;
    RenderAt(1.0);
    movie.PointerMove(340, 150);
    RenderAt(1.1);
    EXPECT_EQ(movie.CurrentSegment(), "minute");
}

TEST_F(TinyClock, UnchangedFramesAreDetected) {
    EXPECT_TRUE(RenderAt(0));
    EXPECT_FALSE(RenderAt(1));  // paused on the first frame, same digits
    now.second = 57;
    EXPECT_TRUE(RenderAt(2));  // a digit changed
    EXPECT_FALSE(RenderAt(3));
    target.Resize(300, 200);
    EXPECT_TRUE(RenderAt(4));  // a new size always draws
    movie.Play();
    EXPECT_FALSE(RenderAt(5));   // playing starts from the frame shown
    EXPECT_TRUE(RenderAt(5.1));  // the dancer moves
}

// A window's new pixel buffer may lie where its last one lay, holding nothing: it is
// drawn whole, never taken for the last frame.
TEST_F(TinyClock, ANewBufferWhereTheLastOneLayIsDrawnWhole) {
    std::vector<uint32_t> memory(400 * 200);
    movie::Bitmap attached;
    attached.Attach(memory.data(), 400, 200);
    struct Case {
        const char* what;
        movie::Bitmap& bitmap;
        std::function<void()> renew;
    };
    const Case cases[] = {
        {"memory attached again", attached,
         [&] {
             std::fill(memory.begin(), memory.end(), 0u);
             attached.Attach(memory.data(), 400, 200);
         }},
        {"bitmap resized to its size", target, [&] { target.Resize(400, 200); }},
    };
    double seconds = 0;
    for (const Case& c : cases) {
        movie.Render(seconds, c.bitmap);
        const movie::Bitmap drawn = c.bitmap;
        const uint32_t* at = c.bitmap.pixels.data();
        c.renew();
        ASSERT_EQ(c.bitmap.pixels.data(), at) << c.what;
        EXPECT_TRUE(movie.Render(seconds += 1, c.bitmap)) << c.what;
        EXPECT_EQ(c.bitmap.pixels, drawn.pixels) << c.what;
    }
}

TEST_F(TinyClock, ATickRedrawsOnlyTheDigitThatChanged) {
    RenderAt(0);
    EXPECT_EQ(movie.LastDamage().Width(), 400);  // the first frame draws everything
    now.second = 57;
    EXPECT_TRUE(RenderAt(1));
    // clock.s1 is the cell 20x30 at stage (175, 10), doubled: (350..390, 20..80).
    const movie::IntRect d = movie.LastDamage();
    EXPECT_GE(d.left, 349);
    EXPECT_LE(d.right, 391);
    EXPECT_GE(d.top, 19);
    EXPECT_LE(d.bottom, 82);
    EXPECT_FALSE(d.Empty());
}

TEST_F(TinyClock, LetterboxTakesTheBackgroundSolid) {
    EXPECT_EQ(movie.Background(), 0xFF203040u);
    target.Resize(600, 100);  // stage 200x100 fits at 1:1 in the middle third
    RenderAt(0);
    EXPECT_EQ(target.pixels[0], 0xFF203040u);
    EXPECT_EQ(target.pixels[599], 0xFF203040u);
}

TEST(Player, FileWithoutMarkersLoopsItsWholeTimeline) {
    movie::Movie m = movie::Movie::FromBytes(R"({"fr":10,"ip":5,"op":25,"w":10,"h":10,"layers":[]})");
    ASSERT_TRUE(m.Ok()) << m.Error();
    movie::Bitmap b;
    b.Resize(20, 20);
    m.Play();
    m.Render(100.0, b);
    m.Render(100.0 + 2.5, b);  // 25 frames later: one whole loop of 20 and 5 more
    EXPECT_EQ(m.CurrentSegment(), "");
    EXPECT_NEAR(m.CurrentFrame(), 10.0f, 0.01f);
    EXPECT_EQ(b.pixels[0], movie::kDefaultBackground);
}

TEST(Player, BadFileGivesAnErrorAndStillRenders) {
    movie::Movie m("/nonexistent/clock.json");
    EXPECT_FALSE(m.Ok());
    EXPECT_NE(m.Error().find("/nonexistent/clock.json"), std::string::npos);
    movie::Bitmap b;
    b.Resize(8, 8);
    EXPECT_TRUE(m.Render(0, b));
    EXPECT_EQ(b.pixels[0], movie::kDefaultBackground);
    EXPECT_FALSE(m.Render(1, b));
    b.Resize(8, 8);  // a new buffer, where the last one was
    EXPECT_TRUE(m.Render(2, b));
    EXPECT_EQ(b.pixels[0], movie::kDefaultBackground);
}

}  // namespace
