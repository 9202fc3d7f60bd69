// Loading a Lottie document (see Loader.h): the top composition, precomp assets, layers,
// masks, mattes, markers and the clock extension's names, read in place from the text the
// JSON reader has checked. Its one pass stops at the first syntax error or at its limits;
// a semantic error is located by the offset of the element it is about.
#include "movie/Loader.h"
#include "movie/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>

#include "movie/LoaderReader.h"

namespace movie {
namespace {

using loader::Quote;
using loader::Reader;
using loader::Value;

// A file in UTF-16 or UTF-32 (with or without a byte order mark) is named as such:
// the JSON parser would only see an invalid first character.
const char* WideEncoding(std::string_view text) {
    // Past the end this gives 0x100, a value no byte can have. It equals neither 0 nor a mark byte
    // and is not below 0x80, so a one-byte file such as "{" matches none of the tests.
    auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0x100u; };
    // FF FE opens both the UTF-16 and the UTF-32 little-endian mark; the two bytes after it
    // decide. In a file of just two bytes they read as 0x100, which gives UTF-16.
    if (at(0) == 0xFF && at(1) == 0xFE)
        return at(2) == 0 && at(3) == 0 ? "UTF-32 (little-endian)" : "UTF-16 (little-endian)";
    if (at(0) == 0xFE && at(1) == 0xFF) return "UTF-16 (big-endian)";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return "UTF-32 (big-endian)";
    // Without a mark: ASCII text with zero bytes between its characters.
    if (at(0) != 0 && at(0) < 0x80 && at(1) == 0)
        return at(2) == 0 && at(3) == 0 ? "UTF-32 (little-endian)" : "UTF-16 (little-endian)";
    // The first character of JSON is ASCII, so "{" in big-endian UTF-16 is 00 7B, and in UTF-32,
    // tested next, 00 00 00 7B.
    if (at(0) == 0 && at(1) != 0 && at(1) < 0x80) return "UTF-16 (big-endian)";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) != 0 && at(3) < 0x80) return "UTF-32 (big-endian)";
    return nullptr;
}

MOVIE_RARELY_CALLED std::string Where(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " + std::to_string(offset) +
           ")";
}

MOVIE_RARELY_CALLED LoadResult Failure(std::string text) { return {nullptr, std::move(text)}; }

// Accepts "#rrggbb" and "#rgb", with or without the "#", and gives opaque ARGB. It has no failure:
// a character that is not a hex digit counts as 0, missing digits are 0 and those past the sixth
// are ignored. "#1af" becomes 11aaff, so 0xFF11AAFF; "#12" becomes 0xFF120000.
uint32_t ParseHexColor(const std::string& s) {
    std::string hex = s;
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    // The short form doubles its digits. The list copies the characters before the assignment
    // replaces the string they come from.
    if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    uint32_t rgb = 0;
    for (size_t i = 0; i < 6; ++i) {
        const char c = i < hex.size() ? hex[i] : '0';
        uint32_t v = 0;
        if (c >= '0' && c <= '9')
            v = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v = static_cast<uint32_t>(c - 'A' + 10);
        rgb = rgb * 16 + v;
    }
    return 0xFF000000u | rgb;
}

// The place of a name in the table is its slot number, from "clock.h10" = 0 to "clock.ampm" = 6,
// and Layer::digitSlot stores it; reordering the table renumbers the slots. The whole name must
// match, otherwise the result is -1.
int DigitSlotOf(const std::string& name) {
    static const char* const kSlots[] = {"clock.h10", "clock.h1", "clock.m10", "clock.m1",
                                         "clock.s10", "clock.s1", "clock.ampm"};
    // The bound is the length of kSlots and has to change with it.
    for (int i = 0; i < 7; ++i)
        if (name == kSlots[i]) return i;
    return -1;
}

// Going past this limit or the next does not fail the load: the surplus is dropped and noted as
// skipped.
constexpr size_t kMaxMasks = 64;  // per layer
constexpr size_t kMaxMarkers = 1000;

// Fills one Model from one parsed document. A method that returns false has left the error and its
// place in m_reader, so callers just pass false on. Content that is unsupported but harmless is
// noted with Skip and the method returns true. The model is held by reference and must outlive the
// loader.
class DocumentLoader {
public:
    DocumentLoader(const LoadLimits& limits, Model& model) : m_reader(limits, model.skipped), m_model(model) {}

