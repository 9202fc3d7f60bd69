// Layer compositing, masks, mattes and mask boolean ops (see Composite.h).
// Straight loops over rows of area; every one clips area to the buffers first.
#include "movie/Composite.h"

#include <algorithm>

#if defined(__SSE2__) && !defined(MOVIE_PIXEL_NO_SSE2) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace movie {

namespace {

// Offscreen buffers may cover only part of the target: work where both buffers are.
IntRect Clip(const IntRect& area, const IntRect& a, const IntRect& b) { return Intersect(area, Intersect(a, b)); }

// Turns opacity into a factor in 0..256, where 256 means unchanged, so that scaling is a multiply
// and a shift by 8. Written as !(opacity > 0), the first test also sends NaN to 0. Rounding means
// 0.5 gives 128, anything under 1/512 gives 0, and values just below 1 can already give 256.
uint32_t OpacityFactor(float opacity) {
    if (!(opacity > 0)) return 0;
    if (opacity >= 1) return 256;
    return static_cast<uint32_t>(opacity * 256.0f + 0.5f);
}

// a * b / 255 for bytes, rounded.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    // Exact rounding without a division: for 128 and 255, t is 32768, t >> 8 is 128, and 32896 >>
    // 8 gives 128 back. 255 is neutral and 0 absorbs, which the mask operations below rely on.
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

#if MOVIE_PIXEL_SSE2 && defined(__GNUC__)
// The target attribute lets these functions use AVX2 in a build whose baseline is only SSE2, so
// they may be called only after WideInstructions() has said yes.
#define MOVIE_COMPOSITE_AVX2 1
// Eight pixels at a time where the processor has AVX2 (WideInstructions): the arithmetic of
// the four-pixel loops below, lane for lane, so the same pixels. Each returns how many it
// did, a multiple of eight.
__attribute__((target("avx2"))) int ScaleRow8(uint32_t* d, const uint32_t* s, int n, uint32_t f) {
    const __m256i zero = _mm256_setzero_si256(), f16 = _mm256_set1_epi16(static_cast<short>(f));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        // A channel times f is at most 255 * 256 = 65280, which still fits an unsigned 16-bit
        // lane, hence the logical shift. Unpack and pack both work within each 128-bit half, so
        // the pixels come back in their original order without a permute.
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), f16), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), f16), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}

__attribute__((target("avx2"))) int OverRow8(uint32_t* d, const uint32_t* s, int n, uint32_t f) {
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
    const __m256i f16 = _mm256_set1_epi16(static_cast<short>(f)), low = _mm256_set1_epi16(0xff);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        // Eight pixels that are all zero add nothing and keep d at factor 256, so d needs neither
        // reading nor writing.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sv, zero)) == -1) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        if (f != 256) {
            slo = _mm256_srli_epi16(_mm256_mullo_epi16(slo, f16), 8);
            shi = _mm256_srli_epi16(_mm256_mullo_epi16(shi, f16), 8);
        }
        // Alpha is the top 16-bit channel of each pixel; the 0xff shuffles copy it over the
        // pixel's other three. It is taken after the scaling by f, so a faded source hides
        // correspondingly less of d.
        __m256i klo = _mm256_sub_epi16(c255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff));
        __m256i khi = _mm256_sub_epi16(c255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff));
        // The same mapping as pixel::Factor: 255 becomes 256, 128 becomes 129 and 127 stays 127.
        // Without it, d would darken slightly even under a transparent pixel.
        klo = _mm256_add_epi16(klo, _mm256_srli_epi16(klo, 7));
        khi = _mm256_add_epi16(khi, _mm256_srli_epi16(khi, 7));
        const __m256i dlo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), klo), 8);
        const __m256i dhi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), khi), 8);
        // The mask has to come before the pack: packus would clamp a sum above 255 instead of
        // wrapping it. Where the source's channels don't exceed its alpha, the sum stays within
        // 255 and the mask changes nothing.
        slo = _mm256_and_si256(_mm256_add_epi16(slo, dlo), low);
        shi = _mm256_and_si256(_mm256_add_epi16(shi, dhi), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(slo, shi));
    }
    return x;
}
#endif

}  // namespace

