// Paints at known pixels: linear and radial gradients (with a focal point), pad
// spread, merged opacity stops, premultiplied solid colours.
#include "movie/Paint.h"
#include "movie/Rasterizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace movie {
namespace {

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xff); }

// Fills the whole bitmap with the paint through the rasterizer.
Bitmap FillAll(const Paint& paint, int w, int h) {
    Path rect;
    rect.MoveTo({0, 0});
    rect.LineTo({static_cast<float>(w), 0});
    rect.LineTo({static_cast<float>(w), static_cast<float>(h)});
    rect.LineTo({0, static_cast<float>(h)});
    rect.Close();
    Bitmap b;
    b.Resize(w, h);
    FillOutline(b, Outline::Build(rect, {}, 0.2f), FillRule::NonZero, paint, 1.0f, b.Bounds());
    return b;
}

Paint BlackToWhite(Paint::Kind kind, Point start, Point end) {
    Paint p;
    p.kind = kind;
    p.start = start;
    p.end = end;
    p.stops = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
    return p;
}

// Grey level expected for gradient position t (0..1, padded).
int Grey(float t) { return static_cast<int>(std::clamp(t, 0.0f, 1.0f) * 255 + 0.5f); }

TEST(Paint, LinearGradientAtKnownPixels) {
    Paint p = BlackToWhite(Paint::Kind::Linear, {10, 0}, {60, 0});
    p.gradientToDevice = Matrix::Scale(2, 1);  // device 20 .. 120
    const Bitmap b = FillAll(p, 140, 4);
    for (int x : {0, 19, 20, 45, 70, 95, 119, 120, 139}) {
        const float t = (static_cast<float>(x) + 0.5f - 20) / 100;
        EXPECT_NEAR(Channel(b.Row(2)[x], 8), Grey(t), 2) << x;
        EXPECT_EQ(b.Row(2)[x] >> 24, 0xffu);
    }
}

TEST(Paint, RadialGradientAtKnownPixels) {
    const Point c{50.5f, 50.5f};
    const Bitmap b = FillAll(BlackToWhite(Paint::Kind::Radial, c, {c.x + 40, c.y}), 101, 101);
    EXPECT_NEAR(Channel(b.Row(50)[50], 0), 0, 1);
    EXPECT_NEAR(Channel(b.Row(50)[70], 0), Grey(0.5f), 2);
    EXPECT_NEAR(Channel(b.Row(30)[50], 0), Grey(0.5f), 2);
    EXPECT_NEAR(Channel(b.Row(50 + 21)[50 + 21], 0), Grey(29.698f / 40), 2);
    EXPECT_EQ(Channel(b.Row(2)[2], 0), 255);  // outside the circle: padded
}

TEST(Paint, RadialFocalPointIsWhereTheGradientStarts) {
    // Focal point halfway to the right edge of the circle (h = 0.5, angle 0).
    const Point c{50.5f, 50.5f};
    Paint p = BlackToWhite(Paint::Kind::Radial, c, {c.x + 40, c.y});
    p.highlightLength = 0.5f;
    const Bitmap b = FillAll(p, 101, 101);
    EXPECT_NEAR(Channel(b.Row(50)[70], 0), 0, 1);           // the focal point
    EXPECT_NEAR(Channel(b.Row(50)[80], 0), Grey(0.5f), 2);  // halfway to the circle on the right
    EXPECT_NEAR(Channel(b.Row(50)[40], 0), Grey(0.5f), 2);  // halfway to the circle on the left
    EXPECT_NEAR(Channel(b.Row(50)[89], 0), Grey(19.0f / 20), 3);
    // Turned by 90 degrees, the focal point moves below the centre (y grows down).
    p.highlightAngle = 90;
    const Bitmap turned = FillAll(p, 101, 101);
    EXPECT_NEAR(Channel(turned.Row(70)[50], 0), 0, 1);
}

// Rows of every length from every start, shaded eight pixels at a time (where the
// processor can) and four at a time, give the same colours: the wide loops and the
// narrow ones with their tails share one formula.
TEST(Paint, WideAndNarrowShadingAgree) {
    Paint linear = BlackToWhite(Paint::Kind::Linear, {3.3f, 1.7f}, {41.9f, 23.2f});
    linear.stops.insert(linear.stops.begin() + 1, GradientStop{0.4f, {0.9f, 0.2f, 0.1f, 0.5f}});
    Paint radial = BlackToWhite(Paint::Kind::Radial, {20.5f, 9.25f}, {47, 14});
    radial.highlightLength = 0.6f;
    radial.highlightAngle = 35;
    radial.gradientToDevice = Matrix::Rotate(20).Then(Matrix::Scale(1.3f, 0.8f));
    for (const Paint& paint : {linear, radial}) {
        const PaintShader shader(paint);
        for (int count = 1; count <= 40; ++count)
            for (int x = -3; x < 5; ++x) {
                std::vector<uint32_t> rows[2];
                for (bool wide : {false, true}) {
                    AllowWideInstructions(wide);
                    rows[wide].assign(static_cast<size_t>(count), 0);
                    shader.ShadeRow(x, 7, count, rows[wide].data());
                }
                ASSERT_EQ(rows[0], rows[1]) << (paint.kind == Paint::Kind::Linear ? "linear" : "radial") << ", "
                                            << count << " pixels from " << x;
            }
    }
    AllowWideInstructions(true);
}

