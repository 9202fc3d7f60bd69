// Solid and gradient paints evaluated per pixel (see Paint.h).
//
// Radial gradients with a focal point are two-point conical gradients from a
// circle of radius 0 at the focal point to the gradient circle: a pixel p takes
// the smallest t >= 0 for which p lies on the circle centred at
// f + t*(c - f) with radius t*r. With d = p - f and cd = c - f that is the root of
// (|cd|^2 - r^2) t^2 - 2 (d.cd) t + |d|^2 = 0; keeping the focal point inside
// the circle makes the leading coefficient negative, so there is exactly one
// such root and no pixel is left undefined.
#include "movie/Paint.h"

#include <algorithm>
#include <cmath>

#include "movie/Bitmap.h"

#if defined(__SSE2__) && !defined(MOVIE_PIXEL_NO_SSE2)
#include <emmintrin.h>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Eight pixels at a time where the processor has AVX2 (chosen at run time).
#define MOVIE_SHADE_AVX2 1
#endif
#endif

namespace movie {

namespace {
constexpr float kPi = 3.14159265358979323846f;

float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN -> 0

Color LerpColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Colour of sorted stops at offset t (pad outside the stops).
Color StopColor(const std::vector<GradientStop>& stops, float t) {
    if (t <= stops.front().offset) return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].offset) {
            const float span = stops[i].offset - stops[i - 1].offset;
            const float f = span > 0 ? (t - stops[i - 1].offset) / span : 1;
            return LerpColor(stops[i - 1].color, stops[i].color, f);
        }
    }
    return stops.back().color;
}

float OpacityAt(const std::vector<OpacityStop>& stops, float t) {
    if (stops.empty()) return 1;
    if (t <= stops.front().offset) return stops.front().opacity;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].offset) {
            const float span = stops[i].offset - stops[i - 1].offset;
            const float f = span > 0 ? (t - stops[i - 1].offset) / span : 1;
            return stops[i - 1].opacity + (stops[i].opacity - stops[i - 1].opacity) * f;
        }
    }
    return stops.back().opacity;
}

// Pad spread: below 0 the first entry, above 1 the last (NaN gives the first).
// v is the table position t * 255 + 0.5. With SSE2, max/min and the square root
// below are single instructions instead of compares, branches and an errno check.
#if defined(__SSE2__) && !defined(MOVIE_PIXEL_NO_SSE2)
inline int TableIndex(float v) {
    // maxss returns its second operand when the first is NaN.
    const __m128 x = _mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_setzero_ps()), _mm_set_ss(255.0f));
    return _mm_cvttss_si32(x);
}

inline float SqrtOrZero(float v) { return _mm_cvtss_f32(_mm_sqrt_ss(_mm_max_ss(_mm_set_ss(v), _mm_setzero_ps()))); }

// Four table entries (indices 0..255). SSE2 has no gather: on x86-64 the indices leave the
// register in two 64-bit moves, a third faster than storing them and loading them back.
inline void LookUp4(__m128i indices, const uint32_t* table, uint32_t* out) {
#if defined(__x86_64__) || defined(_M_X64)
    const auto lo = static_cast<uint64_t>(_mm_cvtsi128_si64(indices));
    const auto hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(indices, indices)));
    out[0] = table[static_cast<uint32_t>(lo)];
    out[1] = table[lo >> 32];
    out[2] = table[static_cast<uint32_t>(hi)];
    out[3] = table[hi >> 32];
#else
    alignas(16) int32_t k[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(k), indices);
    out[0] = table[k[0]];
    out[1] = table[k[1]];
    out[2] = table[k[2]];
    out[3] = table[k[3]];
#endif
}

#if MOVIE_SHADE_AVX2
// The same arithmetic as ShadeRow's four-wide loops, eight wide: the same colours. Both
// return how many pixels they shaded (a multiple of eight).
__attribute__((target("avx2"))) inline void LookUp8(__m256i indices, const uint32_t* table, uint32_t* out) {
    LookUp4(_mm256_castsi256_si128(indices), table, out);
    LookUp4(_mm256_extracti128_si256(indices, 1), table, out + 4);
}

__attribute__((target("avx2"))) int ShadeLinear8(float v0, float dv, int count, const uint32_t* table, uint32_t* out) {
    const __m256 lane = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0), zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
    const __m256 v08 = _mm256_set1_ps(v0), dv8 = _mm256_set1_ps(dv);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 fi = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), lane);
        const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(v08, _mm256_mul_ps(fi, dv8)), zero), top);
        LookUp8(_mm256_cvttps_epi32(v), table, out + i);
    }
    return i;
}

struct RadialRow {
    float dx0, dy0, sx, sy, cx, cy, a, scale;
};