// Blends src over dst where both buffers and area overlap, matching them by device position, not
// by buffer row. Along a row x is handed on: the eight-pixel loop stops at a multiple of eight,
// the four-pixel loop continues from there, and the scalar loop finishes. A factor of 0 can return
// early because nothing would show.
void CompositeOver(Bitmap& dst, const Bitmap& src, float opacity, const IntRect& area) {
    const IntRect r = Clip(area, dst.Bounds(), src.Bounds());
    const uint32_t f = OpacityFactor(opacity);
    if (r.Empty() || f == 0) return;
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* d = dst.At(r.left, y);
        const uint32_t* s = src.At(r.left, y);
        int x = 0;
        // No branches per pixel: a transparent source leaves dst as it is, an opaque
        // one replaces it, through the same arithmetic.
#if MOVIE_COMPOSITE_AVX2
        if (WideInstructions()) x = OverRow8(d, s, n, f);
#endif
#if MOVIE_PIXEL_SSE2
        // Layers are often mostly empty: skip four transparent pixels at a time.
        const __m128i zero = _mm_setzero_si128();
        // At full strength the source needs no scaling, so Over4 can work on the packed pixels
        // directly.
        if (f == 256) {
            for (; x + 4 <= n; x += 4) {
                const __m128i sv = pixel::Load4(s + x);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xffff) continue;
                pixel::Store4(d + x, pixel::Over4(sv, pixel::Load4(d + x)));
            }
        } else {
            // Scale and source-over on 16-bit channels, unpacked once.
            const __m128i f16 = _mm_set1_epi16(static_cast<short>(f));
            const __m128i c255 = _mm_set1_epi16(255);
            const __m128i low = _mm_set1_epi16(0xff);
            for (; x + 4 <= n; x += 4) {
                const __m128i sv = pixel::Load4(s + x);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xffff) continue;
                const __m128i dv = pixel::Load4(d + x);
                __m128i slo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), f16), 8);
                __m128i shi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), f16), 8);
                // 255 - alpha of each scaled pixel in all four of its channels, then as a factor.
                __m128i klo = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff));
                __m128i khi = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff));
                klo = _mm_add_epi16(klo, _mm_srli_epi16(klo, 7));
                khi = _mm_add_epi16(khi, _mm_srli_epi16(khi, 7));
                const __m128i dlo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), klo), 8);
                const __m128i dhi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), khi), 8);
                // Channel sums wrap as the byte adds of the scalar path do.
                slo = _mm_and_si128(_mm_add_epi16(slo, dlo), low);
                shi = _mm_and_si128(_mm_add_epi16(shi, dhi), low);
                pixel::Store4(d + x, _mm_packus_epi16(slo, shi));
            }
        }
#endif
        // Takes the last zero to three pixels of a row, or the whole row in a build without SSE2.
        // At f = 256 Scale returns s[x] unchanged.
        for (; x < n; ++x) d[x] = pixel::Over(pixel::Scale(s[x], f), d[x]);
    }
}

// Replaces dst instead of blending with it. That is why a factor of 0 does not return early here,
// unlike in CompositeOver: the overlap must still be overwritten with clear pixels. Pixels of dst
// outside the overlap keep their contents.
void CompositeOnto(Bitmap& dst, const Bitmap& src, float opacity, const IntRect& area) {
    const IntRect r = Clip(area, dst.Bounds(), src.Bounds());
    if (r.Empty()) return;
    const uint32_t f = OpacityFactor(opacity);
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* d = dst.At(r.left, y);
        const uint32_t* s = src.At(r.left, y);
        if (f == 256) {
            std::copy(s, s + n, d);
            continue;
        }
        int x = 0;
#if MOVIE_COMPOSITE_AVX2
        if (WideInstructions()) x = ScaleRow8(d, s, n, f);
#endif
#if MOVIE_PIXEL_SSE2
        const __m128i zero = _mm_setzero_si128();
        const __m128i f16 = _mm_set1_epi16(static_cast<short>(f));
        for (; x + 4 <= n; x += 4) {
            const __m128i sv = pixel::Load4(s + x);
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), f16), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), f16), 8);
            pixel::Store4(d + x, _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < n; ++x) d[x] = pixel::Scale(s[x], f);
    }
}

