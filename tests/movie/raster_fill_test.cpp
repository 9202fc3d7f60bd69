// The fast rasterizer against the supersampling reference (raster_reference.h),
// plus the clipping and bad-input guarantees of Outline and FillOutline.
#include "movie/Rasterizer.h"
#include "raster_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

namespace movie {
namespace {

using testing::Polygon;

// Stated tolerance: the reference's 16x16 grid can misjudge a straight edge by up to
// 1/16 of a pixel's area, the fast path rounds to 1/255. Pixels where two or more
// edges cross (the five self-intersections of the star) are allowed to differ more,
// since the fill rule is applied to the pixel's summed winding: the table states how
// many per shape. Total areas agree within 0.2% plus
// one pixel (the reference's grid alone is that far off for a 0.3 px wide sliver).
constexpr float kPixelTolerance = 1.0f / 16 + 1.0f / 255;

struct FillCase {
    const char* name;
    Polygon poly;
    FillRule rule;
    int allowedOutliers = 0;
    Matrix matrix{};
};

Polygon Star(Point c, float r) {
    std::vector<Point> pts;
    for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) * 4 * 3.14159265f / 5 - 3.14159265f / 2;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return {pts};
}

// Slanted teeth with gaps of 0.6 to 17.5 pixels between them: rows with touched cells
// close together and far apart.
Polygon Comb(float x = 1.3f, std::initializer_list<float> gaps = {0.6f, 1.2f, 2.5f, 6.3f, 9.7f, 15.5f, 17.5f},
             float bottom = 60.1f) {
    Polygon comb;
    for (float gap : gaps) {
        comb.push_back({{x, 3.4f}, {x + 1.3f, 3.4f}, {x + 2.9f, bottom}, {x + 1.6f, bottom}});
        x += 1.3f + gap;
    }
    return comb;
}

std::vector<FillCase> Cases() {
    return {
        {"comb", Comb(), FillRule::NonZero},
        {"triangle", {{{5.3f, 4.1f}, {58.7f, 20.2f}, {17.5f, 60.9f}}}, FillRule::NonZero},
        {"concave arrow",
         {{{4, 30}, {30, 4.5f}, {30, 20}, {60, 20.3f}, {60, 40}, {30, 40.7f}, {30, 58}}},
         FillRule::NonZero},
        {"star non-zero", Star({32, 33}, 29.3f), FillRule::NonZero, 5},
        {"star even-odd", Star({32, 33}, 29.3f), FillRule::EvenOdd, 5},
        {"thin sliver", {{{2, 3}, {61, 57}, {61.3f, 56.2f}}}, FillRule::NonZero},
        {"vertical sliver", {{{10.2f, 2}, {10.5f, 2}, {10.5f, 60}, {10.2f, 60}}}, FillRule::NonZero},
        {"crosses every clip edge", {{{-20, -10}, {90, -5}, {80, 75}, {-15, 70}}}, FillRule::NonZero},
        {"sub-pixel triangle", {{{20.1f, 20.2f}, {20.8f, 20.3f}, {20.4f, 20.9f}}}, FillRule::NonZero},
        {"big coordinates", {{{-1e6f, -3e5f}, {1e6f, 10}, {30, 2e6f}}}, FillRule::NonZero},
        {"ring, same direction, even-odd",
         {{{4, 4}, {60, 4}, {60, 60}, {4, 60}}, {{20.5f, 20.5f}, {44.5f, 20.5f}, {44.5f, 44.5f}, {20.5f, 44.5f}}},
         FillRule::EvenOdd},
        {"ring, opposite direction, non-zero",
         {{{4, 4}, {60, 4}, {60, 60}, {4, 60}}, {{20.5f, 20.5f}, {20.5f, 44.5f}, {44.5f, 44.5f}, {44.5f, 20.5f}}},
         FillRule::NonZero},
        {"overlapping squares non-zero",
         {{{5, 5}, {40, 5}, {40, 40}, {5, 40}}, {{25.5f, 25.5f}, {59, 25.5f}, {59, 59}, {25.5f, 59}}},
         FillRule::NonZero},
        {"overlapping squares even-odd",
         {{{5, 5}, {40, 5}, {40, 40}, {5, 40}}, {{25.5f, 25.5f}, {59, 25.5f}, {59, 59}, {25.5f, 59}}},
         FillRule::EvenOdd},
        {"transformed",
         {{{0, 0}, {40, 0}, {40, 25}, {0, 25}}},
         FillRule::NonZero,
         0,
         Matrix::Rotate(30).Then(Matrix::Translate(20.25f, 3.7f))},
    };
}

Polygon Transformed(const Polygon& poly, const Matrix& m) {
    Polygon out = poly;
    for (auto& c : out)
        for (auto& p : c) p = m.Map(p);
    return out;
}

void ExpectMatchesReference(const Polygon& devicePoly, const AlphaMask& mask, FillRule rule, int allowedOutliers,
                            const char* name, const IntRect* clip = nullptr) {
    auto ref = testing::ReferenceCoverage(devicePoly, rule, mask.width, mask.height);
    if (clip) {  // outside the clip nothing may be drawn
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom)
                    ref[static_cast<size_t>(y) * mask.width + x] = 0;
    }
    int outliers = 0;
    double refArea = 0, area = 0, worst = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        const float got = static_cast<float>(mask.alpha[i]) / 255.0f;
        const float diff = std::fabs(got - ref[i]);
        worst = std::max(worst, static_cast<double>(diff));
        if (diff > kPixelTolerance) ++outliers;
        refArea += ref[i];
        area += got;
    }
    EXPECT_LE(outliers, allowedOutliers) << name << ": worst pixel differs by " << worst;
    EXPECT_NEAR(area, refArea, 0.002 * refArea + 1.0) << name;
}

