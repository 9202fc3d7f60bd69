// Boolean operations on path areas: the areas of the results measured by the rasterizer
// (itself tested against the supersampling reference), for overlapping, touching,
// identical, curved and self-crossing shapes; the result fills alike with either rule.
#include "movie/PathOps.h"
#include "movie/Rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace movie {
namespace {

constexpr float kPi = 3.14159265f;

// Both directions visit the same four corners from the top left, so only the sign of the winding
// differs. The case "one turned the other way" relies on this.
Path Square(float left, float top, float size, bool clockwise = true) {
    Path p;
    p.MoveTo({left, top});
    if (clockwise) {
        p.LineTo({left + size, top});
        p.LineTo({left + size, top + size});
        p.LineTo({left, top + size});
    } else {
        p.LineTo({left, top + size});
        p.LineTo({left + size, top + size});
        p.LineTo({left + size, top});
    }
    p.Close();
    return p;
}

// Four cubic quarter arcs, starting at the rightmost point; k is the usual handle length, as a
// fraction of the radius, that makes a cubic follow a quarter circle closely.
Path Circle(Point c, float r) {
    constexpr float k = 0.5522847f;
    Path p;
    p.MoveTo({c.x + r, c.y});
    p.CubicTo({c.x + r, c.y + k * r}, {c.x + k * r, c.y + r}, {c.x, c.y + r});
    p.CubicTo({c.x - k * r, c.y + r}, {c.x - r, c.y + k * r}, {c.x - r, c.y});
    p.CubicTo({c.x - r, c.y - k * r}, {c.x - k * r, c.y - r}, {c.x, c.y - r});
    p.CubicTo({c.x + k * r, c.y - r}, {c.x + r, c.y - k * r}, {c.x + r, c.y});
    p.Close();
    return p;
}

// Sums pixel coverage, where 255 counts as one square unit, so partly covered edge pixels add
// their fraction. The shift by 10 keeps outlines off the mask's border; a new shape must still fit
// 160 by 160. The largest coordinate used here, 135, lands at 145.
double Area(const Path& path, FillRule rule) {
    AlphaMask mask;
    mask.Resize(160, 160);
    FillOutline(mask, Outline::Build(path, Matrix::Translate(10, 10), 0.01f), rule, 1.0f, mask.Bounds());
    double sum = 0;
    for (uint8_t a : mask.alpha) sum += a;
    return sum / 255.0;
}

// Subtract means a without b, so the order of the two paths matters for that area alone.
struct OpCase {
    const char* name;
    Path a, b;
    double unionArea, subtractArea, intersectArea;  // exclusion: union - intersection
};

TEST(PathOps, AreasOfTheFourOperations) {
    // A figure of eight, one loop each way: non-zero covers both loops.
    Path eight;
    // The diagonals cross at (20, 20), leaving two triangles of 400 each. The square from 0 to 20
    // shares only the half of itself on the left triangle's side, 200, hence 800 + 400 - 200 for
    // the union.
    eight.MoveTo({0, 0});
    eight.LineTo({40, 40});
    eight.LineTo({40, 0});
    eight.LineTo({0, 40});
    eight.Close();
    const double circle = kPi * 30 * 30;
    const std::vector<OpCase> cases = {
        {"overlapping squares", Square(0, 0, 60), Square(30, 30, 60), 6300, 2700, 900},
        {"side by side", Square(0, 0, 40), Square(40, 0, 40), 3200, 1600, 0},
        {"touching at a corner", Square(0, 0, 40), Square(40, 40, 40), 3200, 1600, 0},
        {"identical", Square(10, 10, 50), Square(10, 10, 50), 2500, 0, 2500},
        {"one turned the other way", Square(10, 10, 50), Square(10, 10, 50, false), 2500, 0, 2500},
        {"one inside the other", Square(0, 0, 90), Square(30, 30, 30), 8100, 7200, 900},
        {"on a shared line, part way", Square(0, 0, 40), Square(20, 40, 40), 3200, 1600, 0},
        {"a circle and a square", Circle({45, 45}, 30), Square(45, 0, 90), circle + 90 * 90 - circle / 2, circle / 2,
         circle / 2},
        {"a figure of eight and a square", eight, Square(0, 0, 20), 800 + 400 - 200, 600, 200},
    };
    for (const OpCase& c : cases) {
        const struct {
            PathOp op;
            double area;
        } ops[] = {{PathOp::Union, c.unionArea},
                   {PathOp::Subtract, c.subtractArea},
                   {PathOp::Intersect, c.intersectArea},
                   {PathOp::Exclude, c.unionArea - c.intersectArea}};
        for (const auto& [op, area] : ops) {
            Path out;
            ASSERT_TRUE(CombinePaths(c.a, c.b, op, 0.01f, 10000, out)) << c.name;
            const std::string what = std::string(c.name) + ", op " + std::to_string(static_cast<int>(op));
            // The slack is 2 units plus 0.2%, about 14.6 for an area of 6300. Measuring under both
            // rules catches doubled contours: an area wound twice fills under non-zero but
            // vanishes under even-odd.
            EXPECT_NEAR(Area(out, FillRule::NonZero), area, 2 + area * 0.002) << what;
            EXPECT_NEAR(Area(out, FillRule::EvenOdd), area, 2 + area * 0.002) << what << " (even-odd)";
        }
    }
}

TEST(PathOps, GivesUpPastItsEdges) {
    Path out;
    // The same call shape as above, but with a far finer tolerance and a limit of 100, which two
    // curved outlines exceed.
    EXPECT_FALSE(CombinePaths(Circle({50, 50}, 40), Circle({60, 50}, 40), PathOp::Union, 0.0001f, 100, out));
    EXPECT_TRUE(out.Empty());
    // An empty operand is no failure: the union is the 10 by 10 square alone, area 100.
    EXPECT_TRUE(CombinePaths(Path{}, Square(0, 0, 10), PathOp::Union, 0.1f, 100, out));
    EXPECT_NEAR(Area(out, FillRule::NonZero), 100, 1);
}

}  // namespace
}  // namespace movie