__attribute__((target("avx2"))) int ShadeRadial8(const RadialRow& r, int count, const uint32_t* table, uint32_t* out) {
    const __m256 lane = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0), zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f);
    const __m256 dx08 = _mm256_set1_ps(r.dx0), dy08 = _mm256_set1_ps(r.dy0), sx = _mm256_set1_ps(r.sx),
                 sy = _mm256_set1_ps(r.sy);
    const __m256 cx8 = _mm256_set1_ps(r.cx), cy8 = _mm256_set1_ps(r.cy), a8 = _mm256_set1_ps(r.a);
    const __m256 scale = _mm256_set1_ps(r.scale), half = _mm256_set1_ps(0.5f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 fi = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), lane);
        const __m256 dx = _mm256_add_ps(dx08, _mm256_mul_ps(fi, sx)), dy = _mm256_add_ps(dy08, _mm256_mul_ps(fi, sy));
        const __m256 b = _mm256_add_ps(_mm256_mul_ps(dx, cx8), _mm256_mul_ps(dy, cy8));
        const __m256 c = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
        const __m256 disc = _mm256_max_ps(_mm256_sub_ps(_mm256_mul_ps(b, b), _mm256_mul_ps(a8, c)), zero);
        const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(b, _mm256_sqrt_ps(disc)), scale), half);
        LookUp8(_mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, zero), top)), table, out + i);
    }
    return i;
}
#endif
#else
inline int TableIndex(float v) {
    v = v > 0 ? v : 0;
    v = v < 255 ? v : 255;
    return static_cast<int>(v);
}

inline float SqrtOrZero(float v) { return v > 0 ? std::sqrt(v) : 0.0f; }
#endif
}  // namespace

