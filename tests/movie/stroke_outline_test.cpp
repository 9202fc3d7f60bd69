// Stroke outlines: areas of joins and caps, and the exact oracle for round
// strokes (the set of points within half the width of the path).
#include "movie/Flatten.h"
#include "movie/Rasterizer.h"
#include "movie/Stroke.h"
#include "raster_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace movie {
namespace {

constexpr float kPi = 3.14159265f;

// Filled area of a stroke outline, measured by the rasterizer (itself tested
// against the supersampling reference), offset so that the shapes sit inside.
double StrokeArea(const Path& path, const StrokeStyle& style) {
    const Path outline = StrokeOutline(path, style, 0.01f);
    AlphaMask mask;
    mask.Resize(160, 160);
    FillOutline(mask, Outline::Build(outline, Matrix::Translate(50, 50), 0.01f), FillRule::NonZero, 1.0f,
                mask.Bounds());
    double sum = 0;
    for (uint8_t a : mask.alpha) sum += a;
    return sum / 255.0;
}

Path PolylinePath(std::initializer_list<Point> pts, bool closed) {
    Path p;
    bool first = true;
    for (Point q : pts) {
        if (first)
            p.MoveTo(q);
        else
            p.LineTo(q);
        first = false;
    }
    if (closed) p.Close();
    return p;
}

struct AreaCase {
    const char* name;
    Path path;
    StrokeStyle style;
    double expected;
};

TEST(StrokeOutline, AreasOfJoinsAndCaps) {
    const Path square = PolylinePath({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true);
    const Path line = PolylinePath({{0, 0}, {40, 0}}, false);
    const Path corner = PolylinePath({{0, 0}, {40, 0}, {40, 40}}, false);
    const Path dot = PolylinePath({{20, 20}, {20, 20}}, false);
    const Path lone = PolylinePath({{20, 20}}, false);  // one vertex, no segment
    const Path repeated = PolylinePath({{0, 0}, {0, 0}, {20, 0}, {20, 0}, {40, 0}}, false);
    const float w = 10, r = w / 2;
    const double quarter = kPi * r * r / 4;
    const std::vector<AreaCase> cases = {
        {"square miter", square, {w, LineCap::Butt, LineJoin::Miter, 4}, 4 * 40 * w},
        {"square bevel", square, {w, LineCap::Butt, LineJoin::Bevel, 4}, 4 * 40 * w - 4 * r * r / 2},
        {"square round", square, {w, LineCap::Butt, LineJoin::Round, 4}, 4 * 40 * w - 4 * (r * r - quarter)},
        {"square miter over limit", square, {w, LineCap::Butt, LineJoin::Miter, 1.3f}, 4 * 40 * w - 4 * r * r / 2},
        {"line butt", line, {w, LineCap::Butt}, 40 * w},
        {"line square", line, {w, LineCap::Square}, 50 * w},
        {"line round", line, {w, LineCap::Round}, 40 * w + 4 * quarter},
        {"corner miter", corner, {w, LineCap::Butt, LineJoin::Miter}, 800},
        {"corner bevel", corner, {w, LineCap::Butt, LineJoin::Bevel}, 787.5},
        {"corner round", corner, {w, LineCap::Butt, LineJoin::Round}, 775 + quarter},
        {"dot round", dot, {w, LineCap::Round}, 4 * quarter},
        {"dot square", dot, {w, LineCap::Square}, w * w},
        {"dot butt", dot, {w, LineCap::Butt}, 0},
        {"lone vertex round", lone, {w, LineCap::Round}, 0},
        {"lone vertex square", lone, {w, LineCap::Square}, 0},
        {"repeated points", repeated, {w, LineCap::Butt}, 40 * w},
    };
    for (const AreaCase& c : cases) EXPECT_NEAR(StrokeArea(c.path, c.style), c.expected, 0.5) << c.name;
}

// Distance from q to the polyline of a finely flattened path.
float DistanceToPath(const std::vector<Polyline>& lines, Point q) {
    float best = 1e30f;
    for (const Polyline& l : lines) {
        std::vector<Point> pts = l.points;
        if (l.closed) pts.push_back(pts.front());
        if (pts.size() == 1) best = std::min(best, Distance(pts[0], q));
        for (size_t i = 1; i < pts.size(); ++i) {
            const Point a = pts[i - 1], ab = pts[i] - a;
            const float len2 = Dot(ab, ab);
            const float t = len2 > 0 ? std::clamp(Dot(q - a, ab) / len2, 0.0f, 1.0f) : 0;
            best = std::min(best, Distance(a + ab * t, q));
        }
    }
    return best;
}

TEST(StrokeOutline, RoundStrokeIsEveryPointWithinHalfTheWidth) {
    // Round joins and caps make the stroke exactly the points within width/2 of the
    // path: a complete oracle, including for the awkward cases.
    std::vector<std::pair<const char*, Path>> paths;
    paths.push_back({"zigzag", PolylinePath({{5, 5}, {60, 10}, {8, 18}, {70, 30}, {20, 31}}, false)});
    paths.push_back(
        {"short zigzag", PolylinePath({{20, 60}, {23, 57}, {26, 61}, {29, 56}, {31, 62}, {35, 58}, {36, 60}}, false)});
    paths.push_back({"reversal", PolylinePath({{10, 40}, {70, 40}, {30, 40}}, false)});
    paths.push_back({"closed triangle", PolylinePath({{10, 10}, {70, 20}, {20, 70}}, true)});
    Path tight;  // turns faster than the stroke is wide
    tight.MoveTo({20, 40});
    tight.CubicTo({60, 0}, {60, 80}, {22, 42});
    paths.push_back({"tight curve", tight});
    Path cusp;
    cusp.MoveTo({10, 60});
    cusp.CubicTo({80, 10}, {0, 10}, {70, 60});
    paths.push_back({"cusp", cusp});
    Path coincident;  // control points on the end points
    coincident.MoveTo({10, 10});
    coincident.CubicTo({10, 10}, {70, 70}, {70, 70});
    paths.push_back({"coincident controls", coincident});

    const StrokeStyle style{14, LineCap::Round, LineJoin::Round};
    const float hw = style.width / 2;
    for (const auto& [name, path] : paths) {
        const Outline outline = Outline::Build(StrokeOutline(path, style, 0.01f), {}, 0.01f);
        std::vector<Polyline> fine;
        FlattenPath(path, 0.001f, fine);
        int wrong = 0;
        for (float y = 0.25f; y < 90; y += 0.5f) {
            for (float x = 0.25f; x < 90; x += 0.5f) {
                const float d = DistanceToPath(fine, {x, y});
                if (std::fabs(d - hw) < 0.05f) continue;  // on the boundary
                if (outline.Contains({x, y}, FillRule::NonZero) != (d < hw)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << name;
    }
}

TEST(StrokeOutline, OverlapsInsideTheOutlineDoNotSpoilTheEdges) {
    // A stroke outline overlaps itself on the inside of every turn. Coverage comes
    // from the summed winding of a pixel, so overlaps reaching the boundary would
    // show as too-dark edge pixels; compare with the reference, which tests the
    // winding per sample. Only where the curve turns tighter than half the width do
    // the overlaps reach the edge (allowed outliers: 4 pixels).
    Path wave;
    wave.MoveTo({10, 80});
    wave.CubicTo({40, 0}, {70, 160}, {110, 40});
    wave.CubicTo({130, 10}, {100, 10}, {90, 60});
    for (float w : {3.0f, 10.0f, 30.0f}) {
        for (LineJoin join : {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel}) {
            const Path outline = StrokeOutline(wave, {w, LineCap::Round, join}, 0.1f);
            AlphaMask mask;
            mask.Resize(130, 130);
            FillOutline(mask, Outline::Build(outline, {}, 0.1f), FillRule::NonZero, 1, mask.Bounds());
            const auto ref = testing::ReferenceCoverage(testing::FinePolygon(outline), FillRule::NonZero, 130, 130);
            int outliers = 0;
            for (size_t i = 0; i < ref.size(); ++i)
                outliers += std::fabs(static_cast<float>(mask.alpha[i]) / 255 - ref[i]) > 1.0f / 16 + 1.0f / 255;
            EXPECT_LE(outliers, w > 20 ? 4 : 0) << "width " << w << " join " << static_cast<int>(join);
        }
    }
}

TEST(StrokeOutline, MiterStaysWithinItsLimit) {
    // A 20-degree spike: its miter would be 1/sin(10deg) = 5.8 widths long.
    const float dy = 80 * std::tan(10 * kPi / 180);
    const Path spike = PolylinePath({{0, 40 + dy}, {80, 40}, {0, 40 - dy}}, false);
    const auto reach = [&](float limit) {
        const Path out = StrokeOutline(spike, {4, LineCap::Butt, LineJoin::Miter, limit}, 0.01f);
        return out.Bounds().right;
    };
    EXPECT_NEAR(reach(10), 80 + 2 / std::sin(10 * kPi / 180), 0.05);  // mitered
    EXPECT_LT(reach(4), 80.5f);                                       // bevelled
}

// The budget's count is made without the outline: it must never be below what the
// outline turns out to take, for any cap, join, curve or tolerance, and not far above.
TEST(StrokeOutline, BoundIsAtLeastThePointsMade) {
    Path curves;
    curves.MoveTo({0, 0});
    curves.CubicTo({30, -40}, {60, 40}, {90, 0});
    curves.CubicTo({90, 90}, {0, 90}, {90, 10});  // a loop with a sharp turn
    curves.LineTo({5, 5});
    Path dashes;
    for (int i = 0; i < 50; ++i) {
        dashes.MoveTo({static_cast<float>(i) * 2, 0});
        dashes.LineTo({static_cast<float>(i) * 2 + 1, 0});
    }
    const Path zigzag = PolylinePath({{0, 0}, {10, 40}, {20, 0}, {30, 40}, {40, 0}, {50, 40}}, false);
    Path closedCurve = curves;
    closedCurve.Close();
    const Path dot = PolylinePath({{20, 20}, {20, 20}}, false);
    for (const Path* path : std::initializer_list<const Path*>{&curves, &dashes, &zigzag, &closedCurve, &dot})
        for (LineCap cap : {LineCap::Butt, LineCap::Round, LineCap::Square})
            for (LineJoin join : {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel})
                for (float width : {0.5f, 8.0f, 400.0f})
                    for (float tolerance : {0.001f, 0.1f}) {
                        const StrokeStyle style{width, cap, join, 4};
                        const size_t made = StrokeOutline(*path, style, tolerance).Points().size();
                        const size_t bound = StrokeOutlineBound(*path, style, tolerance);
                        EXPECT_GE(bound, made) << static_cast<int>(cap) << static_cast<int>(join) << " w " << width;
                        EXPECT_LE(bound, 20 * made + 600) << static_cast<int>(cap) << static_cast<int>(join);
                    }
}

TEST(StrokeOutline, BadWidthsGiveNothing) {
    const Path line = PolylinePath({{0, 0}, {40, 0}}, false);
    EXPECT_TRUE(StrokeOutline(line, {0}, 0.1f).Empty());
    EXPECT_TRUE(StrokeOutline(line, {-3}, 0.1f).Empty());
    EXPECT_TRUE(StrokeOutline(line, {std::nanf("")}, 0.1f).Empty());
    EXPECT_FALSE(StrokeOutline(line, {2}, std::nanf("")).Empty());  // a bad tolerance falls back
}

// Strokes and outlines are built in scratch room kept from one build to the next: what
// one build leaves there (a very large path's room let go, a path with a bad point
// given up halfway, another path's points) must not show in the next.
TEST(StrokeOutline, BuildsAfterOthersAreAsIfFirst) {
    const Path curve = [] {
        Path p;
        p.MoveTo({0, 0});
        p.CubicTo({20, -30}, {40, 30}, {60, 0});
        p.LineTo({60, 40});
        return p;
    }();
    const StrokeStyle style{6, LineCap::Round, LineJoin::Round, 4};
    const Matrix place = Matrix::Translate(50, 50);
    const auto build = [&] {
        const Path stroke = StrokeOutline(curve, style, 0.05f);
        return std::make_pair(stroke, Outline::Build(stroke, place, 0.05f));
    };
    const auto [firstStroke, firstOutline] = build();

    Path zigzag;  // its stroke and outline need several megabytes of room
    zigzag.MoveTo({0, 0});
    for (int i = 1; i < 100000; ++i) zigzag.LineTo({static_cast<float>(i) * 0.5f, static_cast<float>(i % 2) * 20});
    const Path big = StrokeOutline(zigzag, style, 0.05f);
    EXPECT_GT(Outline::Build(big, place, 0.05f).Edges().size(), 200000u);
    const Path broken = PolylinePath({{0, 0}, {30, 0}, {std::nanf(""), 10}, {0, 30}}, true);
    EXPECT_TRUE(Outline::Build(broken, place, 0.05f).Edges().empty());
    const Path other = StrokeOutline(PolylinePath({{5, 5}, {25, 5}}, false), style, 0.05f);
    EXPECT_FALSE(Outline::Build(other, place, 0.05f).Edges().empty());

    const auto [stroke, outline] = build();
    EXPECT_EQ(stroke.Verbs(), firstStroke.Verbs());
    EXPECT_EQ(stroke.Points(), firstStroke.Points());
    ASSERT_EQ(outline.Edges().size(), firstOutline.Edges().size());
    for (size_t i = 0; i < outline.Edges().size(); ++i) {
        const Edge &a = outline.Edges()[i], &b = firstOutline.Edges()[i];
        EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.dir == b.dir) << "edge " << i;
    }
    EXPECT_EQ(outline.Bounds(), firstOutline.Bounds());
}

}  // namespace
}  // namespace movie
