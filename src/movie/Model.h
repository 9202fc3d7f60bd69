// The loaded movie: an immutable description of a Lottie animation (compositions, layers,
// shape trees, animated properties), as the loader builds it and the scene evaluator reads it.
// It holds no rendering state and no JSON: after loading, nothing refers back to the file.
// Time values are in frames unless a name says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "movie/BlendMode.h"
#include "movie/Expression.h"
#include "movie/Geometry.h"
#include "movie/Image.h"
#include "movie/Vec.h"

namespace movie {

// A bezier shape as Lottie stores it: vertices with in and out tangents relative to them.
struct BezierShape {
    std::vector<Point> vertices, inTangents, outTangents;
    bool closed = false;
};

// The path of a 2D position from one key to the next when the file gives it tangents
// ("to", "ti"): a cubic bezier, with its length at even steps of the curve's parameter so
// that the motion keeps the eased speed along it.
struct SpatialCurve {
    static constexpr int kSteps = 24;
    Point out, in;                            // relative to this key's value and to the next one's
    std::array<float, kSteps + 1> lengths{};  // from this key's value; lengths[0] is 0
};

// An optional part held apart, made by the loader when there is one, copied with its owner.
template <class T> class Optional {
public:
    Optional() = default;
    Optional(const Optional& other) : m_part(other.m_part ? std::make_unique<T>(*other.m_part) : nullptr) {}
    Optional(Optional&&) noexcept = default;
    Optional& operator=(Optional other) noexcept {
        m_part.swap(other.m_part);
        return *this;
    }
    explicit operator bool() const { return m_part != nullptr; }
    const T& operator*() const { return *m_part; }
    const T* operator->() const { return m_part.get(); }
    T& operator*() { return *m_part; }
    T* operator->() { return m_part.get(); }
    T& Make() {
        if (!m_part) m_part = std::make_unique<T>();
        return *m_part;
    }

private:
    std::unique_ptr<T> m_part;
};

// One keyframe: the value at `time`, held or eased towards the next keyframe's value.
// A movie has many, so each is kept small: one easing curve, and a curve of motion only
// for the few keys whose motion is curved.
template <class V> struct Keyframe {
    float time = 0;
    V start{};
    bool hold = false;
    // The easing handles (Lottie's "o" out of this key, "i" into the next one) of the
    // first component: one curve eases every component.
    float outX = 0, outY = 0, inX = 1, inY = 1;
    Optional<SpatialCurve> spatial;  // only when the motion from this key is curved
};

// An animated property's keyframes in one allocation that holds their count too: a null
// pointer, 8 bytes, for the static properties that most are.
template <class K> class KeyList {
public:
    KeyList() = default;
    KeyList(const KeyList& other) {
        Reserve(other.size());
        try {
            for (const K& k : other) Append(K(k));
        } catch (...) {
            clear();  // the keys made so far and the block
            throw;
        }
    }
    KeyList(KeyList&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    KeyList& operator=(KeyList other) noexcept {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~KeyList() { clear(); }

    bool empty() const { return size() == 0; }
    size_t size() const { return m_block ? m_block->count : 0; }
    const K* begin() const { return data(); }
    const K* end() const { return data() + size(); }
    K* begin() { return data(); }
    K* end() { return data() + size(); }
    const K& operator[](size_t i) const { return data()[i]; }
    K& operator[](size_t i) { return data()[i]; }
    const K& front() const { return data()[0]; }
    const K& back() const { return data()[size() - 1]; }

    // For the loader: room for `capacity` keys, then each appended in place (at most that
    // many), so that the keys are made once, where they stay.
    void Reserve(size_t capacity) {
        clear();
        if (capacity == 0) return;
        m_block = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(K)));
        m_block->count = 0;
    }
    K& Append(K&& key) {
        K* slot = new (data() + m_block->count) K(std::move(key));
        ++m_block->count;
        return *slot;
    }
    void clear() {
        if (!m_block) return;
        for (K& k : *this) k.~K();
        ::operator delete(m_block);
        m_block = nullptr;
    }

private:
    struct alignas(K) Block {
        size_t count;
    };
    K* data() const {
        return m_block ? reinterpret_cast<K*>(reinterpret_cast<char*>(m_block) + sizeof(Block)) : nullptr;
    }

    Block* m_block = nullptr;
};

template <class V> struct Animated {
    V value{};                        // the value when not animated
    KeyList<Keyframe<V>> keys;        // sorted by time; empty when static
    Optional<Expression> expression;  // the few that have one (Expression.h)
    bool IsAnimated() const { return !keys.empty() || expression; }
};

using AnimatedVec = Animated<Vec>;
using AnimatedFloats = Animated<std::vector<float>>;  // gradient stop arrays
using AnimatedShape = Animated<BezierShape>;

// What few transforms have: a skew, or a position given as separate x and y.
struct TransformExtras {
    AnimatedVec skew, skewAxis;
    AnimatedVec positionX, positionY;  // with Transform::splitPosition
};

// A part that only some elements have, made by the loader for those only; a missing part
// reads as its defaults. It keeps the many small elements of a movie (shape items,
// transforms) small. A copy copies the part.
template <class T> class Part {
public:
    const T& operator*() const { return m_part ? *m_part : Defaults(); }
    const T* operator->() const { return &**this; }
    T& Make() { return m_part.Make(); }

private:
    static const T& Defaults() {
        static const T defaults;
        return defaults;
    }
    Optional<T> m_part;
};

struct Transform {
    AnimatedVec anchor, position, scale, rotation, opacity;
    bool splitPosition = false;
    bool autoOrient = false;  // layers' "ao": turned to the direction the position moves in
    Part<TransformExtras> extras;
    Transform() {
        scale.value = {100, 100, 100, 0};
        opacity.value = {100, 0, 0, 0};
    }
};

enum class ShapeKind : uint8_t {
    Group,
    Rect,
    Ellipse,
    Path,
    Star,
    Fill,
    Stroke,
    GradientFill,
    GradientStroke,
    Trim,
    Repeater,
    RoundCorners,
    Merge
};

// Merge paths: the paths before it as one path ("merge"), or their areas combined one
// after the other. The values are the file format's ("mm").
enum class MergeMode : uint8_t { Merge = 1, Add, Subtract, Intersect, Exclude };

enum class LineCapKind : uint8_t { Butt, Round, Square };
enum class LineJoinKind : uint8_t { Miter, Round, Bevel };

struct DashEntry {
    char kind = 'd';  // 'd' dash, 'g' gap, 'o' offset
    AnimatedVec length;
};

// Rect, ellipse and star: where and how large (a star's size is its radii).
struct GeometryPart {
    AnimatedVec position, size, roundness;
};

struct StarPart {
    bool polygon = false;
    AnimatedVec points, rotation, innerRadius, innerRoundness, outerRadius, outerRoundness;
};

// Fill, stroke and their gradient variants.
struct PaintPart {
    AnimatedVec color, opacity, width, miterLimit;
    bool evenOdd = false;
    LineCapKind cap = LineCapKind::Butt;
    LineJoinKind join = LineJoinKind::Miter;
    std::vector<DashEntry> dashes;
};

// Colour stops a gradient draws with; the rest are dropped.
inline constexpr size_t kMaxGradientStops = 256;

struct GradientPart {
    bool radial = false;
    AnimatedVec startPoint, endPoint, highlightLength, highlightAngle;
    int colorStops = 0;  // as the file says: the colours' share of `stops`, 4 numbers each
    AnimatedFloats stops;
};

struct TrimPart {
    AnimatedVec start, end, offset;
    bool individually = false;
    TrimPart() { end.value = {100, 0, 0, 0}; }
};

struct RepeaterPart {
    AnimatedVec copies, offset, startOpacity, endOpacity;
    bool copiesAbove = false;  // "m": 2 draws each copy over the one before; "m": 1 under it
    RepeaterPart() {
        copies.value = {1, 0, 0, 0};
        startOpacity.value = {100, 0, 0, 0};
        endOpacity.value = {100, 0, 0, 0};
    }
};

// One element of a shape layer's tree: its kind, a group's children, and the parts its
// kind has (the others read as defaults and take no memory).
struct ShapeItem {
    ShapeKind kind = ShapeKind::Group;
    bool reversed = false;                // "d": 3 draws rect/ellipse/star counter-clockwise
    BlendMode blend = BlendMode::Normal;  // a group's
    MergeMode merge = MergeMode::Merge;   // merge paths'
    std::vector<ShapeItem> items;         // a group's
    Part<Transform> transform;            // a group's "tr", a repeater's transform
    Part<GeometryPart> geometry;          // rect, ellipse, star
    Part<StarPart> star;
    Part<AnimatedShape> path;
    Part<PaintPart> paint;        // fills and strokes, gradient ones too
    Part<GradientPart> gradient;  // gradient fills and strokes
    Part<TrimPart> trim;
    Part<RepeaterPart> repeater;
    Part<AnimatedVec> radius;  // round corners
};

enum class LayerKind : uint8_t { Precomp, Solid, Null, Shape, Image, Text, Unsupported };
enum class MaskMode : uint8_t { Add, Subtract, Intersect, Lighten, Darken, Difference, None };
enum class MatteKind : uint8_t { None, Alpha, AlphaInverted, Luma, LumaInverted };

struct Mask {
    MaskMode mode = MaskMode::Add;
    bool inverted = false;
    AnimatedShape path;
    AnimatedVec opacity;
};

// What a text layer says from a time on (its "d" keys hold): the text, in the font the
// file names, at `size` (the font's units: a glyph's shapes are drawn for size 100).
struct TextDocument {
    std::u32string text;  // lines end at \r, \n or \u0003
    std::string font;     // a font's "fName"
    float size = 0;
    int justify = 0;          // 0 left, 1 right, 2 centre (3 to 6, the justified ones, as left)
    float tracking = 0;       // thousandths of the size, after each character
    float lineHeight = 0;     // from one baseline to the next
    float baselineShift = 0;  // up
    bool fill = false, stroke = false, strokeOverFill = false, allCaps = false;
    Vec fillColor{}, strokeColor{};  // straight RGB(A), 0..1
    float strokeWidth = 0;
    bool box = false;  // paragraph text: wrapped in the box at boxPosition of boxSize
    Point boxPosition, boxSize;
};

struct TextKey {
    float time = 0;
    TextDocument document;
    std::vector<int> glyphs;  // of each character in Model::glyphs, -1 for none
};

struct Layer {
    LayerKind kind = LayerKind::Null;
    std::string name;
    int id = -1;      // "ind"
    int parent = -1;  // index into the composition's layers, -1 for none
    float inPoint = 0, outPoint = 0, startTime = 0, stretch = 1;
    bool hidden = false;
    BlendMode blend = BlendMode::Normal;
    Transform transform;
    bool hasTimeRemap = false;
    AnimatedVec timeRemap;             // seconds
    int composition = -1;              // precomp: index into Model::compositions
    int image = -1;                    // image: index into Model::images
    float width = 0, height = 0;       // precomp clip size, solid size
    uint32_t solidColor = 0xFF000000;  // straight ARGB
    std::vector<ShapeItem> shapes;
    std::vector<TextKey> text;  // text: sorted by time, the first from the start
    std::vector<Mask> masks;
    bool isMatte = false;  // "td": this layer only serves as the next one's matte
    MatteKind matte = MatteKind::None;
    int matteLayer = -1;  // index of the matte source layer
    // Clock extension
    int digitSlot = -1;  // 0..5 for clock.h10 .. clock.s1, 6 for clock.ampm
    bool hover = false;  // hover.NAME: its name is `name`
};

struct Composition {
    std::string id;
    float width = 0, height = 0;
    std::vector<Layer> layers;  // as in the file: first is on top
};

struct Marker {
    std::string name;
    float time = 0, duration = 0;  // frames
};

// A picture the file carries, as its image layers show it: its pixels stretched over
// width x height of the layer's space.
struct ImageAsset {
    std::string id;
    float width = 0, height = 0;
    std::shared_ptr<const DecodedImage> pixels;
};

// A font the file names ("fonts"), and the glyphs it carries of it ("chars"): each
// character's shapes for size 100, and how far it moves the next one on.
struct Font {
    std::string name, family, style;
    float ascent = 0;  // of size 100, from the baseline up
};
struct Glyph {
    char32_t character = 0;
    std::string family, style;
    float advance = 0;
    std::vector<ShapeItem> shapes;
};

struct Model {
    float width = 0, height = 0, frameRate = 30, inPoint = 0, outPoint = 0;
    std::vector<Composition> compositions;  // [0] is the top composition
    std::vector<ImageAsset> images;         // the ones decoded
    std::vector<Font> fonts;
    std::vector<Glyph> glyphs;
    std::vector<Marker> markers;
    std::vector<std::string> skipped;  // unsupported features met while loading
};

}  // namespace movie
