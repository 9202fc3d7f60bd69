// Loading a Lottie document (see Loader.h): the top composition, precomp assets, layers,
// masks, mattes, markers and the clock extension's names. The JSON tree is built by one
// non-throwing parse that stops at the first syntax error or at the limits of the tree;
// semantic errors are located by walking the text to the element's JSON pointer.
#include "movie/Loader.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "movie/LoaderReader.h"

namespace movie {
namespace {

using loader::Json;
using loader::Quote;
using loader::Reader;

// Builds the tree from the parser's events, keeping the tree's size and nesting within
// the limits while it is built: parsing stops at the first value past them. Syntax
// errors are recorded with their position.
class BoundedTreeBuilder : public nlohmann::json_sax<Json> {
public:
    enum class Stop { None, Syntax, TooDeep, TooLarge };

    BoundedTreeBuilder(Json& root, const LoadLimits& limits)
        : m_dom(root, /*allow_exceptions=*/false), m_limits(limits) {}

    Stop Stopped() const { return m_stop; }
    size_t ErrorPosition() const { return m_position; }
    const std::string& ErrorMessage() const { return m_message; }

    bool null() override { return Count(kScalarBytes) && m_dom.null(); }
    bool boolean(bool v) override { return Count(kScalarBytes) && m_dom.boolean(v); }
    bool number_integer(number_integer_t v) override { return Count(kScalarBytes) && m_dom.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return Count(kScalarBytes) && m_dom.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) override {
        return Count(kScalarBytes) && m_dom.number_float(v, s);
    }
    bool string(string_t& v) override { return Count(kScalarBytes + v.size()) && m_dom.string(v); }
    bool binary(binary_t& v) override { return Count(kScalarBytes + v.size()) && m_dom.binary(v); }
    bool start_object(std::size_t n) override { return Enter(kObjectBytes) && m_dom.start_object(n); }
    bool key(string_t& v) override { return Count(kKeyBytes + v.size()) && m_dom.key(v); }
    bool end_object() override {
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t n) override { return Enter(kArrayBytes) && m_dom.start_array(n); }
    bool end_array() override {
        --m_depth;
        return m_dom.end_array();
    }
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& e) override {
        m_stop = Stop::Syntax;
        m_position = pos > 0 ? pos - 1 : 0;
        m_message = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        if (auto colon = m_message.find(": "); colon != std::string::npos) m_message = m_message.substr(colon + 2);
        return false;
    }

private:
    // What a value costs in the tree, roughly, growth of the containers included: the value,
    // an object's map or an array's vector, a member's node and key.
    static constexpr size_t kScalarBytes = 32, kArrayBytes = 64, kObjectBytes = 96, kKeyBytes = 80;

    bool Count(size_t bytes) {
        m_bytes += bytes;
        if (m_bytes <= m_limits.maxJsonTreeBytes) return true;
        m_stop = Stop::TooLarge;
        return false;
    }
    bool Enter(size_t bytes) {
        if (++m_depth > m_limits.maxDepth) {
            m_stop = Stop::TooDeep;
            return false;
        }
        return Count(bytes);
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    const LoadLimits& m_limits;
    Stop m_stop = Stop::None;
    size_t m_bytes = 0, m_position = 0;
    int m_depth = 0;
    std::string m_message;
};

// A file in UTF-16 or UTF-32 (with or without a byte order mark) is named as such:
// the JSON parser would only see an invalid first character.
const char* WideEncoding(std::string_view text) {
    auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0x100u; };
    if (at(0) == 0xFF && at(1) == 0xFE)
        return at(2) == 0 && at(3) == 0 ? "UTF-32 (little-endian)" : "UTF-16 (little-endian)";
    if (at(0) == 0xFE && at(1) == 0xFF) return "UTF-16 (big-endian)";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return "UTF-32 (big-endian)";
    // Without a mark: ASCII text with zero bytes between its characters.
    if (at(0) != 0 && at(0) < 0x80 && at(1) == 0)
        return at(2) == 0 && at(3) == 0 ? "UTF-32 (little-endian)" : "UTF-16 (little-endian)";
    if (at(0) == 0 && at(1) != 0 && at(1) < 0x80) return "UTF-16 (big-endian)";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) != 0 && at(3) < 0x80) return "UTF-32 (big-endian)";
    return nullptr;
}