    // The order matters. Fonts and glyphs come before any layer because TextLayer looks its glyphs
    // up in the model, and assets are indexed before any layer because Precomp and ImageLayer look
    // their "refId" up there. Precomp bodies are read after the root's layers.
    bool Load(Value root) {
        if (!root.IsObject()) return m_reader.Fail(root, "the file is not a Lottie animation (expected a JSON object)");
        Reader& r = m_reader;
        Model& m = m_model;
        // Cleared so that a file without "fr" meets the range check below and is refused, instead
        // of running at a default rate.
        m.frameRate = 0;
        if (!r.Number(root, "w", m.width) || !r.Number(root, "h", m.height) || !r.Number(root, "fr", m.frameRate) ||
            !r.Span(root, m.inPoint, m.outPoint))
            return false;
        // Written as a negated condition so that a NaN, for which every comparison is false, is
        // refused too. The error points at "w" when there is one, even if "h" is out of range, and
        // otherwise at the root.
        if (!(m.width >= 1 && m.height >= 1 && m.width <= 100000 && m.height <= 100000))
            return r.Fail(root.Has("w") ? root.Find("w") : root,
                          "the stage size \"w\" x \"h\" must be between 1 and 100000");
        if (!(m.frameRate > 0 && m.frameRate <= 1000))
            return r.Fail(root.Has("fr") ? root.Find("fr") : root,
                          "the frame rate \"fr\" must be above 0 and at most 1000");
        // Equal points fail as well: the movie must last longer than nothing.
        if (!(m.outPoint > m.inPoint))
            return r.Fail(root, "op", "the out point \"op\" must come after the in point \"ip\"");
        // Set after the range check, so the reader gets a rate above zero, and before the first
        // Time call, which comes with the layers.
        r.SetFrameRate(m.frameRate);
        if (root.Find("ddd").Number() != 0) r.Skip("3D layers (ddd)");
        if (!Fonts(root) || !Glyphs(root)) return false;
        if (!IndexAssets(root)) return false;
        const Value layers = root.Find("layers");
        if (!layers.IsArray()) return r.Fail(root, "layers", "expected an array of layers \"layers\"");
        // The root is composition 0 and the precomps follow from 1. The vector does not grow while
        // Layers fills this entry, so the reference passed to it stays valid.
        m.compositions.emplace_back();
        m.compositions[0].width = m.width;
        m.compositions[0].height = m.height;
        if (!Layers(layers, m.compositions[0])) return false;
        // Layers of the root may already hold indices of compositions that LoadAssets has yet to
        // create.
        return LoadAssets() && Markers(root);
    }

    // Needed after Load: for the place and text of an error, or for FinishModel to note what it
    // cuts.
    Reader& GetReader() { return m_reader; }

private:
    // Precomp assets are compositions; the others are pictures (Image).
    bool IndexAssets(Value root) {
        // This pass gives precomps their numbers without reading their layers, so that a layer can
        // refer to any precomp, whatever the order of the assets. A file without assets is fine.
        const Value assets = root.Find("assets");
        if (!assets) return true;
        if (!assets.IsArray()) return m_reader.Fail(assets, "expected an array of assets");
        for (Value a : assets) {
            if (!a.IsObject()) return m_reader.Fail(a, "expected an asset object");
            std::string id;
            if (!m_reader.String(a, "id", id)) return false;
            if (a.Has("layers")) {
                // Precomps are compared with precomps here; images have their own map and their
                // own check in Image.
                if (m_assetIndex.count(id)) return m_reader.Fail(a, "id", "duplicate asset id " + Quote(id));
                // One more than the place in m_pending, since 0 is the root: the first precomp
                // gets 1, the second 2. LoadAssets relies on the same shift.
                m_assetIndex[id] = static_cast<int>(m_pending.size()) + 1;
                m_pending.push_back(a);
            } else if (!Image(a, id)) {
                return false;
            }
        }
        return true;
    }

