// DIB sections and direct blits; see Pixels.h.
#include "ui/Pixels.h"

#include "ui/Error.h"

namespace ui {

namespace {

BITMAPINFO TopDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

UniqueBitmap CreateTopDownDib(int width, int height, void** bits) {
    const BITMAPINFO info = TopDownInfo(width, height);
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    if (!bitmap) ThrowLastError(L"CreateDIBSection");
    return bitmap;
}

void BlitPixels(HDC dc, const std::uint32_t* pixels, int width, const RECT& area) {
    const int rows = area.bottom - area.top, columns = area.right - area.left;
    if (rows <= 0 || columns <= 0) return;
    // The band of rows the area spans, as a bitmap of its own: its first row is the
    // area's top, so no reading of a top-down source's y origin is involved.
    const BITMAPINFO info = TopDownInfo(width, rows);
    SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(columns), static_cast<DWORD>(rows), area.left, 0, 0,
                      static_cast<UINT>(rows), pixels + static_cast<size_t>(area.top) * static_cast<size_t>(width),
                      &info, DIB_RGB_COLORS);
}

}  // namespace ui
