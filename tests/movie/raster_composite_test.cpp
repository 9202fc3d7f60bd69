// Compositing with known premultiplied values: layer opacity, masks, mattes and
// the mask boolean ops.
#include "movie/Composite.h"
#include "movie/Rasterizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace movie {
namespace {

// Builds a closed rectangle from its left, top, right and bottom edges. The corners always run in
// the same order, so overlapping rectangles wind the same way when their edges are given in
// ascending order.
Path Rect(float l, float t, float r, float b) {
    Path p;
    p.MoveTo({l, t});
    p.LineTo({r, t});
    p.LineTo({r, b});
    p.LineTo({l, b});
    p.Close();
    return p;
}

// Compares channel by channel, since a tolerance on the packed number would mean nothing: one step
// of red changes it by 0x10000, one step of blue by 1. A mismatch prints both whole pixels in hex
// and lets the test go on.
void ExpectArgbNear(uint32_t got, uint32_t want, int tolerance, const char* what) {
    for (int shift : {24, 16, 8, 0}) {
        const int g = static_cast<int>((got >> shift) & 0xff), w = static_cast<int>((want >> shift) & 0xff);
        EXPECT_NEAR(g, w, tolerance) << what << std::hex << ": got " << got << " want " << want;
    }
}

// Both shapes go into the layer fully opaque, so columns 20 to 29, where they overlap, hold the
// same red as the rest. The opacity is applied once, in the composite: half red over white keeps
// red at 255 and brings green and blue to about 128, in column 10 (one shape) and column 25 (both)
// alike.
TEST(Composite, GroupOpacityThroughALayerHidesTheOverlap) {
    Paint red;
    red.color = {1, 0, 0, 1};
    const Outline a = Outline::Build(Rect(0, 0, 30, 20), {}, 0.2f);
    const Outline b = Outline::Build(Rect(20, 0, 50, 20), {}, 0.2f);

    Bitmap background;
    background.Resize(50, 20);
    background.Clear(0xffffffffu);
    Bitmap layer;
    layer.Resize(50, 20);
    FillOutline(layer, a, FillRule::NonZero, red, 1, layer.Bounds());
    FillOutline(layer, b, FillRule::NonZero, red, 1, layer.Bounds());
    CompositeOver(background, layer, 0.5f, background.Bounds());
    ExpectArgbNear(background.Row(10)[10], 0xffff8080u, 1, "single");
    EXPECT_EQ(background.Row(10)[25], background.Row(10)[10]) << "overlap drawn through the layer";

    // Drawing each shape with the opacity shows the overlap darker: what the layer avoids.
    Bitmap direct;
    direct.Resize(50, 20);
    direct.Clear(0xffffffffu);
    FillOutline(direct, a, FillRule::NonZero, red, 0.5f, direct.Bounds());
    FillOutline(direct, b, FillRule::NonZero, red, 0.5f, direct.Bounds());
    // Here the second fill blends over the result of the first, so green and blue in column 25
    // fall from 255 to about 128 and then to about 64, while column 10 stops at 128.
    EXPECT_NE(direct.Row(10)[25], direct.Row(10)[10]);
}

// Offscreen buffers as large as their content: fills, masks, mattes and the composite
// through buffers that cover only a part of the target give exactly the pixels that
// target-sized buffers give, and nothing outside their part.
TEST(Composite, PartialBuffersMatchWholeOnes) {
    Paint red, blue;
    red.color = {1, 0, 0, 1};
    blue.color = {0, 0, 1, 0.8f};
    const Outline shape = Outline::Build(Rect(7.3f, 5.6f, 40.2f, 27.9f), {}, 0.2f);
    const Outline hole = Outline::Build(Rect(12.5f, 9.1f, 30.7f, 20.4f), {}, 0.2f);
    const Outline matteShape = Outline::Build(Rect(3.2f, 3.2f, 33.8f, 24.6f), {}, 0.2f);
    const IntRect area{6, 5, 41, 29};
    // Runs one fixed chain of fills, mask steps, matte and composite, and returns the target. Only
    // the size of the four offscreen buffers depends on the flag; every call gets the same area in
    // target coordinates, so a partial buffer has to map those coordinates to its own storage.
    auto draw = [&](bool partial) {
        Bitmap target;
        target.Resize(50, 40);
        target.Clear(0xff204060u);
        Bitmap layer, matte;
        AlphaMask acc, one;
        if (partial) {
            layer.Reset(area);
            matte.Reset(area);
            // The accumulated mask has to start at 255, the neutral value for Intersect; from 0
            // the layer would be multiplied away. The single mask starts at 0 because a fill adds
            // coverage to what is there.
            acc.Reset(area, 255);
            one.Reset(area, 0);
        } else {
            layer.Resize(50, 40);
            matte.Resize(50, 40);
            acc.Resize(50, 40);
            acc.Clear(255);
            one.Resize(50, 40);
        }
        FillOutline(layer, shape, FillRule::NonZero, red, 1.0f, area);
        FillOutline(layer, hole, FillRule::NonZero, blue, 1.0f, area);
        FillOutline(one, hole, FillRule::NonZero, 1.0f, area);
        // The order matters: halving and then inverting gives about half coverage inside the hole
        // and 255 outside it. Inverting first would give 0 inside and half outside.
        ScaleMask(one, 0.5f, area);
        InvertMask(one, area);
        CombineMask(acc, one, MaskOp::Intersect, area);
        MultiplyByMask(layer, acc, area);
        FillOutline(matte, matteShape, FillRule::NonZero, red, 0.7f, area);
        ApplyMatte(layer, matte, MatteMode::Alpha, area);
        CompositeOver(target, layer, 0.9f, area);
        return target;
    };
    const Bitmap whole = draw(false), partial = draw(true);
    // Compares the whole 50 by 40 targets, so a stray write outside the area fails as well as a
    // wrong pixel inside it.
    EXPECT_EQ(partial.pixels, whole.pixels);
    // Keeps two untouched targets from passing as equal. Pixel (10, 10) lies in the shape and in
    // the matte but left of the hole, so the red must have changed it.
    EXPECT_NE(whole.pixels[static_cast<size_t>(10 * 50 + 10)], 0xff204060u);  // something was drawn
    Bitmap small;
    small.Reset(area);
    // Bounds stay in target coordinates, while the storage is only 41 - 6 = 35 by 29 - 5 = 24
    // pixels.
    EXPECT_EQ(small.Bounds().left, 6);
    EXPECT_EQ(small.Bounds().bottom, 29);
    EXPECT_EQ(small.pixels.size(), static_cast<size_t>(35 * 24));
}

TEST(Composite, OverWithKnownValues) {
    Bitmap dst, src;
    dst.Resize(3, 1);
    src.Resize(3, 1);
    dst.Clear(0xff0000ffu);
    // Source colours are premultiplied. The first has alpha 128 and red 64: red is added as it is,
    // and the blue beneath keeps 255 * 127 / 255 = 127, or 0x7f. The opaque second pixel replaces
    // the target, and the clear third leaves it.
    src.pixels = {0x80400000u, 0xff00ff00u, 0};
    CompositeOver(dst, src, 1, dst.Bounds());
    ExpectArgbNear(dst.pixels[0], 0xff40007fu, 1, "half-transparent over opaque");
    EXPECT_EQ(dst.pixels[1], 0xff00ff00u);
    EXPECT_EQ(dst.pixels[2], 0xff0000ffu);
    dst.Clear(0);
    src.pixels = {0xff00ff00u, 0xff00ff00u, 0xff00ff00u};
    // The area reaches past the 3 by 1 bitmaps, so the composite has to clip it to them. Column 0
    // lies outside and stays clear.
    CompositeOver(dst, src, 0.25f, IntRect{1, 0, 9, 9});
    EXPECT_EQ(dst.pixels[0], 0u);  // outside the area
    ExpectArgbNear(dst.pixels[1], 0x40004000u, 1, "quarter opacity");
}

// Random premultiplied pixels, with runs of transparent ones and of opaque ones.
std::vector<uint32_t> RandomPixels(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> px(n);
    for (size_t i = 0; i < n; ++i) {
        // Kinds change every eight pixels: clear, opaque, then random alpha, and round again.
        // Pixels 0 to 7 are clear, 8 to 15 opaque, 16 to 23 mixed.
        const int kind = static_cast<int>((i / 8) % 3);
        const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : static_cast<uint32_t>(rng() % 256);
        // No channel may exceed alpha in a premultiplied pixel, hence the remainder by a + 1,
        // which gives 0 to a inclusive.
        const auto ch = [&] { return a == 0 ? 0u : static_cast<uint32_t>(rng() % (a + 1)); };
        px[i] = (a << 24) | (ch() << 16) | (ch() << 8) | ch();
    }
    return px;
}

TEST(Composite, WideRowsMatchThePerPixelFormula) {
    // Long rows go through the four- and eight-pixel paths; each pixel must equal the
    // scalar formula of Bitmap.h.
    std::mt19937 rng(7);
    const int w = 203;
    for (const auto& [opacity, wide] : {std::pair{1.0f, false}, {1.0f, true}, {0.37f, false}, {0.37f, true}}) {
        // The switch outlasts the call and returns the setting now in force. If that is not the
        // one asked for, the pass is skipped, as it would only repeat the narrow one.
        if (AllowWideInstructions(wide) != wide) continue;  // a processor without them
        Bitmap dst, src;
        dst.Resize(w, 2);
        src.Resize(w, 2);
        dst.pixels = RandomPixels(rng, dst.pixels.size());
        src.pixels = RandomPixels(rng, src.pixels.size());
        // Blending reads the target and overwrites it, so the expected values need a copy of the
        // pixels from before.
        const Bitmap before = dst;
        // Starting at column 3 shifts the blocks against the runs of eight: in the first row,
        // columns 3 to 10 hold five clear source pixels and three opaque ones, so a shortcut for
        // uniform blocks must notice the mix.
        CompositeOver(dst, src, opacity, IntRect{3, 0, w, 2});
        // Opacity becomes a whole factor in which 256 is full strength: 0.37 * 256 + 0.5 = 95.22,
        // cut to 95. The expected pixels match exactly only with this same rounding.
        const uint32_t f = opacity >= 1 ? 256 : static_cast<uint32_t>(opacity * 256 + 0.5f);
        for (size_t i = 0; i < dst.pixels.size(); ++i) {
            const bool inside = i % w >= 3;
            const uint32_t want =
                inside ? pixel::Over(pixel::Scale(src.pixels[i], f), before.pixels[i]) : before.pixels[i];
            ASSERT_EQ(dst.pixels[i], want) << "pixel " << i << " opacity " << opacity << (wide ? " wide" : "");
        }
        // Onto: as over transparent pixels, whatever the target held.
        CompositeOnto(dst, src, opacity, IntRect{3, 0, w, 2});
        // The target still holds the result of the composite before, which must not show through
        // inside the area. Columns 0 to 2 were left alone by both calls, so they still equal the
        // first copy.
        for (size_t i = 0; i < dst.pixels.size(); ++i) {
            const bool inside = i % w >= 3;
            const uint32_t want = inside ? pixel::Over(pixel::Scale(src.pixels[i], f), 0) : before.pixels[i];
            ASSERT_EQ(dst.pixels[i], want) << "onto: pixel " << i << " opacity " << opacity;
        }
    }
    // Puts the wide paths back on for the checks below and for later tests.
    AllowWideInstructions(true);
    Bitmap layer;
    layer.Resize(w, 1);
    layer.pixels = RandomPixels(rng, w);
    // Serves as the expected input for the mask and as the fresh start for each matte mode. At 203
    // pixels, a row is 25 blocks of eight and three left over, so the tail is covered too.
    const Bitmap before = layer;
    AlphaMask mask;
    mask.Resize(w, 1);
    for (int i = 0; i < w; ++i)
        mask.alpha[i] = static_cast<uint8_t>((i / 8) % 3 == 0 ? 0 : (i / 8) % 3 == 1 ? 255 : rng() % 256);
    MultiplyByMask(layer, mask, layer.Bounds());
    for (int i = 0; i < w; ++i)
        ASSERT_EQ(layer.pixels[i], pixel::Scale(before.pixels[i], pixel::Factor(mask.alpha[i]))) << "pixel " << i;
    // Mattes: stretches wholly opaque, wholly clear and mixed, each way round.
    Bitmap matte;
    matte.Resize(w, 1);
    for (int i = 0; i < w; ++i) {
        const uint32_t a = (i / 8) % 3 == 0 ? 0 : (i / 8) % 3 == 1 ? 255 : rng() % 256;
        // Multiplying by 0x010101 copies alpha into the three colour bytes, and the AND then keeps
        // each of them at or below alpha. With alpha 0x80, each colour byte is either 0 or 0x80.
        matte.pixels[i] = a << 24 | (rng() & 0x00ffffffu & (a * 0x010101u));
    }
    for (MatteMode mode : {MatteMode::Alpha, MatteMode::AlphaInverted}) {
        layer.pixels = before.pixels;
        ApplyMatte(layer, matte, mode, layer.Bounds());
        for (int i = 0; i < w; ++i) {
            const uint32_t a = pixel::Alpha(matte.pixels[i]), v = mode == MatteMode::Alpha ? a : 255 - a;
            ASSERT_EQ(layer.pixels[i], pixel::Scale(before.pixels[i], pixel::Factor(v)))
                << "matte mode " << static_cast<int>(mode) << " pixel " << i;
        }
    }
}

TEST(Composite, ClearTouchesOnlyItsArea) {
    for (uint32_t colour : {0u, 0xffffffffu, 0x80402010u}) {
        // One area lies inside the bitmap, one spans full rows, and one starts above and to the
        // left of it. The last must be clipped to columns 0 to 2 of rows 0 and 1.
        for (const IntRect& area : {IntRect{2, 1, 5, 3}, IntRect{0, 1, 7, 3}, IntRect{-4, -4, 3, 2}}) {
            Bitmap b;
            b.Resize(7, 4);
            b.Clear(0x11223344u);
            b.Clear(colour, area);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 7; ++x) {
                    const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                    ASSERT_EQ(b.Row(y)[x], inside ? colour : 0x11223344u) << x << "," << y;
                }
        }
    }
}