    // An image asset: decoded now when the file carries it (a data URI) and the host gave
    // a decoder; a picture elsewhere (a path) is not read. Either way the file loads.
    bool Image(Value a, const std::string& id) {
        Reader& r = m_reader;
        ImageAsset image;
        image.id = id;
        // An asset the player did not draw before: odd fields make it not shown, not the file fail.
        const Value w = a.Find("w"), h = a.Find("h"), p = a.Find("p");
        // A size that is missing or not a number keeps the default of ImageAsset.
        if (w.IsNumber()) image.width = r.Clamp(w.Number());
        if (h.IsNumber()) image.height = r.Clamp(h.Number());
        const std::string path = p.IsString() ? p.String() : std::string();
        std::vector<uint8_t> bytes;
        if (!DecodeDataUri(path, bytes)) {
            r.Skip("image " + Quote(id) + ": not carried in the file (pictures are not read from paths)");
            return true;
        }
        const ImageDecoder* decoder = CurrentImageDecoder();
        if (!decoder) {
            r.Skip("image " + Quote(id) + ": no image decoder");
            return true;
        }
        auto pixels = std::make_shared<DecodedImage>();
        std::string error;
        // The limit covers all images together, so the decoder is given what the earlier ones left
        // over. It must keep to that number: what it returns is added to m_imagePixels, which is
        // subtracted again for the next image.
        if (!decoder->Decode(bytes.data(), bytes.size(), r.Limits().maxImagePixels - m_imagePixels, *pixels, error)) {
            r.Skip("image " + Quote(id) + " cannot be shown: " + error);
            return true;
        }
        // Counted in pixels, not bytes; at four bytes each, the default limit of 1 << 24 pixels is
        // 64 MB.
        m_imagePixels += pixels->pixels.size();
        // Alpha is the top byte of a pixel; one pixel below 255 is enough to make the image not
        // opaque.
        pixels->opaque =
            std::all_of(pixels->pixels.begin(), pixels->pixels.end(), [](uint32_t px) { return px >> 24 == 255; });
        image.pixels = std::move(pixels);
        // Reached by decoded images, so an image skipped above does not take its id. Two decoded
        // images with one id do fail the load, because a "refId" could mean either.
        if (m_imageIndex.count(id)) return r.Fail(a, "id", "duplicate asset id " + Quote(id));
        // Taken before the push, when the size is the index the new image will have.
        m_imageIndex[id] = static_cast<int>(m_model.images.size());
        m_model.images.push_back(std::move(image));
        return true;
    }

    bool LoadAssets() {
        // All entries are created before any is filled: growing the vector later would leave the
        // reference c below dangling. It also makes the indices handed out by IndexAssets valid.
        for (size_t i = 0; i < m_pending.size(); ++i) m_model.compositions.emplace_back();
        for (auto& [id, index] : m_assetIndex) m_model.compositions[static_cast<size_t>(index)].id = id;
        for (size_t i = 0; i < m_pending.size(); ++i) {
            const Value a = m_pending[i];
            Composition& c = m_model.compositions[i + 1];
            if (!m_reader.Number(a, "w", c.width) || !m_reader.Number(a, "h", c.height)) return false;
            const Value layers = a.Find("layers");
            if (!layers.IsArray()) return m_reader.Fail(layers, "expected an array of layers");
            if (!Layers(layers, c)) return false;
        }
        return true;
    }

    // Reads one composition's layers in two steps: LayerOf fills each layer and notes the raw ids
    // it links to, then ResolveLinks turns those ids into positions. The second step has to wait
    // because a parent may stand later in the array.
    bool Layers(Value array, Composition& comp) {
        const size_t count = array.Size();
        // The sum runs over all compositions and is checked before the resize, so an oversized
        // array is refused before room is made for it.
        m_layerCount += count;
        if (m_layerCount > m_reader.Limits().maxLayers)
            return m_reader.Fail(array, "too many layers (limit " + std::to_string(m_reader.Limits().maxLayers) + ")");
        comp.layers.resize(count);
        // Both lists are reused from one composition to the next; assign clears the links of the
        // previous one.
        m_parentIds.assign(count, kNoLink);
        m_matteIds.assign(count, kNoLink);
        size_t i = 0;
        for (Value layer : array) {
            if (!LayerOf(layer, comp.layers[i], static_cast<int>(i))) return false;
            ++i;
        }
        ResolveLinks(comp);
        return true;
    }

