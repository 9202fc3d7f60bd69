// The scan converter, for Rasterizer.cpp alone: an outline's coverage, pixel by pixel,
// handed to a sink (see Rasterizer.h for the interface, and the explanation above the
// Accumulator class for how it is worked out); rectangles and rectangle rings, the
// shapes Outline recognises, take a shorter way.
#pragma once

#include "movie/Hints.h"
#include "movie/Rasterizer.h"
#include "movie/Scratch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace movie::scan {

// 64 kB of float cells per band: what a large fill keeps as scratch stays small (a
// megabyte's band was half a megabyte of the clock's private memory at 192 dpi),
// and the band stays in the processor's cache.
constexpr std::size_t kMaxBandCells = 1u << 14;

struct Scratch {
    std::vector<float> cells;       // always all zero between fills
    std::vector<uint64_t> touched;  // one bit per cell written; all zero between fills
    std::vector<uint8_t> cover;
    std::vector<uint32_t> colors;
};

inline Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// How the rasterizer works. A path is flattened once into device-space line edges (Outline).
// Filling accumulates, for every pixel cell touched by an edge, the signed area
// that the edge sweeps to its right inside that cell, and the rest of the edge's
// height into the next cell (the font-rs scheme). A running sum along a row then
// gives, for each pixel, the exact area-weighted winding number of the outline
// over that pixel: 1 deep inside, fractional at the boundary, 0 outside. The fill
// rule is applied to that sum in the coverage step: non-zero takes min(|sum|, 1),
// even-odd folds the sum into a triangle wave with period 2. The accumulation
// buffer covers only the outline's bounds clipped to the target, processed in
// bands of rows so that it stays small; the row scan clears the cells it reads,
// so the buffer is zero again after each fill and is reused without clearing.
// Edges are clipped before accumulation: parts above, below or right of the clip
// are dropped (nothing inside depends on them), parts left of it become vertical
// lines on its left side (they still carry their winding into the clip).
// Each row keeps a bitset of the cells written, so the scan visits only those:
// between them the coverage is constant and goes to the compositor as a run
// (plain stores when opaque), which keeps the cost of a big shape's inside low.
//
// This class accumulates edges into one band of cells, in coordinates local to the band.
class Accumulator {
public:
    Accumulator(float* cells, int stride, uint64_t* touched, int words, int width)
        : m_cells(cells), m_stride(stride), m_touched(touched), m_words(words), m_width(static_cast<float>(width)) {}

    // y0 < y1, both inside the band; x anywhere.
    void AddClipped(float x0, float y0, float x1, float y1, float dir) {
        const float w = m_width;
        if (x0 >= w && x1 >= w) return;
        if (x0 <= 0 && x1 <= 0) return AddLine(0, y0, 0, y1, dir);
        if (x0 >= 0 && x0 <= w && x1 >= 0 && x1 <= w) return AddLine(x0, y0, x1, y1, dir);
        // Split where the edge crosses x = 0 and x = width.
        const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
        double ts[4] = {0, 1, 1, 1};
        int n = 1;
        for (float edgeX : {0.0f, w}) {
            const double t = (edgeX - x0) / dx;
            if (t > 0 && t < 1) ts[n++] = t;
        }
        if (n == 3 && ts[2] < ts[1]) std::swap(ts[1], ts[2]);
        ts[n] = 1;
        for (int i = 0; i < n; ++i) {
            const double ta = ts[i], tb = ts[i + 1];
            if (!(tb > ta)) continue;
            const float ya = static_cast<float>(y0 + dy * ta), yb = static_cast<float>(y0 + dy * tb);
            const double mid = x0 + dx * (ta + tb) / 2;
            if (mid >= w) continue;
            if (mid <= 0) {
                AddLine(0, ya, 0, yb, dir);
                continue;
            }
            const float xa = std::clamp(static_cast<float>(x0 + dx * ta), 0.0f, w);
            const float xb = std::clamp(static_cast<float>(x0 + dx * tb), 0.0f, w);
            AddLine(xa, ya, xb, yb, dir);
        }
    }

private:
    // Edges with |dx/dy| between these are added without a branch on whether a row's
    // part of them lies in one cell or two (see AddRowSegment).
    static constexpr float kBranchlessFrom = 0.15f, kBranchlessBelow = 3.0f;

