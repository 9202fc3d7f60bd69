// Filling outlines (see Rasterizer.h): the coverage tapes that replay a fill, and the
// compositing sinks that take the scan converter's coverage. Outlines are built in
// Outline.cpp, their coverage worked out in ScanConverter.h.
#include "movie/Rasterizer.h"

#include "movie/ScanConverter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

namespace movie {

using scan::RasterizeRectangle;
using scan::RasterizeRing;
using scan::ScanConvert;
using scan::Scratch;
using scan::ThreadScratch;

// What one fill of an outline handed the compositor, in order: runs of one coverage
// and stretches of coverage bytes. Replayed, it composites exactly as that fill did.
struct CoverageTape {
    struct Op {
        int32_t y, x, n;
        int32_t value;  // a run's coverage, or for a stretch -1 - its first byte in `bytes`
    };
    std::vector<Op> ops;
    std::vector<uint8_t> bytes;
    std::size_t counted = 0;  // against the budget
    bool givenUp = false;     // it did not fit

    std::size_t Size() const { return ops.size() * sizeof(Op) + bytes.size(); }

    template <typename Sink> void Replay(Sink& sink) const {
        for (const Op& op : ops) {
            if (op.value >= 0)
                sink.Run(op.y, op.x, op.n, static_cast<uint8_t>(op.value));
            else
                sink.Span(op.y, op.x, op.n, bytes.data() + (-1 - static_cast<std::ptrdiff_t>(op.value)));
        }
    }

    // For a fill remembered by `m`: its tape to replay (ops not empty) or to record this
    // fill onto (empty), or null when the fill differs from the last one or a tape was given up.
    static CoverageTape* For(FillMemory& m, FillRule rule, const IntRect& area, float scale);
    // After recording: keeps the tape, or gives it up when it did not fit the budget.
    static void Recorded(CoverageTape& tape, bool complete);
};

namespace {

std::atomic<std::size_t> g_tapeBytes{0};

std::size_t TapeRoom() {
    const std::size_t used = g_tapeBytes.load(std::memory_order_relaxed);
    return used < kKeptCoverageBudget ? kKeptCoverageBudget - used : 0;
}

}  // namespace

CoverageTape* CoverageTape::For(FillMemory& m, FillRule rule, const IntRect& area, float scale) {
    if (m.m_rule != rule || m.m_scale != scale || m.m_area != area) {
        m.m_rule = rule;
        m.m_scale = scale;
        m.m_area = area;
        m.m_repeats = 0;
        m.m_tape.reset();
        return nullptr;
    }
    // A shape that moves now and then repeats a fill or two between its moves: a tape is
    // made on the third fill alike, and replayed from the fourth on.
    if (m.m_repeats < 1) {
        ++m.m_repeats;
        return nullptr;
    }
    if (!m.m_tape) {
        if (TapeRoom() == 0) return nullptr;
        m.m_tape.reset(new CoverageTape);
    }
    return m.m_tape->givenUp ? nullptr : m.m_tape.get();
}

void CoverageTape::Recorded(CoverageTape& tape, bool complete) {
    if (!complete) {
        tape.ops = {};
        tape.bytes = {};
        tape.givenUp = true;
        return;
    }
    tape.ops.shrink_to_fit();
    tape.bytes.shrink_to_fit();
    tape.counted = tape.Size();
    g_tapeBytes.fetch_add(tape.counted, std::memory_order_relaxed);
}

void FillMemory::TapeDeleter::operator()(CoverageTape* tape) const {
    g_tapeBytes.fetch_sub(tape->counted, std::memory_order_relaxed);
    delete tape;
}

std::size_t FillMemory::KeptBytes() const { return m_tape ? m_tape->counted : 0; }

std::size_t KeptCoverageBytes() { return g_tapeBytes.load(std::memory_order_relaxed); }

namespace {

// Passes the scan converter's output on to a sink and onto a tape, until the tape would
// take more than `room`.
template <typename Sink> struct TapeRecorder {
    static constexpr bool kWholeFours = scan::kWholeFours<Sink>;
    Sink& sink;
    CoverageTape& tape;
    std::size_t room;
    bool full = false;

    bool Fits(std::size_t more) {
        if (!full && tape.Size() + more > room) full = true;
        return !full;
    }
    void Span(int y, int x, int n, const uint8_t* cov) {
        sink.Span(y, x, n, cov);
        if (!Fits(sizeof(CoverageTape::Op) + static_cast<std::size_t>(n))) return;
        tape.ops.push_back({y, x, n, -1 - static_cast<int32_t>(tape.bytes.size())});
        tape.bytes.insert(tape.bytes.end(), cov, cov + n);
    }
    void Run(int y, int x, int n, uint8_t cov) {
        sink.Run(y, x, n, cov);
        if (Fits(sizeof(CoverageTape::Op))) tape.ops.push_back({y, x, n, cov});
    }
};

// With the outline's memory, a fill the same as its last one replays what that one made,
// a second fill in a row records it; others are scan converted.
template <typename Sink>
void Rasterize(const Outline& outline, FillMemory* memory, FillRule rule, const IntRect& area, float opacity,
               Sink& sink) {
    const float scale = 255.0f * opacity;
    if (outline.IsRectangle()) return RasterizeRectangle(outline.ExactBounds(), area, scale, sink);
    if (outline.IsRing()) return RasterizeRing(outline.ExactBounds(), outline.Hole(), area, scale, sink);
    CoverageTape* tape = memory ? CoverageTape::For(*memory, rule, area, scale) : nullptr;
    if (!tape) return ScanConvert(outline, rule, area, scale, sink);
    if (!tape->ops.empty()) return tape->Replay(sink);
    TapeRecorder<Sink> recorder{sink, *tape, TapeRoom()};
    ScanConvert(outline, rule, area, scale, recorder);
    CoverageTape::Recorded(*tape, !recorder.full);
}

IntRect FillArea(const Outline& outline, const IntRect& clip, const IntRect& target) {
    return Intersect(Intersect(clip, target), outline.Bounds());
}

float ClampOpacity(float opacity) { return opacity < 1 ? opacity : 1; }  // callers reject <= 0 and NaN

// Source-over of one colour.
struct SolidSink {
    static constexpr bool kWholeFours = true;  // a pixel's blend is Run's, four at a time or one
    Bitmap& target;
    uint32_t src;
    bool opaque;