    // Turns "ind" numbers into positions in comp.layers, where -1 means no link. A parent that is
    // missing or is the layer itself becomes -1, and a matte without a usable source is switched
    // off, so the layer stays but unmatted.
    void ResolveLinks(Composition& comp) {
        // Layers by "ind", in one sorted list; of layers that share one, the first counts.
        std::vector<std::pair<int, int>> byId(comp.layers.size());
        for (size_t i = 0; i < comp.layers.size(); ++i) byId[i] = {comp.layers[i].id, static_cast<int>(i)};
        // Pairs sort by id and then by position. Ids 3, 1, 3 become (1,1), (3,0), (3,2), and
        // looking up 3 finds position 0, the first layer with that id.
        std::sort(byId.begin(), byId.end());
        auto find = [&byId](int id) {
            // INT_MIN as the second part sorts before any position, so the search lands on the
            // first pair of that id.
            const auto it = std::lower_bound(byId.begin(), byId.end(), std::pair<int, int>(id, INT_MIN));
            return it != byId.end() && it->first == id ? it->second : -1;
        };
        for (size_t i = 0; i < comp.layers.size(); ++i) {
            Layer& l = comp.layers[i];
            if (m_parentIds[i] != kNoLink) {
                const int parent = find(m_parentIds[i]);
                l.parent = parent != static_cast<int>(i) ? parent : -1;
            }
            if (l.matte != MatteKind::None) {
                int source = -1;
                if (m_matteIds[i] != kNoLink) {
                    source = find(m_matteIds[i]);
                } else if (i > 0) {
                    // Without "tp" the source is the layer just before this one in the array; the
                    // first layer has none.
                    source = static_cast<int>(i) - 1;
                }
                if (source < 0 || source == static_cast<int>(i))
                    l.matte = MatteKind::None;
                else {
                    l.matteLayer = source;
                    // The source is marked even when its own "td" did not say so.
                    comp.layers[static_cast<size_t>(source)].isMatte = true;
                }
            }
        }
        // Parent chains that loop are cut so the evaluator never walks in circles.
        for (size_t i = 0; i < comp.layers.size(); ++i) {
            int p = comp.layers[i].parent;
            for (size_t steps = 0; p >= 0; ++steps) {
                // A chain without a loop ends within as many steps as there are layers, so going
                // past that proves a loop. With 0 -> 1 -> 0, layer 0 loses its parent, and the
                // walk from layer 1 then ends at 0. A layer outside the loop whose chain leads
                // into it is cut too if its turn comes first.
                if (steps > comp.layers.size()) {
                    comp.layers[i].parent = -1;
                    m_reader.Skip("parent chains that loop (cut)");
                    break;
                }
                p = comp.layers[static_cast<size_t>(p)].parent;
            }
        }
    }

    // Reads what all layer types share, then hands over by "ty". The position is the index in the
    // array; it names the layer in messages and picks its entry in m_parentIds and m_matteIds.
    bool LayerOf(Value j, Layer& l, int position) {
        Reader& r = m_reader;
        if (!j.IsObject()) return r.Fail(j, "expected a layer object");
        int ty = -1;
        if (!r.Integer(j, "ty", ty) || !r.String(j, "nm", l.name)) return false;
        l.id = position + 1000000;  // layers without "ind" cannot be parents
        if (!r.Integer(j, "ind", l.id)) return false;
        const std::string where = "layer " + std::to_string(position) + " " + Quote(l.name);
        if (!r.Span(j, l.inPoint, l.outPoint) || !r.Time(j, "st", l.startTime) || !r.Number(j, "sr", l.stretch) ||
            !r.Bool(j, "hd", l.hidden))
            return false;
        // A stretch close to zero, or NaN, is replaced by 1; a negative one such as -1 is kept.
        if (!(std::fabs(l.stretch) > 1e-3f)) l.stretch = 1;
        if (j.Has("parent")) {
            int parent = -1;
            if (!r.Integer(j, "parent", parent)) return false;
            // Kept as the raw id, since the layer it names may not have been read yet.
            m_parentIds[static_cast<size_t>(position)] = parent;
        }
        int td = 0, tt = 0;
        if (!r.Integer(j, "td", td) || !r.Integer(j, "tt", tt)) return false;
        l.isMatte = td != 0;
        // Zero and negative values mean no matte and pass without a note; those above 4 also give
        // no matte but are listed as skipped.
        l.matte = tt == 1   ? MatteKind::Alpha
                  : tt == 2 ? MatteKind::AlphaInverted
                  : tt == 3 ? MatteKind::Luma
                  : tt == 4 ? MatteKind::LumaInverted
                            : MatteKind::None;
        if (tt > 4) r.Skip(where + ": matte mode " + std::to_string(tt) + " skipped");
        if (j.Has("tp")) {
            int tp = -1;
            if (!r.Integer(j, "tp", tp)) return false;
            m_matteIds[static_cast<size_t>(position)] = tp;
        }
        if (const Value ks = j.Find("ks"); ks && !r.TransformOf(ks, l.transform)) return false;
        // "ao" belongs to the layer, not to "ks", so it is set here after the transform is read,
        // and also when there is no "ks".
        l.transform.autoOrient = j.Find("ao").Number() != 0;
        if (!r.Blend(j, where, l.blend)) return false;
        if (!Masks(j, where, l)) return false;
        NoteUnsupported(j, where);
        // By now the links, times and transform are in place, so a layer of an unsupported type
        // keeps them and can still be the parent of others.
        switch (ty) {
        case 0:
            return Precomp(j, where, l);
        case 1:
            return Solid(j, l);
        case 3:
            l.kind = LayerKind::Null;
            return true;
        case 4: {
            l.kind = LayerKind::Shape;
            const Value shapes = j.Find("shapes");
            return !shapes || r.ShapeList(shapes, where, l.shapes, 0);
        }
        case 2:
            return ImageLayer(j, where, l);
        case 5:
            return TextLayer(j, where, l);
        default:
            l.kind = LayerKind::Unsupported;
            r.Skip(where + ": layer type " + std::to_string(ty) + " skipped");
            return true;
        }
    }

