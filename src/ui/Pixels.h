// 32-bit pixels for GDI, rows top to bottom (0xAARRGGBB, as our movie player and
// WIC's BGRA give them): a DIB section of them, and blitting straight from a
// program's own pixel buffer without copying it into a bitmap first. Not here:
// drawing the pixels (the movie player, WIC).
#pragma once

#include "ui/Handles.h"

#include <windows.h>

#include <cstdint>

namespace ui {

// A top-down 32-bit DIB section; `bits` receives its pixels. Throws on failure.
UniqueBitmap CreateTopDownDib(int width, int height, void** bits);

// Copies `area` of a buffer `width` pixels wide to the same place on the DC.
void BlitPixels(HDC dc, const std::uint32_t* pixels, int width, const RECT& area);

}  // namespace ui