TEST(RasterFill, MatchesSupersamplingReference) {
    for (const FillCase& c : Cases()) {
        AlphaMask mask;
        mask.Resize(64, 64);
        const Outline outline = Outline::Build(testing::PathFromPolygon(c.poly), c.matrix, 0.2f);
        FillOutline(mask, outline, c.rule, 1.0f, mask.Bounds());
        ExpectMatchesReference(Transformed(c.poly, c.matrix), mask, c.rule, c.allowedOutliers, c.name);
    }
}

TEST(RasterFill, MatchesReferenceInsideASmallerClip) {
    // Edges left of the clip turn into vertical lines on its left side, edges right
    // of it are dropped: inside the clip the coverage must not change.
    const IntRect clip{7, 9, 50, 41};
    for (const FillCase& c : Cases()) {
        AlphaMask mask;
        mask.Resize(64, 64);
        const Path path = testing::PathFromPolygon(c.poly);
        FillOutline(mask, Outline::Build(path, c.matrix, 0.2f, clip), c.rule, 1.0f, clip);
        ExpectMatchesReference(Transformed(c.poly, c.matrix), mask, c.rule, c.allowedOutliers, c.name, &clip);
    }
}

TEST(RasterFill, CombsAcrossWordsOfTouchedCellsMatchReference) {
    // Rows wider than 64 cells keep their touched cells in several words: teeth just
    // under, just over and across a word's end (cells 64, 128), the gaps between them
    // either side of the 16 untouched cells that still join two stretches, and a last
    // tooth in the row's last pixel (with carries past it).
    for (float x : {40.3f, 47.1f, 55.8f, 110.6f}) {
        Polygon comb = Comb(x, {14.6f, 15.5f, 0.4f, 16.2f, 17.5f, 2.5f, 15.9f, 16.6f}, 22.8f);
        comb.push_back({{198.4f, 2.2f}, {199.5f, 2.2f}, {199.9f, 21.5f}, {198.9f, 21.5f}});
        AlphaMask mask;
        mask.Resize(200, 24);
        FillOutline(mask, Outline::Build(testing::PathFromPolygon(comb), {}, 0.2f), FillRule::NonZero, 1.0f,
                    mask.Bounds());
        ExpectMatchesReference(comb, mask, FillRule::NonZero, 0, "comb across words");
    }
}

