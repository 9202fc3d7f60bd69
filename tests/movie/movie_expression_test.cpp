// Expressions: the forms the player works out give the values After Effects' definitions
// give (worked by hand below); every other text leaves the keyframes playing and is listed;
// no text, however long or broken, costs more than its length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "movie/Animation.h"
#include "movie/Changes.h"
#include "movie/Expression.h"
#include "movie/Loader.h"

namespace {

// A 30 fps movie whose one layer's rotation is keyed `keys` and has expression `x`
// (a JSON string literal, quotes included).
std::string WithRotation(const std::string& keys, const std::string& x) {
    return R"({"fr":30,"ip":0,"op":300,"w":100,"h":100,"layers":[{"ty":4,"ip":0,"op":300,"ks":{"r":{"a":1,"k":)" +
           keys + R"(,"x":)" + x + R"(}},"shapes":[]}]})";
}

// 0 at frame 0 to 100 at frame 10, linearly.
const std::string kRamp = R"([{"t":0,"s":[0],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":10,"s":[100]}])";
// 0 at 0, 100 at 10, 50 at 20.
const std::string kThreeKeys =
    R"([{"t":0,"s":[0],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":10,"s":[100],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":20,"s":[50]}])";

// A failed load is reported here but still returns null, because gtest's ASSERT macros cannot be
// used in a function that returns a value. Callers therefore check the pointer themselves before
// they read from it.
std::shared_ptr<const movie::Model> Load(const std::string& json) {
    movie::LoadResult r = movie::LoadMovieFromBytes(json);
    EXPECT_NE(r.model, nullptr) << r.error;
    return r.model;
}

// The reference points into the model, so the model must outlive it.
const movie::AnimatedVec& Rotation(const movie::Model& m) { return m.compositions[0].layers[0].transform.rotation; }

// Looks for the word "expressions", in lower case, anywhere in a note. If the loader's wording
// changes, the EXPECT_FALSE checks below would pass without testing anything.
bool ListsExpressions(const movie::Model& m) {
    return std::any_of(m.skipped.begin(), m.skipped.end(),
                       [](const std::string& s) { return s.find("expressions") != std::string::npos; });
}

TEST(Expression, WorksOutTheFormsRigsExport) {
    struct Case {
        const char* what;
        const std::string& keys;
        // Kept as a JSON string literal: the \n in the raw strings below is still two characters
        // here, and becomes a line break only when the JSON is read.
        std::string x;
        float frame, want, within = 0.02f;
    } cases[] = {
        {"cycle", kRamp, R"x("var $bm_rt;\n$bm_rt = loopOut('cycle');")x", 13, 30},
        {"cycle, any case, keys 0", kRamp, R"x("var $bm_rt;\n$bm_rt = loopOut('Cycle', 0);")x", 27, 70},
        {"cycle before the end plays the keys", kRamp, R"x("loopOut('cycle')")x", 4, 40},
        {"pingpong", kRamp, R"x("loopOut('pingpong')")x", 13, 70},
        {"pingpong, second way back", kRamp, R"x("loopOut('pingpong')")x", 32, 80},
        {"offset", kRamp, R"x("loopOut('offset')")x", 13, 130},
        {"continue", kRamp, R"x("loopOut('continue')")x", 13, 130},
        {"the last key only", kThreeKeys, R"x("loopOut('cycle', 1)")x", 25, 75},
        {"loopIn cycle", kRamp, R"x("loopIn('cycle')")x", -3, 70},
        {"loopIn offset", kRamp, R"x("loopIn('offset')")x", -3, -30},
        {"time", kRamp, R"x("$bm_rt = time * 30;")x", 15, 15},
        {"value and time", kRamp, R"x("var $bm_rt;\n$bm_rt = sum(value, mul(time, 60));")x", 15, 130},
        {"old operator names", kRamp, R"x("$bm_rt = $bm_sub(value, $bm_div(10, 2));")x", 5, 45},
        {"precedence and brackets", kRamp, R"x("2 + 3 * (4 - 1) - -1")x", 0, 12},
        {"linear", kRamp, R"x("linear(time, 0, 1, 0, 360)")x", 15, 180},
        {"linear clamps", kRamp, R"x("linear(time, 0, 1, 0, 360)")x", 60, 360},
        {"ease, halfway", kRamp, R"x("ease(time, 0, 1, 0, 100)")x", 15, 50, 0.5f},
        {"ease in, a quarter", kRamp, R"x("easeIn(time, 0, 1, 0, 100)")x", 7.5f, 10, 10},
        {"clamp", kRamp, R"x("clamp(value, 20, 60)")x", 8, 60},
        {"a number", kRamp, R"x("var $bm_rt;\n$bm_rt = 42;")x", 5, 42},
        {"divided by nothing", kRamp, R"x("value / 0")x", 5, 0},
    };
    // At 30 fps the ramp climbs 10 a frame and time is frame / 30. Frame 13 is 3 frames past the
    // last key, so 'cycle' gives 30, 'pingpong' 100 - 30 = 70 and 'offset' 100 + 30 = 130. With
    // one span of kThreeKeys repeated, frame 25 plays frame 15, halfway from 100 to 50. The wide
    // tolerance of the easeIn row still rules out the linear answer, 25.
    for (const Case& c : cases) {
        const auto model = Load(WithRotation(c.keys, c.x));
        ASSERT_TRUE(model) << c.what;
        // The value alone does not prove that the expression was taken: at frame 4 the bare keys
        // give 40 as well.
        EXPECT_FALSE(ListsExpressions(*model)) << c.what;
        EXPECT_NEAR(movie::EvaluateScalar(Rotation(*model), c.frame), c.want, c.within) << c.what;
    }
}