// Fills of every length class (memset, the store loops, their edges) from every
// alignment write exactly their pixels, with the widest stores and without them.
TEST(Composite, FillPixelsWritesExactlyItsStretch) {
    // Must differ from every colour tried, or a missed or stray write would go unseen.
    constexpr uint32_t kGuard = 0x11223344u;
    for (bool wide : {false, true}) {
        if (AllowWideInstructions(wide) != wide) continue;  // a processor without them
        for (uint32_t colour : {0u, 0xffffffffu, 0x80402010u})
            for (size_t n :
                 {1u, 3u, 4u, 5u, 7u, 8u, 9u, 31u, 33u, 255u, 511u, 512u, 513u, 518u, 1000u, 2047u, 2048u, 5003u})
                for (size_t offset = 0; offset < 8; ++offset) {
                    // Eight guard pixels lie before the earliest start. With the largest offset,
                    // 7, there are still n + 24 - (8 + 7 + n) = 9 after the stretch, so overruns
                    // on either side land in the buffer and are seen.
                    std::vector<uint32_t> buffer(n + 24, kGuard);
                    FillPixels(buffer.data() + 8 + offset, n, colour);
                    for (size_t i = 0; i < buffer.size(); ++i) {
                        const bool inside = i >= 8 + offset && i < 8 + offset + n;
                        ASSERT_EQ(buffer[i], inside ? colour : kGuard)
                            << "n " << n << " offset " << offset << " at " << i << (wide ? " wide" : "");
                    }
                }
    }
    AllowWideInstructions(true);
}