    // ceil(v) - 1 for v >= 0: the last cell a span ending at v reaches (std::ceil
    // is a slow instruction sequence without SSE4.1).
    static int CeilMinusOne(float v) {
        const int i = static_cast<int>(v);
        return static_cast<float>(i) < v ? i : i - 1;
    }

    void AddLine(float x0, float y0, float x1, float y1, float dir) {
        if (!(y1 > y0)) return;
        const int r0 = static_cast<int>(y0);
        const int r1 = std::max(r0, CeilMinusOne(y1));
        if (r0 == r1) return AddRowSegment<true>(Cells(r0), Bits(r0), x0, x1, dir * (y1 - y0));
        const float dxdy = (x1 - x0) / (y1 - y0);
        // An edge about as wide as it is high crosses into a second cell in some rows
        // and not in others, in no order a processor foresees; a steeper or a flatter
        // one mostly does the same in every row. A line within one row may lie anyhow.
        const float slope = std::fabs(dxdy);
        if (slope > kBranchlessFrom && slope < kBranchlessBelow)
            AddRows<true>(r0, r1, x0, y0, x1, y1, dxdy, dir);
        else
            AddRows<false>(r0, r1, x0, y0, x1, y1, dxdy, dir);
    }

    float* Cells(int row) const { return m_cells + static_cast<std::ptrdiff_t>(row) * m_stride; }
    uint64_t* Bits(int row) const { return m_touched + static_cast<std::ptrdiff_t>(row) * m_words; }

    template <bool kBranchless>
    MOVIE_INLINE void AddRows(int r0, int r1, float x0, float y0, float x1, float y1, float dxdy, float dir) {
        const auto xAt = [=, this](float y) { return std::clamp(x0 + (y - y0) * dxdy, 0.0f, m_width); };
        float* c = Cells(r0);
        uint64_t* bits = Bits(r0);
        float xa = x0;
        float xb = xAt(static_cast<float>(r0 + 1));
        AddRowSegment<kBranchless>(c, bits, xa, xb, dir * (static_cast<float>(r0 + 1) - y0));
        for (int r = r0 + 1; r < r1; ++r) {
            c += m_stride;
            bits += m_words;
            xa = xb;
            xb = xAt(static_cast<float>(r + 1));
            AddRowSegment<kBranchless>(c, bits, xa, xb, dir);
        }
        AddRowSegment<kBranchless>(c + m_stride, bits + m_words, xb, x1, dir * (y1 - static_cast<float>(r1)));
    }

    // Marks cells from..to (inclusive) of a row. Most stretches are a few cells: one
    // unaligned read and write of the eight bytes of bits they lie in (the bits are
    // read as bytes, so the stretch may start anywhere in a word and reach the next;
    // the buffer has a word to spare after the last row). Long flat edges touch many:
    // a word at a time.
    MOVIE_INLINE static void Touch(uint64_t* bits, int from, int to) {
        const int n = to - from + 1;
        if (n <= 57) {
            unsigned char* at = reinterpret_cast<unsigned char*>(bits) + (from >> 3);
            uint64_t v;
            std::memcpy(&v, at, sizeof v);
            v |= (~uint64_t{0} >> (64 - n)) << (from & 7);
            std::memcpy(at, &v, sizeof v);
            return;
        }
        const int w0 = from >> 6, w1 = to >> 6;
        const uint64_t first = ~uint64_t{0} << (from & 63);
        const uint64_t last = ~uint64_t{0} >> (63 - (to & 63));
        if (w0 == w1) {
            bits[w0] |= first & last;
            return;
        }
        bits[w0] |= first;
        for (int w = w0 + 1; w < w1; ++w) bits[w] = ~uint64_t{0};
        bits[w1] |= last;
    }

