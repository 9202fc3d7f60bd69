// Pixel buffers of the movie player: a premultiplied ARGB image and an 8-bit
// coverage mask. Storage only; drawing is in Rasterizer.h and Composite.h.
#pragma once

#include "movie/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace movie {

// Premultiplied ARGB, 0xAARRGGBB in a uint32_t, rows top to bottom, stride = width.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    void Resize(int w, int h);                    // negative sizes count as 0; contents cleared
    void Clear(uint32_t argb = 0);
    void Clear(uint32_t argb, const IntRect& area);
    IntRect Bounds() const { return {0, 0, width, height}; }
    uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

// Coverage 0..255 per pixel, rows top to bottom, stride = width.
struct AlphaMask {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;

    void Resize(int w, int h);                    // contents cleared to 0
    void Clear(uint8_t value = 0);
    void Clear(uint8_t value, const IntRect& area);
    IntRect Bounds() const { return {0, 0, width, height}; }
    uint8_t* Row(int y) { return alpha.data() + static_cast<std::size_t>(y) * width; }
    const uint8_t* Row(int y) const { return alpha.data() + static_cast<std::size_t>(y) * width; }
};

// Straight-alpha RGBA bytes (R, G, B, A in memory) from a premultiplied pixel, for PNG output.
void UnpremultiplyToRgba(uint32_t argb, uint8_t rgba[4]);

}  // namespace movie

// Pixel arithmetic on premultiplied 0xAARRGGBB, shared by the fill and composite loops.
namespace pixel {

// Each channel of c times f / 256, f in 0..256 (two channels per multiply).
inline uint32_t Scale(uint32_t c, uint32_t f)
{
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
