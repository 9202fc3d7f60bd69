// Pictures a movie carries (image layers): the pixels, decoded once as the movie loads, and
// the decoder that makes them. The player decodes nothing itself and includes no platform
// header: the host hands it a decoder (the program the system's; the native tools and
// tests a library's) before loading. Without one, image layers are listed as skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace movie {

// Premultiplied ARGB (0xAARRGGBB), rows top to bottom, no padding.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool opaque = false;  // every pixel's alpha is 255 (worked out once, as the movie loads)
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes a PNG or JPEG file held in memory. A picture of more than `maxPixels`
    // pixels is refused before its pixels are made; so is a broken stream. False with a
    // message in `error` when it cannot.
    virtual bool Decode(const uint8_t* bytes, size_t size, size_t maxPixels, DecodedImage& out,
                        std::string& error) const = 0;
};

// The decoder movies loaded from now on use (null: none). Set once by the host, before
// it loads a movie on any thread.
void SetImageDecoder(const ImageDecoder* decoder);
const ImageDecoder* CurrentImageDecoder();

// The bytes of a data URI with base64 content ("data:image/png;base64,...", whitespace
// inside allowed), or false when `uri` is not one.
bool DecodeDataUri(std::string_view uri, std::vector<uint8_t>& out);

}  // namespace movie