// A translucent colour, and a stretch of colours, over stretches of every length from
// every alignment, with the widest instructions and without: each pixel as the
// per-pixel formula has it, and nothing beside the stretch touched.
TEST(Composite, OverPixelsAndOverEachPixelFollowTheFormula) {
    std::mt19937 rng(11);
    for (bool wide : {false, true}) {
        if (AllowWideInstructions(wide) != wide) continue;  // a processor without them
        // The colours are premultiplied and run from half-transparent through nearly clear and
        // nearly opaque to wholly clear, which has to leave the pixels as they were.
        for (uint32_t colour : {0x80402010u, 0x01010101u, 0xfe00fe00u, 0u})
            for (size_t n : {1u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 100u})
                for (size_t offset = 0; offset < 8; ++offset) {
                    // Random pixels serve as background and as guard at once, so neighbours are
                    // checked against the copy and not against a fixed value.
                    std::vector<uint32_t> buffer = RandomPixels(rng, n + 24);
                    const std::vector<uint32_t> before = buffer;
                    OverPixels(buffer.data() + 8 + offset, n, colour);
                    for (size_t i = 0; i < buffer.size(); ++i) {
                        const bool inside = i >= 8 + offset && i < 8 + offset + n;
                        ASSERT_EQ(buffer[i], inside ? pixel::Over(colour, before[i]) : before[i])
                            << std::hex << colour << std::dec << " n " << n << " offset " << offset << " at " << i
                            << (wide ? " wide" : "");
                    }
                    // And a stretch of colours (a shaded run), each over its own pixel.
                    const std::vector<uint32_t> colours = RandomPixels(rng, n);
                    // The first call has changed the buffer, and both calls are checked against
                    // the same starting pixels.
                    buffer = before;
                    OverEachPixel(buffer.data() + 8 + offset, colours.data(), n);
                    for (size_t i = 0; i < buffer.size(); ++i) {
                        const bool inside = i >= 8 + offset && i < 8 + offset + n;
                        ASSERT_EQ(buffer[i], inside ? pixel::Over(colours[i - 8 - offset], before[i]) : before[i])
                            << "each: n " << n << " offset " << offset << " at " << i << (wide ? " wide" : "");
                    }
                }
    }
    AllowWideInstructions(true);
}