    MOVIE_INLINE void Span(int y, int x, int n, const uint8_t* cov) {
        uint32_t* d = target.At(x, y);
        int i = 0;
#if MOVIE_PIXEL_SSE2
        const __m128i s4 = _mm_set1_epi32(static_cast<int>(src));
        for (; i + 4 <= n; i += 4) {
            // Spans take in the few pixels between edges: often wholly outside or inside.
            uint32_t four;
            __builtin_memcpy(&four, cov + i, 4);
            if (four == 0) continue;
            if (four == ~0u && opaque) {
                pixel::Store4(d + i, s4);
                continue;
            }
            const __m128i f = pixel::Factor4(pixel::LoadBytes4(cov + i));
            pixel::Store4(d + i, pixel::Over4(pixel::Scale4(s4, f), pixel::Load4(d + i)));
        }
#endif
        for (; i < n; ++i) {
            const uint32_t c = cov[i];
            if (c == 255 && opaque)
                d[i] = src;
            else if (c != 0)
                d[i] = pixel::Over(pixel::Scale(src, pixel::Factor(c)), d[i]);
        }
    }

    MOVIE_INLINE void Run(int y, int x, int n, uint8_t cov) {
        uint32_t* d = target.At(x, y);
        const uint32_t s = cov == 255 ? src : pixel::Scale(src, pixel::Factor(cov));
        if (pixel::Alpha(s) == 255)
            FillPixels(d, static_cast<std::size_t>(n), s);
        else
            OverPixels(d, static_cast<std::size_t>(n), s);
    }
};

// Source-over of a gradient, shaded one stretch at a time.
struct ShaderSink {
    Bitmap& target;
    const PaintShader& shader;
    uint32_t* colors;

