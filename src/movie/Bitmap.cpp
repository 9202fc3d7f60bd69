// Pixel buffer storage (see Bitmap.h).
#include "movie/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#if defined(__SSE2__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace movie {

namespace {

std::atomic<uint64_t> g_serials{0};

uint64_t NextSerial() { return g_serials.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace

PixelStore::PixelStore(std::initializer_list<uint32_t> pixels) : m_own(pixels) { Own(); }

PixelStore::PixelStore(std::vector<uint32_t> pixels) : m_own(std::move(pixels)) { Own(); }

PixelStore::PixelStore(const PixelStore& other) : m_own(other.begin(), other.end()) { Own(); }

PixelStore::PixelStore(PixelStore&& other) noexcept
    : m_own(std::move(other.m_own)), m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)), m_serial(std::exchange(other.m_serial, 0)),
      m_borrowed(std::exchange(other.m_borrowed, false)) {}

PixelStore& PixelStore::operator=(const PixelStore& other) {
    if (this == &other) return *this;
    m_own.assign(other.begin(), other.end());
    Own();
    return *this;
}

PixelStore& PixelStore::operator=(PixelStore&& other) noexcept {
    if (this == &other) return *this;
    m_own = std::move(other.m_own);
    other.m_own.clear();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_serial = std::exchange(other.m_serial, 0);
    m_borrowed = std::exchange(other.m_borrowed, false);
    return *this;
}

void PixelStore::Own() {
    m_data = m_own.data();
    m_size = m_own.size();
    m_borrowed = false;
    m_serial = NextSerial();
}

void PixelStore::Borrow(uint32_t* memory, size_t count) {
    std::vector<uint32_t>().swap(m_own);
    if (!memory || count == 0) {
        Own();
        return;
    }
    m_data = memory;
    m_size = count;
    m_borrowed = true;
    m_serial = NextSerial();
}

void PixelStore::assign(size_t n, uint32_t v) {
    m_own.assign(n, v);
    Own();
}

void PixelStore::resize(size_t n) {
    if (m_borrowed) m_own.assign(m_data, m_data + std::min(n, m_size));
    m_own.resize(n);
    Own();
}

bool operator==(const PixelStore& a, const PixelStore& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

void Bitmap::Resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    left = top = 0;
    pixels.assign(static_cast<size_t>(width) * height, 0u);
}

void Bitmap::Reset(const IntRect& area) {
    width = std::max(area.Width(), 0);
    height = std::max(area.Height(), 0);
    left = area.left;
    top = area.top;
    pixels.assign(static_cast<size_t>(width) * height, 0u);
}

void Bitmap::Attach(uint32_t* memory, int w, int h) {
    width = memory ? std::max(w, 0) : 0;
    height = memory ? std::max(h, 0) : 0;
    left = top = 0;
    pixels.Borrow(memory, static_cast<size_t>(width) * height);
    if (pixels.empty()) width = height = 0;
}

namespace {

#if MOVIE_PIXEL_SSE2 && defined(__GNUC__)
// 32-byte stores where the processor has AVX2 (chosen at run time: the program runs on
// any x86 processor). Rows that stay in the cache fill up to half again as fast.
#define MOVIE_PIXEL_AVX2 1
__attribute__((target("avx2"))) void Fill32(uint32_t* p, size_t n, uint32_t argb) {  // n >= 8
    const __m256i v = _mm256_set1_epi32(static_cast<int>(argb));
    uint32_t* const end = p + n;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    uint32_t* q = p + ((0u - reinterpret_cast<uintptr_t>(p)) & 31u) / sizeof(uint32_t);
    for (; q + 32 <= end; q += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 8), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 16), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + 24), v);
    }
    for (; q + 8 <= end; q += 8) _mm256_store_si256(reinterpret_cast<__m256i*>(q), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), v);
}

// `argb` over n pixels (n >= 8), eight at a time; returns how many it did (a multiple of
// eight). The arithmetic of pixel::Over4, lane for lane.
__attribute__((target("avx2"))) size_t Over32(uint32_t* p, size_t n, uint32_t argb, uint32_t keep) {
    const __m256i s = _mm256_set1_epi32(static_cast<int>(argb)), zero = _mm256_setzero_si256();
    const __m256i f16 = _mm256_set1_epi16(static_cast<short>(keep));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), f16), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), f16), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), _mm256_add_epi8(s, _mm256_packus_epi16(lo, hi)));
    }
    return i;
}

// Each of n source pixels over its destination (n >= 8), eight at a time; returns how many
// it did. The arithmetic of pixel::Over4 (per-pixel factors), lane for lane.
__attribute__((target("avx2"))) size_t OverEach32(uint32_t* d, const uint32_t* s, size_t n) {
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi32(255);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i keep = _mm256_sub_epi32(c255, _mm256_srli_epi32(sv, 24));
        keep = _mm256_add_epi32(keep, _mm256_srli_epi32(keep, 7));
        const __m256i k16 = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
        const __m256i lo =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi32(k16, k16)), 8);
        const __m256i hi =
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi32(k16, k16)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi8(sv, _mm256_packus_epi16(lo, hi)));
    }
    return i;
}

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool g_wide = HasAvx2();

// Fills up to this many pixels stay in the core's own (second level) cache, where plain
// 32-byte stores beat the C library's string instruction by a fifth; past it, writing
// through to the shared cache, the string instruction is as fast or faster. Three
// quarters of the cache, so that what is drawn next still finds some of its own lines.
size_t CacheResidentPixels() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    unsigned kilobytes = 256;  // the smallest such cache of a processor with AVX2
    if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) && eax >= 0x80000006u &&
        __get_cpuid(0x80000006u, &eax, &ebx, &ecx, &edx) && (ecx >> 16) != 0)
        kilobytes = ecx >> 16;
    return static_cast<size_t>(kilobytes) * 1024 / 4 * 3 / 4;
}