TEST(Composite, MaskAndMattes) {
    Bitmap layer;
    layer.Resize(4, 1);
    AlphaMask mask;
    mask.Resize(4, 1);
    mask.alpha = {0, 128, 255, 64};
    layer.Clear(0xff804020u);
    MultiplyByMask(layer, mask, layer.Bounds());
    ExpectArgbNear(layer.pixels[0], 0, 0, "mask 0");
    ExpectArgbNear(layer.pixels[1], 0x80402010u, 1, "mask 128");
    EXPECT_EQ(layer.pixels[2], 0xff804020u);

    Bitmap matte;
    matte.Resize(4, 1);
    // Opaque white, opaque black, half-transparent white, opaque mid green.
    matte.pixels = {0xffffffffu, 0xff000000u, 0x80808080u, 0xff008000u};
    struct Case {
        MatteMode mode;
        int expected[4];  // alpha of an opaque white layer after the matte
    };
    // The weight is in 65536ths, with half a unit added to round: (128 * 46871 + 32768) >> 16 =
    // 92. The inverted mode therefore expects 255 - 92 = 163.
    const int green = (0x80 * 46871 + 32768) >> 16;  // Rec.709 green weight
    // Opaque black tells the modes apart: its alpha is 255 but its luma 0. Half-transparent white
    // gives 128 both ways, because luma is taken from the premultiplied channels.
    const Case cases[] = {
        {MatteMode::Alpha, {255, 255, 128, 255}},
        {MatteMode::AlphaInverted, {0, 0, 127, 0}},
        {MatteMode::Luma, {255, 0, 128, green}},
        {MatteMode::LumaInverted, {0, 255, 127, 255 - green}},
    };
    for (const Case& c : cases) {
        // ApplyMatte changes the layer in place, so each mode needs a fresh one. On opaque white,
        // the alpha left over is the matte value itself.
        layer.Clear(0xffffffffu);
        ApplyMatte(layer, matte, c.mode, layer.Bounds());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(static_cast<int>(layer.pixels[i] >> 24), c.expected[i], 1)
                << "mode " << static_cast<int>(c.mode) << " pixel " << i;
    }
}

