// PNG and JPEG into premultiplied ARGB (see NativeImageDecoder.h).
#include "NativeImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace movie {
namespace {

// 32768 a side: both sides fit an int, and their product, at most 2^30, fits even a 32-bit size_t.
constexpr int kMaxSide = 1 << 15;

// Both decoders call this with the size from the header, before they allocate pixels, so a small
// file that declares a huge picture is turned down early. Exactly maxPixels is still accepted.
bool Fits(uint32_t width, uint32_t height, size_t maxPixels, std::string& error) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<size_t>(width) * height > maxPixels) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        return false;
    }
    return true;
}

// Works in two steps: begin reads the header, finish decodes the pixels. Giving up between the two
// needs png_image_free; finish releases the image itself, also when it fails.
bool DecodePng(const uint8_t* bytes, size_t size, size_t maxPixels, DecodedImage& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        error = std::string("a broken PNG (") + image.message + ")";
        return false;
    }
    if (!Fits(image.width, image.height, maxPixels, error)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    // A row stride of 0 means rows packed without gaps, which is how out.pixels was sized.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        error = std::string("a broken PNG (") + image.message + ")";
        out = {};
        return false;
    }
    // libpng delivers straight alpha. Adding 127 before dividing by 255 rounds to the nearest:
    // with alpha 128, a channel of 255 becomes 32767 / 255 = 128 and one of 200 becomes 100. No
    // channel ends above its alpha, and a fully transparent pixel becomes 0.
    for (uint32_t& p : out.pixels) {
        const uint32_t a = p >> 24;
        if (a == 255) continue;
        const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        p = a << 24 | scale((p >> 16) & 255) << 16 | scale((p >> 8) & 255) << 8 | scale(p & 255);
    }
    return true;
}

// The manager has to stay the first member: OnJpegError gets a pointer to it and casts that back
// to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    // libjpeg requires that error_exit never returns. This lands at the setjmp in ReadJpeg, whose
    // frame must still be active.
    std::longjmp(e->jump, 1);
}

// No C++ object with a destructor lives in this frame across the jump.
bool ReadJpeg(jpeg_decompress_struct& info, JpegError& e, const uint8_t* bytes, size_t size, size_t maxPixels,
              DecodedImage& out, std::string& error) {
    // Set before the first libjpeg call, as any of them may fail and jump here. It then returns 1,
    // and the function ends with error still empty.
    if (setjmp(e.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!Fits(info.image_width, info.image_height, maxPixels, error)) return false;
    // Four bytes a pixel, matching the uint32_t buffer. The fourth is not a defined alpha, hence
    // the 0xFF000000 set on each pixel at the end.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    // jpeg_read_scanlines advances output_scanline itself, which moves the row pointer and ends
    // the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.pixels.data() + static_cast<size_t>(info.output_scanline) *
                                                                          static_cast<size_t>(out.width));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    return true;
}

bool DecodeJpeg(const uint8_t* bytes, size_t size, size_t maxPixels, DecodedImage& out, std::string& error) {
    jpeg_decompress_struct info;
    JpegError e;
    std::memset(&e, 0, sizeof e);
    info.err = jpeg_std_error(&e.manager);
    e.manager.error_exit = OnJpegError;
    e.manager.output_message = [](j_common_ptr) {};  // warnings are not errors
    const bool ok = ReadJpeg(info, e, bytes, size, maxPixels, out, error);
    // Runs after success, refusal and jump alike, so ReadJpeg can return early without releasing
    // anything.
    jpeg_destroy_decompress(&info);
    if (!ok) {
        // A refusal by Fits has already filled error and is kept; the libjpeg text is used only
        // when error is empty.
        if (error.empty()) error = std::string("a broken JPEG (") + e.message + ")";
        out = {};
    }
    return ok;
}

class Decoder : public ImageDecoder {
public:
    bool Decode(const uint8_t* bytes, size_t size, size_t maxPixels, DecodedImage& out,
                std::string& error) const override {
        // The leading bytes decide the format, not a file name or declared type. Each size check
        // comes first, so memcmp does not read past a very short input.
        static const uint8_t kPng[] = {0x89, 'P', 'N', 'G'}, kJpeg[] = {0xFF, 0xD8};
        if (size >= 4 && std::memcmp(bytes, kPng, 4) == 0) return DecodePng(bytes, size, maxPixels, out, error);
        if (size >= 2 && std::memcmp(bytes, kJpeg, 2) == 0) return DecodeJpeg(bytes, size, maxPixels, out, error);
        error = "neither a PNG nor a JPEG";
        return false;
    }
};

}  // namespace

// One shared instance without state, made at the first call and kept until the program exits, so a
// caller may hold its address, as main does through SetImageDecoder.
const ImageDecoder& NativeImageDecoder() {
    static const Decoder decoder;
    return decoder;
}

}  // namespace movie
