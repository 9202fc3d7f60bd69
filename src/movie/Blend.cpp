// Blend modes (see Composite.h). Each pixel is worked in float, straight from the W3C
// formulas, with no shortcut that could round differently from them; flat artwork over
// flat artwork repeats the same pair of pixels along a row, and a pair seen just before
// takes its result again. One loop serves every mode (a loop per mode made the 32-bit
// program 27 kB larger for a seventh of the time).
#include "movie/Composite.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace movie {
namespace {

struct Rgb {
    float r, g, b;
};

float Screen(float b, float s) { return b + s - b * s; }

float HardLight(float b, float s) { return s <= 0.5f ? b * 2 * s : Screen(b, 2 * s - 1); }

// The separable modes: each channel of the backdrop b and the source s on its own.
inline float Separable(BlendMode mode, float b, float s) {
    switch (mode) {
    case BlendMode::Multiply:
        return b * s;
    case BlendMode::Screen:
        return Screen(b, s);
    case BlendMode::Overlay:  // hard light with the layers swapped
        return HardLight(s, b);
    case BlendMode::Darken:
        return std::min(b, s);
    case BlendMode::Lighten:
        return std::max(b, s);
    case BlendMode::ColorDodge:
        if (b <= 0) return 0;
        return s >= 1 ? 1 : std::min(1.0f, b / (1 - s));
    case BlendMode::ColorBurn:
        if (b >= 1) return 1;
        return s <= 0 ? 0 : 1 - std::min(1.0f, (1 - b) / s);
    case BlendMode::HardLight:
        return HardLight(b, s);
    case BlendMode::SoftLight: {
        if (s <= 0.5f) return b - (1 - 2 * s) * b * (1 - b);
        const float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
        return b + (2 * s - 1) * (d - b);
    }
    case BlendMode::Difference:
        return std::fabs(b - s);
    case BlendMode::Exclusion:
        return b + s - 2 * b * s;
    case BlendMode::HardMix:
        return b + s >= 1 ? 1.0f : 0.0f;
    default:
        return s;
    }
}

// The non-separable modes work on the colour as a whole: its luminosity and saturation.
float Lum(Rgb c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

Rgb ClipColor(Rgb c) {
    const float l = Lum(c);
    const float n = std::min({c.r, c.g, c.b}), x = std::max({c.r, c.g, c.b});
    auto fit = [&](float v) {
        if (n < 0 && l - n > 0) v = l + (v - l) * l / (l - n);
        if (x > 1 && x - l > 0) v = l + (v - l) * (1 - l) / (x - l);
        return v;
    };
    return {fit(c.r), fit(c.g), fit(c.b)};
}

Rgb SetLum(Rgb c, float l) {
    const float d = l - Lum(c);
    return ClipColor({c.r + d, c.g + d, c.b + d});
}

float Sat(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

Rgb SetSat(Rgb c, float s) {
    float* v[3] = {&c.r, &c.g, &c.b};
    std::sort(v, v + 3, [](const float* a, const float* b) { return *a < *b; });
    float &lo = *v[0], &mid = *v[1], &hi = *v[2];
    if (hi > lo) {
        mid = (mid - lo) * s / (hi - lo);
        hi = s;
    } else {
        mid = hi = 0;
    }
    lo = 0;
    return c;
}

Rgb Mix(BlendMode mode, Rgb b, Rgb s) {
    switch (mode) {
    case BlendMode::Hue:
        return SetLum(SetSat(s, Sat(b)), Lum(b));
    case BlendMode::Saturation:
        return SetLum(SetSat(b, Sat(s)), Lum(b));
    case BlendMode::Color:
        return SetLum(s, Lum(b));
    case BlendMode::Luminosity:
        return SetLum(b, Lum(s));
    default:
        return {Separable(mode, b.r, s.r), Separable(mode, b.g, s.g), Separable(mode, b.b, s.b)};
    }
}

float Channel(uint32_t p, int shift) { return static_cast<float>((p >> shift) & 255) * (1.0f / 255); }

uint32_t Byte(float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

// The straight colour of a premultiplied pixel (its alpha not 0).
Rgb Straight(uint32_t p) {
    const float k = 1.0f / static_cast<float>(p >> 24);
    const auto c = [&](int shift) { return std::min(static_cast<float>((p >> shift) & 255) * k, 1.0f); };
    return {c(16), c(8), c(0)};
}

// src at `opacity` over dst, both premultiplied, by the mode.
uint32_t BlendPixel(BlendMode mode, uint32_t sp, uint32_t dp, float opacity) {
    const float sa = Channel(sp, 24) * opacity, da = Channel(dp, 24);
    const Rgb sc{Channel(sp, 16) * opacity, Channel(sp, 8) * opacity, Channel(sp, 0) * opacity};
    const Rgb dc{Channel(dp, 16), Channel(dp, 8), Channel(dp, 0)};
    if (mode == BlendMode::Add)  // the sum of both, premultiplied, as the reference players add
        return Byte(sa + da) << 24 | Byte(sc.r + dc.r) << 16 | Byte(sc.g + dc.g) << 8 | Byte(sc.b + dc.b);
    // Where both are present the mode mixes their straight colours; elsewhere each shows
    // as it is (source-over).
    const Rgb mixed = da > 0 ? Mix(mode, Straight(dp), Straight(sp)) : Rgb{0, 0, 0};
    const float both = sa * da, onlyS = 1 - da, onlyD = 1 - sa;
    const float a = sa + da - both;
    const auto out = [&](float cs, float cd, float m) { return std::min(cs * onlyS + cd * onlyD + both * m, a); };
    return Byte(a) << 24 | Byte(out(sc.r, dc.r, mixed.r)) << 16 | Byte(out(sc.g, dc.g, mixed.g)) << 8 |
           Byte(out(sc.b, dc.b, mixed.b));
}

// Four pixels from x on are the pair (sp, dp) again: along a row inside a shape the
// layer and the backdrop are often the same flat colours for long runs.
inline bool SamePair4(const uint32_t* s, const uint32_t* d, uint32_t sp, uint32_t dp) {
#if MOVIE_PIXEL_SSE2
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(pixel::Load4(s), _mm_set1_epi32(static_cast<int>(sp))),
                                       _mm_cmpeq_epi32(pixel::Load4(d), _mm_set1_epi32(static_cast<int>(dp))));
    return _mm_movemask_epi8(same) == 0xffff;
#else
    return ((s[0] ^ sp) | (s[1] ^ sp) | (s[2] ^ sp) | (s[3] ^ sp) | (d[0] ^ dp) | (d[1] ^ dp) | (d[2] ^ dp) |
            (d[3] ^ dp)) == 0;
#endif
}

inline bool Transparent4(const uint32_t* s) {
#if MOVIE_PIXEL_SSE2
    const __m128i alpha = _mm_and_si128(pixel::Load4(s), _mm_set1_epi32(static_cast<int>(0xff000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xffff;
#else
    return ((s[0] | s[1] | s[2] | s[3]) >> 24) == 0;
#endif
}

void BlendRows(BlendMode mode, Bitmap& dst, const Bitmap& src, float opacity, const IntRect& r) {
    // The results of the pairs seen lately, by a hash of the pair: along the edges of
    // shapes the same few coverages of the same colours come back row after row.
    struct Seen {
        uint32_t s = 0, d = 0, out = 0;  // s 0: empty (transparent pixels are skipped)
    };
    std::array<Seen, 256> seen{};
    uint32_t lastS = 0, lastD = 0, lastOut = 0;
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* d = dst.At(r.left, y);
        const uint32_t* s = src.At(r.left, y);
        for (int x = 0; x < n;) {
            const uint32_t sp = s[x];
            if ((sp >> 24) == 0) {  // layers are mostly empty: four transparent pixels at a time pass
                ++x;
                while (x + 4 <= n && Transparent4(s + x)) x += 4;
                continue;
            }
            const uint32_t dp = d[x];
            if (sp != lastS || dp != lastD) {
                lastS = sp;
                lastD = dp;
                Seen& e = seen[(sp * 0x9E3779B1u ^ dp * 0x85EBCA77u) >> 24];
                if (e.s != sp || e.d != dp) e = {sp, dp, BlendPixel(mode, sp, dp, opacity)};
                lastOut = e.out;
            }
            d[x++] = lastOut;
            for (; x + 4 <= n && SamePair4(s + x, d + x, sp, dp); x += 4) std::fill_n(d + x, 4, lastOut);
        }
    }
}

}  // namespace

void CompositeBlend(Bitmap& dst, const Bitmap& src, float opacity, BlendMode mode, const IntRect& area) {
    if (mode == BlendMode::Normal) return CompositeOver(dst, src, opacity, area);
    const IntRect r = Intersect(area, Intersect(dst.Bounds(), src.Bounds()));
    if (r.Empty() || !(opacity > 0)) return;
    BlendRows(mode, dst, src, std::min(opacity, 1.0f), r);
}

}  // namespace movie