TEST(Composite, MaskBooleanOps) {
    // s = 0.5 (128), d = 0.75 (191).
    struct Case {
        MaskOp op;
        int expected;
    };
    // With values of 0 to 255, Add is s + d - s * d / 255 = 128 + 191 - 96 = 223, and Subtract is
    // d * (255 - s) / 255 = 95. Intersect is the product, 96. Difference is s + d less twice the
    // product, 127, not the plain distance of 63. Lighten and Darken take the larger and the
    // smaller.
    const Case cases[] = {
        {MaskOp::Add, 223},        {MaskOp::Subtract, 95}, {MaskOp::Intersect, 96},
        {MaskOp::Difference, 127}, {MaskOp::Lighten, 191}, {MaskOp::Darken, 128},
    };
    for (const Case& c : cases) {
        AlphaMask d, s;
        d.Resize(2, 1);
        s.Resize(2, 1);
        d.alpha = {191, 191};
        s.alpha = {128, 128};
        CombineMask(d, s, c.op, IntRect{0, 0, 1, 1});
        EXPECT_NEAR(d.alpha[0], c.expected, 1) << static_cast<int>(c.op);
        EXPECT_EQ(d.alpha[1], 191) << "outside the area";
    }
    AlphaMask m;
    m.Resize(2, 1);
    m.alpha = {200, 10};
    // Inverting turns 200 into 55 and 10 into 245. Halving 245 gives 122.5, so the check below
    // allows for rounding either way.
    InvertMask(m, m.Bounds());
    EXPECT_EQ(m.alpha[0], 55);
    ScaleMask(m, 0.5f, m.Bounds());
    EXPECT_NEAR(m.alpha[1], 122, 1);
}

