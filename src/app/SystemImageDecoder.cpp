// Pictures through WIC into premultiplied ARGB (see SystemImageDecoder.h).
#include "app/SystemImageDecoder.h"

#include "ui/Handles.h"

#include <wincodec.h>

#include <cstring>

namespace app {
namespace {

constexpr UINT kMaxSide = 1u << 15;

class Decoder : public movie::ImageDecoder {
public:
    bool Decode(const uint8_t* bytes, size_t size, size_t maxPixels, movie::DecodedImage& out,
                std::string& error) const override {
        static const uint8_t kPng[] = {0x89, 'P', 'N', 'G'}, kJpeg[] = {0xFF, 0xD8};
        // Only the two formats the player takes, whatever else the system could read.
        const bool png = size >= 4 && std::memcmp(bytes, kPng, 4) == 0;
        if (!png && !(size >= 2 && std::memcmp(bytes, kJpeg, 2) == 0)) {
            error = "neither a PNG nor a JPEG";
            return false;
        }
        const char* const broken = png ? "a broken PNG" : "a broken JPEG";
        if (size > 0xFFFFFFFFu) {
            error = broken;
            return false;
        }
        ui::ComPtr<IWICImagingFactory> factory;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(factory.put())))) {
            error = "the system's image decoder is not there";
            return false;
        }
        ui::ComPtr<IWICStream> stream;
        ui::ComPtr<IWICBitmapDecoder> decoder;
        ui::ComPtr<IWICBitmapFrameDecode> frame;
        UINT width = 0, height = 0;
        if (FAILED(factory->CreateStream(stream.put())) ||
            FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size))) ||
            FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                    decoder.put())) ||
            FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&width, &height))) {
            error = broken;
            return false;
        }
        if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
            static_cast<size_t>(width) * height > maxPixels) {
            error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
            return false;
        }
        ui::ComPtr<IWICFormatConverter> converter;
        out.width = static_cast<int>(width);
        out.height = static_cast<int>(height);
        out.pixels.assign(static_cast<size_t>(width) * height, 0);
        if (FAILED(factory->CreateFormatConverter(converter.put())) ||
            FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                         0.0, WICBitmapPaletteTypeCustom)) ||
            FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(out.pixels.size() * 4),
                                         reinterpret_cast<BYTE*>(out.pixels.data())))) {
            out = {};
            error = broken;
            return false;
        }
        return true;
    }
};

}  // namespace

const movie::ImageDecoder& SystemImageDecoder() {
    static const Decoder decoder;
    return decoder;
}

}  // namespace app