    // The part of an edge inside one row: x from xa to xb, signed height h.
    template <bool kBranchless> MOVIE_INLINE void AddRowSegment(float* c, uint64_t* bits, float xa, float xb, float h) {
        if (xa > xb) std::swap(xa, xb);
        const int ia = static_cast<int>(xa);
        const int ib = std::max(ia, CeilMinusOne(xb));
        Touch(bits, ia, ib + 1);
#if MOVIE_PIXEL_SSE2
        // Most segments lie in one cell or two, the one as often as the other where an
        // edge is about as wide as it is high: both sets of shares are figured and the
        // right one picked, without a branch the processor would guess wrong. Cell
        // ia + 2 (and ia + 3: the four are added at once) gets +0 when unused, which
        // leaves its sum as it was.
        if (kBranchless && ib - ia <= 1) {
            const float mid = (xa + xb) * 0.5f - static_cast<float>(ia);
            const __m128 one = _mm_setr_ps(h * (1 - mid), h * mid, 0, 0);
            const float k = h / (xb - xa);
            const float w0 = static_cast<float>(ia + 1) - xa;
            const float a0 = k * w0;
            const float first = a0 * w0 * 0.5f;
            const float w1 = xb - static_cast<float>(ia + 1);
            const float a1 = k * w1;
            const __m128 two = _mm_setr_ps(first, (a0 - first) + a1 * (1 - w1 * 0.5f), a1 * w1 * 0.5f, 0);
            const __m128 pick = _mm_castsi128_ps(_mm_set1_epi32(ia - ib));  // all ones for two cells
            const __m128 add = _mm_or_ps(_mm_and_ps(pick, two), _mm_andnot_ps(pick, one));
            _mm_storeu_ps(c + ia, _mm_add_ps(_mm_loadu_ps(c + ia), add));
            return;
        }
#endif
        if (ia == ib) {
            const float mid = (xa + xb) * 0.5f - static_cast<float>(ia);
            c[ia] += h * (1 - mid);
            c[ia + 1] += h * mid;
            return;
        }
        // Height per unit of x; the cell's share is the area right of the edge.
        const float k = h / (xb - xa);
        const float w0 = static_cast<float>(ia + 1) - xa;
        const float a0 = k * w0;
        c[ia] += a0 * w0 * 0.5f;
        float carry = a0 - a0 * w0 * 0.5f;
        const float half = k * 0.5f;
        for (int i = ia + 1; i < ib; ++i) {
            c[i] += carry + half;
            carry = half;
        }
        const float w1 = xb - static_cast<float>(ib);
        const float a1 = k * w1;
        c[ib] += carry + a1 * (1 - w1 * 0.5f);
        c[ib + 1] += a1 * w1 * 0.5f;
    }

    float* m_cells;
    int m_stride;
    uint64_t* m_touched;
    int m_words;
    float m_width;
};

// The fill rule applied to a pixel's accumulated winding area, times 255 * opacity.
// Written without branches or std::floor (a slow sequence without SSE4.1).
template <bool kEvenOdd> inline uint8_t CoverageByte(float acc, float scale) {
    float a = std::fabs(acc);
    if constexpr (kEvenOdd) {
        a = a < 1e6f ? a : 1e6f;                                     // keeps the int conversion defined
        a -= 2.0f * static_cast<float>(static_cast<int>(a * 0.5f));  // fold into 0..2
        a = 1.0f - std::fabs(1.0f - a);                              // triangle wave: 0, 1 at 1, 0
    } else {
        a = a < 1.0f ? a : 1.0f;
    }
    return static_cast<uint8_t>(a * scale + 0.5f);
}

#if MOVIE_PIXEL_SSE2
// CoverageByte of four sums at once, with the same float operations in the same order
// (so the same bytes).
template <bool kEvenOdd> inline void CoverageBytes4(__m128 acc, __m128 scale, uint8_t* out) {
    __m128 a = _mm_andnot_ps(_mm_set1_ps(-0.0f), acc);
    if constexpr (kEvenOdd) {
        a = _mm_min_ps(a, _mm_set1_ps(1e6f));
        const __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(a, _mm_set1_ps(0.5f))));
        a = _mm_sub_ps(a, _mm_mul_ps(_mm_set1_ps(2.0f), whole));
        const __m128 one = _mm_set1_ps(1.0f);
        a = _mm_sub_ps(one, _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(one, a)));
    } else {
        a = _mm_min_ps(a, _mm_set1_ps(1.0f));
    }
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(a, scale), _mm_set1_ps(0.5f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
    const int four = _mm_cvtsi128_si32(bytes);
    __builtin_memcpy(out, &four, 4);
}
#endif