TEST(Composite, MaskFillIsAUnion) {
    AlphaMask m;
    m.Resize(40, 10);
    FillOutline(m, Outline::Build(Rect(0, 0, 25, 10), {}, 0.2f), FillRule::NonZero, 0.5f, m.Bounds());
    // The second fill meets the first in columns 15 to 24. Column 5 has one fill and column 20
    // both; a plain sum would reach full coverage there, and taking the larger would stay at 128.
    FillOutline(m, Outline::Build(Rect(15, 0, 40, 10), {}, 0.2f), FillRule::NonZero, 0.5f, m.Bounds());
    EXPECT_NEAR(m.Row(5)[5], 128, 1);
    EXPECT_NEAR(m.Row(5)[20], 191, 1);  // 0.5 + 0.5 - 0.25
}

// Every blend mode over one backdrop, worked out by hand from the W3C formulas:
// backdrop (0.6, 0.4, 0.2), source (0.2, 0.6, 0.8), both opaque. Then the same with the
// source at half opacity and over a half-transparent backdrop, where source-over takes
// over from the mode.
TEST(Composite, BlendModesWithKnownValues) {
    struct Case {
        BlendMode mode;
        uint32_t want;
    };
    const Case cases[] = {
        {BlendMode::Multiply, 0xff1f3d29u},   {BlendMode::Screen, 0xffadc2d6u},    {BlendMode::Overlay, 0xff5c7a52u},
        {BlendMode::Darken, 0xff336633u},     {BlendMode::Lighten, 0xff9999ccu},   {BlendMode::ColorDodge, 0xffbfffffu},
        {BlendMode::ColorBurn, 0xff000000u},  {BlendMode::HardLight, 0xff3d85adu}, {BlendMode::SoftLight, 0xff747259u},
        {BlendMode::Difference, 0xff663399u}, {BlendMode::Exclusion, 0xff8f85adu}, {BlendMode::Hue, 0xff3c80a2u},
        {BlendMode::Saturation, 0xffae6115u}, {BlendMode::Color, 0xff2389bcu},     {BlendMode::Luminosity, 0xffa97643u},
        {BlendMode::Add, 0xffccffffu},        {BlendMode::Normal, 0xff3399ccu},
    };
    const auto blend = [](uint32_t backdrop, BlendMode mode, float opacity) {
        Bitmap dst, src;
        dst.Resize(1, 1);
        src.Resize(1, 1);
        dst.pixels[0] = backdrop;
        src.pixels[0] = 0xff3399ccu;
        CompositeBlend(dst, src, opacity, mode, dst.Bounds());
        return dst.pixels[0];
    };
    for (const Case& c : cases) {
        const std::string name = "mode " + std::to_string(static_cast<int>(c.mode));
        ExpectArgbNear(blend(0xff996633u, c.mode, 1), c.want, 1, name.c_str());
        // Nothing beneath: the source as it is, whatever the mode.
        ExpectArgbNear(blend(0, c.mode, 1), 0xff3399ccu, 0, name.c_str());
    }
    // Multiply, red: half the backdrop (0.3) and half the mix (0.06).
    EXPECT_EQ(blend(0xff996633u, BlendMode::Multiply, 0.5f) >> 16 & 0xff, 92u);
    // Over half a backdrop (premultiplied 0.3, 0.2, 0.1): half the source, half the mix.
    ExpectArgbNear(blend(0x804d331au, BlendMode::Multiply, 1), 0xff296b7au, 1, "half backdrop");
}

}  // namespace
}  // namespace movie
