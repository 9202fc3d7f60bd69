// Matrix conventions, path building and cubic flattening accuracy.
#include "movie/Flatten.h"
#include "movie/Geometry.h"
#include "movie/Path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace movie {
namespace {

void ExpectPointNear(Point got, Point want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST(Matrix, ConventionsAndInverse) {
    // Then: the left matrix applies first.
    const Matrix m = Matrix::Scale(2, 3).Then(Matrix::Translate(10, 20));
    ExpectPointNear(m.Map({1, 1}), {12, 23});
    // Positive rotation turns clockwise on screen: +x goes to +y.
    ExpectPointNear(Matrix::Rotate(90).Map({1, 0}), {0, 1});
    ExpectPointNear(Matrix::Rotate(30).Map({2, 0}), {2 * std::cos(0.5235988f), 2 * std::sin(0.5235988f)});
    // Skew with axis 0 shears x by -tan(skew) * y; the axis turns the shear direction.
    ExpectPointNear(Matrix::Skew(45, 0).Map({0, 1}), {-1, 1});
    ExpectPointNear(Matrix::Skew(45, 90).Map({1, 0}), {1, 1});

    const Matrix t = Matrix::Rotate(33).Then(Matrix::Scale(2, -0.5f)).Then(Matrix::Translate(4, -7));
    Matrix inv;
    ASSERT_TRUE(t.Invert(inv));
    ExpectPointNear(inv.Map(t.Map({3, 9})), {3, 9}, 1e-3f);
    EXPECT_FALSE(Matrix::Scale(0, 1).Invert(inv));
    EXPECT_NEAR(Matrix::Rotate(20).Then(Matrix::Scale(3, 0.5f)).MaxScale(), 3, 1e-4);
}

TEST(Path, ContoursStartWhereThePenIs) {
    Path p;
    p.LineTo({5, 5});  // no MoveTo: starts at 0,0
    p.Close();
    p.LineTo({9, 9});  // after Close: starts at the closed contour's start
    ASSERT_EQ(p.Verbs().size(), 5u);
    EXPECT_EQ(p.Verbs()[0], Path::Verb::Move);
    EXPECT_EQ(p.Verbs()[3], Path::Verb::Move);
    EXPECT_EQ(p.Points()[2], (Point{0, 0}));
    const Rect b = p.Bounds();
    EXPECT_EQ(b.right, 9);
    EXPECT_EQ(b.left, 0);
}

// Largest distance from the curve (sampled densely) to the polyline.
float MaxDeviation(const Point c[4], const std::vector<Point>& poly) {
    float worst = 0;
    for (int i = 0; i <= 2000; ++i) {
        const Point q = EvalCubic(c[0], c[1], c[2], c[3], static_cast<float>(i) / 2000);
        float best = 1e30f;
        Point a = c[0];
        for (Point b : poly) {
            const Point ab = b - a;
            const float len2 = Dot(ab, ab);
            const float t = len2 > 0 ? std::clamp(Dot(q - a, ab) / len2, 0.0f, 1.0f) : 0;
            best = std::min(best, Distance(a + ab * t, q));
            a = b;
        }
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(Flatten, StaysWithinToleranceWithFewSegments) {
    const Point curves[][4] = {
        {{0, 0}, {100, 0}, {100, 100}, {0, 100}},     // a U turn
        {{0, 0}, {300, 200}, {-200, 200}, {100, 0}},  // a loop
        {{0, 0}, {100, 100}, {0, 100}, {100, 0}},     // a cusp-like S
        {{0, 0}, {33, 1}, {66, -1}, {100, 0}},        // nearly straight
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}},             // a point
    };
    for (const auto& c : curves) {
        for (float tol : {0.05f, 0.2f, 1.0f}) {
            std::vector<Point> poly;
            FlattenCubic(c[0], c[1], c[2], c[3], tol, poly);
            EXPECT_LE(MaxDeviation(c, poly), tol * 1.01f);
            EXPECT_EQ(poly.back(), c[3]);
        }
    }
    // Nearly straight needs few segments; huge or non-finite input stays bounded.
    EXPECT_LE(CubicSegmentCount({0, 0}, {33, 1}, {66, -1}, {100, 0}, 0.2f), 5);
    EXPECT_LE(CubicSegmentCount({0, 0}, {1e30f, 0}, {-1e30f, 1e30f}, {0, 0}, 0.2f), 512);
    EXPECT_EQ(CubicSegmentCount({0, 0}, {std::nanf(""), 0}, {0, 0}, {1, 1}, 0.2f), 1);
}

}  // namespace
}  // namespace movie