TEST(RasterFill, FlatEdgesWithinOneRowMatchReference) {
    // An edge that stays inside one row touches every cell it crosses at once: stretches
    // of about one word's length that start and end anywhere in a word, reach into the
    // next one, or end by the row's last pixel, where the bits after the carries must stay
    // clear (a 250-pixel row keeps 256 bits).
    struct Sliver {
        float from, to;
    };
    const Sliver slivers[] = {{193.2f, 249.7f}, {192.0f, 249.9f}, {128.5f, 191.5f}, {130.1f, 189.2f},
                              {60.3f, 118.4f},  {100.7f, 160.2f}, {3.4f, 249.95f},  {200.1f, 250.0f}};
    for (const Sliver s : slivers) {
        const Polygon sliver{{{s.from, 5.0f}, {s.to, 6.0f}, {s.from, 6.0f}}};
        AlphaMask mask;
        mask.Resize(250, 8);
        FillOutline(mask, Outline::Build(testing::PathFromPolygon(sliver), {}, 0.2f), FillRule::NonZero, 1.0f,
                    mask.Bounds());
        ExpectMatchesReference(sliver, mask, FillRule::NonZero, 0, "flat sliver in one row");
    }
}

TEST(RasterFill, CurvesMatchFineReference) {
    // A circle and an S-shaped closed curve. Flattened at 0.05 px, so that what is
    // measured is the rasterizer, not the chords (Flatten has its own test).
    const float k = 0.5523f * 25;
    Path circle;
    circle.MoveTo({32, 7});
    circle.CubicTo({32 + k, 7}, {57, 32 - k}, {57, 32});
    circle.CubicTo({57, 32 + k}, {32 + k, 57}, {32, 57});
    circle.CubicTo({32 - k, 57}, {7, 32 + k}, {7, 32});
    circle.CubicTo({7, 32 - k}, {32 - k, 7}, {32, 7});
    circle.Close();
    Path wave;
    wave.MoveTo({3, 40});
    wave.CubicTo({20, -30}, {40, 100}, {61, 10});
    wave.LineTo({61, 60});
    wave.Close();
    for (const Path* p : {&circle, &wave}) {
        AlphaMask mask;
        mask.Resize(64, 64);
        FillOutline(mask, Outline::Build(*p, {}, 0.05f), FillRule::NonZero, 1.0f, mask.Bounds());
        ExpectMatchesReference(testing::FinePolygon(*p), mask, FillRule::NonZero, 0, "curve");
        // With a clip that leaves whole cubics outside (they become chords): the
        // same inside the clip.
        const IntRect clip{33, 20, 64, 45};
        mask.Clear();
        FillOutline(mask, Outline::Build(*p, {}, 0.05f, clip), FillRule::NonZero, 1.0f, clip);
        ExpectMatchesReference(testing::FinePolygon(*p), mask, FillRule::NonZero, 0, "clipped curve", &clip);
    }
}

TEST(RasterFill, BitmapCoverageEqualsMaskCoverage) {
    // Translucent, and opaque (whole pixels are then stored, not blended).
    for (float opacity : {0.8f, 1.0f})
        for (const FillCase& c : Cases()) {
            const Outline outline = Outline::Build(testing::PathFromPolygon(c.poly), c.matrix, 0.2f);
            AlphaMask mask;
            mask.Resize(64, 64);
            FillOutline(mask, outline, c.rule, opacity, mask.Bounds());
            Bitmap bitmap;
            bitmap.Resize(64, 64);
            Paint white;
            white.color = {1, 1, 1, 1};
            FillOutline(bitmap, outline, c.rule, white, opacity, bitmap.Bounds());
            for (size_t i = 0; i < mask.alpha.size(); ++i) {
                const int a = static_cast<int>(bitmap.pixels[i] >> 24);
                ASSERT_NEAR(a, mask.alpha[i], 1) << c.name << " pixel " << i << " opacity " << opacity;
                ASSERT_EQ(bitmap.pixels[i] & 0xff, bitmap.pixels[i] >> 24) << "white stays grey-free";
            }
        }
}

