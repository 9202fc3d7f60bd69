// Image; see Image.h.
#include "ui/Image.h"

#include "ui/Bytes.h"
#include "ui/Error.h"
#include "ui/Form.h"
#include "ui/Pixels.h"
#include "ui/Theme.h"

#include <algorithm>

namespace ui {

namespace {
// Shows a picture from the program's resources in a child window, scaled to fit as the design
// asks. LoadFromResource decodes it once into m_picture; each paint then asks PlaceIn for the
// rectangle and ScaleTo for a bitmap of that size, kept in m_scaled until the size or the picture
// changes. Drawing goes through an off-screen buffer filled with the form's colour.
constexpr wchar_t kImageClass[] = L"DeskDancerImage";
}

void Image::Create(Form& form, const ResolvedRow& row) {
    RegisterChildClass(kImageClass, LoadCursorW(nullptr, IDC_ARROW));
    m_fit = row.fit;
    ResolvedRow bare = row;
    bare.text = L"";
    CreateChild(form, bare, kImageClass, 0, 0, true);
    if (row.resource) LoadFromResource(row.resource);
}

// Each step wraps the one before: stream, decoder, first frame, format converter, and finally a
// bitmap in memory. A failure before the size is read leaves the picture shown so far in place.
void Image::LoadFromResource(const wchar_t* name) {
    const std::string_view bytes = ResourceBytes(name, RT_RCDATA);
    // Created once and kept, because ScaleTo needs it later too.
    if (!m_factory)
        ThrowIfFailed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(m_factory.put())),
                      L"CoCreateInstance(WICImagingFactory)", name);
    ComPtr<IWICStream> stream;
    ThrowIfFailed(m_factory->CreateStream(stream.put()), L"IWICImagingFactory::CreateStream", name);
    // WIC reads straight from the resource's memory without copying it. The const_cast only
    // satisfies the parameter type.
    ThrowIfFailed(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                               static_cast<DWORD>(bytes.size())),
                  L"IWICStream::InitializeFromMemory", name);
    ComPtr<IWICBitmapDecoder> decoder;
    ThrowIfFailed(
        m_factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
        L"IWICImagingFactory::CreateDecoderFromStream", name);
    ComPtr<IWICBitmapFrameDecode> frame;
    ThrowIfFailed(decoder->GetFrame(0, frame.put()), L"IWICBitmapDecoder::GetFrame", name);
    ComPtr<IWICFormatConverter> converter;
    ThrowIfFailed(m_factory->CreateFormatConverter(converter.put()), L"CreateFormatConverter", name);
    // Premultiplied 32-bit BGRA is the layout AlphaBlend expects in Paint, whatever format the
    // file uses.
    ThrowIfFailed(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                        0.0, WICBitmapPaletteTypeCustom),
                  L"IWICFormatConverter::Initialize", name);
    // Decoded once, kept in memory: the resource stream is only borrowed.
    ComPtr<IWICBitmap> bitmap;
    ThrowIfFailed(m_factory->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad, bitmap.put()),
                  L"IWICImagingFactory::CreateBitmapFromSource", name);
    ThrowIfFailed(bitmap->GetSize(&m_width, &m_height), L"IWICBitmap::GetSize", name);
    m_picture.reset();
    ThrowIfFailed(bitmap->QueryInterface(IID_IWICBitmapSource, reinterpret_cast<void**>(m_picture.put())),
                  L"QueryInterface(IWICBitmapSource)", name);
    // Dropped even if the new picture comes out at the same size, since ScaleTo compares only
    // sizes and would go on showing the old one.
    m_scaled.reset();
    if (m_window) InvalidateRect(m_window, nullptr, TRUE);
}

