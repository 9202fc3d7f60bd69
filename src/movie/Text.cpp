// Laying out text documents in the glyphs a file carries (see Text.h).
#include "movie/Text.h"

#include <algorithm>

namespace movie {
namespace {

bool EndsLine(char32_t c) { return c == U'\r' || c == U'\n' || c == U'\u0003'; }

const Font* FontNamed(const Model& model, const std::string& name) {
    for (const Font& f : model.fonts)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Counts the bytes that follow the lead byte; -1 marks a byte that cannot start a
        // character, such as a stray continuation byte.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is refused here, so the loop below never reads
        // past it. Only one byte is skipped, and decoding resumes at the next.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: E2 82 AC gives 2, then 0x82, then 0x20AC.
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::vector<int> FindGlyphs(const Model& model, const TextDocument& document) {
    std::vector<int> glyphs(document.text.size(), -1);
    const Font* font = FontNamed(model, document.font);
    if (!font) return glyphs;
    for (size_t i = 0; i < document.text.size(); ++i) {
        char32_t c = document.text[i];
        // Only ASCII letters are capitalised, and only for the lookup; the document's text stays
        // as it is.
        if (document.allCaps && c >= U'a' && c <= U'z') c = c - U'a' + U'A';
        for (size_t g = 0; g < model.glyphs.size(); ++g) {
            const Glyph& glyph = model.glyphs[g];
            // Glyphs are matched by the font's family and style, not by its name; the first match
            // wins.
            if (glyph.character == c && glyph.family == font->family && glyph.style == font->style) {
                glyphs[i] = static_cast<int>(g);
                break;
            }
        }
    }
    return glyphs;
}

// `glyphs` must have an entry for every character of `d.text`, as it is indexed unchecked. The
// results point into `model.glyphs`, so that vector must outlive them unchanged.
void LayOutText(const Model& model, const TextDocument& d, const std::vector<int>& glyphs,
                std::vector<PlacedGlyph>& out) {
    out.clear();
    const float scale = d.size / 100;
    const float tracking = d.tracking / 1000 * d.size;
    const auto advance = [&](size_t i) {
        const int g = glyphs[i];
        // A character without a glyph takes no room, not even tracking.
        return g < 0 ? 0.0f : model.glyphs[static_cast<size_t>(g)].advance * scale + tracking;
    };
    // The lines, as ranges of characters: at their ends and, in a box, where a word would
    // pass its right side (after the last space that keeps the line inside).
    struct Line {
        size_t from, to;
        float width;
    };
    std::vector<Line> lines;
    size_t from = 0;
    float width = 0;
    size_t lastSpace = SIZE_MAX;
    // Runs one step past the last character so that the final line is closed too; empty text gives
    // one empty line.
    for (size_t i = 0; i <= d.text.size(); ++i) {
        if (i == d.text.size() || EndsLine(d.text[i])) {
            lines.push_back({from, i, width});
            from = i + 1;
            width = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        const float w = advance(i);
        // Without a space on the line there is nowhere to break, and a long word runs past the
        // box.
        if (d.box && width + w > d.boxSize.x && lastSpace != SIZE_MAX && i > from) {
            float kept = 0;
            // The breaking space belongs to neither line. With advances of 10 and a box 50 wide,
            // "aaa bbb" breaks at i = 5: the first line keeps 30, and the next starts at 10 before
            // this character is added.
            for (size_t k = from; k < lastSpace; ++k) kept += advance(k);
            lines.push_back({from, lastSpace, kept});
            from = lastSpace + 1;
            width = 0;
            for (size_t k = from; k < i; ++k) width += advance(k);
            lastSpace = SIZE_MAX;
        }
        if (d.text[i] == U' ') lastSpace = i;
        width += w;
    }
    const Font* font = FontNamed(model, d.font);
    const float ascent = font ? font->ascent / 100 * d.size : d.size;
    float baseline = d.box ? d.boxPosition.y + ascent : 0;
    for (const Line& line : lines) {
        const float left = d.box ? d.boxPosition.x : 0, room = d.box ? d.boxSize.x : 0;
        float x = d.justify == 1 ? left + room - line.width : d.justify == 2 ? left + (room - line.width) / 2 : left;
        for (size_t i = line.from; i < line.to; ++i) {
            const int g = glyphs[i];
            if (g >= 0)
                out.push_back({&model.glyphs[static_cast<size_t>(g)],
                               Matrix::Scale(scale, scale).Then(Matrix::Translate(x, baseline - d.baselineShift))});
            x += advance(i);
        }
        baseline += d.lineHeight;
    }
}

}  // namespace movie
