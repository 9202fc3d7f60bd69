// Hostile geometry through every stage (outline, stroke, dash, trim, fill): it must
// neither crash nor hang nor write outside the target. Random paths with extreme,
// infinite and NaN coordinates; runs under the asan preset as well.
#include "movie/Composite.h"
#include "movie/Dash.h"
#include "movie/Rasterizer.h"
#include "movie/Stroke.h"
#include "movie/Trim.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace movie {
namespace {

// One call in ten returns one of the twelve special values, the rest a plain number from -300 to
// 300, so that most paths still have ordinary edges near the target. The index range 0 to 11 has
// to follow the length of the table.
float NastyFloat(std::mt19937& rng) {
    // The last two entries sit where floats run out of precision: at 2^22 neighbours are 0.5
    // apart, and 16777217 (2^24 + 1) is stored as 16777216.
    static const float kSpecial[] = {0.0f,
                                     -0.0f,
                                     1e-30f,
                                     1e30f,
                                     -1e30f,
                                     3.4e38f,
                                     -3.4e38f,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     4194304.5f,
                                     16777217.0f};
    std::uniform_int_distribution<int> pick(0, 9);
    if (pick(rng) == 0) return kSpecial[std::uniform_int_distribution<int>(0, 11)(rng)];
    return std::uniform_real_distribution<float>(-300, 300)(rng);
}

// Verbs come in any order, so a path may be empty, start with a line, a curve or a close, or close
// twice running.
Path RandomPath(std::mt19937& rng) {
    Path p;
    const int n = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < n; ++i) {
        const Point a{NastyFloat(rng), NastyFloat(rng)};
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0:
            p.MoveTo(a);
            break;
        case 1:
            p.LineTo(a);
            break;
        case 2:
            p.CubicTo({NastyFloat(rng), NastyFloat(rng)}, {NastyFloat(rng), NastyFloat(rng)}, a);
            break;
        default:
            p.Close();
            break;
        }
    }
    return p;
}

// The fixed seed lets a failing iteration be repeated with the same build. Apart from the size
// check, the result is simply getting to the end. Bitmap and mask are reused throughout, without
// clearing.
TEST(RasterRobustness, RandomHostilePathsThroughEveryStage) {
    std::mt19937 rng(1234);
    Bitmap bitmap;
    bitmap.Resize(64, 48);
    AlphaMask mask;
    mask.Resize(64, 48);
    const uint32_t guard = 0x12345678u;
    for (int i = 0; i < 3000; ++i) {
        const Path path = RandomPath(rng);
        Matrix m = Matrix::Rotate(NastyFloat(rng)).Then(Matrix::Translate(20, 20));
        // Breaks the pure rotation, so that skewed, singular and non-finite matrices occur too.
        if (i % 7 == 0) m.a = NastyFloat(rng);
        // Cap and join step through all nine pairs every nine iterations: i = 5 gives cap 2 and
        // join 1.
        const StrokeStyle style{std::uniform_real_distribution<float>(0, 40)(rng), static_cast<LineCap>(i % 3),
                                static_cast<LineJoin>((i / 3) % 3), NastyFloat(rng)};
        const Path stroked = StrokeOutline(path, style, i % 5 == 0 ? NastyFloat(rng) : 0.1f);
        const Path dashed = DashPath(path, {NastyFloat(rng), NastyFloat(rng), NastyFloat(rng)}, NastyFloat(rng));
        const Path trimmed = TrimPath(path, NastyFloat(rng), NastyFloat(rng));
        Paint paint;
        paint.kind = static_cast<Paint::Kind>(i % 3);
        paint.start = {NastyFloat(rng), NastyFloat(rng)};
        paint.end = {NastyFloat(rng), NastyFloat(rng)};
        paint.highlightLength = NastyFloat(rng);
        // The second offset is often below the first one's 0, or NaN, so the stops may be out of
        // order.
        paint.stops = {{0, {1, 0, 0, 1}}, {NastyFloat(rng), {0, 1, 0, 0.5f}}};
        paint.gradientToDevice = m;
        // Left can pass the right edge of 60, which makes the clip empty or inverted; top and
        // bottom lie outside the 48 rows.
        const IntRect clip{std::uniform_int_distribution<int>(-10, 70)(rng), -5, 60, 100};
        for (const Path* p : {&path, &stroked, &dashed, &trimmed}) {
            // Odd iterations build the whole outline, leaving all clipping to the fills; even ones
            // clip while building as well.
            const Outline o = i % 2 ? Outline::Build(*p, m, 0.2f) : Outline::Build(*p, m, NastyFloat(rng), clip);
            FillOutline(bitmap, o, static_cast<FillRule>(i % 2), paint, NastyFloat(rng), clip);
            FillOutline(mask, o, FillRule::NonZero, 1.0f, clip);
            (void)o.Contains({NastyFloat(rng), NastyFloat(rng)}, FillRule::EvenOdd);
        }
        (void)PathLength(path);
        ASSERT_EQ(bitmap.pixels.size(), 64u * 48u);
        bitmap.pixels[0] = guard;  // the fills never resize or reallocate the target
    }
    SUCCEED();
}

// The triangle lies far to the left yet spans all sixteen rows, so its height alone doesn't rule
// it out: near y = 0 its edges cross at about x = -3.75e6 and -3.5e6, and their windings must
// cancel before the first pixel.
TEST(RasterRobustness, OutlineFarAwayTouchesNothing) {
    Path p;
    p.MoveTo({-4e6f, -4e6f});
    p.LineTo({-3e6f, 4e6f});
    p.LineTo({-3.5e6f, 4e6f});
    p.Close();
    Bitmap b;
    b.Resize(16, 16);
    Paint paint;
    FillOutline(b, Outline::Build(p, {}, 0.2f), FillRule::NonZero, paint, 1, b.Bounds());
    for (uint32_t px : b.pixels) ASSERT_EQ(px, 0u);
}

}  // namespace
}  // namespace movie