std::string Where(std::string_view text, size_t offset) {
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

// Deepest bracket nesting, ignoring strings; returns the offset where `limit` is passed.
size_t FindTooDeep(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

LoadResult Failure(std::string text) { return {nullptr, std::move(text)}; }

uint32_t ParseHexColor(const std::string& s) {
    std::string hex = s;
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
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

int DigitSlotOf(const std::string& name) {
    static const char* const kSlots[] = {"clock.h10", "clock.h1", "clock.m10", "clock.m1", "clock.s10", "clock.s1"};
    for (int i = 0; i < 6; ++i)
        if (name == kSlots[i]) return i;
    return -1;
}

constexpr size_t kMaxMasks = 64;  // per layer
constexpr size_t kMaxMarkers = 1000;

class DocumentLoader {
public:
    DocumentLoader(const LoadLimits& limits, Model& model) : m_reader(limits, model.skipped), m_model(model) {}

    bool Load(const Json& root) {
        if (!root.is_object()) return m_reader.Fail("", "the file is not a Lottie animation (expected a JSON object)");
        Reader& r = m_reader;
        Model& m = m_model;
        m.frameRate = 0;
        if (!r.Number(root, "w", "", m.width) || !r.Number(root, "h", "", m.height) ||
            !r.Number(root, "fr", "", m.frameRate) || !r.Number(root, "ip", "", m.inPoint) ||
            !r.Number(root, "op", "", m.outPoint))
            return false;
        if (!(m.width >= 1 && m.height >= 1 && m.width <= 100000 && m.height <= 100000))
            return r.Fail(root.contains("w") ? "/w" : "", "the stage size \"w\" x \"h\" must be between 1 and 100000");
        if (!(m.frameRate > 0 && m.frameRate <= 1000))
            return r.Fail(root.contains("fr") ? "/fr" : "", "the frame rate \"fr\" must be above 0 and at most 1000");
        if (!(m.outPoint > m.inPoint)) return r.Fail("/op", "the out point \"op\" must come after the in point \"ip\"");
        if (root.contains("ddd") && root["ddd"].is_number() && root["ddd"].get<double>() != 0)
            r.Skip("3D layers (ddd)");
        if (root.contains("fonts") || root.contains("chars")) r.Skip("fonts and glyphs (text is not supported)");
        if (!IndexAssets(root)) return false;
        auto layers = root.find("layers");
        if (layers == root.end() || !layers->is_array())
            return r.Fail("/layers", "expected an array of layers \"layers\"");
        m.compositions.emplace_back();
        m.compositions[0].width = m.width;
        m.compositions[0].height = m.height;
        if (!Layers(*layers, "/layers", m.compositions[0])) return false;
        return LoadAssets() && Markers(root);
    }

    Reader& GetReader() { return m_reader; }

private:
    // Precomp assets are compositions; other assets (images) are noted.
    bool IndexAssets(const Json& root) {
        auto assets = root.find("assets");
        if (assets == root.end()) return true;
        if (!assets->is_array()) return m_reader.Fail("/assets", "expected an array of assets");
        for (size_t i = 0; i < assets->size(); ++i) {
            const Json& a = (*assets)[i];
            const std::string ap = "/assets/" + std::to_string(i);
            if (!a.is_object()) return m_reader.Fail(ap, "expected an asset object");
            std::string id;
            if (!m_reader.String(a, "id", ap, id)) return false;
            if (a.contains("layers")) {
                if (m_assetIndex.count(id)) return m_reader.Fail(ap + "/id", "duplicate asset id " + Quote(id));
                m_assetIndex[id] = static_cast<int>(m_pending.size()) + 1;
                m_pending.push_back({&a, ap});
            } else {
                m_reader.Skip("image assets (asset " + Quote(id) + ")");
            }
        }
        return true;
    }

    bool LoadAssets() {
        for (size_t i = 0; i < m_pending.size(); ++i) m_model.compositions.emplace_back();
        for (auto& [id, index] : m_assetIndex) m_model.compositions[static_cast<size_t>(index)].id = id;
        for (size_t i = 0; i < m_pending.size(); ++i) {
            const Json& a = *m_pending[i].first;
            Composition& c = m_model.compositions[i + 1];
            if (!m_reader.Number(a, "w", m_pending[i].second, c.width) ||
                !m_reader.Number(a, "h", m_pending[i].second, c.height))
                return false;
            if (!a["layers"].is_array())
                return m_reader.Fail(m_pending[i].second + "/layers", "expected an array of layers");
            if (!Layers(a["layers"], m_pending[i].second + "/layers", c)) return false;
        }
        return true;
    }

    bool Layers(const Json& array, const std::string& ptr, Composition& comp) {
        m_layerCount += array.size();
        if (m_layerCount > m_reader.Limits().maxLayers)
            return m_reader.Fail(ptr, "too many layers (limit " + std::to_string(m_reader.Limits().maxLayers) + ")");
        comp.layers.resize(array.size());
        for (size_t i = 0; i < array.size(); ++i)
            if (!LayerOf(array[i], ptr + "/" + std::to_string(i), comp.layers[i], static_cast<int>(i))) return false;
        ResolveLinks(comp);
        return true;
    }

    void ResolveLinks(Composition& comp) {
        std::map<int, int> byId;
        for (size_t i = 0; i < comp.layers.size(); ++i) byId.emplace(comp.layers[i].id, static_cast<int>(i));
        for (size_t i = 0; i < comp.layers.size(); ++i) {
            Layer& l = comp.layers[i];
            if (m_parentIds.count(&l)) {
                auto it = byId.find(m_parentIds[&l]);
                l.parent = it != byId.end() && it->second != static_cast<int>(i) ? it->second : -1;
            }
            if (l.matte != MatteKind::None) {
                int source = -1;
                if (m_matteIds.count(&l)) {
                    auto it = byId.find(m_matteIds[&l]);
                    if (it != byId.end()) source = it->second;
                } else if (i > 0) {
                    source = static_cast<int>(i) - 1;
                }
                if (source < 0 || source == static_cast<int>(i))
                    l.matte = MatteKind::None;
                else {
                    l.matteLayer = source;
                    comp.layers[static_cast<size_t>(source)].isMatte = true;
                }
            }
        }
        // Parent chains that loop are cut so the evaluator never walks in circles.
        for (size_t i = 0; i < comp.layers.size(); ++i) {
            int p = comp.layers[i].parent;
            for (size_t steps = 0; p >= 0; ++steps) {
                if (steps > comp.layers.size()) {
                    comp.layers[i].parent = -1;
                    m_reader.Skip("parent chains that loop (cut)");
                    break;
                }
                p = comp.layers[static_cast<size_t>(p)].parent;
            }
        }
        m_parentIds.clear();
        m_matteIds.clear();
    }

    bool LayerOf(const Json& j, const std::string& ptr, Layer& l, int position) {
        Reader& r = m_reader;
        if (!j.is_object()) return r.Fail(ptr, "expected a layer object");
        int ty = -1;
        if (!r.Integer(j, "ty", ptr, ty) || !r.String(j, "nm", ptr, l.name)) return false;
        l.id = position + 1000000;  // layers without "ind" cannot be parents
        if (!r.Integer(j, "ind", ptr, l.id)) return false;
        const std::string where = "layer " + std::to_string(position) + " " + Quote(l.name);
        if (!r.Number(j, "ip", ptr, l.inPoint) || !r.Number(j, "op", ptr, l.outPoint) ||
            !r.Number(j, "st", ptr, l.startTime) || !r.Number(j, "sr", ptr, l.stretch) ||
            !r.Bool(j, "hd", ptr, l.hidden))
            return false;
        if (!(std::fabs(l.stretch) > 1e-3f)) l.stretch = 1;
        if (j.contains("parent")) {
            int parent = -1;
            if (!r.Integer(j, "parent", ptr, parent)) return false;
            m_parentIds[&l] = parent;
        }
        int td = 0, tt = 0;
        if (!r.Integer(j, "td", ptr, td) || !r.Integer(j, "tt", ptr, tt)) return false;
        l.isMatte = td != 0;
        l.matte = tt == 1   ? MatteKind::Alpha
                  : tt == 2 ? MatteKind::AlphaInverted
                  : tt == 3 ? MatteKind::Luma
                  : tt == 4 ? MatteKind::LumaInverted
                            : MatteKind::None;
        if (tt > 4) r.Skip(where + ": matte mode " + std::to_string(tt) + " skipped");
        if (j.contains("tp")) {
            int tp = -1;
            if (!r.Integer(j, "tp", ptr, tp)) return false;
            m_matteIds[&l] = tp;
        }
        if (auto ks = j.find("ks"); ks != j.end() && !r.TransformOf(*ks, ptr + "/ks", l.transform)) return false;
        if (!Masks(j, ptr, where, l)) return false;
        NoteUnsupported(j, where);
        switch (ty) {
        case 0:
            return Precomp(j, ptr, where, l);
        case 1:
            return Solid(j, ptr, l);
        case 3:
            l.kind = LayerKind::Null;
            return true;
        case 4: {
            l.kind = LayerKind::Shape;
            auto shapes = j.find("shapes");
            return shapes == j.end() || r.ShapeList(*shapes, ptr + "/shapes", where, l.shapes, 0);
        }
        default:
            l.kind = LayerKind::Unsupported;
            r.Skip(where + ": " +
                   (ty == 2   ? "image layer"
                    : ty == 5 ? "text layer"
                              : "layer type " + std::to_string(ty)) +
                   " skipped");
            return true;
        }
    }

    void NoteUnsupported(const Json& j, const std::string& where) {
        Reader& r = m_reader;
        if (j.contains("ef") && j["ef"].is_array() && !j["ef"].empty()) r.Skip(where + ": effects (ef) skipped");
        if (j.contains("bm") && j["bm"].is_number() && j["bm"].get<double>() != 0)
            r.Skip(where + ": blend mode " +
                   std::to_string(static_cast<int>(std::clamp(j["bm"].get<double>(), -1e6, 1e6))) + " drawn as normal");
        if (j.contains("ao") && j["ao"].is_number() && j["ao"].get<double>() != 0)
            r.Skip(where + ": auto-orient (ao) skipped");
        if (j.contains("ddd") && j["ddd"].is_number() && j["ddd"].get<double>() != 0)
            r.Skip(where + ": 3D layer drawn flat");
        if (j.contains("sy") && j["sy"].is_array() && !j["sy"].empty()) r.Skip(where + ": layer styles (sy) skipped");
    }

    bool Masks(const Json& j, const std::string& ptr, const std::string& where, Layer& l) {
        auto masks = j.find("masksProperties");
        if (masks == j.end()) return true;
        if (!masks->is_array()) return m_reader.Fail(ptr + "/masksProperties", "expected an array of masks");
        if (masks->size() > kMaxMasks)
            m_reader.Skip(where + ": masks past the first " + std::to_string(kMaxMasks) + " dropped");
        for (size_t i = 0; i < masks->size() && i < kMaxMasks; ++i) {
            const Json& mj = (*masks)[i];
            const std::string mp = ptr + "/masksProperties/" + std::to_string(i);
            if (!mj.is_object()) return m_reader.Fail(mp, "expected a mask object");
            Mask mask;
            std::string mode = "a";
            mask.opacity.value = {100, 0, 0, 0};
            if (!m_reader.String(mj, "mode", mp, mode) || !m_reader.Bool(mj, "inv", mp, mask.inverted) ||
                !m_reader.Shape(mj, "pt", mp, mask.path) || !m_reader.Vector(mj, "o", mp, mask.opacity))
                return false;
            const char c = mode.empty() ? 'a' : mode[0];
            mask.mode = c == 's'   ? MaskMode::Subtract
                        : c == 'i' ? MaskMode::Intersect
                        : c == 'l' ? MaskMode::Lighten
                        : c == 'd' ? MaskMode::Darken
                        : c == 'f' ? MaskMode::Difference
                        : c == 'n' ? MaskMode::None
                                   : MaskMode::Add;
            if (mj.contains("x")) {
                AnimatedVec expansion;
                if (!m_reader.Vector(mj, "x", mp, expansion)) return false;
                if (expansion.IsAnimated() || expansion.value[0] != 0)
                    m_reader.Skip(where + ": mask expansion (x) skipped");
            }
            l.masks.push_back(std::move(mask));
        }
        return true;
    }

    bool Precomp(const Json& j, const std::string& ptr, const std::string& where, Layer& l) {
        l.kind = LayerKind::Precomp;
        std::string ref;
        if (!m_reader.String(j, "refId", ptr, ref) || !m_reader.Number(j, "w", ptr, l.width) ||
            !m_reader.Number(j, "h", ptr, l.height))
            return false;
        auto it = m_assetIndex.find(ref);
        if (it == m_assetIndex.end()) {
            m_reader.Skip(where + ": refers to a missing composition " + Quote(ref));
            l.kind = LayerKind::Unsupported;
            return true;
        }
        l.composition = it->second;
        if (j.contains("tm")) {
            l.hasTimeRemap = true;
            if (!m_reader.Vector(j, "tm", ptr, l.timeRemap)) return false;
        }
        l.digitSlot = DigitSlotOf(l.name);
        return true;
    }

    bool Solid(const Json& j, const std::string& ptr, Layer& l) {
        l.kind = LayerKind::Solid;
        std::string color = "#000000";
        if (!m_reader.String(j, "sc", ptr, color) || !m_reader.Number(j, "sw", ptr, l.width) ||
            !m_reader.Number(j, "sh", ptr, l.height))
            return false;
        l.solidColor = ParseHexColor(color);
        return true;
    }

    bool Markers(const Json& root) {
        auto markers = root.find("markers");
        if (markers == root.end() || !markers->is_array()) return true;
        if (markers->size() > kMaxMarkers)
            m_reader.Skip("markers past the first " + std::to_string(kMaxMarkers) + " dropped");
        for (size_t i = 0; i < markers->size() && i < kMaxMarkers; ++i) {
            const Json& mj = (*markers)[i];
            const std::string mp = "/markers/" + std::to_string(i);
            if (!mj.is_object()) return m_reader.Fail(mp, "expected a marker object");
            Marker mk;
            if (!m_reader.String(mj, "cm", mp, mk.name) || !m_reader.Number(mj, "tm", mp, mk.time) ||
                !m_reader.Number(mj, "dr", mp, mk.duration))
                return false;
            m_model.markers.push_back(std::move(mk));
        }
        return true;
    }

    Reader m_reader;
    Model& m_model;
    std::map<std::string, int> m_assetIndex;
    std::vector<std::pair<const Json*, std::string>> m_pending;
    std::map<const Layer*, int> m_parentIds, m_matteIds;
    size_t m_layerCount = 0;
};

// Marks hover layers and checks that precomps do not contain themselves.
void FinishModel(Model& m, Reader& r) {
    for (auto& comp : m.compositions)
        for (auto& l : comp.layers) l.hover = l.name.rfind("hover.", 0) == 0 && l.name.size() > 6;
    // Depth-first walk over precomp references; a reference back into the current chain is cut.
    std::vector<int> state(m.compositions.size(), 0);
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
    visit(visit, 0);
}

}  // namespace

size_t LocateJsonPointer(std::string_view text, std::string_view pointer) {
    size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t'))
            ++pos;
    };
    auto skipString = [&] {  // at the opening quote
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] == '\\')
                ++pos;
            else if (text[pos] == '"') {
                ++pos;
                return;
            }
        }
    };
    auto readString = [&]() {
        const size_t start = pos + 1;
        skipString();
        return std::string(text.substr(start, pos - start - 1));
    };
    auto skipValue = [&] {
        skipSpace();
        if (pos >= text.size()) return;
        if (text[pos] == '"') {
            skipString();
            return;
        }
        if (text[pos] == '{' || text[pos] == '[') {
            int depth = 0;
            for (; pos < text.size(); ++pos) {
                const char c = text[pos];
                if (c == '"') {
                    skipString();
                    --pos;
                    continue;
                }
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0) {
                    ++pos;
                    return;
                }
            }
            return;
        }
        while (pos < text.size() && text[pos] != ',' && text[pos] != '}' && text[pos] != ']') ++pos;
    };
    skipSpace();
    size_t cursor = pointer.empty() || pointer == "/" ? pointer.size() : 0;
    while (cursor < pointer.size()) {
        size_t next = pointer.find('/', cursor + 1);
        if (next == std::string_view::npos) next = pointer.size();
        const std::string token(pointer.substr(cursor + 1, next - cursor - 1));
        cursor = next;
        skipSpace();
        if (pos >= text.size()) return std::string_view::npos;
        if (text[pos] == '{') {
            ++pos;
            bool found = false;
            while (pos < text.size()) {
                skipSpace();
                if (pos >= text.size() || text[pos] != '"') return std::string_view::npos;
                const std::string key = readString();
                skipSpace();
                ++pos;  // ':'
                if (key == token) {
                    found = true;
                    break;
                }
                skipValue();
                skipSpace();
                if (pos < text.size() && text[pos] == ',')
                    ++pos;
                else
                    return std::string_view::npos;
            }
            if (!found) return std::string_view::npos;
        } else if (text[pos] == '[') {
            ++pos;
            const long index = std::strtol(token.c_str(), nullptr, 10);
            for (long i = 0; i < index; ++i) {
                skipValue();
                skipSpace();
                if (pos < text.size() && text[pos] == ',')
                    ++pos;
                else
                    return std::string_view::npos;
            }
        } else {
            return std::string_view::npos;
        }
        skipSpace();
    }
    return pos;
}