TEST(RasterFill, ClipRectangleLimitsThePixelsTouched) {
    const IntRect clip{10, 20, 30, 25};
    Paint red;
    red.color = {1, 0, 0, 1};
    // A square over all of the clip, and shapes the scan converter fills whose edges end
    // a pixel or three inside the clip's right side, or cross it.
    const Polygon shapes[] = {
        {{{-5, -5}, {70, -5}, {70, 70}, {-5, 70}}},
        {{{11.2f, 20.3f}, {28.6f, 21.1f}, {27.1f, 24.8f}}},
        {{{12.5f, 19.0f}, {40.0f, 22.4f}, {13.0f, 26.0f}}},
        {{{9.0f, 20.0f}, {29.2f, 20.0f}, {29.9f, 25.0f}, {9.0f, 25.0f}}},
    };
    for (const Polygon& shape : shapes) {
        const Outline outline = Outline::Build(testing::PathFromPolygon(shape), {}, 0.2f);
        Bitmap bitmap;
        bitmap.Resize(64, 64);
        bitmap.Clear(0xff000000u);
        FillOutline(bitmap, outline, FillRule::NonZero, red, 1.0f, clip);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                if (&shape == &shapes[0] || !inside) {
                    ASSERT_EQ(bitmap.Row(y)[x], inside ? 0xffff0000u : 0xff000000u) << x << "," << y;
                }
            }
    }
}

TEST(RasterFill, ShapeSpanningManyBandsMatchesReference) {
    // Wide enough that the accumulation buffer is processed in several bands of rows.
    const Polygon tri{{{10.5f, 3.2f}, {4090, 300.7f}, {700.3f, 690}}};
    AlphaMask mask;
    mask.Resize(4100, 700);
    FillOutline(mask, Outline::Build(testing::PathFromPolygon(tri), {}, 0.2f), FillRule::NonZero, 1.0f, mask.Bounds());
    // Shoelace area of the triangle: the coverage must add up to it.
    const double area = std::fabs((4090 - 10.5) * (690 - 3.2) - (700.3 - 10.5) * (300.7 - 3.2)) / 2;
    double sum = 0;
    for (uint8_t a : mask.alpha) sum += a / 255.0;
    EXPECT_NEAR(sum, area, area * 0.002);
    // And rows crossing band boundaries look like their neighbours: full inside.
    EXPECT_EQ(mask.Row(200)[700], 255);
    EXPECT_EQ(mask.Row(400)[700], 255);
    EXPECT_EQ(mask.Row(650)[650], 0);
}

// The same rectangle with each side cut into many pieces: too many edges for the
// rectangle shortcut, so the scan converter fills it.
// A shape filled by a shortcut covers the pixels as the scan converter covers them.
void ExpectSameCoverage(const Outline& fast, const Outline& scanned, FillRule rule, const IntRect& clip,
                        const char* name) {
    AlphaMask a, b;
    a.Resize(64, 64);
    b.Resize(64, 64);
    FillOutline(a, fast, rule, 0.7f, clip);
    FillOutline(b, scanned, rule, 0.7f, clip);
    for (size_t i = 0; i < a.alpha.size(); ++i) ASSERT_NEAR(a.alpha[i], b.alpha[i], 1) << name << " pixel " << i;
}

Path SlicedRectangle(Rect r) {
    Path p;
    p.MoveTo({r.left, r.top});
    for (int i = 1; i <= 6; ++i) p.LineTo({r.left, r.top + (r.bottom - r.top) * static_cast<float>(i) / 6});
    p.LineTo({r.right, r.bottom});
    for (int i = 5; i >= 0; --i) p.LineTo({r.right, r.top + (r.bottom - r.top) * static_cast<float>(i) / 6});
    p.Close();
    return p;
}