// Scales all four channels, colour as well as alpha, so the layer stays premultiplied: under mask
// value 128 the factor is 129 and 0x80402010 becomes 0x40201008. Layer pixels outside the mask's
// buffer are not touched.
void MultiplyByMask(Bitmap& layer, const AlphaMask& mask, const IntRect& area) {
    const IntRect r = Clip(area, layer.Bounds(), mask.Bounds());
    if (r.Empty()) return;
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* d = layer.At(r.left, y);
        const uint8_t* m = mask.At(r.left, y);
        int x = 0;
#if MOVIE_PIXEL_SSE2
        // Masks are mostly 0 or 255: those need no arithmetic.
        for (; x + 4 <= n; x += 4) {
            uint32_t m4;
            // A copy instead of a pointer cast, since m + x need not be aligned for a 32-bit read.
            __builtin_memcpy(&m4, m + x, 4);
            if (m4 == 0xffffffffu) continue;
            if (m4 == 0)
                pixel::Store4(d + x, _mm_setzero_si128());
            else
                pixel::Store4(d + x, pixel::Scale4(pixel::Load4(d + x), pixel::Factor4(pixel::LoadBytes4(m + x))));
        }
#endif
        for (; x < n; ++x) d[x] = pixel::Scale(d[x], pixel::Factor(m[x]));
    }
}

// Reduces each layer pixel to a strength v of 0..255 read from the matte pixel at the same device
// position: its alpha or its luma, inverted if asked. The matte is only read, and layer pixels
// beyond its buffer stay as they are.
void ApplyMatte(Bitmap& layer, const Bitmap& matte, MatteMode mode, const IntRect& area) {
    const IntRect r = Clip(area, layer.Bounds(), matte.Bounds());
    if (r.Empty()) return;
    const bool luma = mode == MatteMode::Luma || mode == MatteMode::LumaInverted;
    const bool inverted = mode == MatteMode::AlphaInverted || mode == MatteMode::LumaInverted;
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* d = layer.At(r.left, y);
        const uint32_t* m = matte.At(r.left, y);
        int x = 0;
#if MOVIE_PIXEL_SSE2
        // Only the alpha modes have a four-pixel path; for luma x stays 0 and the scalar loop does
        // the whole row.
        if (!luma) {
            // Mattes are mostly wholly opaque or wholly clear: four such pixels need no
            // arithmetic.
            const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi32(255);
            for (; x + 4 <= n; x += 4) {
                __m128i v = _mm_srli_epi32(pixel::Load4(m + x), 24);
                // Inverting before the two tests lets the same shortcuts serve both modes: a clear
                // matte pixel becomes 255 and leaves the layer alone.
                if (inverted) v = _mm_sub_epi32(all, v);
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, all)) == 0xffff) continue;
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) == 0xffff)
                    pixel::Store4(d + x, zero);
                else
                    pixel::Store4(d + x, pixel::Scale4(pixel::Load4(d + x), pixel::Factor4(v)));
            }
        }
#endif
        for (; x < n; ++x) {
            const uint32_t c = m[x];
            uint32_t v;
            if (luma) {
                // On premultiplied channels this is luma(straight colour) * alpha.
                // Rec.709 weights in 1/65536: 13933, 46871, 4732 (sum 65536).
                v = (((c >> 16) & 0xff) * 13933 + ((c >> 8) & 0xff) * 46871 + (c & 0xff) * 4732 + 32768) >> 16;
            } else {
                v = pixel::Alpha(c);
            }
            // In luma mode opaque red, 0xffff0000, gives v = 54, or 201 once inverted. A wholly
            // clear matte pixel gives 0, so the inverted modes keep the layer in full there.
            if (inverted) v = 255 - v;
            if (v == 255) continue;
            d[x] = v == 0 ? 0 : pixel::Scale(d[x], pixel::Factor(v));
        }
    }
}

