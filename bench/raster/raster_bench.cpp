// Micro benchmarks of the rasterizer at 603x295 and 1206x590 (argument 1 and 2:
// the scale of the shapes, drawn in a 603x295 design space). Not a test: run
// build/native/bin/raster_bench and compare before/after a change.
#include "movie/Composite.h"
#include "movie/Dash.h"
#include "movie/Flatten.h"
#include "movie/Rasterizer.h"
#include "movie/Stroke.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace movie {
namespace {

// Times single rasterizer steps on fixed shapes. The fill benchmarks flatten their outline before
// the timed loop, so only the pixel work counts. The stroke, dash and outside-clip ones build
// theirs inside it, so that cost counts too. Shapes stay in 603x295 design units, and the
// benchmark argument reaches them as a scale, through Target or a matrix. The target bitmap is not
// cleared between iterations, so a pass draws onto the result of the one before.
constexpr int kWidth = 603, kHeight = 295;

Path Circle(Point c, float r) {
    // A cubic with its handles 0.5522847 r from the end points comes very close to a quarter
    // circle. For r = 140 the handles are about 77.3 long.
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

Path Star() {
    Path p;
    for (int i = 0; i < 5; ++i) {
        // Each step turns 4π/5, or 144 degrees, so the line joins every second tip and crosses
        // itself. The -π/2 puts the first tip at (300, 10).
        const float a = static_cast<float>(i) * 4 * 3.14159265f / 5 - 3.14159265f / 2;
        const Point q{300 + 140 * std::cos(a), 150 + 140 * std::sin(a)};
        if (i == 0)
            p.MoveTo(q);
        else
            p.LineTo(q);
    }
    p.Close();
    return p;
}

// A limb-like open curve, as the dancing figure's strokes are.
Path Wave() {
    Path p;
    p.MoveTo({40, 200});
    p.CubicTo({140, 40}, {240, 280}, {340, 120});
    p.CubicTo({400, 30}, {500, 260}, {570, 90});
    return p;
}

// The drawing surface and scale shared by the benchmarks that write pixels. It reads range(0), so
// a benchmark that uses it must be registered with an Arg. Scale 2 gives a 1206x590 bitmap,
// matching the doubled shapes.
struct Target {
    explicit Target(const benchmark::State& state) {
        scale = static_cast<float>(state.range(0));
        toDevice = Matrix::Scale(scale, scale);
        bitmap.Resize(static_cast<int>(kWidth * scale), static_cast<int>(kHeight * scale));
        bitmap.Clear(0xffffffffu);
    }
    float scale;
    Matrix toDevice;
    Bitmap bitmap;
};

Paint Solid(float alpha) {
    Paint p;
    p.color = {0.9f, 0.3f, 0.1f, alpha};
    return p;
}

void Fill(benchmark::State& state, const Path& path, const Paint& paint, FillRule rule) {
    Target t(state);
    // Built once, outside the loop: flattening has its own benchmark in BuildCircleOutline and
    // would blur the fill time here.
    const Outline outline = Outline::Build(path, t.toDevice, kFlattenTolerance);
    for (auto _ : state) {
        FillOutline(t.bitmap, outline, rule, paint, 1.0f, t.bitmap.Bounds());
        // Makes the compiler treat the pixels as read, so it cannot drop drawing whose result is
        // never used.
        benchmark::ClobberMemory();
    }
    // Items are the pixels of the bounding box, not the covered ones. The circle of radius 140
    // counts about 280 x 280 = 78400 per pass at scale 1, though its area is about 61600.
    state.SetItemsProcessed(state.iterations() * outline.Bounds().Width() * outline.Bounds().Height());
}

void FillCircleOpaque(benchmark::State& state) { Fill(state, Circle({300, 148}, 140), Solid(1), FillRule::NonZero); }
void FillCircleTranslucent(benchmark::State& state) {
    Fill(state, Circle({300, 148}, 140), Solid(0.6f), FillRule::NonZero);
}
// The middle of the star is wound twice, so the even-odd rule leaves it empty where NonZero would
// fill it.
void FillStarEvenOdd(benchmark::State& state) { Fill(state, Star(), Solid(1), FillRule::EvenOdd); }

void FillLinearGradient(benchmark::State& state) {
    Paint p;
    p.kind = Paint::Kind::Linear;
    // The ramp runs from 300 - 140 to 300 + 140, exactly the width of the circle, so all the stops
    // are in use.
    p.start = {160, 0};
    p.end = {440, 0};
    p.stops = {{0, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 0.5f}}, {1, {0, 0, 1, 1}}};
    // Must be the same scale as Target::toDevice. Otherwise the ramp would keep its design size
    // while the circle doubles at argument 2.
    p.gradientToDevice = Matrix::Scale(static_cast<float>(state.range(0)), static_cast<float>(state.range(0)));
    Fill(state, Circle({300, 148}, 140), p, FillRule::NonZero);
}

void FillRadialGradient(benchmark::State& state) {
    Paint p;
    p.kind = Paint::Kind::Radial;
    // The gradient starts at the centre of the circle and ends on its edge, 140 to the right.
    p.start = {300, 148};
    p.end = {440, 148};
    p.highlightLength = 0.4f;
    p.highlightAngle = 30;
    p.stops = {{0, {1, 1, 1, 1}}, {1, {0, 0, 0.5f, 1}}};
    p.gradientToDevice = Matrix::Scale(static_cast<float>(state.range(0)), static_cast<float>(state.range(0)));
    Fill(state, Circle({300, 148}, 140), p, FillRule::NonZero);
}

// Sixty small shapes: the digits and details of a clock face.
void FillManySmallCircles(benchmark::State& state) {
    Target t(state);
    std::vector<Outline> outlines;
    // Fifteen columns 38 apart and four rows 60 apart. i / 15 is an integer division that gives
    // the row: i = 59 lands at (552, 220), which with radius 14 is still inside 603x295.
    for (int i = 0; i < 60; ++i)
        outlines.push_back(Outline::Build(
            Circle({20.0f + static_cast<float>(i % 15) * 38, 40.0f + static_cast<float>(i / 15) * 60}, 14), t.toDevice,
            kFlattenTolerance));
    const Paint paint = Solid(1);
    for (auto _ : state) {
        for (const Outline& o : outlines) FillOutline(t.bitmap, o, FillRule::NonZero, paint, 1.0f, t.bitmap.Bounds());
        benchmark::ClobberMemory();
    }
}

void BuildCircleOutline(benchmark::State& state) {
    const Path circle = Circle({300, 148}, 140);
    const Matrix m = Matrix::Scale(static_cast<float>(state.range(0)), static_cast<float>(state.range(0)));
    // The outline is not drawn, so DoNotOptimize is what keeps the build from being removed.
    for (auto _ : state) benchmark::DoNotOptimize(Outline::Build(circle, m, kFlattenTolerance));
}

// Stroke outline + flatten + fill, as a frame with an animated stroke does.
void StrokeWave(benchmark::State& state) {
    Target t(state);
    const Path wave = Wave();
    const StrokeStyle style{12, LineCap::Round, LineJoin::Round};
    const Paint paint = Solid(1);
    for (auto _ : state) {
        // The stroke is outlined in design units and enlarged afterwards, so the tolerance is
        // divided by the scale first. At scale 2 half the tolerance grows back to the full one in
        // device pixels.
        const Path outline = StrokeOutline(wave, style, kFlattenTolerance / t.scale);
        FillOutline(t.bitmap, Outline::Build(outline, t.toDevice, kFlattenTolerance), FillRule::NonZero, paint, 1.0f,
                    t.bitmap.Bounds());
        benchmark::ClobberMemory();
    }
}

void DashedStrokeWave(benchmark::State& state) {
    Target t(state);
    const Path wave = Wave();
    const StrokeStyle style{6, LineCap::Butt, LineJoin::Miter};
    const Paint paint = Solid(1);
    for (auto _ : state) {
        // Dashing has to come before StrokeOutline, which turns the line into the outline of an
        // area. The dash lengths are design units, so they grow with the scale.
        const Path dashed = DashPath(wave, {20, 10}, 5);
        const Path outline = StrokeOutline(dashed, style, kFlattenTolerance / t.scale);
        FillOutline(t.bitmap, Outline::Build(outline, t.toDevice, kFlattenTolerance), FillRule::NonZero, paint, 1.0f,
                    t.bitmap.Bounds());
        benchmark::ClobberMemory();
    }
}

void CompositeLayer(benchmark::State& state) {
    Target t(state);
    Bitmap layer;
    layer.Resize(t.bitmap.width, t.bitmap.height);
    // The layer is drawn once, before the loop, so only the compositing is timed.
    FillOutline(layer, Outline::Build(Circle({300, 148}, 140), t.toDevice, kFlattenTolerance), FillRule::NonZero,
                Solid(1), 1.0f, layer.Bounds());
    for (auto _ : state) {
        CompositeOver(t.bitmap, layer, 0.5f, t.bitmap.Bounds());
        benchmark::ClobberMemory();
    }
}

// Far outside the target: must cost next to nothing.
void FillOutsideClip(benchmark::State& state) {
    Target t(state);
    const IntRect clip = t.bitmap.Bounds();
    const Path far = Circle({-5000, 148}, 2000);
    const Paint paint = Solid(1);
    for (auto _ : state) {
        // The clip goes to Outline::Build as well as to the fill. The circle spans x from -7000 to
        // -3000 at scale 1, wholly left of the bitmap.
        FillOutline(t.bitmap, Outline::Build(far, t.toDevice, kFlattenTolerance, clip), FillRule::NonZero, paint, 1.0f,
                    clip);
        benchmark::ClobberMemory();
    }
}

// The arguments become state.range(0), the scale. A benchmark registered without them has no
// range(0) to read.
#define SIZES Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)
BENCHMARK(FillCircleOpaque)->SIZES;
BENCHMARK(FillCircleTranslucent)->SIZES;
BENCHMARK(FillStarEvenOdd)->SIZES;
BENCHMARK(FillLinearGradient)->SIZES;
BENCHMARK(FillRadialGradient)->SIZES;
BENCHMARK(FillManySmallCircles)->SIZES;
BENCHMARK(BuildCircleOutline)->SIZES;
BENCHMARK(StrokeWave)->SIZES;
BENCHMARK(DashedStrokeWave)->SIZES;
BENCHMARK(CompositeLayer)->SIZES;
BENCHMARK(FillOutsideClip)->SIZES;

}  // namespace
}  // namespace movie

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