TEST(Expression, ArraysMeetNumbersAsAfterEffectsHasIt) {
    // All three properties are static ("a":0), so `value` is [10,20] whatever the frame.
    const auto model = Load(R"({"fr":30,"ip":0,"op":30,"w":100,"h":100,"layers":[{"ty":4,"ks":{
        "p":{"a":0,"k":[10,20],"x":"value + [5, 1]"},
        "a":{"a":0,"k":[10,20],"x":"value + 5"},
        "s":{"a":0,"k":[10,20],"x":"value * 2"}},"shapes":[]}]})");
    ASSERT_TRUE(model);
    const movie::Transform& t = model->compositions[0].layers[0].transform;
    const movie::Vec p = movie::Evaluate(t.position, 0), a = movie::Evaluate(t.anchor, 0),
                     s = movie::Evaluate(t.scale, 0);
    EXPECT_EQ(p[0], 15);
    EXPECT_EQ(p[1], 21);
    EXPECT_EQ(a[0], 15);  // a number goes to the first component
    EXPECT_EQ(a[1], 20);
    // Unlike an added number, a factor reaches both components: 10 * 2 and 20 * 2.
    EXPECT_EQ(s[0], 20);
    EXPECT_EQ(s[1], 40);
}

TEST(Expression, WiggleStaysWithinItsAmplitudeAndPlaysTheSameEachTime) {
    const auto model = Load(WithRotation(kRamp, R"x("wiggle(3, 10)")x"));
    ASSERT_TRUE(model);
    float lowest = 1e9f, highest = -1e9f;
    // Sampling starts after the last key, where the keys hold 100, so any distance from 100 comes
    // from the wiggle alone.
    for (int f = 20; f < 80; ++f) {
        const float v = movie::EvaluateScalar(Rotation(*model), static_cast<float>(f));
        EXPECT_EQ(v, movie::EvaluateScalar(Rotation(*model), static_cast<float>(f)));
        EXPECT_LE(std::fabs(v - 100), 10.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // Without this, an expression that was ignored would pass too, since a constant 100 is within
    // the amplitude.
    EXPECT_GT(highest - lowest, 5.0f) << "it hardly moves";
}

TEST(Expression, ShapesLoopTheirKeys) {
    // Left open after "x": so that each use below appends its own expression and the closing
    // brackets.
    const std::string shape =
        R"({"fr":30,"ip":0,"op":60,"w":100,"h":100,"layers":[{"ty":4,"shapes":[{"ty":"sh","ks":{"a":1,"k":[
        {"t":0,"s":[{"v":[[0,0],[10,0]],"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"c":false}],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},
        {"t":10,"s":[{"v":[[0,0],[20,0]],"i":[[0,0],[0,0]],"o":[[0,0],[0,0]],"c":false}]}],"x":)";
    const auto looped = Load(shape + R"x("loopOut('cycle')"}}]}]})x");
    ASSERT_TRUE(looped);
    const movie::AnimatedShape& path = *looped->compositions[0].layers[0].shapes[0].path;
    movie::BezierShape at13, at3;
    movie::Evaluate(path, 13, at13);
    movie::Evaluate(path, 3, at3);
    // Frame 13 is 3 frames into the second round. Had the keys merely held, the second vertex
    // would be at x = 20 instead of 13.
    EXPECT_EQ(at13.vertices, at3.vertices);
    EXPECT_FALSE(ListsExpressions(*looped));
    // What a shape cannot take is listed; its keys play.
    const auto wiggled = Load(shape + R"x("wiggle(1, 2)"}}]}]})x");
    ASSERT_TRUE(wiggled);
    EXPECT_TRUE(ListsExpressions(*wiggled));
    movie::Evaluate(*wiggled->compositions[0].layers[0].shapes[0].path, 13, at13);
    EXPECT_FLOAT_EQ(at13.vertices[1].x, 20);
}

TEST(Expression, OtherTextsLeaveTheKeysAndAreListed) {
    // 5002 characters that parse as one long chain of signs, which must not cost a level of
    // recursion for each.
    const std::string kLong = "1" + std::string(5000, '+') + "1";
    for (const std::string& x :
         {std::string(R"x("thisComp.layer('Null 1').transform.rotation")x"), std::string(R"x("loopOut('cycle'")x"),
          std::string(R"x("loopOut('bounce')")x"), std::string(R"x("var a = 1; $bm_rt = a;")x"),
          std::string(R"x("value[0]")x"), std::string(R"x("1 2")x"), std::string(R"x("'unterminated")x"),
          std::string("\"") + std::string(100, '(') + "1" + std::string(100, ')') + "\"",
          std::string("\"") + kLong + "\"", std::string(R"x("1e999")x")}) {
        const auto model = Load(WithRotation(kRamp, x));
        // The JSON around each text is valid, so a bad expression must not fail the load.
        ASSERT_TRUE(model) << x;
        EXPECT_TRUE(ListsExpressions(*model)) << x;
        // The keys hold 100 at frame 13, where a loop that was wrongly accepted would give 30.
        EXPECT_FLOAT_EQ(movie::EvaluateScalar(Rotation(*model), 13), 100) << x;
    }
}

// A layer whose property loops moves after its last key: the frames there are not the same picture.
TEST(Expression, LoopsMoveAfterTheLastKey) {
    const auto model = Load(WithRotation(kRamp, R"x("loopOut('cycle')")x"));
    ASSERT_TRUE(model);
    const auto maps = movie::ChangeMap::BuildForEveryLayer(*model, false);
    // The layer has no shapes, so only its rotation can tell the two frames apart: frame 25 is
    // halfway up the ramp at 50, while frame 20 is at a seam of the loop. Without the loop both
    // would be 100.
    EXPECT_TRUE(maps[0][0].picture.Differs(20, 25));
}

}  // namespace