    MOVIE_INLINE void Span(int y, int x, int n, const uint8_t* cov) {
        uint32_t* d = target.At(x, y);
        shader.ShadeRow(x, y, n, colors);
        int i = 0;
#if MOVIE_PIXEL_SSE2
        for (; i + 4 <= n; i += 4) {
            // Full coverage scales by 256/256: the colours go over as they are.
            uint32_t four;
            __builtin_memcpy(&four, cov + i, 4);
            if (four == 0) continue;
            __m128i c = pixel::Load4(colors + i);
            if (four != ~0u) c = pixel::Scale4(c, pixel::Factor4(pixel::LoadBytes4(cov + i)));
            pixel::Store4(d + i, pixel::Over4(c, pixel::Load4(d + i)));
        }
#endif
        for (; i < n; ++i) d[i] = pixel::Over(pixel::Scale(colors[i], pixel::Factor(cov[i])), d[i]);
    }

    MOVIE_INLINE void Run(int y, int x, int n, uint8_t cov) {
        uint32_t* d = target.At(x, y);
        if (cov == 255 && shader.IsOpaque()) {
            shader.ShadeRow(x, y, n, d);
            return;
        }
        shader.ShadeRow(x, y, n, colors);
        if (cov == 255) {  // full coverage scales by 256/256
            OverEachPixel(d, colors, static_cast<std::size_t>(n));
            return;
        }
        const uint32_t f = pixel::Factor(cov);
        int i = 0;
#if MOVIE_PIXEL_SSE2
        const __m128i f4 = _mm_set1_epi32(static_cast<int>(f));
        for (; i + 4 <= n; i += 4)
            pixel::Store4(d + i, pixel::Over4(pixel::Scale4(pixel::Load4(colors + i), f4), pixel::Load4(d + i)));
#endif
        for (; i < n; ++i) d[i] = pixel::Over(pixel::Scale(colors[i], f), d[i]);
    }
};

// Coverage joined into a mask as a union.
struct MaskSink {
    AlphaMask& target;

    static uint8_t Union(uint32_t c, uint32_t m) {
        return static_cast<uint8_t>(c + ((m * (255 - c) * 257 + 32896) >> 16));
    }

    MOVIE_INLINE void Span(int y, int x, int n, const uint8_t* cov) {
        uint8_t* m = target.At(x, y);
        for (int i = 0; i < n; ++i) m[i] = Union(cov[i], m[i]);
    }

    MOVIE_INLINE void Run(int y, int x, int n, uint8_t cov) {
        uint8_t* m = target.At(x, y);
        if (cov == 255) {
            std::fill(m, m + n, uint8_t{255});
            return;
        }
        for (int i = 0; i < n; ++i) m[i] = Union(cov, m[i]);
    }
};

}  // namespace

void FillOutline(Bitmap& target, const Outline& outline, FillRule rule, const Paint& paint, float opacity,
                 const IntRect& clip, FillMemory* memory) {
    if (!(opacity > 0) || outline.Empty()) return;
    const IntRect area = FillArea(outline, clip, target.Bounds());
    if (area.Empty()) return;
    const PaintShader shader(paint);
    if (shader.IsSolid()) {
        const uint32_t src = shader.SolidColor();
        if (pixel::Alpha(src) == 0) return;
        SolidSink sink{target, src, pixel::Alpha(src) == 255};
        Rasterize(outline, memory, rule, area, ClampOpacity(opacity), sink);
        return;
    }
    Scratch& s = ThreadScratch();
    if (s.colors.size() < static_cast<std::size_t>(area.Width())) s.colors.resize(area.Width());
    ShaderSink sink{target, shader, s.colors.data()};
    Rasterize(outline, memory, rule, area, ClampOpacity(opacity), sink);
}

void FillOutline(AlphaMask& target, const Outline& outline, FillRule rule, float opacity, const IntRect& clip,
                 FillMemory* memory) {
    if (!(opacity > 0) || outline.Empty()) return;
    const IntRect area = FillArea(outline, clip, target.Bounds());
    if (area.Empty()) return;
    MaskSink sink{target};
    Rasterize(outline, memory, rule, area, ClampOpacity(opacity), sink);
}

}  // namespace movie