    // Leaves the layer as it is and does not fail; it adds to the skipped list what will be
    // missing from the picture.
    void NoteUnsupported(Value j, const std::string& where) {
        Reader& r = m_reader;
        if (j.Find("ef").IsArray() && !j.Find("ef").Empty()) r.Skip(where + ": effects (ef) skipped");
        if (j.Find("ddd").Number() != 0) r.Skip(where + ": 3D layer drawn flat");
        if (j.Find("sy").IsArray() && !j.Find("sy").Empty()) r.Skip(where + ": layer styles (sy) skipped");
    }

    bool Masks(Value j, const std::string& where, Layer& l) {
        const Value masks = j.Find("masksProperties");
        if (!masks) return true;
        if (!masks.IsArray()) return m_reader.Fail(masks, "expected an array of masks");
        if (masks.Size() > kMaxMasks)
            m_reader.Skip(where + ": masks past the first " + std::to_string(kMaxMasks) + " dropped");
        for (Value mj : masks) {
            if (l.masks.size() == kMaxMasks) break;
            if (!mj.IsObject()) return m_reader.Fail(mj, "expected a mask object");
            Mask mask;
            // "a" and 100 stand when the file gives no mode or opacity, which makes a plain, fully
            // opaque added mask.
            std::string mode = "a";
            mask.opacity.value = {100, 0, 0, 0};
            if (!m_reader.String(mj, "mode", mode) || !m_reader.Bool(mj, "inv", mask.inverted) ||
                !m_reader.Shape(mj, "pt", mask.path) || !m_reader.Vector(mj, "o", mask.opacity))
                return false;
            // The first letter decides. An empty mode or an unknown letter counts as Add.
            const char c = mode.empty() ? 'a' : mode[0];
            mask.mode = c == 's'   ? MaskMode::Subtract
                        : c == 'i' ? MaskMode::Intersect
                        : c == 'l' ? MaskMode::Lighten
                        : c == 'd' ? MaskMode::Darken
                        : c == 'f' ? MaskMode::Difference
                        : c == 'n' ? MaskMode::None
                                   : MaskMode::Add;
            if (mj.Has("x")) {
                // Expansion is read just to tell whether it matters: a constant 0 changes nothing
                // and gets no note. A malformed value still fails the load.
                AnimatedVec expansion;
                if (!m_reader.Vector(mj, "x", expansion)) return false;
                if (expansion.IsAnimated() || expansion.value[0] != 0)
                    m_reader.Skip(where + ": mask expansion (x) skipped");
            }
            l.masks.push_back(std::move(mask));
        }
        return true;
    }

    bool Precomp(Value j, const std::string& where, Layer& l) {
        l.kind = LayerKind::Precomp;
        std::string ref;
        if (!m_reader.String(j, "refId", ref) || !m_reader.Number(j, "w", l.width) ||
            !m_reader.Number(j, "h", l.height))
            return false;
        // This map holds precomps alone, so a reference to an image asset counts as missing here
        // too. The layer becomes Unsupported and the load goes on.
        auto it = m_assetIndex.find(ref);
        if (it == m_assetIndex.end()) {
            m_reader.Skip(where + ": refers to a missing composition " + Quote(ref));
            l.kind = LayerKind::Unsupported;
            return true;
        }
        l.composition = it->second;
        if (j.Has("tm")) {
            l.hasTimeRemap = true;
            if (!m_reader.Vector(j, "tm", l.timeRemap)) return false;
        }
        // A clock digit is recognised by the layer's name, and just on precomp layers whose
        // composition was found.
        l.digitSlot = DigitSlotOf(l.name);
        return true;
    }

