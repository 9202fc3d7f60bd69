// The image decoder the host set, and data URIs (see Image.h).
#include "movie/Image.h"

#include <atomic>
#include <string_view>

namespace movie {
namespace {

// Keeps one decoder pointer for the whole process and turns base64 data URIs into bytes. The
// pointer is atomic, so threads can read it while it is set, but it isn't owned: the decoder must
// outlive its use. DecodeDataUri checks the header first, then packs every four characters into
// three bytes.
std::atomic<const ImageDecoder*> g_decoder{nullptr};

// Takes both the standard and the URL-safe base64 alphabet; -1 marks any other character.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

void SetImageDecoder(const ImageDecoder* decoder) { g_decoder.store(decoder); }

const ImageDecoder* CurrentImageDecoder() { return g_decoder.load(); }

bool DecodeDataUri(std::string_view uri, std::vector<uint8_t>& out) {
    if (!StartsWithIgnoringCase(uri, "data:")) return false;
    const size_t comma = uri.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view header = uri.substr(0, comma);
    // The marker must end the header; the media type before it isn't looked at.
    if (header.size() < 7 || !StartsWithIgnoringCase(header.substr(header.size() - 7), ";base64")) return false;
    out.clear();
    out.reserve((uri.size() - comma) / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : uri.substr(comma + 1)) {
        if (c == '=') break;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        const int v = Sextet(c);
        // `out` may already hold bytes when this fails.
        if (v < 0) return false;
        bits = bits << 6 | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single leftover character carries 6 bits, too few for a byte.
    if (count == 1) return false;
    // Two leftovers hold 12 bits (one byte, 4 spare), three hold 18 (two bytes, 2 spare). "TWE="
    // leaves 79236: shifted by 10 it gives 77, by 2 the low byte 97, so "Ma".
    if (count >= 2) out.push_back(static_cast<uint8_t>(bits >> (count == 2 ? 4 : 10)));
    if (count == 3) out.push_back(static_cast<uint8_t>(bits >> 2));
    return true;
}

}  // namespace movie