TEST(RasterFill, RectanglesFillAsTheScanConverterDoesAndClaimOnlyWholePixels) {
    struct RectCase {
        const char* name;
        Rect rect;
        bool evenOdd;
        IntRect clip;
    };
    const RectCase cases[] = {
        {"on the grid", {8, 5, 40, 30}, false, {0, 0, 64, 64}},
        {"fractional", {8.3f, 5.75f, 40.6f, 30.2f}, false, {0, 0, 64, 64}},
        {"even-odd, clipped", {-20.5f, 10.1f, 50.4f, 80}, true, {3, 4, 60, 50}},
        {"thinner than a pixel", {20.2f, 3.3f, 20.7f, 3.9f}, false, {0, 0, 64, 64}},
        {"wider than the clip", {-100, -100, 300, 300}, false, {10, 10, 20, 20}},
    };
    for (const RectCase& c : cases) {
        const Path p = testing::PathFromPolygon({{{c.rect.left, c.rect.top},
                                                  {c.rect.right, c.rect.top},
                                                  {c.rect.right, c.rect.bottom},
                                                  {c.rect.left, c.rect.bottom}}});
        const Outline fast = Outline::Build(p, {}, 0.2f), scanned = Outline::Build(SlicedRectangle(c.rect), {}, 0.2f);
        ASSERT_TRUE(fast.IsRectangle()) << c.name;
        ASSERT_FALSE(scanned.IsRectangle()) << c.name;
        const FillRule rule = c.evenOdd ? FillRule::EvenOdd : FillRule::NonZero;
        ASSERT_NO_FATAL_FAILURE(ExpectSameCoverage(fast, scanned, rule, c.clip, c.name));
        // Over any background, an opaque fill leaves exactly its colour on the pixels
        // it claims: a renderer skips what lies beneath them.
        Bitmap bitmap;
        bitmap.Resize(64, 64);
        bitmap.Clear(0x80402010u);
        Paint blue;
        blue.color = {0, 0, 1, 1};
        FillOutline(bitmap, fast, rule, blue, 1.0f, c.clip);
        const IntRect solid = Intersect(fast.Solid(), c.clip);
        for (int y = solid.top; y < solid.bottom; ++y)
            for (int x = solid.left; x < solid.right; ++x) ASSERT_EQ(*bitmap.At(x, y), 0xff0000ffu) << c.name;
    }
    // The claimed pixels are the whole ones inside.
    const Outline fractional = Outline::Build(
        testing::PathFromPolygon({{{8.3f, 5.75f}, {40.6f, 5.75f}, {40.6f, 30.2f}, {8.3f, 30.2f}}}), {}, 0.2f);
    EXPECT_EQ(fractional.Solid().left, 9);
    EXPECT_EQ(fractional.Solid().top, 6);
    EXPECT_EQ(fractional.Solid().right, 40);
    EXPECT_EQ(fractional.Solid().bottom, 30);
    // Not rectangles: a turned square, and two squares side by side.
    EXPECT_FALSE(
        Outline::Build(testing::PathFromPolygon({{{0, 0}, {40, 0}, {40, 25}, {0, 25}}}), Matrix::Rotate(30), 0.2f)
            .IsRectangle());
    EXPECT_TRUE(Outline::Build(testing::PathFromPolygon(
                                   {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 0}, {30, 0}, {30, 10}, {20, 10}}}),
                               {}, 0.2f)
                    .Solid()
                    .Empty());
}

