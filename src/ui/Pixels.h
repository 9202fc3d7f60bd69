// 32-bit pixels for GDI, rows top to bottom (0xAARRGGBB, as our movie player and
// WIC's BGRA give them): a DIB section of them, and a canvas that keeps one selected
// in a memory DC of its own, for a program to draw into its bits and blit from.
// Not here: drawing the pixels (the movie player, WIC).
#pragma once

#include "ui/Handles.h"

#include <windows.h>

#include <cstdint>

namespace ui {

// A top-down 32-bit DIB section; `bits` receives its pixels. Throws on failure.
UniqueBitmap CreateTopDownDib(int width, int height, void** bits);

// A top-down 32-bit DIB section selected into a memory DC (made once, with the first
// section). Its bits are the program's to draw into (after GdiFlush: GDI may still be
// drawing into them); Blit copies from the DC.
class DibCanvas {
public:
    DibCanvas() = default;
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;
    ~DibCanvas();

    // A new section of width x height, all zero; the old one goes first, its bits with
    // it (the new bits may lie where the old ones did). A width or height of 0 or less
    // leaves no section. Throws ui::Error when GDI cannot make it; the canvas is then
    // without a section.
    void Resize(int width, int height);
    std::uint32_t* Bits() const { return m_bits; }  // null without a section
    HBITMAP Section() const { return m_section.get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Copies `area` of the section to the same place on dc.
    void Blit(HDC dc, const RECT& area) const;

private:
    void Release();

    UniqueMemoryDc m_dc;
    HGDIOBJ m_original = nullptr;  // the DC's own bitmap, selected back before a section goes
    UniqueBitmap m_section;
    std::uint32_t* m_bits = nullptr;
    int m_width = 0, m_height = 0;
};

}  // namespace ui
