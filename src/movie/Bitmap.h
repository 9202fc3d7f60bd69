// Pixel buffers of the movie player: a premultiplied ARGB image and an 8-bit
// coverage mask. Storage only; drawing is in Rasterizer.h and Composite.h.
#pragma once

#include "movie/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace movie {

// The pixels of a Bitmap: a buffer of its own, or memory borrowed from whoever owns it
// (a window's DIB section, say), which is never freed here and must stay put while it
// is borrowed. It reads like the std::vector it stands for.
// - A copy always has a buffer of its own holding the same pixels: copying a borrowing
//   store never makes a second borrower.
// - A move hands the borrowing on; the store moved from is left empty.
// - Whatever gives the store a new size or new contents as a whole (assign, resize,
//   assigning pixels to it) gives it a buffer of its own again; borrowed memory is
//   left as it was.
// - Serial() tells buffers apart: a new buffer, and every borrowing, gets a number no
//   store had before, even where the memory sits at an address used before.
class PixelStore {
public:
    using value_type = uint32_t;
    using size_type = std::size_t;
    using iterator = uint32_t*;
    using const_iterator = const uint32_t*;

    PixelStore() = default;
    PixelStore(std::initializer_list<uint32_t> pixels);
    PixelStore(std::vector<uint32_t> pixels);
    PixelStore(const PixelStore& other);
    PixelStore(PixelStore&& other) noexcept;
    PixelStore& operator=(const PixelStore& other);
    PixelStore& operator=(PixelStore&& other) noexcept;

    // From now on the pixels are the `count` at `memory` (null or none: the store is
    // empty); the store's own buffer is let go.
    void Borrow(uint32_t* memory, std::size_t count);
    bool Borrowed() const { return m_borrowed; }
    uint64_t Serial() const { return m_serial; }

    // n pixels of value v, in a buffer of its own (reused when it has one).
    void assign(std::size_t n, uint32_t v);
    // n pixels in a buffer of its own; the first ones kept, new ones 0.
    void resize(std::size_t n);

    uint32_t* data() { return m_data; }
    const uint32_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint32_t& operator[](std::size_t i) { return m_data[i]; }
    const uint32_t& operator[](std::size_t i) const { return m_data[i]; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }

    // The same pixels, wherever they are.
    friend bool operator==(const PixelStore& a, const PixelStore& b);

private:
    void Own();  // m_own is the buffer now

    std::vector<uint32_t> m_own;
    uint32_t* m_data = nullptr;
    std::size_t m_size = 0;
    uint64_t m_serial = 0;
    bool m_borrowed = false;
};

// Premultiplied ARGB, 0xAARRGGBB in a uint32_t, rows top to bottom, stride = width.
// A buffer may cover only a part of the device (an offscreen layer as large as what it
// holds): its first pixel is device pixel (left, top). Drawing works in device pixels.
// A bitmap can draw into memory it does not own (Attach); a copy of it owns its pixels.
struct Bitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;
    PixelStore pixels;

    // Resize and Reset give a bitmap that borrows its pixels a buffer of its own: the
    // memory it drew into is left as it was (it may be too small for the new size, and
    // its owner laid it out for the old one).
    void Resize(int w, int h);        // at (0, 0); negative sizes count as 0; contents cleared
    void Reset(const IntRect& area);  // covers exactly `area`, cleared; keeps its own storage
    // Draws into `memory` from now on: w x h pixels at (0, 0), rows top to bottom,
    // stride = w, contents as they are. The memory is not owned (see PixelStore); null
    // memory or a size of 0 leave the bitmap empty.
    void Attach(uint32_t* memory, int w, int h);
    void Clear(uint32_t argb = 0);
    void Clear(uint32_t argb, const IntRect& area);
    IntRect Bounds() const { return {left, top, left + width, top + height}; }
    // Row y of the buffer, counted from its own first row.
    uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
    // Device pixel (x, y), which must lie inside Bounds().
    uint32_t* At(int x, int y) { return Row(y - top) + (x - left); }
    const uint32_t* At(int x, int y) const { return Row(y - top) + (x - left); }
};

