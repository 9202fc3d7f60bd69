// Text layers drawn from the glyphs a file carries ("chars"): where each character of a
// text document goes, line by line, as After Effects lays out point and paragraph text.
#pragma once

#include <string_view>
#include <vector>

#include "movie/Model.h"

namespace movie {

// The code points of valid UTF-8 (the JSON reader checked it); a broken byte reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// The glyph of each character of `document` in its font, or -1 where the file carries
// none: line ends and glyphs alike, one entry per character.
std::vector<int> FindGlyphs(const Model& model, const TextDocument& document);

struct PlacedGlyph {
    const Glyph* glyph = nullptr;
    Matrix toLayer;  // the glyph's shapes (for size 100) into the layer's space
};

// Where the characters go: lines ended by \r, \n or \u0003 and, in paragraph text, broken
// at spaces to stay within the box; each moved on by its glyph's advance and the
// tracking, the lines `lineHeight` apart and justified. `glyphs` is FindGlyphs's.
void LayOutText(const Model& model, const TextDocument& document, const std::vector<int>& glyphs,
                std::vector<PlacedGlyph>& out);

}  // namespace movie
