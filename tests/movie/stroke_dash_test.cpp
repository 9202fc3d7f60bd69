// Dashes and trims: lengths against a brute-force measure of the pattern, dots of
// zero-length dashes, wrap-around trims and curves measured by arc length.
#include "movie/Dash.h"
#include "movie/Rasterizer.h"
#include "movie/Stroke.h"
#include "movie/Trim.h"

#include <gtest/gtest.h>

#include <cmath>

namespace movie {
namespace {

constexpr float kPi = 3.14159265f;

int ContourCount(const Path& p) {
    int n = 0;
    for (Path::Verb v : p.Verbs()) n += v == Path::Verb::Move;
    return n;
}

Path Circle(Point c, float r) {
    const float k = 0.5522847f * r;
    Path p;
    p.MoveTo({c.x + r, c.y});
    p.CubicTo({c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r});
    p.CubicTo({c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y});
    p.CubicTo({c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r});
    p.CubicTo({c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y});
    p.Close();
    return p;
}

// How much of an open contour of length len a pattern covers, and in how many
// pieces, by stepping along it in tiny steps: slow and plain.
void BruteForceDashes(const std::vector<float>& pattern, float offset, double len, double& onLength, int& pieces) {
    std::vector<double> on(pattern.begin(), pattern.end());
    if (on.size() % 2) on.insert(on.end(), pattern.begin(), pattern.end());
    double sum = 0;
    for (double v : on) sum += v;
    const double step = 1e-3;
    onLength = 0;
    pieces = 0;
    bool was = false;
    for (double s = step / 2; s < len; s += step) {
        double phase = std::fmod(s + offset, sum);
        if (phase < 0) phase += sum;
        size_t i = 0;
        while (phase >= on[i]) phase -= on[i++];
        const bool isOn = i % 2 == 0;
        if (isOn) onLength += step;
        if (isOn && !was) ++pieces;
        was = isOn;
    }
}

TEST(Dash, LengthsAndPiecesAddUp) {
    Path zigzag;
    zigzag.MoveTo({0, 0});
    zigzag.LineTo({60, 0});
    zigzag.LineTo({60, 45});
    zigzag.CubicTo({80, 45}, {100, 0}, {130, 20});
    const double len = PathLength(zigzag);
    struct Case {
        std::vector<float> pattern;
        float offset;
    };
    const std::vector<Case> cases = {
        {{10, 5}, 0},       {{10, 5}, 3},    {{10, 5}, -3},
        {{10, 5}, 27.5f},   {{10, 5}, -100}, {{10, 5, 2}, 0},  // odd: repeated twice
        {{7, 3, 1, 4}, 11},
    };
    for (const Case& c : cases) {
        const Path dashed = DashPath(zigzag, c.pattern, c.offset);
        double expected;
        int pieces;
        BruteForceDashes(c.pattern, c.offset, len, expected, pieces);
        EXPECT_NEAR(PathLength(dashed), expected, 0.02) << c.pattern.size() << " offset " << c.offset;
        EXPECT_NEAR(ContourCount(dashed), pieces, 1) << c.pattern.size() << " offset " << c.offset;
    }
}

TEST(Dash, DegeneratePatternsLeaveThePathAlone) {
    Path line;
    line.MoveTo({0, 0});
    line.LineTo({100, 0});
    for (const std::vector<float>& p : std::vector<std::vector<float>>{{}, {0, 0}, {-1, -2}, {std::nanf(""), 1e-30f}})
        EXPECT_EQ(PathLength(DashPath(line, p, 0)), 100.0f);
    // Absurdly many dashes: returned undashed instead of running away.
    line.LineTo({1e9f, 0});
    EXPECT_EQ(ContourCount(DashPath(line, {1e-3f, 1e-3f}, 0)), 1);
}

TEST(Dash, ZeroLengthDashesAreDotsAlongThePath) {
    // Dots every 10 along a 45-degree line, stroked with square caps: each dot is a
    // square turned like the line.
    Path line;
    line.MoveTo({10, 10});
    line.LineTo({10 + 70.71068f, 10 + 70.71068f});  // length 100
    const Path dots = DashPath(line, {0, 10}, 0);
    EXPECT_EQ(ContourCount(dots), 10);
    const Outline squares = Outline::Build(StrokeOutline(dots, {4, LineCap::Square}, 0.01f), {}, 0.01f);
    EXPECT_TRUE(squares.Contains({10 + 2.5f, 10}, FillRule::NonZero));    // a corner of the turned square
    EXPECT_FALSE(squares.Contains({10 + 2, 10 + 2}, FillRule::NonZero));  // a corner of an upright one

    const Outline rounds = Outline::Build(StrokeOutline(dots, {4, LineCap::Round}, 0.01f), {}, 0.01f);
    AlphaMask mask;
    mask.Resize(100, 100);
    FillOutline(mask, rounds, FillRule::NonZero, 1, mask.Bounds());
    double area = 0;
    for (uint8_t a : mask.alpha) area += a / 255.0;
    EXPECT_NEAR(area, 10 * kPi * 4, 1.0);  // less the chords of the round caps
    EXPECT_TRUE(StrokeOutline(dots, {4, LineCap::Butt}, 0.01f).Bounds().right < 90);  // butt: no dots
}

TEST(Dash, ClosedContourJoinsTheDashOverItsStart) {
    // A square of perimeter 160 with pattern 30 on, 10 off, offset -5: the dash
    // from 155 to 160 continues with the one from 0 to 25.
    Path square;
    square.MoveTo({0, 0});
    square.LineTo({40, 0});
    square.LineTo({40, 40});
    square.LineTo({0, 40});
    square.Close();
    const Path dashed = DashPath(square, {30, 10}, -5);
    EXPECT_EQ(ContourCount(dashed), 4);
    EXPECT_NEAR(PathLength(dashed), 120, 0.01);
    // A pattern longer than the contour that starts at 0 gives the closed contour back.
    const Path whole = DashPath(square, {500, 10}, 0);
    EXPECT_EQ(whole.Verbs().back(), Path::Verb::Close);
}

TEST(Trim, PiecesByArcLength) {
    Path line;
    line.MoveTo({0, 0});
    line.LineTo({100, 0});
    const Path mid = TrimPath(line, 0.2f, 0.5f);
    EXPECT_NEAR(PathLength(mid), 30, 1e-3);
    EXPECT_NEAR(mid.Points().front().x, 20, 1e-3);
    EXPECT_TRUE(TrimPath(line, 0.4f, 0.4f).Empty());
    EXPECT_EQ(TrimPath(line, 0, 1).Points().size(), line.Points().size());

    Path two;  // two contours of 50: trimming takes them one after the other
    two.MoveTo({0, 0});
    two.LineTo({50, 0});
    two.MoveTo({0, 10});
    two.LineTo({50, 10});
    const Path both = TrimPath(two, 0.25f, 0.75f);
    EXPECT_EQ(ContourCount(both), 2);
    EXPECT_NEAR(PathLength(both), 50, 1e-3);
}

TEST(Trim, StartAfterEndWrapsRoundTheEnd) {
    Path square;
    square.MoveTo({0, 0});
    square.LineTo({40, 0});
    square.LineTo({40, 40});
    square.LineTo({0, 40});
    square.Close();
    const Path wrapped = TrimPath(square, 0.75f, 0.25f);
    EXPECT_NEAR(PathLength(wrapped), 80, 1e-3);
    EXPECT_EQ(ContourCount(wrapped), 1);  // one piece through the start corner
    EXPECT_EQ(wrapped.Points().front(), (Point{0, 40}));
    EXPECT_EQ(wrapped.Points().back(), (Point{40, 0}));
}

TEST(Trim, CurvesAreMeasuredAndCutAlongTheirLength) {
    const Path circle = Circle({50, 50}, 40);
    EXPECT_NEAR(PathLength(circle), 2 * kPi * 40, 0.05);
    const Path half = TrimPath(circle, 0, 0.5f);
    EXPECT_NEAR(PathLength(half), kPi * 40, 0.05);
    const Point end = half.Points().back();
    EXPECT_NEAR(end.x, 10, 0.05);
    EXPECT_NEAR(end.y, 50, 0.05);
    for (Path::Verb v : half.Verbs()) EXPECT_NE(v, Path::Verb::Line);  // split, not flattened
    const Path quarterOn = TrimPath(circle, 0.125f, 0.375f);
    const Point q = quarterOn.Points().front();
    EXPECT_NEAR(q.x, 50 + 40 * std::cos(kPi / 4), 0.05);
    EXPECT_NEAR(q.y, 50 + 40 * std::sin(kPi / 4), 0.05);
}

}  // namespace
}  // namespace movie