    // The fonts the text layers name, and the glyphs the file carries of them.
    bool Fonts(Value root) {
        // A file without "fonts", or with "fonts" but no "list", has no fonts to read and loads
        // all the same.
        const Value list = root.Find("fonts").Find("list");
        if (!list) return true;
        if (!list.IsArray()) return m_reader.Fail(list, "expected an array of fonts");
        for (Value f : list) {
            Font font;
            // When a field cannot be read the reader has already recorded the error; an entry that
            // is no object needs its own. Testing IsObject first keeps the two apart.
            if (!f.IsObject() || !m_reader.String(f, "fName", font.name) ||
                !m_reader.String(f, "fFamily", font.family) || !m_reader.String(f, "fStyle", font.style) ||
                !m_reader.Number(f, "ascent", font.ascent))
                return f.IsObject() ? false : m_reader.Fail(f, "expected a font object");
            m_model.fonts.push_back(std::move(font));
        }
        return true;
    }

    bool Glyphs(Value root) {
        const Value chars = root.Find("chars");
        if (!chars) return true;
        if (!chars.IsArray()) return m_reader.Fail(chars, "expected an array of glyphs \"chars\"");
        for (Value c : chars) {
            if (!c.IsObject()) return m_reader.Fail(c, "expected a glyph object");
            Glyph glyph;
            std::string character;
            if (!m_reader.String(c, "ch", character) || !m_reader.String(c, "fFamily", glyph.family) ||
                !m_reader.String(c, "style", glyph.style) || !m_reader.Number(c, "w", glyph.advance))
                return false;
            // Counted after decoding, so a character of several bytes, such as an accented letter,
            // still counts as one.
            const std::u32string code = DecodeUtf8(character);
            if (code.size() != 1) continue;  // a glyph is one character
            glyph.character = code[0];
            // A glyph without shapes is kept for its advance, as a space would need.
            const Value shapes = c.Find("data").Find("shapes");
            if (shapes && !m_reader.ShapeList(shapes, "glyph " + Quote(character), glyph.shapes, 0)) return false;
            m_model.glyphs.push_back(std::move(glyph));
        }
        return true;
    }

    // Its documents, drawn in the glyphs the file carries: a character without one is
    // left out and listed (fonts by name are not drawn).
    bool TextLayer(Value j, const std::string& where, Layer& l) {
        // Builds one TextKey per document, with its glyphs looked up now. That lookup needs the
        // model's fonts and glyphs, which is why Load reads them first.
        Reader& r = m_reader;
        l.kind = LayerKind::Text;
        const Value t = j.Find("t");
        const Value keys = t.Find("d").Find("k");
        if (!keys.IsArray()) {
            l.kind = LayerKind::Unsupported;
            r.Skip(where + ": text layer without documents skipped");
            return true;
        }
        if (t.Find("a").IsArray() && !t.Find("a").Empty()) r.Skip(where + ": text animators skipped");
        if (t.Find("p").Has("m")) r.Skip(where + ": text on a path drawn as point text");
        bool missing = false;
        for (Value k : keys) {
            TextKey key;
            if (!k.IsObject()) return r.Fail(k, "expected a text document key {\"s\": ..., \"t\": ...}");
            if (!r.Time(k, "t", key.time) || !Document(k.Find("s"), key.document)) return false;
            key.glyphs = FindGlyphs(m_model, key.document);
            // Glyph i belongs to character i of the text, and a negative entry means none was
            // found. Spaces, line breaks and U+0003 are not reported, as they have nothing to
            // draw.
            for (size_t i = 0; i < key.glyphs.size(); ++i)
                missing |= key.glyphs[i] < 0 && key.document.text[i] != U' ' && key.document.text[i] != U'\r' &&
                           key.document.text[i] != U'\n' && key.document.text[i] != U'\u0003';
            // Keys must be in time order; two at the same time are accepted.
            if (!l.text.empty() && key.time < l.text.back().time) return r.Fail(k, "t", "text documents out of order");
            l.text.push_back(std::move(key));
        }
        if (missing) r.Skip(where + ": text whose glyphs the file does not carry (fonts by name are not drawn)");
        // An empty list of keys passes the array check above, so it is caught here.
        if (l.text.empty()) l.kind = LayerKind::Unsupported;
        return true;
    }