const size_t g_cacheResidentPixels = CacheResidentPixels();
#endif

}  // namespace

bool AllowWideInstructions(bool allow) {
#if MOVIE_PIXEL_AVX2
    g_wide = allow && HasAvx2();
    return g_wide;
#else
    (void)allow;
    return false;
#endif
}

bool WideInstructions() {
#if MOVIE_PIXEL_AVX2
    return g_wide;
#else
    return false;
#endif
}

// The C library's memset is fastest for short and for very long stretches; in between
// (a row or two of a frame, or with AVX2 a whole frame that fits the core's cache) it
// starts a string instruction that costs more on some processors than plain stores,
// which the loops below make. Colours memset cannot make take the loops from a few
// pixels on.
void FillPixels(uint32_t* p, size_t n, uint32_t argb) {
    const bool bytes = (argb & 0xffu) * 0x01010101u == argb;
#if MOVIE_PIXEL_SSE2
    constexpr size_t kStoresFrom = 512, kStoresBelow = 2048;  // pixels
#if MOVIE_PIXEL_AVX2
    if (g_wide && n >= 8 && (n < kStoresBelow || n <= g_cacheResidentPixels || !bytes)) {
        Fill32(p, n, argb);
        return;
    }
#endif
    if (n >= (bytes ? kStoresFrom : 4) && n < kStoresBelow) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(argb));
        uint32_t* const end = p + n;
        // One unaligned store for the first pixels, aligned ones from the first 16-byte
        // boundary on, one unaligned store for the last four (each may overlap the others).
        pixel::Store4(p, v);
        uint32_t* q = p + ((0u - reinterpret_cast<uintptr_t>(p)) & 15u) / sizeof(uint32_t);
        for (; q + 16 <= end; q += 16) {
            _mm_store_si128(reinterpret_cast<__m128i*>(q), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(q + 4), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(q + 8), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(q + 12), v);
        }
        for (; q + 4 <= end; q += 4) _mm_store_si128(reinterpret_cast<__m128i*>(q), v);
        pixel::Store4(end - 4, v);
        return;
    }
#endif
    if (bytes)
        std::memset(p, static_cast<int>(argb & 0xffu), n * sizeof(uint32_t));
    else
        std::fill(p, p + n, argb);
}

void OverPixels(uint32_t* p, size_t n, uint32_t argb) {
    const uint32_t keep = pixel::Factor(255 - pixel::Alpha(argb));
    size_t i = 0;
#if MOVIE_PIXEL_AVX2
    if (g_wide && n >= 8) i = Over32(p, n, argb, keep);
#endif
#if MOVIE_PIXEL_SSE2
    const __m128i s4 = _mm_set1_epi32(static_cast<int>(argb));
    for (; i + 4 <= n; i += 4) pixel::Store4(p + i, pixel::Over4(s4, pixel::Load4(p + i)));
#endif
    for (; i < n; ++i) p[i] = argb + pixel::Scale(p[i], keep);
}

void OverEachPixel(uint32_t* d, const uint32_t* s, size_t n) {
    size_t i = 0;
#if MOVIE_PIXEL_AVX2
    if (g_wide && n >= 8) i = OverEach32(d, s, n);
#endif
#if MOVIE_PIXEL_SSE2
    for (; i + 4 <= n; i += 4) pixel::Store4(d + i, pixel::Over4(pixel::Load4(s + i), pixel::Load4(d + i)));
#endif
    for (; i < n; ++i) d[i] = pixel::Over(s[i], d[i]);
}

void Bitmap::Clear(uint32_t argb) { FillPixels(pixels.data(), pixels.size(), argb); }

void Bitmap::Clear(uint32_t argb, const IntRect& area) {
    const IntRect r = Intersect(area, Bounds());
    if (r.Empty()) return;
    if (r.left == left && r.Width() == width) {  // whole rows: one block
        FillPixels(At(r.left, r.top), static_cast<size_t>(r.Height()) * width, argb);
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) FillPixels(At(r.left, y), static_cast<size_t>(r.Width()), argb);
}

void AlphaMask::Resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    left = top = 0;
    alpha.assign(static_cast<size_t>(width) * height, uint8_t{0});
}

void AlphaMask::Reset(const IntRect& area, uint8_t value) {
    width = std::max(area.Width(), 0);
    height = std::max(area.Height(), 0);
    left = area.left;
    top = area.top;
    alpha.assign(static_cast<size_t>(width) * height, value);
}

void AlphaMask::Clear(uint8_t value) { std::fill(alpha.begin(), alpha.end(), value); }

void AlphaMask::Clear(uint8_t value, const IntRect& area) {
    const IntRect r = Intersect(area, Bounds());
    if (r.Empty()) return;
    for (int y = r.top; y < r.bottom; ++y) std::fill(At(r.left, y), At(r.left, y) + r.Width(), value);
}

void UnpremultiplyToRgba(uint32_t argb, uint8_t rgba[4]) {
    const uint32_t a = argb >> 24;
    if (a == 0) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        return;
    }
    const auto un = [a](uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    rgba[0] = un((argb >> 16) & 0xff);
    rgba[1] = un((argb >> 8) & 0xff);
    rgba[2] = un(argb & 0xff);
    rgba[3] = static_cast<uint8_t>(a);
}

}  // namespace movie