// A rectangle's corners clockwise (as the screen shows it), or the other way round.
std::vector<Point> Corners(Rect r, bool reversed) {
    if (reversed) return {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

// The same corners with each side cut into six pieces: too many edges for a shortcut.
std::vector<Point> Sliced(const std::vector<Point>& corners) {
    std::vector<Point> out;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Point a = corners[i], b = corners[(i + 1) % corners.size()];
        for (int k = 0; k < 6; ++k) {
            const float t = static_cast<float>(k) / 6;
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

TEST(RasterFill, StrokedRectanglesFillAsTheScanConverterDoes) {
    struct RingCase {
        const char* name;
        Rect outer, hole;
        bool evenOdd;
        IntRect clip;
        bool doublesBack = false;  // the hole's right side runs past its corner and back, as a stroke's may
    };
    const RingCase cases[] = {
        {"on the grid", {8, 5, 40, 30}, {10, 7, 38, 28}, false, {0, 0, 64, 64}},
        {"fractional", {8.62f, 5.24f, 40.38f, 30.76f}, {9.87f, 6.49f, 39.13f, 29.51f}, false, {0, 0, 64, 64}},
        {"within one pixel", {8.2f, 5.1f, 40.9f, 30.9f}, {8.6f, 5.5f, 40.4f, 30.3f}, true, {0, 0, 64, 64}},
        {"clipped on all sides", {-20.5f, -10.1f, 90.4f, 80}, {-15.5f, -5.3f, 85.2f, 70.7f}, false, {3, 4, 60, 50}},
        {"thin hole", {10, 10, 50, 50}, {29.7f, 12.2f, 30.1f, 47.9f}, false, {0, 0, 64, 64}},
        {"doubling back", {8.62f, 5.24f, 40.38f, 30.76f}, {9.87f, 6.49f, 39.13f, 29.51f}, false, {0, 0, 64, 64}, true},
        {"wide sides", {2.3f, 3.6f, 61.5f, 60.2f}, {40.4f, 20.5f, 44.7f, 40.1f}, false, {0, 0, 64, 64}},
    };
    for (const RingCase& c : cases) {
        const Rect h = c.hole;
        const std::vector<Point> hole = c.doublesBack ? std::vector<Point>{{h.left, h.top},
                                                                           {h.left, h.bottom},
                                                                           {h.right, h.bottom},
                                                                           {h.right, h.top - 0.6f},
                                                                           {h.right, h.top}}
                                                      : Corners(h, true);
        const Outline fast = Outline::Build(testing::PathFromPolygon({Corners(c.outer, false), hole}), {}, 0.2f),
                      scanned = Outline::Build(
                          testing::PathFromPolygon({Sliced(Corners(c.outer, false)), Sliced(hole)}), {}, 0.2f);
        ASSERT_TRUE(fast.IsRing()) << c.name;
        ASSERT_FALSE(scanned.IsRing()) << c.name;
        const FillRule rule = c.evenOdd ? FillRule::EvenOdd : FillRule::NonZero;
        ASSERT_NO_FATAL_FAILURE(ExpectSameCoverage(fast, scanned, rule, c.clip, c.name));
        // In colour over a background, as a stroke is drawn: the same pixels, each channel
        // within the one step the coverage may differ by.
        for (const Color colour : {Color{0.1f, 0.6f, 0.9f, 1}, Color{0.9f, 0.3f, 0.2f, 0.55f}}) {
            Bitmap a, b;
            for (Bitmap* m : {&a, &b}) {
                m->Resize(64, 64);
                m->Clear(0x80402010u);
            }
            Paint paint;
            paint.color = colour;
            FillOutline(a, fast, rule, paint, 1.0f, c.clip);
            FillOutline(b, scanned, rule, paint, 1.0f, c.clip);
            for (size_t i = 0; i < a.pixels.size(); ++i)
                for (int shift = 0; shift < 32; shift += 8)
                    ASSERT_NEAR(a.pixels[i] >> shift & 0xffu, b.pixels[i] >> shift & 0xffu, 1)
                        << c.name << " pixel " << i << " alpha " << colour.a;
        }
    }
    // Not rings: a hole going the same way round (winding 2 there), a hole reaching out
    // of the rectangle, two rectangles side by side.
    const Rect outer{0, 0, 40, 40};
    EXPECT_FALSE(
        Outline::Build(testing::PathFromPolygon({Corners(outer, false), Corners({5, 5, 35, 35}, false)}), {}, 0.2f)
            .IsRing());
    EXPECT_FALSE(
        Outline::Build(testing::PathFromPolygon({Corners(outer, false), Corners({5, -5, 35, 35}, true)}), {}, 0.2f)
            .IsRing());
    EXPECT_FALSE(
        Outline::Build(testing::PathFromPolygon({Corners(outer, false), Corners({50, 0, 60, 40}, true)}), {}, 0.2f)
            .IsRing());
}

TEST(RasterFill, NonFiniteCoordinatesGiveAnEmptyOutline) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (Point bad : {Point{nan, 1}, Point{1, inf}, Point{-inf, -inf}}) {
        const Polygon poly{{{1, 1}, {30, 2}, bad}};
        EXPECT_TRUE(Outline::Build(testing::PathFromPolygon(poly), {}, 0.2f).Empty());
    }
    Matrix nanMatrix;
    nanMatrix.a = nan;
    EXPECT_TRUE(Outline::Build(testing::PathFromPolygon({{{1, 1}, {30, 2}, {3, 40}}}), nanMatrix, 0.2f).Empty());
}

TEST(RasterFill, HugeCurvesStayBoundedAndDrawLikeTheirClampedShape) {
    // A curve with control points at 1e30: clamped, flattened into a bounded number of
    // edges, and still fills the target (it covers it) without hanging.
    Path p;
    p.MoveTo({-1e30f, -1e30f});
    p.CubicTo({1e30f, -1e30f}, {1e30f, 1e30f}, {-1e30f, 1e30f});
    p.Close();
    const Outline outline = Outline::Build(p, {}, 0.2f);
    EXPECT_LE(outline.Edges().size(), 600u);
    AlphaMask mask;
    mask.Resize(32, 32);
    FillOutline(mask, outline, FillRule::NonZero, 1.0f, mask.Bounds());
    EXPECT_EQ(mask.Row(16)[16], 255);
}

TEST(RasterFill, CurvesOutsideTheClipBecomeSingleEdges) {
    // A circle of 400 px far to the right of a 64 px clip: one edge per cubic instead of
    // hundreds, and a circle left of the clip still paints nothing (its winding cancels).
    Path circle;
    const float k = 0.5523f * 200, cx = 5000, cy = 30;
    circle.MoveTo({cx, cy - 200});
    circle.CubicTo({cx + k, cy - 200}, {cx + 200, cy - k}, {cx + 200, cy});
    circle.CubicTo({cx + 200, cy + k}, {cx + k, cy + 200}, {cx, cy + 200});
    circle.CubicTo({cx - k, cy + 200}, {cx - 200, cy + k}, {cx - 200, cy});
    circle.CubicTo({cx - 200, cy - k}, {cx - k, cy - 200}, {cx, cy - 200});
    const IntRect clip{0, 0, 64, 64};
    EXPECT_LE(Outline::Build(circle, {}, 0.2f, clip).Edges().size(), 4u);
    EXPECT_GT(Outline::Build(circle, {}, 0.2f).Edges().size(), 40u);

    const Outline left = Outline::Build(circle, Matrix::Translate(-10000, 0), 0.2f, clip);
    AlphaMask mask;
    mask.Resize(64, 64);
    FillOutline(mask, left, FillRule::NonZero, 1.0f, clip);
    for (uint8_t a : mask.alpha) ASSERT_EQ(a, 0);
}

TEST(RasterFill, ContainsFollowsTheFillRule) {
    const Outline star = Outline::Build(testing::PathFromPolygon(Star({32, 33}, 29.3f)), {}, 0.2f);
    EXPECT_TRUE(star.Contains({32, 33}, FillRule::NonZero));
    EXPECT_FALSE(star.Contains({32, 33}, FillRule::EvenOdd));
    EXPECT_TRUE(star.Contains({32, 8}, FillRule::EvenOdd));  // in the top point
    EXPECT_FALSE(star.Contains({2, 2}, FillRule::NonZero));
}

// Fills of one outline that repeat a fill keep its coverage and replay it: every fill,
// whatever came before it, must give the pixels a freshly built outline gives.
struct FillTarget {
    const char* name;
    void (*fill)(const Outline&, FillMemory*, FillRule, float opacity, const IntRect& clip, std::vector<uint32_t>& out);
};

Bitmap Backdrop() {
    Bitmap b;
    b.Resize(64, 64);
    for (size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = i % 3 ? 0x80402010u : 0u;
    return b;
}

const FillTarget kFillTargets[] = {
    {"mask",
     [](const Outline& o, FillMemory* m, FillRule rule, float opacity, const IntRect& clip,
        std::vector<uint32_t>& out) {
         AlphaMask mask;
         mask.Resize(64, 64);
         mask.Clear(40);
         FillOutline(mask, o, rule, opacity, clip, m);
         out.assign(mask.alpha.begin(), mask.alpha.end());
     }},
    {"translucent colour",
     [](const Outline& o, FillMemory* m, FillRule rule, float opacity, const IntRect& clip,
        std::vector<uint32_t>& out) {
         Bitmap b = Backdrop();
         Paint paint;
         paint.color = {0.2f, 0.9f, 0.4f, 0.7f};
         FillOutline(b, o, rule, paint, opacity, clip, m);
         out.assign(b.pixels.begin(), b.pixels.end());
     }},
    {"gradient",
     [](const Outline& o, FillMemory* m, FillRule rule, float opacity, const IntRect& clip,
        std::vector<uint32_t>& out) {
         Bitmap b = Backdrop();
         Paint paint;
         paint.kind = Paint::Kind::Radial;
         paint.start = {30, 30};
         paint.end = {60, 40};
         paint.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}};
         FillOutline(b, o, rule, paint, opacity, clip, m);
         out.assign(b.pixels.begin(), b.pixels.end());
     }},
};

struct FillCall {
    FillRule rule;
    float opacity;
    IntRect clip;
};

TEST(RasterFill, RepeatedFillsDrawAsAFreshOutlineDoes) {
    const IntRect all{0, 0, 64, 64}, part{5, 9, 50, 41};
    // Fills alike long enough to keep and replay coverage, then each way one can differ
    // from the last (rule, opacity, area), and back.
    std::vector<FillCall> calls(6, {FillRule::NonZero, 1.0f, all});
    for (const FillCall& change : {FillCall{FillRule::EvenOdd, 1.0f, all}, FillCall{FillRule::NonZero, 0.6f, all},
                                   FillCall{FillRule::NonZero, 1.0f, part}}) {
        calls.insert(calls.end(), 4, change);
        calls.insert(calls.end(), 4, {FillRule::NonZero, 1.0f, all});
    }
    for (const FillCase& c : Cases()) {
        const Path path = testing::PathFromPolygon(c.poly);
        const Outline outline = Outline::Build(path, c.matrix, 0.2f);
        FillMemory memory;
        std::vector<uint32_t> got, want;
        for (size_t i = 0; i < calls.size(); ++i) {
            const FillCall& call = calls[i];
            const FillTarget& target = kFillTargets[i % std::size(kFillTargets)];  // the tape serves any target
            target.fill(outline, &memory, call.rule, call.opacity, call.clip, got);
            target.fill(Outline::Build(path, c.matrix, 0.2f), nullptr, call.rule, call.opacity, call.clip, want);
            ASSERT_EQ(got, want) << c.name << ", fill " << i << " into " << target.name;
            if (i == 5 && !outline.IsRectangle() && !outline.IsRing()) {
                EXPECT_GT(memory.KeptBytes(), 0u) << c.name;
            }
        }
    }
}

TEST(RasterFill, KeptCoverageStaysWithinItsBudget) {
    // A jagged disc as large as the target: every row has coverage bytes at both sides.
    Polygon disc(1);
    for (int i = 0; i < 720; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 360, r = i % 2 ? 470.0f : 490.0f;
        disc[0].push_back({500 + r * std::cos(a), 500 + r * std::sin(a)});
    }
    const Path path = testing::PathFromPolygon(disc);
    AlphaMask mask;
    mask.Resize(1000, 1000);
    std::vector<Outline> outlines;
    std::deque<FillMemory> memories;
    size_t kept = 0, keeping = 0;
    for (int i = 0; i < 200 && keeping == outlines.size(); ++i) {
        outlines.push_back(Outline::Build(path, Matrix::Translate(static_cast<float>(i) / 256, 0), 0.2f));
        FillMemory& memory = memories.emplace_back();
        for (int fill = 0; fill < 3; ++fill)
            FillOutline(mask, outlines.back(), FillRule::NonZero, 1.0f, mask.Bounds(), &memory);
        kept += memory.KeptBytes();
        keeping += memory.KeptBytes() > 0;
    }
    EXPECT_LT(keeping, outlines.size()) << "the budget never ran out";
    EXPECT_GT(keeping, 0u);
    EXPECT_LE(kept, kKeptCoverageBudget);
    // The outline past the budget still draws right, and what is let go can be kept again.
    AlphaMask fresh, replayed;
    fresh.Resize(1000, 1000);
    replayed.Resize(1000, 1000);
    FillOutline(fresh, Outline::Build(path, Matrix::Translate(static_cast<float>(outlines.size() - 1) / 256, 0), 0.2f),
                FillRule::NonZero, 1.0f, fresh.Bounds());
    FillOutline(replayed, outlines.back(), FillRule::NonZero, 1.0f, replayed.Bounds(), &memories.back());
    EXPECT_EQ(replayed.alpha, fresh.alpha);
    memories.clear();
    const Outline again = Outline::Build(path, {}, 0.2f);
    FillMemory memory;
    for (int fill = 0; fill < 3; ++fill) FillOutline(mask, again, FillRule::NonZero, 1.0f, mask.Bounds(), &memory);
    EXPECT_GT(memory.KeptBytes(), 0u);
}

}  // namespace
}  // namespace movie
