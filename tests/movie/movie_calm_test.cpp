// The player when the user asked for less motion (calm), and after the local time
// jumped (a resume from sleep, a new time zone), on tests/movie/data/tiny_clock.json:
// calm starts no segment but idle while the digits keep following the clock; a jump
// of hours plays one hour dance, never a queue of the changes it skipped.
#include <gtest/gtest.h>

#include <string>

#include "movie/Movie.h"

namespace {

const std::string kTinyClock = std::string(DESKDANCER_SOURCE_DIR) + "/tests/movie/data/tiny_clock.json";

class CalmClock : public testing::Test {
protected:
    void SetUp() override {
        movie = movie::Movie(kTinyClock);
        ASSERT_TRUE(movie.Ok()) << movie.Error();
        movie.SetClock([this] { return now; });
        target.Resize(400, 200);
        movie.Play();
        RenderAt(10.0);
    }
    bool RenderAt(double seconds) { return movie.Render(seconds, target); }

    movie::Movie movie;
    movie::LocalTime now{12, 34, 56, 0};
    movie::Bitmap target;
};

TEST_F(CalmClock, StartsNoSegmentButIdleYetTheDigitsFollowTheClock) {
    movie.SetCalm(true);
    EXPECT_TRUE(movie.Calm());
    struct Event {
        const char* what;
        movie::LocalTime time;
    };
    const Event events[] = {{"second", {12, 34, 57, 0}}, {"minute", {12, 35, 0, 0}}, {"hour", {13, 0, 0, 0}}};
    double t = 10.0;
    for (const Event& e : events) {
        now = e.time;
        t += 0.25;
        EXPECT_TRUE(RenderAt(t)) << e.what << ": the digits changed";
        EXPECT_EQ(movie.CurrentSegment(), "idle") << e.what;
    }
    movie.PointerMove(340, 150);  // inside the hover area (stage 150..190 x 60..90, doubled)
    RenderAt(t += 0.1);
    EXPECT_EQ(movie.CurrentSegment(), "idle") << "hover";
    movie.PointerLeave();
    RenderAt(t += 0.1);
    EXPECT_EQ(movie.CurrentSegment(), "idle") << "hover out";

    // Calm no more: the next change dances again.
    movie.SetCalm(false);
    now.second = 1;
    RenderAt(t += 0.1);
    EXPECT_EQ(movie.CurrentSegment(), "second");
}

TEST_F(CalmClock, CalmingInTheMiddleOfAMoveGoesBackToIdleAtTheNextFrame) {
    now.hour = 13;
    RenderAt(10.1);
    ASSERT_EQ(movie.CurrentSegment(), "hour");
    movie.SetCalm(true);
    RenderAt(10.2);
    EXPECT_EQ(movie.CurrentSegment(), "idle");
}

TEST_F(CalmClock, AJumpOfHoursPlaysOneHourDanceThenIdle) {
    now = {17, 2, 9, 0};  // five hours later, as after a night asleep
    RenderAt(10.1);
    EXPECT_EQ(movie.CurrentSegment(), "hour");
    RenderAt(10.1 + 19.0 / 30);
    EXPECT_EQ(movie.CurrentSegment(), "hour");
    RenderAt(10.1 + 21.0 / 30);  // "hour" lasts 20 frames; nothing skipped is played after it
    EXPECT_EQ(movie.CurrentSegment(), "idle");
    RenderAt(10.1 + 40.0 / 30);
    EXPECT_EQ(movie.CurrentSegment(), "idle");
}

}  // namespace
