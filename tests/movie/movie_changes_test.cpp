// When the picture can change: the change map never calls a moving frame still (checked
// by drawing every still stretch of the public corpus and our clock movie), and the
// player's NextChange lets a host sleep through the clock movie's idle stretches until
// the next second, yet wakes it for every move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "movie/Changes.h"
#include "movie/Model.h"
#include "movie/Movie.h"

namespace {

const std::string kClockMovie = std::string(DESKDANCER_SOURCE_DIR) + "/assets/movie/jigglety_clock01.json";
const std::string kTinyClock = std::string(DESKDANCER_SOURCE_DIR) + "/tests/movie/data/tiny_clock.json";
const std::string kPublic = std::string(DESKDANCER_LOTTIE_DIR) + "/public/";
constexpr double kNever = std::numeric_limits<double>::infinity();

std::vector<std::string> MoviesToCheck() {
    std::vector<std::string> files = {kClockMovie, kTinyClock};
    for (const auto& entry : std::filesystem::directory_iterator(kPublic))
        if (entry.path().extension() == ".json") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Walks the whole timeline in small odd steps. Wherever the map says the picture stands
// still until frame `next`, frames inside that stretch must draw exactly the same pixels.
TEST(ChangeMap, EveryStillStretchDrawsTheSamePixels) {
    int stretches = 0;
    for (const std::string& file : MoviesToCheck()) {
        SCOPED_TRACE(file);
        movie::Movie m(file);
        ASSERT_TRUE(m.Ok()) << m.Error();
        for (const bool fixedDigits : {false, true}) {
            const movie::LocalTime noon{12, 34, 56, 0};
            const movie::LocalTime* clock = fixedDigits ? &noon : nullptr;
            const movie::ChangeMap map = movie::ChangeMap::Build(*m.GetModel(), fixedDigits);
            movie::Bitmap first, later;
            first.Resize(96, 64);
            later.Resize(96, 64);
            for (float f = m.InPoint(); f < m.OutPoint();) {
                const float next = map.Next(f);
                ASSERT_GE(next, f);
                if (next == f) {
                    f += 0.37f;
                    continue;
                }
                const float end = std::min(next, m.OutPoint());
                m.RenderFrame(f, first, 0xFF000000u, clock);
                for (const float at : {f + (end - f) * 0.5f, end - 0.01f}) {
                    if (at <= f) continue;
                    m.RenderFrame(at, later, 0xFF000000u, clock);
                    ASSERT_TRUE(first.pixels == later.pixels) << "frame " << f << " differs from frame " << at;
                }
                ++stretches;
                f = end + 0.37f;
            }
        }
    }
    EXPECT_GT(stretches, 40);  // the walk really met still stretches
}

TEST(ChangeMap, SpansOfKeysHoldsPrecompsAndLayerRanges) {
    // A shape layer moving over frames 10..20 and held from 30, inside a precomp that
    // starts at 100 and plays at half speed; a second layer in the top composition
    // appears at 50. Keys with equal values move nothing.
    const char* json = R"({"fr":10,"ip":0,"op":400,"w":10,"h":10,
      "assets":[{"id":"inner","w":10,"h":10,"layers":[{"ty":4,"ip":0,"op":1000,"st":0,"ks":{
        "p":{"a":1,"k":[{"t":10,"s":[0,0]},{"t":20,"s":[5,5],"h":1},{"t":30,"s":[9,9]}]},
        "o":{"a":1,"k":[{"t":0,"s":[50]},{"t":200,"s":[50]}]}},
        "shapes":[{"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[4,4]},"r":{"a":0,"k":0}},
                  {"ty":"fl","c":{"a":0,"k":[1,1,1,1]},"o":{"a":0,"k":100}}]}]}],
      "layers":[
        {"ty":4,"ip":50,"op":400,"st":0,"ks":{},"shapes":[]},
        {"ty":0,"refId":"inner","ip":0,"op":400,"st":100,"sr":2,"w":10,"h":10,"ks":{}}]})";
    movie::Movie m = movie::Movie::FromBytes(json);
    ASSERT_TRUE(m.Ok()) << m.Error();
    const movie::ChangeMap map = movie::ChangeMap::Build(*m.GetModel(), false);
    struct Case {
        float frame, next;
    };
    const Case cases[] = {
        {0.01f, 50},                 // nothing before the second layer appears
        {49, 50},    {50.01f, 100},  // the inner layer appears at 100 + 2 * 0
        {101, 120},                  // its move starts at 100 + 2 * 10
        {125, 125},                  // ... and lasts until 100 + 2 * 20
        {141, 160},                  // the hold jumps at 100 + 2 * 30
        {161, 400},                  // the layers' out points
    };
    for (const Case& c : cases) EXPECT_NEAR(map.Next(c.frame), c.next, 0.01f) << "from frame " << c.frame;
    EXPECT_EQ(map.Next(401), std::numeric_limits<float>::infinity());
}

class ClockMovieTimes : public testing::Test {
protected:
    void SetUp() override {
        movie = movie::Movie(kClockMovie);
        ASSERT_TRUE(movie.Ok()) << movie.Error();
        movie.SetClock([this] { return now; });
        target.Resize(160, 80);
        movie.Play();
    }

