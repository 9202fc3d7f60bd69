// Pixel buffer storage (see Bitmap.h).
#include "movie/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace movie {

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

namespace {
// Clearing to transparent (or white) is a memset, which the C library does with
// the widest stores the processor has.
void FillPixels(uint32_t* p, size_t n, uint32_t argb) {
    if ((argb & 0xffu) * 0x01010101u == argb)
        std::memset(p, static_cast<int>(argb & 0xffu), n * sizeof(uint32_t));
    else
        std::fill(p, p + n, argb);
}
}  // namespace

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