// Proportional alone only shrinks; with stretch it also enlarges. A 400 by 200 picture in a 200 by
// 200 client scales by 0.5 to 200 by 100 and, centred, starts at y = 50. The check for a positive
// size also keeps the divisions from dividing by zero.
RECT Image::PlaceIn(SIZE client) const {
    double width = m_width, height = m_height;
    if (width > 0 && height > 0 &&
        (m_fit.stretch || (m_fit.proportional && (width > client.cx || height > client.cy)))) {
        if (m_fit.proportional) {
            double scale = std::min(client.cx / width, client.cy / height);
            width *= scale;
            height *= scale;
        } else {
            width = client.cx;
            height = client.cy;
        }
    }
    LONG w = static_cast<LONG>(width + 0.5), h = static_cast<LONG>(height + 0.5);
    // Centring a picture larger than the client gives a negative offset, which crops both sides
    // evenly.
    LONG x = m_fit.center ? (client.cx - w) / 2 : 0;
    LONG y = m_fit.center ? (client.cy - h) / 2 : 0;
    return {x, y, x + w, y + h};
}

void Image::ScaleTo(SIZE size) {
    if (m_scaled && m_scaledSize.cx == size.cx && m_scaledSize.cy == size.cy) return;
    // Cleared before anything can fail, so Paint finds either a bitmap of the requested size or
    // none.
    m_scaled.reset();
    if (!m_picture || size.cx <= 0 || size.cy <= 0) return;
    ComPtr<IWICBitmapScaler> scaler;
    ThrowIfFailed(m_factory->CreateBitmapScaler(scaler.put()), L"CreateBitmapScaler");
    ThrowIfFailed(scaler->Initialize(m_picture.get(), static_cast<UINT>(size.cx), static_cast<UINT>(size.cy),
                                     WICBitmapInterpolationModeFant),
                  L"IWICBitmapScaler::Initialize");
    void* bits = nullptr;
    UniqueBitmap bitmap = CreateTopDownDib(size.cx, size.cy, &bits);  // top-down, like WIC's rows
    // Four bytes per pixel: 200 pixels make rows of 800 bytes.
    UINT stride = static_cast<UINT>(size.cx) * 4;
    ThrowIfFailed(scaler->CopyPixels(nullptr, stride, stride * static_cast<UINT>(size.cy), static_cast<BYTE*>(bits)),
                  L"IWICBitmapScaler::CopyPixels");
    // Stored only once the pixels are copied, so the bitmap and m_scaledSize always belong
    // together.
    m_scaled = std::move(bitmap);
    m_scaledSize = size;
}

void Image::Paint(HDC dc) {
    RECT client{};
    GetClientRect(m_window, &client);
    // Double-buffered: background and picture land on the screen in one copy.
    UniqueMemoryDc buffer(CreateCompatibleDC(dc));
    // At least one pixel each way, because a zero size would yield a monochrome bitmap.
    UniqueBitmap surface(CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom)));
    // Declared after the buffer and surface, so it is undone first and the bitmap is no longer
    // selected when it is deleted.
    SelectGuard selectSurface(buffer.get(), surface.get());
    FillRect(buffer.get(), &client, CachedBrush(m_form->BackColor()));
    RECT place = PlaceIn({client.right, client.bottom});
    SIZE size{place.right - place.left, place.bottom - place.top};
    try {
        ScaleTo(size);
    } catch (...) {
        // Reported once: without its picture the next paint cannot fail again (a
        // message box over a failing WM_PAINT would otherwise follow the last one).
        m_picture.reset();
        throw;
    }
    if (m_scaled) {
        UniqueMemoryDc source(CreateCompatibleDC(dc));
        SelectGuard selectPicture(source.get(), m_scaled.get());
        // A constant alpha of 255 leaves transparency to each pixel's own alpha.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(buffer.get(), place.left, place.top, size.cx, size.cy, source.get(), 0, 0, size.cx, size.cy, blend);
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer.get(), 0, 0, SRCCOPY);
}

LRESULT Image::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
        // Its destructor calls EndPaint even when Paint throws.
        PaintDc paint(m_window);
        Paint(paint.get());
        return 0;
    }
    case WM_SIZE:
        // A new size can move or rescale the whole picture, so all of it is repainted, not just
        // the newly uncovered part.
        InvalidateRect(m_window, nullptr, FALSE);
        break;
    default:
        break;
    }
    return Control::OnMessage(message, wParam, lParam);
}

}  // namespace ui