// The running sum over cells [from, to) of a row: each pixel's coverage into cover,
// the cells cleared. The sum is taken one cell after the other, as a scalar loop would.
template <bool kEvenOdd> float SumCells(float* c, uint8_t* cover, int from, int to, float acc, float scale) {
    int i = from;
#if MOVIE_PIXEL_SSE2
    const __m128 scale4 = _mm_set1_ps(scale);
    for (; i + 4 <= to; i += 4) {
        alignas(16) float sums[4];
        acc += c[i];
        sums[0] = acc;
        acc += c[i + 1];
        sums[1] = acc;
        acc += c[i + 2];
        sums[2] = acc;
        acc += c[i + 3];
        sums[3] = acc;
        _mm_storeu_ps(c + i, _mm_setzero_ps());
        CoverageBytes4<kEvenOdd>(_mm_load_ps(sums), scale4, cover + i);
    }
#endif
    for (; i < to; ++i) {
        acc += c[i];
        c[i] = 0;
        cover[i] = CoverageByte<kEvenOdd>(acc, scale);
    }
    return acc;
}

// Whether a sink's Span leaves what its Run leaves wherever the coverage is constant.
template <typename Sink> constexpr bool kWholeFours = requires { requires Sink::kWholeFours; };

// Hands the sink every row's coverage: Span(y, x, n, coverage[]) over the stretches of
// touched cells, Run(y, x, n, coverage) for the constant stretches between and after
// them. A stretch takes in the few untouched cells between two touched ones (their
// coverage is that of the cell before): fewer, longer stretches cost less than
// breaking at every gap.
//
// The stretches are found a word of bits at a time, not bit by bit: each touched bit is
// smeared over itself and the kJoinGap - 1 cells after it, so that a stretch is a run
// of ones (two touched cells kJoinGap apart make one run), which ends kJoinGap - 1
// cells after its last touched cell; the runs' starts and ends are where the smeared
// bits change.
template <bool kEvenOdd, typename Sink>
void ScanBand(Scratch& s, int stride, int words, int width, int left, int top, int rows, float scale, Sink& sink) {
    constexpr int kJoinGap = 16;  // untouched cells a stretch takes in
    static_assert(kJoinGap == 16, "the bits are smeared by shifts of 1, 2, 4 and 8");
    uint8_t* cover = s.cover.data();
    for (int r = 0; r < rows; ++r) {
        float* c = s.cells.data() + static_cast<std::ptrdiff_t>(r) * stride;
        uint64_t* bits = s.touched.data() + static_cast<std::ptrdiff_t>(r) * words;
        const int y = top + r;
        float acc = 0;
        int x = 0;  // first pixel not handed over yet
        const auto flush = [&](int from, int to) {
            // Up to three untouched cells more make the stretch a whole number of fours (no
            // pixel by pixel tail) where the sink's Span draws a constant coverage as its Run
            // would: they have the coverage the run after it gives them, and the next
            // stretch starts kJoinGap cells on at the nearest.
            if constexpr (kWholeFours<Sink>) to = std::min(width, from + ((to - from + 3) & ~3));
            if (from > x) {
                const uint8_t v = CoverageByte<kEvenOdd>(acc, scale);
                if (v != 0) sink.Run(y, left + x, from - x, v);
            }
            acc = SumCells<kEvenOdd>(c, cover, from, to, acc, scale);
            sink.Span(y, left + from, to - from, cover + from);
            x = to;
        };
        // The cells for carries past the last pixel are no part of any stretch.
        bits[width >> 6] &= ~(uint64_t{1} << (width & 63));
        bits[(width + 1) >> 6] &= ~(uint64_t{1} << ((width + 1) & 63));
        c[width] = 0;
        c[width + 1] = 0;
        int from = -1;        // the start of the stretch under way, if any
        uint64_t carry = 0;   // the last word's bits smeared into this one
        uint64_t inside = 0;  // 1 when a stretch runs on from the last word
        // One word past the last: the stretch under way ends there at the latest.
        for (int w = 0; w <= words; ++w) {
            uint64_t b = 0;
            if (w < words) {
                b = bits[w];
                bits[w] = 0;
            }
            uint64_t m = b | carry;
            if ((m | inside) == 0) continue;
            uint64_t spread = b | b << 1;
            spread |= spread << 2;
            spread |= spread << 4;
            spread |= spread << 8;
            m |= spread;
            const uint64_t high = b >> (65 - kJoinGap);
            carry = high != 0 ? ~uint64_t{0} >> std::countl_zero(high) : 0;
            const uint64_t before = m << 1 | inside;
            uint64_t edges = m ^ before;  // starts (m set) and ends (m clear) of runs
            inside = m >> 63;
            while (edges != 0) {
                const int i = w * 64 + std::countr_zero(edges);
                edges &= edges - 1;
                if (from < 0) {
                    from = i;
                } else {
                    flush(from, i - (kJoinGap - 1));
                    from = -1;
                }
            }
        }
        if (x < width) {
            const uint8_t v = CoverageByte<kEvenOdd>(acc, scale);
            if (v != 0) sink.Run(y, left + x, width - x, v);
        }
    }
}