    double RenderAt(double seconds, movie::LocalTime time) {
        now = time;
        movie.Render(seconds, target);
        return movie.NextChange();
    }

    movie::Movie movie;
    movie::LocalTime now;
    movie::Bitmap target;
};

TEST_F(ClockMovieTimes, SleepsThroughIdleUntilTheNextSecondAndWakesForEveryMove) {
    // Idle: nothing moves until the digits change at the next second.
    EXPECT_DOUBLE_EQ(RenderAt(100.0, {9, 59, 58, 250}), 100.75);
    EXPECT_DOUBLE_EQ(RenderAt(100.5, {9, 59, 58, 750}), 100.75);
    // The second comes: the dancer nods, frame after frame.
    EXPECT_DOUBLE_EQ(RenderAt(100.75, {9, 59, 59, 0}), 100.75);
    EXPECT_EQ(movie.CurrentSegment(), "second");
    EXPECT_DOUBLE_EQ(RenderAt(100.80, {9, 59, 59, 50}), 100.80);
    // The nod ends within 0.3 s; then the next second is the next change again.
    EXPECT_DOUBLE_EQ(RenderAt(101.10, {9, 59, 59, 350}), 101.75);
    EXPECT_EQ(movie.CurrentSegment(), "idle");
    // The hour: a long dance, moving all the time.
    RenderAt(101.75, {10, 0, 0, 0});
    EXPECT_EQ(movie.CurrentSegment(), "hour");
    for (double t = 101.8; t < 104.2; t += 0.1) EXPECT_DOUBLE_EQ(RenderAt(t, {10, 0, 0, 0}), t) << t;
}

TEST_F(ClockMovieTimes, PausedItFollowsOnlyTheClockAndWithoutOneNothing) {
    movie.Pause();
    EXPECT_DOUBLE_EQ(RenderAt(5.0, {8, 0, 0, 900}), 5.1);
    movie.SetClock(nullptr);
    EXPECT_EQ(RenderAt(6.0, {}), kNever);
}

TEST(Player, AStillMovieNeverChangesAndAMovingOneAlwaysDoes) {
    struct Case {
        const char* name;
        const char* json;
        double next;  // after renders at frames 0 and 1, 10 s and 10.1 s
    };
    const Case cases[] = {
        {"still", R"({"fr":10,"ip":0,"op":20,"w":10,"h":10,"layers":[]})", kNever},
        {"moving", R"({"fr":10,"ip":0,"op":20,"w":10,"h":10,"layers":[{"ty":4,"ip":0,"op":20,"st":0,
           "ks":{"r":{"a":1,"k":[{"t":0,"s":[0]},{"t":20,"s":[90]}]}},"shapes":[]}]})",
         10.1},
        // Still until frame 15, then a jump: wake 1.5 s on, then again at the loop.
        {"held", R"({"fr":10,"ip":0,"op":20,"w":10,"h":10,"layers":[{"ty":4,"ip":0,"op":20,"st":0,
           "ks":{"r":{"a":1,"k":[{"t":0,"s":[0],"h":1},{"t":15,"s":[90]}]}},"shapes":[]}]})",
         11.5},
    };
    for (const Case& c : cases) {
        movie::Movie m = movie::Movie::FromBytes(c.json);
        ASSERT_TRUE(m.Ok()) << c.name << ": " << m.Error();
        movie::Bitmap b;
        b.Resize(20, 20);
        m.Play();
        m.Render(10.0, b);
        m.Render(10.1, b);
        if (std::isinf(c.next))
            EXPECT_EQ(m.NextChange(), c.next) << c.name;
        else
            EXPECT_NEAR(m.NextChange(), c.next, 1e-3) << c.name;
    }
}

}  // namespace