    // Fills one document from its "s" object. Wrong types fail the load through the reader, while
    // odd values are brought into range: an unknown justification becomes 0 and the size is held
    // to 0..10000.
    bool Document(Value s, TextDocument& d) {
        Reader& r = m_reader;
        if (!s.IsObject()) return r.Fail(s, "expected a text document");
        std::string text;
        int justify = 0;
        bool strokeOverFill = false;
        float allCaps = 0;
        if (!r.String(s, "t", text) || !r.String(s, "f", d.font) || !r.Number(s, "s", d.size) ||
            !r.Integer(s, "j", justify) || !r.Number(s, "tr", d.tracking) || !r.Number(s, "lh", d.lineHeight) ||
            !r.Number(s, "ls", d.baselineShift) || !r.Number(s, "sw", d.strokeWidth) ||
            !r.Bool(s, "of", strokeOverFill) || !r.Number(s, "ca", allCaps))
            return false;
        // The limit is on UTF-8 bytes and is checked before decoding.
        if (text.size() > 10000) return r.Fail(s, "t", "a text of more than 10000 bytes");
        d.text = DecodeUtf8(text);
        d.justify = justify == 1 || justify == 2 ? justify : 0;
        d.strokeOverFill = strokeOverFill;
        d.allCaps = allCaps != 0;
        // Sets the colour and its flag together, and leaves both alone unless the array starts
        // with at least three numbers. A fourth number is not used: alpha is 1.
        const auto color = [&](const char* key, Vec& out, bool& given) {
            const Value c = s.Find(key);
            if (!c.IsArray()) return;
            double v[4] = {0, 0, 0, 1};
            const size_t n = c.Numbers(v, 4);
            if (n < 3 || n == Value::kNotNumbers) return;
            // One component above 1 makes all three count as bytes: [255, 128, 0] becomes 1,
            // 0.502, 0, while [1, 0, 0] is already full red.
            const bool bytes = v[0] > 1 || v[1] > 1 || v[2] > 1;  // older files: 0..255
            for (size_t i = 0; i < 3; ++i)
                out[i] = std::clamp(static_cast<float>(bytes ? v[i] / 255 : v[i]), 0.0f, 1.0f);
            out[3] = 1;
            given = true;
        };
        color("fc", d.fillColor, d.fill);
        color("sc", d.strokeColor, d.stroke);
        // A stroke needs both a colour and a width above 0.
        d.stroke = d.stroke && d.strokeWidth > 0;
        const Value box = s.Find("sz");
        if (box.IsArray()) {
            double size[2] = {0, 0}, at[2] = {0, 0};
            // The box counts only with both sizes present; without "ps" its position stays 0, 0.
            if (box.Numbers(size, 2) == 2) {
                s.Find("ps").Numbers(at, 2);
                d.box = true;
                d.boxSize = {r.Clamp(size[0]), r.Clamp(size[1])};
                d.boxPosition = {r.Clamp(at[0]), r.Clamp(at[1])};
            }
        }
        d.size = std::clamp(d.size, 0.0f, 10000.0f);
        return true;
    }

    // The image it shows; one that did not load draws nothing (the asset says why).
    bool ImageLayer(Value j, const std::string& where, Layer& l) {
        std::string ref;
        if (!m_reader.String(j, "refId", ref)) return false;
        const auto it = m_imageIndex.find(ref);
        l.kind = it == m_imageIndex.end() ? LayerKind::Unsupported : LayerKind::Image;
        // A reference to a precomp asset is left without a note; an id that is in neither map gets
        // one.
        if (it != m_imageIndex.end())
            l.image = it->second;
        else if (m_assetIndex.count(ref) == 0)
            m_reader.Skip(where + ": image layer of a picture not shown " + Quote(ref));
        return true;
    }

    // A solid has its size in "sw" and "sh", where a precomp layer uses "w" and "h". It is black
    // when no colour is given.
    bool Solid(Value j, Layer& l) {
        l.kind = LayerKind::Solid;
        std::string color = "#000000";
        if (!m_reader.String(j, "sc", color) || !m_reader.Number(j, "sw", l.width) ||
            !m_reader.Number(j, "sh", l.height))
            return false;
        l.solidColor = ParseHexColor(color);
        return true;
    }

    bool Markers(Value root) {
        const Value markers = root.Find("markers");
        // Unlike masks, markers that are not an array are passed over, as if the file had none.
        if (!markers.IsArray()) return true;
        if (markers.Size() > kMaxMarkers)
            m_reader.Skip("markers past the first " + std::to_string(kMaxMarkers) + " dropped");
        for (Value mj : markers) {
            if (m_model.markers.size() == kMaxMarkers) break;
            if (!mj.IsObject()) return m_reader.Fail(mj, "expected a marker object");
            Marker mk;
            if (!m_reader.String(mj, "cm", mk.name) || !m_reader.Time(mj, "tm", mk.time) ||
                !m_reader.Time(mj, "dr", mk.duration))
                return false;
            m_model.markers.push_back(std::move(mk));
        }
        return true;
    }

