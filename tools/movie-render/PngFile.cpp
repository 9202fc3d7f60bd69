// PNG reading and writing through libpng's simplified API (see PngFile.h).
#include "PngFile.h"

#include <png.h>

#include <cstring>

namespace movie {

// Pixel i of the bitmap lands at bytes i * 4 to i * 4 + 3, so pixel 5 starts at byte 20; pixels
// must not hold more than width * height entries.
RgbaImage ToRgba(const Bitmap& bitmap) {
    RgbaImage image;
    image.width = bitmap.width;
    image.height = bitmap.height;
    image.rgba.resize(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4);
    for (size_t i = 0; i < bitmap.pixels.size(); ++i) UnpremultiplyToRgba(bitmap.pixels[i], &image.rgba[i * 4]);
    return image;
}

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error) {
    png_image png;
    // libpng needs the control structure zeroed, with its version set, before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The 0 after the pixel pointer is the row stride and means tightly packed rows, so rgba must
    // hold width * height * 4 bytes.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        error = "cannot write " + path + ": " + png.message;
        return false;
    }
    return true;
}

// A failed decode leaves image already resized, so its contents count only when this returns true.
bool ReadPng(const std::string& path, RgbaImage& image, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = "cannot read " + path + ": " + png.message;
        return false;
    }
    // Replaces the file's own format, making libpng convert to RGBA; PNG_IMAGE_SIZE depends on it,
    // giving 24 bytes for 3 x 2 pixels.
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        error = "cannot decode " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace movie
