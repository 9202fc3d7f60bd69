// DIB sections and the canvas; see Pixels.h.
#include "ui/Pixels.h"

#include "ui/Error.h"

#include <string>

namespace ui {

UniqueBitmap CreateTopDownDib(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    if (!bitmap)
        ThrowLastError(L"CreateDIBSection", NumberText(static_cast<unsigned>(width)) + L" x " +
                                                NumberText(static_cast<unsigned>(height)) + L" pixels");
    return bitmap;
}

DibCanvas::~DibCanvas() { Release(); }

void DibCanvas::Release() {
    // GDI does not delete a bitmap that is still selected into a DC, so the original goes back in
    // before the section is reset.
    if (m_section) SelectObject(m_dc.get(), m_original);
    m_section.reset();
    m_bits = nullptr;
    m_width = m_height = 0;
}

void DibCanvas::Resize(int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return;
    if (!m_dc) {
        m_dc.reset(CreateCompatibleDC(nullptr));
        if (!m_dc) ThrowLastError(L"CreateCompatibleDC");
    }
    void* bits = nullptr;
    UniqueBitmap section = CreateTopDownDib(width, height, &bits);
    const HGDIOBJ previous = SelectObject(m_dc.get(), section.get());
    if (!previous || previous == HGDI_ERROR) ThrowLastError(L"SelectObject");
    if (!m_original) m_original = previous;
    m_section = std::move(section);
    m_bits = static_cast<std::uint32_t*>(bits);
    m_width = width;
    m_height = height;
}

void DibCanvas::Blit(HDC dc, const RECT& area) const {
    const int columns = area.right - area.left, rows = area.bottom - area.top;
    if (!m_section || columns <= 0 || rows <= 0) return;
    // Source and target share coordinates: an area from (10, 20) to (110, 70) copies 100 x 50
    // pixels from (10, 20) to (10, 20).
    BitBlt(dc, area.left, area.top, columns, rows, m_dc.get(), area.left, area.top, SRCCOPY);
}

}  // namespace ui