namespace {
// One op over a rectangle; the op is a template argument so that the loop has no
// branch per pixel and vectorizes.
template <typename Op> void CombineRows(AlphaMask& dst, const AlphaMask& src, const IntRect& r, Op op) {
    const int n = r.Width();
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* d = dst.At(r.left, y);
        const uint8_t* s = src.At(r.left, y);
        // The source value is the first argument and the current mask value the second; the order
        // matters for Subtract. Each op must return 0..255, as the cast would cut off anything
        // higher.
        for (int x = 0; x < n; ++x) d[x] = static_cast<uint8_t>(op(uint32_t{s[x]}, uint32_t{d[x]}));
    }
}
}  // namespace

// Combines src into dst, which is both the second operand and the result. Only the overlap of the
// two buffers within area changes, even for Intersect: dst values beyond src's buffer are kept,
// not cleared.
void CombineMask(AlphaMask& dst, const AlphaMask& src, MaskOp op, const IntRect& area) {
    const IntRect r = Clip(area, dst.Bounds(), src.Bounds());
    if (r.Empty()) return;
    switch (op) {
    case MaskOp::Add:
        // The union of two coverages: 128 and 128 give 256 - 64 = 192, and with 255 on either side
        // the result is 255, so it cannot overflow a byte.
        return CombineRows(dst, src, r, [](uint32_t a, uint32_t b) { return a + b - Mul255(a, b); });
    case MaskOp::Subtract:
        // Keeps the part of dst that src leaves uncovered: a dst of 200 under a src of 128 becomes
        // 200 * 127 / 255, rounded to 100.
        return CombineRows(dst, src, r, [](uint32_t a, uint32_t b) { return Mul255(b, 255 - a); });
    case MaskOp::Intersect:
        return CombineRows(dst, src, r, [](uint32_t a, uint32_t b) { return Mul255(a, b); });
    case MaskOp::Difference:
        // The overlap is taken out of both sides: 255 with 255 gives 0, 255 with 0 stays 255, and
        // 128 with 128 gives 128.
        return CombineRows(dst, src, r, [](uint32_t a, uint32_t b) { return a + b - 2 * Mul255(a, b); });
    case MaskOp::Lighten:
        return CombineRows(dst, src, r, [](uint32_t a, uint32_t b) { return std::max(a, b); });
    case MaskOp::Darken:
        return CombineRows(dst, src, r, [](uint32_t a, uint32_t b) { return std::min(a, b); });
    }
}

// Exact for every byte, so inverting the same area twice restores the mask.
void InvertMask(AlphaMask& mask, const IntRect& area) {
    const IntRect r = Intersect(area, mask.Bounds());
    if (r.Empty()) return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* d = mask.At(r.left, y);
        for (int x = 0; x < r.Width(); ++x) d[x] = static_cast<uint8_t>(255 - d[x]);
    }
}

// At factor 256 the mask would not change, so the work is skipped; at 0 the loop still runs and
// clears the area.
void ScaleMask(AlphaMask& mask, float opacity, const IntRect& area) {
    const uint32_t f = OpacityFactor(opacity);
    if (f == 256) return;
    const IntRect r = Intersect(area, mask.Bounds());
    if (r.Empty()) return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* d = mask.At(r.left, y);
        // The product is at most 255 * 256, so the shifted value fits a byte. The shift rounds
        // down: at opacity 0.5, 200 becomes 100 and 255 becomes 127.
        for (int x = 0; x < r.Width(); ++x) d[x] = static_cast<uint8_t>((d[x] * f) >> 8);
    }
}

}  // namespace movie