// Coverage 0..255 per pixel, rows top to bottom, stride = width; placed like a Bitmap.
struct AlphaMask {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<uint8_t> alpha;

    void Resize(int w, int h);  // at (0, 0); contents cleared to 0
    void Reset(const IntRect& area, uint8_t value);
    void Clear(uint8_t value = 0);
    void Clear(uint8_t value, const IntRect& area);
    IntRect Bounds() const { return {left, top, left + width, top + height}; }
    uint8_t* Row(int y) { return alpha.data() + static_cast<std::size_t>(y) * width; }
    const uint8_t* Row(int y) const { return alpha.data() + static_cast<std::size_t>(y) * width; }
    uint8_t* At(int x, int y) { return Row(y - top) + (x - left); }
    const uint8_t* At(int x, int y) const { return Row(y - top) + (x - left); }
};

// n pixels from p set to argb: every clear and every opaque run of one colour.
void FillPixels(uint32_t* p, std::size_t n, uint32_t argb);
// argb (premultiplied) over n pixels from p: every translucent run of one colour.
void OverPixels(uint32_t* p, std::size_t n, uint32_t argb);
// Each of n premultiplied pixels from s over its pixel from d: a shaded run.
void OverEachPixel(uint32_t* d, const uint32_t* s, std::size_t n);
// Whether fills (FillPixels) and gradient shading may use the processor's widest
// instructions (the default where it has them); lets the tests check both ways.
// Returns whether they now do.
bool AllowWideInstructions(bool allow);
bool WideInstructions();

// Straight-alpha RGBA bytes (R, G, B, A in memory) from a premultiplied pixel, for PNG output.
void UnpremultiplyToRgba(uint32_t argb, uint8_t rgba[4]);

// Pixel arithmetic on premultiplied 0xAARRGGBB, shared by the fill and composite loops.
namespace pixel {

// Each channel of c times f / 256, f in 0..256 (two channels per multiply).
inline uint32_t Scale(uint32_t c, uint32_t f) {
    const uint32_t rb = (((c & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const uint32_t ag = (((c >> 8) & 0x00ff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

// 0..255 to the 0..256 factor Scale expects (255 maps to 256: no loss at full strength).
inline uint32_t Factor(uint32_t v) { return v + (v >> 7); }

inline uint32_t Alpha(uint32_t c) { return c >> 24; }

// Source-over of a premultiplied source.
inline uint32_t Over(uint32_t src, uint32_t dst) { return src + Scale(dst, Factor(255 - Alpha(src))); }

}  // namespace pixel

}  // namespace movie

// Four pixels at a time where SSE2 is there (x86-64 always; i686 with -msse2),
// with results identical to the scalar functions above.
#if defined(__SSE2__) && !defined(MOVIE_PIXEL_NO_SSE2)  // the switch tests the scalar path
#include <emmintrin.h>
#define MOVIE_PIXEL_SSE2 1

namespace movie::pixel {

// Each channel of four pixels times its pixel's factor (0..256) / 256.
inline __m128i Scale4(__m128i c, __m128i f) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i f16 = _mm_or_si128(f, _mm_slli_epi32(f, 16));
    const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi32(f16, f16));
    const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi32(f16, f16));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

inline __m128i Factor4(__m128i v) { return _mm_add_epi32(v, _mm_srli_epi32(v, 7)); }

inline __m128i Over4(__m128i src, __m128i dst) {
    const __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(src, 24));
    return _mm_add_epi8(src, Scale4(dst, Factor4(keep)));
}

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Four mask bytes as four 32-bit lanes.
inline __m128i LoadBytes4(const uint8_t* p) {
    const __m128i zero = _mm_setzero_si128();
    int v;
    __builtin_memcpy(&v, p, 4);
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
}

}  // namespace movie::pixel
#endif