TEST(Paint, OpacityStopsMergeWithColourStops) {
    const std::vector<GradientStop> colors{{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    const std::vector<OpacityStop> opacities{{0, 1}, {0.5f, 0}, {1, 1}};
    const auto merged = MergeGradientStops(colors, opacities);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_FLOAT_EQ(merged[1].offset, 0.5f);
    EXPECT_FLOAT_EQ(merged[1].color.r, 0.5f);
    EXPECT_FLOAT_EQ(merged[1].color.b, 0.5f);
    EXPECT_FLOAT_EQ(merged[1].color.a, 0);
    EXPECT_FLOAT_EQ(merged[2].color.a, 1);

    Paint p;
    p.kind = Paint::Kind::Linear;
    p.start = {0, 0};
    p.end = {100, 0};
    p.stops = merged;
    const Bitmap b = FillAll(p, 100, 2);
    EXPECT_LE(b.Row(0)[50] >> 24, 3u);         // transparent in the middle
    EXPECT_GE(Channel(b.Row(0)[0], 16), 250);  // red, opaque at the start
    EXPECT_GE(Channel(b.Row(0)[0], 24), 250);
    EXPECT_EQ(b.Row(0)[25] >> 24, Channel(b.Row(0)[25], 16) + Channel(b.Row(0)[25], 0) + 0u)
        << "premultiplied: red + blue add up to alpha between red and blue";
}

TEST(Paint, ReusedTablesFollowTheStops) {
    // Gradient tables are cached by their stops: a change of colour alone, with the
    // same offsets, must still show.
    Paint p = BlackToWhite(Paint::Kind::Linear, {0, 0}, {100, 0});
    for (float red : {1.0f, 0.0f, 1.0f, 0.5f}) {
        p.stops[1].color = {red, 0, 0, 1};
        const Bitmap b = FillAll(p, 100, 1);
        EXPECT_NEAR(Channel(b.Row(0)[99], 16), static_cast<int>(red * 255 * 0.995f + 0.5f), 2) << red;
    }
}

TEST(Paint, SolidColoursArePremultiplied) {
    EXPECT_EQ(PremultipliedArgb({1, 0.5f, 0, 0.5f}), 0x80804000u);
    EXPECT_EQ(PremultipliedArgb({2, -1, 0.5f, 1}), 0xffff0080u);  // clamped
    Paint p;
    p.color = {1, 0, 0, 0.5f};
    const Bitmap b = FillAll(p, 4, 4);
    EXPECT_EQ(b.Row(1)[1], 0x80800000u);
}

TEST(Paint, UnpremultipliedBytesForPng) {
    struct Case {
        uint32_t argb;
        uint8_t rgba[4];
    };
    const Case cases[] = {
        {0xff123456u, {0x12, 0x34, 0x56, 0xff}},
        {0x80400000u, {128, 0, 0, 128}},
        {0x01010101u, {255, 255, 255, 1}},
        {0x00000000u, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t got[4];
        UnpremultiplyToRgba(c.argb, got);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.rgba[i]) << std::hex << c.argb << " byte " << i;
    }
}

TEST(Paint, DegenerateGradientsPaintTheirLastColour) {
    Paint p = BlackToWhite(Paint::Kind::Linear, {5, 5}, {5, 5});
    EXPECT_EQ(FillAll(p, 4, 4).Row(1)[1], 0xffffffffu);
    p.kind = Paint::Kind::Radial;
    EXPECT_EQ(FillAll(p, 4, 4).Row(1)[1], 0xffffffffu);
    p = BlackToWhite(Paint::Kind::Linear, {0, 0}, {10, 0});
    p.gradientToDevice = Matrix::Scale(0, 1);  // singular
    EXPECT_EQ(FillAll(p, 4, 4).Row(1)[1], 0xffffffffu);
    p.stops.clear();
    EXPECT_EQ(FillAll(p, 4, 4).Row(1)[1], 0u);  // nothing to draw
}

}  // namespace
}  // namespace movie
