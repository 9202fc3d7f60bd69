// 8-bit RGBA PNG files with straight alpha, to and from the player's premultiplied
// ARGB bitmaps. For the command-line tool, the tests and the benchmarks; not shipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "movie/Bitmap.h"

namespace movie {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
};

RgbaImage ToRgba(const Bitmap& bitmap);
bool WritePng(const std::string& path, const RgbaImage& image, std::string& error);
bool ReadPng(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace movie