LoadResult LoadMovieFromBytes(std::string_view json, const LoadLimits& limits) {
    if (json.size() > limits.maxBytes)
        return Failure("the file is too large (" + std::to_string(json.size()) + " bytes, limit " +
                       std::to_string(limits.maxBytes) + ")");
    if (json.empty()) return Failure("the file is empty");
    if (const char* encoding = WideEncoding(json))
        return Failure(std::string("the file is ") + encoding + " text; Lottie files are UTF-8 JSON: save it as UTF-8");
    Json root;
    BoundedTreeBuilder builder(root, limits);
    Json::sax_parse(json.begin(), json.end(), &builder, nlohmann::detail::input_format_t::json, /*strict=*/true);
    switch (builder.Stopped()) {
    case BoundedTreeBuilder::Stop::None:
        break;
    case BoundedTreeBuilder::Stop::Syntax:
        return Failure(Where(json, builder.ErrorPosition()) + ": invalid JSON: " + builder.ErrorMessage());
    case BoundedTreeBuilder::Stop::TooDeep:
        return Failure(Where(json, FindTooDeep(json, limits.maxDepth)) + ": nesting deeper than " +
                       std::to_string(limits.maxDepth) + " levels");
    case BoundedTreeBuilder::Stop::TooLarge:
        return Failure("the file holds too much JSON: its parsed tree passes the limit of " +
                       std::to_string(limits.maxJsonTreeBytes) + " bytes");
    }
    auto model = std::make_shared<Model>();
    DocumentLoader loader(limits, *model);
    if (!loader.Load(root)) {
        Reader& r = loader.GetReader();
        std::string where;
        std::string pointer = r.ErrorPointer();
        // Point at the element, or at its closest ancestor that exists.
        size_t at = std::string_view::npos;
        for (std::string p = pointer;; p = p.substr(0, p.rfind('/'))) {
            at = LocateJsonPointer(json, p == "/" ? "" : p);
            if (at != std::string_view::npos || p.empty() || p == "/") break;
        }
        if (at != std::string_view::npos) where = Where(json, at) + ", ";
        return Failure(where + "at " + pointer + ": " + r.Error());
    }
    FinishModel(*model, loader.GetReader());
    return {std::move(model), {}};
}

}  // namespace movie