    // The lowest int serves as the mark so that 0, -1 and other small numbers remain usable as
    // "ind".
    static constexpr int kNoLink = std::numeric_limits<int>::min();  // a layer without "parent" or "tp"

    // Built from the constructor's parameter rather than m_model, which is initialised after it.
    Reader m_reader;
    Model& m_model;
    std::map<std::string, int> m_assetIndex;
    // Entry i becomes composition i + 1.
    std::vector<Value> m_pending;
    std::map<std::string, int> m_imageIndex;   // into Model::images
    size_t m_imagePixels = 0;                  // decoded so far
    std::vector<int> m_parentIds, m_matteIds;  // per layer of the composition being read
    // Summed over the root and all precomps, never reset between them.
    size_t m_layerCount = 0;
};

// Marks hover layers and checks that precomps do not contain themselves.
void FinishModel(Model& m, Reader& r) {
    // A prefix test: "hover.play" counts, but "hover." with nothing after it does not.
    for (auto& comp : m.compositions)
        for (auto& l : comp.layers) l.hover = l.name.rfind("hover.", 0) == 0 && l.name.size() > 6;
    // Depth-first walk over precomp references; a reference back into the current chain is cut.
    std::vector<int> state(m.compositions.size(), 0);
    // State 0 is not visited, 1 is on the current chain and 2 is finished. Meeting a 1 means the
    // layer leads back to a composition it is inside of, as when A holds B and B holds A; that
    // layer is cut. Meeting a 2 is an ordinary second use and is not walked again.
    auto visit = [&](auto&& self, size_t c) -> void {
        state[c] = 1;
        for (auto& l : m.compositions[c].layers) {
            if (l.composition < 0) continue;
            const size_t child = static_cast<size_t>(l.composition);
            if (state[child] == 1) {
                r.Skip("layer " + Quote(l.name) + ": a precomp that contains itself (cut)");
                l.composition = -1;
                l.kind = LayerKind::Unsupported;
            } else if (state[child] == 0) {
                self(self, child);
            }
        }
        state[c] = 2;
    };
    // Starting at the root is enough: a composition this walk does not reach is not used by any it
    // does reach.
    visit(visit, 0);
}

}  // namespace

// The cheap checks on the raw bytes come first, then the JSON parse, then the loader, then
// FinishModel; the first failure ends the load with its message. The caller's text must stay in
// place during the call, as it is read where it lies and error positions are counted in it.
LoadResult LoadMovieFromBytes(std::string_view json, const LoadLimits& limits) {
    if (json.size() > limits.maxBytes)
        return Failure("the file is too large (" + std::to_string(json.size()) + " bytes, limit " +
                       std::to_string(limits.maxBytes) + ")");
    if (json.empty()) return Failure("the file is empty");
    if (const char* encoding = WideEncoding(json))
        return Failure(std::string("the file is ") + encoding + " text; Lottie files are UTF-8 JSON: save it as UTF-8");
    // Declared before the loader, which keeps Values from its tree in m_pending, so it is
    // destroyed after it.
    json::Document document;
    switch (document.Parse(json, limits.maxJsonTreeBytes, limits.maxDepth)) {
    case json::Document::Stop::None:
        break;
    case json::Document::Stop::Syntax:
        return Failure(Where(json, document.ErrorOffset()) + ": invalid JSON: " + document.ErrorMessage());
    case json::Document::Stop::TooDeep:
        return Failure(Where(json, document.ErrorOffset()) + ": nesting deeper than " +
                       std::to_string(limits.maxDepth) + " levels");
    // The one parse failure reported without a position, as it concerns the size of the whole
    // file.
    case json::Document::Stop::TooLarge:
        return Failure("the file holds too much JSON: its parsed tree passes the limit of " +
                       std::to_string(limits.maxJsonTreeBytes) + " bytes");
    }
    auto model = std::make_shared<Model>();
    DocumentLoader loader(limits, *model);
    // On failure the half-filled model is dropped and the caller gets null with the message.
    if (!loader.Load(document.Root())) {
        const Reader& r = loader.GetReader();
        return Failure(Where(json, r.ErrorOffset()) + ", at " + r.ErrorPointer() + ": " + r.Error());
    }
    // Has to follow Load, since the walk needs all compositions filled and their references
    // resolved.
    FinishModel(*model, loader.GetReader());
    return {std::move(model), {}};
}

}  // namespace movie