// A rectangle's coverage is the product of each pixel's share of its columns and of
// its rows (the area the scan converter would sum up), either fill rule: whole pixels
// inside go to the sink as runs, the rim as single pixels.
template <typename Sink> void RasterizeRectangle(const Rect& r, const IntRect& area, float scale, Sink& sink) {
    const auto share = [](float lo, float hi, int i) {
        return std::max(0.0f, std::min(hi, static_cast<float>(i + 1)) - std::max(lo, static_cast<float>(i)));
    };
    // A narrow rectangle (a stroked upright line) goes to the sink one row at a time as one
    // stretch: a rim, a short run and a rim cost three calls for a few pixels. The bytes
    // are those the rims and the run would give (inner columns have a share of exactly 1).
    constexpr int kNarrow = 32;
    const int width = area.Width();
    if (width <= 0) return;
    if (width <= kNarrow) {
        float columns[kNarrow];
        uint8_t cover[kNarrow];
        for (int x = 0; x < width; ++x) columns[x] = share(r.left, r.right, area.left + x);
        float made = -1;  // the row share `cover` holds
        for (int y = area.top; y < area.bottom; ++y) {
            const float cy = share(r.top, r.bottom, y);
            if (cy <= 0) continue;
            if (cy != made) {
                for (int x = 0; x < width; ++x) cover[x] = CoverageByte<false>(cy * columns[x], scale);
                made = cy;
            }
            sink.Span(y, area.left, width, cover);
        }
        return;
    }
    // Columns: [area.left, innerLeft) and [innerRight, area.right) partly covered.
    int innerLeft = std::clamp(static_cast<int>(std::ceil(r.left)), area.left, area.right);
    int innerRight = std::clamp(static_cast<int>(std::floor(r.right)), innerLeft, area.right);
    uint8_t rim[2];
    for (int y = area.top; y < area.bottom; ++y) {
        const float cy = share(r.top, r.bottom, y);
        if (cy <= 0) continue;
        for (int x = area.left; x < innerLeft; ++x) {
            rim[0] = CoverageByte<false>(cy * share(r.left, r.right, x), scale);
            if (rim[0] != 0) sink.Span(y, x, 1, rim);
        }
        const uint8_t v = CoverageByte<false>(cy, scale);
        if (v != 0 && innerRight > innerLeft) sink.Run(y, innerLeft, innerRight - innerLeft, v);
        for (int x = innerRight; x < area.right; ++x) {
            rim[1] = CoverageByte<false>(cy * share(r.left, r.right, x), scale);
            if (rim[1] != 0) sink.Span(y, x, 1, rim + 1);
        }
    }
}