uint32_t PremultipliedArgb(const Color& c) {
    const float a = Clamp01(c.a);
    const auto ch = [a](float v) { return static_cast<uint32_t>(Clamp01(v) * a * 255.0f + 0.5f); };
    return (static_cast<uint32_t>(a * 255.0f + 0.5f) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

std::vector<GradientStop> MergeGradientStops(const std::vector<GradientStop>& colors,
                                             const std::vector<OpacityStop>& opacities) {
    if (colors.empty()) return {};
    std::vector<float> offsets;
    for (const auto& s : colors) offsets.push_back(s.offset);
    for (const auto& s : opacities) offsets.push_back(s.offset);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<GradientStop> out;
    out.reserve(offsets.size());
    for (float t : offsets) {
        Color c = StopColor(colors, t);
        c.a *= OpacityAt(opacities, t);
        out.push_back({t, c});
    }
    return out;
}

PaintShader::PaintShader(const Paint& paint) {
    m_kind = paint.kind;
    if (m_kind == Paint::Kind::Solid) {
        m_solid = PremultipliedArgb(paint.color);
        m_opaque = (m_solid >> 24) == 255;
        return;
    }
    if (m_kind == Paint::Kind::Image) {
        const DecodedImage* image = paint.image.get();
        if (!image || image->width <= 0 || image->height <= 0 || !paint.gradientToDevice.Invert(m_inverse) ||
            !(paint.end.x > 0) || !(paint.end.y > 0)) {
            m_kind = Paint::Kind::Solid;  // nothing to draw
            return;
        }
        m_image = image;
        m_pixelsPerUnit = {static_cast<float>(image->width) / paint.end.x,
                           static_cast<float>(image->height) / paint.end.y};
        m_opaque = image->opaque;
        return;
    }
    if (paint.stops.empty()) {
        m_kind = Paint::Kind::Solid;  // nothing to draw
        return;
    }
    const auto solidLast = [this, &paint] {
        m_kind = Paint::Kind::Solid;
        m_solid = PremultipliedArgb(paint.stops.back().color);
        m_opaque = (m_solid >> 24) == 255;
    };
    if (!paint.gradientToDevice.Invert(m_inverse)) {
        solidLast();
        return;
    }
    BuildTable(paint.stops);
    const Point axis = paint.end - paint.start;
    const float len2 = Dot(axis, axis);
    if (!(len2 > 1e-12f) || !std::isfinite(len2)) {
        solidLast();
        return;
    }
    if (m_kind == Paint::Kind::Linear) {
        m_start = paint.start;
        m_axis = axis * (1.0f / len2);
        return;
    }
    const float r = std::sqrt(len2);
    const float h = std::clamp(std::isfinite(paint.highlightLength) ? paint.highlightLength : 0.0f, -0.99f, 0.99f);
    const float angle = std::atan2(axis.y, axis.x) + paint.highlightAngle * kPi / 180.0f;
    m_focal = paint.start + Point{std::cos(angle), std::sin(angle)} * (h * r);
    if (!std::isfinite(m_focal.x) || !std::isfinite(m_focal.y)) m_focal = paint.start;
    m_focalToCentre = paint.start - m_focal;
    m_a = Dot(m_focalToCentre, m_focalToCentre) - len2;
    m_invA = 1.0f / m_a;
}

namespace {
struct TableCacheEntry {
    std::vector<GradientStop> stops;
    std::array<uint32_t, 256> table;
    bool opaque = false;
};

bool SameStops(const std::vector<GradientStop>& a, const std::vector<GradientStop>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const GradientStop &x = a[i], &y = b[i];
        if (x.offset != y.offset || x.color.r != y.color.r || x.color.g != y.color.g || x.color.b != y.color.b ||
            x.color.a != y.color.a)
            return false;
    }
    return true;
}
}  // namespace

void PaintShader::BuildTable(const std::vector<GradientStop>& stops) {
    constexpr size_t kEntries = 8;
    thread_local std::array<TableCacheEntry, kEntries> cache;
    thread_local size_t next = 0;
    for (const TableCacheEntry& e : cache) {
        if (!e.stops.empty() && SameStops(e.stops, stops)) {
            m_table = e.table;
            m_opaque = e.opaque;
            return;
        }
    }
    m_opaque = true;
    for (int i = 0; i < 256; ++i) {
        m_table[i] = PremultipliedArgb(StopColor(stops, static_cast<float>(i) / 255.0f));
        m_opaque = m_opaque && (m_table[i] >> 24) == 255;
    }
    TableCacheEntry& e = cache[next];
    next = (next + 1) % kEntries;
    e.stops.assign(stops.begin(), stops.end());
    e.table = m_table;
    e.opaque = m_opaque;
}

// Two premultiplied pixels mixed, q by f / 256: two channels at a time, each in its own
// 16 bits (255 * 256 fits), truncated; a channel never passes its alpha.
inline uint32_t Mix(uint32_t p, uint32_t q, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

// Each pixel between the image's four nearest pixels, weighted by nearness (bilinear, in
// 8-bit fractions); outside the image its edge pixels go on.
void PaintShader::ShadeImageRow(Point at, Point step, int count, uint32_t* out) const {
    const DecodedImage& image = *m_image;
    const float maxX = static_cast<float>(image.width - 1), maxY = static_cast<float>(image.height - 1);
    // Pixel centres lie at half pixels: 0.5 in the image is its first pixel's centre.
    const float u0 = at.x * m_pixelsPerUnit.x - 0.5f, du = step.x * m_pixelsPerUnit.x;
    const float v0 = at.y * m_pixelsPerUnit.y - 0.5f, dv = step.y * m_pixelsPerUnit.y;
    const uint32_t* const pixels = image.pixels.data();
    const size_t stride = static_cast<size_t>(image.width);
    if (!std::isfinite(u0) || !std::isfinite(v0) || !std::isfinite(du) || !std::isfinite(dv) ||
        !std::isfinite(u0 + du * static_cast<float>(count)) || !std::isfinite(v0 + dv * static_cast<float>(count))) {
        std::fill(out, out + count, 0u);  // a matrix gone to infinity shows nothing
        return;
    }
    if (dv == 0) {
        // Along a row of an upright picture its two rows stay: each column of them is mixed
        // down once, and an enlarged picture's columns serve several pixels each.
        const int32_t vi = static_cast<int32_t>(std::min(std::max(v0, 0.0f), maxY) * 256.0f);
        const uint32_t fy = static_cast<uint32_t>(vi & 255);
        const uint32_t* row0 = pixels + static_cast<size_t>(vi >> 8) * stride;
        const uint32_t* row1 = (vi >> 8) + 1 < image.height ? row0 + stride : row0;
        int lastX = -1;
        uint32_t left = 0, right = 0;
        for (int i = 0; i < count; ++i) {
            const float u = std::min(std::max(u0 + du * static_cast<float>(i), 0.0f), maxX);
            const int32_t ui = static_cast<int32_t>(u * 256.0f);
            const int x0 = ui >> 8;
            if (x0 != lastX) {
                const int x1 = x0 + 1 < image.width ? x0 + 1 : x0;
                left = Mix(row0[x0], row1[x0], fy);
                right = Mix(row0[x1], row1[x1], fy);
                lastX = x0;
            }
            out[i] = Mix(left, right, static_cast<uint32_t>(ui & 255));
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const float fi = static_cast<float>(i);
        const float u = std::min(std::max(u0 + du * fi, 0.0f), maxX), v = std::min(std::max(v0 + dv * fi, 0.0f), maxY);
        const int32_t ui = static_cast<int32_t>(u * 256.0f), vi = static_cast<int32_t>(v * 256.0f);
        const int x0 = ui >> 8, y0 = vi >> 8;
        const uint32_t fx = static_cast<uint32_t>(ui & 255), fy = static_cast<uint32_t>(vi & 255);
        const uint32_t* row0 = pixels + static_cast<size_t>(y0) * stride;
        const uint32_t* row1 = y0 + 1 < image.height ? row0 + stride : row0;
        const int x1 = x0 + 1 < image.width ? x0 + 1 : x0;
        out[i] = Mix(Mix(row0[x0], row0[x1], fx), Mix(row1[x0], row1[x1], fx), fy);
    }
}

void PaintShader::ShadeRow(int x, int y, int count, uint32_t* out) const {
    if (m_kind == Paint::Kind::Solid) {
        std::fill(out, out + count, m_solid);
        return;
    }
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    // Gradient-space position of the first pixel and its step along the row.
    Point g = m_inverse.Map({px, py});
    const Point step{m_inverse.a, m_inverse.b};
    if (m_kind == Paint::Kind::Image) return ShadeImageRow(g, step, count, out);
    // Positions from the row start and the pixel index, not by adding a step per
    // pixel: no chain of dependent additions, so the pixels pipeline (and with SSE2
    // four at a time; the table look-ups stay scalar).
    int i = 0;
    if (m_kind == Paint::Kind::Linear) {
        const float v0 = Dot(g - m_start, m_axis) * 255.0f + 0.5f;
        const float dv = Dot(step, m_axis) * 255.0f;
#if defined(__SSE2__) && !defined(MOVIE_PIXEL_NO_SSE2)
#if MOVIE_SHADE_AVX2
        if (WideInstructions()) i = ShadeLinear8(v0, dv, count, m_table.data(), out);
#endif
        const __m128 lane = _mm_set_ps(3, 2, 1, 0), zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
        const __m128 v04 = _mm_set1_ps(v0), dv4 = _mm_set1_ps(dv);
        for (; i + 4 <= count; i += 4) {
            const __m128 fi = _mm_add_ps(_mm_set1_ps(static_cast<float>(i)), lane);
            const __m128 v = _mm_min_ps(_mm_max_ps(_mm_add_ps(v04, _mm_mul_ps(fi, dv4)), zero), top);
            LookUp4(_mm_cvttps_epi32(v), m_table.data(), out + i);
        }
#endif
        for (; i < count; ++i) out[i] = m_table[TableIndex(v0 + static_cast<float>(i) * dv)];
        return;
    }
    const float dx0 = g.x - m_focal.x, dy0 = g.y - m_focal.y;
    const float cx = m_focalToCentre.x, cy = m_focalToCentre.y;
#if defined(__SSE2__) && !defined(MOVIE_PIXEL_NO_SSE2)
    {
#if MOVIE_SHADE_AVX2
        if (WideInstructions())
            i = ShadeRadial8({dx0, dy0, step.x, step.y, cx, cy, m_a, m_invA * 255.0f}, count, m_table.data(), out);
#endif
        const __m128 lane = _mm_set_ps(3, 2, 1, 0), zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
        const __m128 dx04 = _mm_set1_ps(dx0), dy04 = _mm_set1_ps(dy0), sx = _mm_set1_ps(step.x),
                     sy = _mm_set1_ps(step.y);
        const __m128 cx4 = _mm_set1_ps(cx), cy4 = _mm_set1_ps(cy), a4 = _mm_set1_ps(m_a);
        const __m128 scale = _mm_set1_ps(m_invA * 255.0f), half = _mm_set1_ps(0.5f);
        for (; i + 4 <= count; i += 4) {
            const __m128 fi = _mm_add_ps(_mm_set1_ps(static_cast<float>(i)), lane);
            const __m128 dx = _mm_add_ps(dx04, _mm_mul_ps(fi, sx)), dy = _mm_add_ps(dy04, _mm_mul_ps(fi, sy));
            const __m128 b = _mm_add_ps(_mm_mul_ps(dx, cx4), _mm_mul_ps(dy, cy4));
            const __m128 c = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
            const __m128 disc = _mm_max_ps(_mm_sub_ps(_mm_mul_ps(b, b), _mm_mul_ps(a4, c)), zero);
            const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(b, _mm_sqrt_ps(disc)), scale), half);
            LookUp4(_mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, zero), top)), m_table.data(), out + i);
        }
    }
#endif
    for (; i < count; ++i) {
        const float fi = static_cast<float>(i);
        const float dx = dx0 + fi * step.x, dy = dy0 + fi * step.y;
        const float b = dx * cx + dy * cy;
        const float c = dx * dx + dy * dy;
        // a < 0, so b*b - a*c >= b*b: the square root is always real.
        const float disc = b * b - m_a * c;
        const float t = (b - SqrtOrZero(disc)) * m_invA;
        out[i] = m_table[TableIndex(t * 255.0f + 0.5f)];
    }
}

}  // namespace movie