// A ring's coverage is the outer rectangle's less the hole's, each figured as above:
// stretches of columns where both shares are whole go to the sink as runs, the few
// columns between them pixel by pixel. Those columns are the same in every row, and so
// are their values in rows with the same shares (all rows but a few at the top and
// bottom): they are figured once for those.
template <typename Sink>
void RasterizeRing(const Rect& r, const Rect& hole, const IntRect& area, float scale, Sink& sink) {
    const auto share = [](float lo, float hi, int i) {
        return std::max(0.0f, std::min(hi, static_cast<float>(i + 1)) - std::max(lo, static_cast<float>(i)));
    };
    const auto at = [&area](int v, int from) { return std::clamp(v, from, area.right); };
    // Whole columns of the outer rectangle left of the hole, inside the hole, right of it.
    const int a = at(static_cast<int>(std::ceil(r.left)), area.left);
    const int b = at(static_cast<int>(std::floor(hole.left)), a), c = at(static_cast<int>(std::ceil(hole.left)), b);
    const int d = at(static_cast<int>(std::floor(hole.right)), c), e = at(static_cast<int>(std::ceil(hole.right)), d);
    const int f = at(static_cast<int>(std::floor(r.right)), e);
    // A thin frame (a stroke a few pixels wide) is mostly rims: where the sink's Span draws
    // a constant coverage as its Run would, each side goes to it as one stretch, its whole
    // columns among the bytes, instead of as a rim, a run of a pixel or two and a rim.
    constexpr int kMergedSide = 32;
    const bool merged = kWholeFours<Sink> && b - a <= kMergedSide && f - e <= kMergedSide;
    const int plain[4][2] = {{area.left, a}, {b, c}, {d, e}, {f, area.right}};
    const int sides[4][2] = {{area.left, c}, {c, c}, {d, d}, {d, area.right}};
    const auto& edges = merged ? sides : plain;
    std::vector<uint8_t>& bytes = ThreadScratch().cover;
    size_t total = 0;
    for (const auto& edge : edges) total += static_cast<size_t>(edge[1] - edge[0]);
    if (bytes.size() < total) bytes.resize(total);
    float lastCy = -1, lastHy = -1;
    for (int y = area.top; y < area.bottom; ++y) {
        const float cy = share(r.top, r.bottom, y), hy = share(hole.top, hole.bottom, y);
        if (cy <= 0) continue;
        if (cy != lastCy || hy != lastHy) {
            size_t k = 0;
            for (const auto& edge : edges)
                for (int x = edge[0]; x < edge[1]; ++x)
                    bytes[k++] = CoverageByte<false>(
                        cy * share(r.left, r.right, x) - hy * share(hole.left, hole.right, x), scale);
            lastCy = cy;
            lastHy = hy;
        }
        const auto run = [&](int from, int to, float coverage) {
            const uint8_t v = CoverageByte<false>(coverage, scale);
            if (v != 0 && to > from) sink.Run(y, from, to - from, v);
        };
        const uint8_t* next = bytes.data();
        const auto pixels = [&](const int* edge) {
            const int n = edge[1] - edge[0];
            if (n > 0) sink.Span(y, edge[0], n, next);
            next += n;
        };
        pixels(edges[0]);
        if (!merged) run(a, b, cy);
        pixels(edges[1]);
        run(c, d, cy - hy);
        pixels(edges[2]);
        if (!merged) run(e, f, cy);
        pixels(edges[3]);
    }
}

template <typename Sink>
void ScanConvert(const Outline& outline, FillRule rule, const IntRect& area, float scale, Sink& sink) {
    Scratch& s = ThreadScratch();
    const int width = area.Width();
    const int stride = width + 2;
    const int words = (stride + 63) / 64;
    const int bandRows =
        std::clamp(static_cast<int>(kMaxBandCells / static_cast<std::size_t>(stride)), 1, area.Height());
    // Two cells more: a row segment adds four cells at once (Accumulator::AddRowSegment).
    const std::size_t cellsNeeded = static_cast<std::size_t>(stride) * bandRows + 2;
    if (s.cells.size() < cellsNeeded) s.cells.resize(cellsNeeded, 0.0f);
    // A word more: Accumulator::Touch writes eight bytes from wherever a stretch starts.
    const std::size_t wordsNeeded = static_cast<std::size_t>(words) * bandRows + 1;
    if (s.touched.size() < wordsNeeded) s.touched.resize(wordsNeeded, 0);
    if (s.cover.size() < static_cast<std::size_t>(width)) s.cover.resize(width);
    const float left = static_cast<float>(area.left);

    for (int bandTop = area.top; bandTop < area.bottom; bandTop += bandRows) {
        const int rows = std::min(bandRows, area.bottom - bandTop);
        Accumulator acc(s.cells.data(), stride, s.touched.data(), words, width);
        const float top = static_cast<float>(bandTop), bottom = static_cast<float>(bandTop + rows);
        for (const Edge& e : outline.Edges()) {
            if (e.y1 <= top || e.y0 >= bottom) continue;
            float x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
            if (y0 < top || y1 > bottom) {
                const double dxdy = (static_cast<double>(e.x1) - e.x0) / (static_cast<double>(e.y1) - e.y0);
                if (y0 < top) {
                    x0 = static_cast<float>(e.x0 + (top - static_cast<double>(e.y0)) * dxdy);
                    y0 = top;
                }
                if (y1 > bottom) {
                    x1 = static_cast<float>(e.x0 + (bottom - static_cast<double>(e.y0)) * dxdy);
                    y1 = bottom;
                }
            }
            acc.AddClipped(x0 - left, y0 - top, x1 - left, y1 - top, e.dir);
        }
        if (rule == FillRule::EvenOdd)
            ScanBand<true>(s, stride, words, width, area.left, bandTop, rows, scale, sink);
        else
            ScanBand<false>(s, stride, words, width, area.left, bandTop, rows, scale, sink);
    }
}

}  // namespace movie::scan
