// Display list rasterization with an outline cache (see Renderer.h).
//
// Two passes over the list: Prepare looks up (or builds) every outline, computes the
// device bounds of every group and folds everything that shows into a 64-bit key, and
// leaves all of it with the nodes (Derived); Draw then fills and composites from there.
// A top-level node carried over from the last frame keeps what Prepare left it and is
// not prepared again. A group goes through an offscreen layer only when it must: masks,
// a matte, or opacity over more than one draw.
#include "movie/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "movie/Composite.h"
#include "movie/Dash.h"
#include "movie/Flatten.h"
#include "movie/Stroke.h"
#include "movie/Trim.h"

namespace movie {
namespace {

constexpr float kTolerance = kFlattenTolerance;  // device pixels
constexpr float kMaxDashes = 20000;              // dash count along a path before dashing is dropped
constexpr float kMaxFrameDashes = 200000;        // and along all the paths of a frame
constexpr size_t kMaxKeptStrokePoints = 16384;   // a stroke's outline kept for the next draw alike
// Points of stroke outlines a frame may make (StrokeOutlineBound's count, made before
// each): round caps on many dashes or round joins on long wide paths could make tens
// of millions. Strokes past it are not drawn.
constexpr size_t kMaxFrameStrokePoints = 1u << 20;
// Offscreen layers are as large as what they hold; nested ones are all held at once, so
// their pixels together are capped (a masked layer's two byte masks count as half its
// pixels). A layer past the cap is left out.
constexpr size_t kMaxOffscreenPixels = 16u << 20;

struct Hasher {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void Add(uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Add(bits);
    }
    void Matrix(const movie::Matrix& m) {
        for (float f : {m.a, m.b, m.c, m.d, m.tx, m.ty}) Float(f);
    }
    void Path(const movie::Path& p) {
        Add(p.Verbs().size());
        for (auto v : p.Verbs()) Add(static_cast<uint64_t>(v));
        for (const Point& pt : p.Points()) {
            uint64_t x, y;
            uint32_t bx, by;
            std::memcpy(&bx, &pt.x, 4);
            std::memcpy(&by, &pt.y, 4);
            x = bx;
            y = by;
            Add(x << 32 | y);
        }
    }
    void Rect(const IntRect& r) {
        Add(static_cast<uint64_t>(static_cast<uint32_t>(r.left)) << 32 | static_cast<uint32_t>(r.top));
        Add(static_cast<uint64_t>(static_cast<uint32_t>(r.right)) << 32 | static_cast<uint32_t>(r.bottom));
    }
    void Paint(const movie::Paint& p) {
        Add(static_cast<uint64_t>(p.kind));
        for (float f : {p.color.r, p.color.g, p.color.b, p.color.a}) Float(f);
        if (p.kind == movie::Paint::Kind::Solid) return;
        for (float f : {p.start.x, p.start.y, p.end.x, p.end.y, p.highlightLength, p.highlightAngle}) Float(f);
        for (const GradientStop& s : p.stops)
            for (float f : {s.offset, s.color.r, s.color.g, s.color.b, s.color.a}) Float(f);
        Matrix(p.gradientToDevice);
        Add(reinterpret_cast<uintptr_t>(p.image.get()));  // pictures do not change while shown
    }
};

int64_t Area(const IntRect& r) { return r.Empty() ? 0 : static_cast<int64_t>(r.Width()) * r.Height(); }

bool Contains(const IntRect& outer, const IntRect& inner) {
    return inner.Empty() || (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                             inner.bottom <= outer.bottom);
}

IntRect Union(const IntRect& a, const IntRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Pixels whose centres lie inside r (none when r is not a number).
IntRect CentresInside(const Rect& r) {
    if (!(r.left == r.left && r.top == r.top && r.right == r.right && r.bottom == r.bottom)) return {};
    auto edge = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -1.0e7f, 1.0e7f) - 0.5f)); };
    return {edge(r.left), edge(r.top), edge(r.right), edge(r.bottom)};
}

// Copies `area` of `from` (as large as `to`) into `to`.
void CopyPixels(Bitmap& to, const Bitmap& from, const IntRect& area) {
    const IntRect r = Intersect(area, to.Bounds());
    if (r.Empty()) return;
    if (r.left == to.left && r.Width() == to.width) {
        std::memcpy(to.At(r.left, r.top), from.At(r.left, r.top),
                    static_cast<size_t>(r.Height()) * static_cast<size_t>(to.width) * sizeof(uint32_t));
        return;
    }
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(to.At(r.left, y), from.At(r.left, y), static_cast<size_t>(r.Width()) * sizeof(uint32_t));
}

// Clears `area` except where it meets `keep`; with `fill`, fills that with it in the same
// pass (one stream of stores through the rows costs much less than two).
void ClearOutside(Bitmap& target, uint32_t background, const IntRect& area, const IntRect& keep,
                  const uint32_t* fill = nullptr) {
    const IntRect k = Intersect(keep, area);
    if (k.Empty()) {
        target.Clear(background, area);
        return;
    }
    if (area.left != target.left || area.right != target.left + target.width) {
        target.Clear(background, {area.left, area.top, area.right, k.top});
        target.Clear(background, {area.left, k.top, k.left, k.bottom});
        target.Clear(background, {k.right, k.top, area.right, k.bottom});
        target.Clear(background, {area.left, k.bottom, area.right, area.bottom});
        if (fill) target.Clear(*fill, k);
        return;
    }
    // Whole rows: what lies between the kept pixels of two rows is one stretch of memory,
    // and so are the rows above with the first kept row's pixels left of `keep`, and the
    // last kept row's pixels right of it with the rows below.
    uint32_t* from = target.At(area.left, area.top);
    for (int y = k.top; y < k.bottom; ++y) {
        uint32_t* to = target.At(k.left, y);
        FillPixels(from, static_cast<size_t>(to - from), background);
        if (fill) FillPixels(to, static_cast<size_t>(k.Width()), *fill);
        from = target.At(k.right, y);
    }
    uint32_t* const end = target.At(area.left, area.bottom - 1) + target.width;
    FillPixels(from, static_cast<size_t>(end - from), background);
}

MaskOp OpOf(MaskMode mode) {
    switch (mode) {
    case MaskMode::Subtract:
        return MaskOp::Subtract;
    case MaskMode::Intersect:
        return MaskOp::Intersect;
    case MaskMode::Lighten:
        return MaskOp::Lighten;
    case MaskMode::Darken:
        return MaskOp::Darken;
    case MaskMode::Difference:
        return MaskOp::Difference;
    default:
        return MaskOp::Add;
    }
}

bool NeedsLayer(const RenderNode& node, size_t draws) {
    return !node.masks.empty() || node.matte || (node.opacity < 1 && draws > 1) || node.blend != BlendMode::Normal;
}

}  // namespace

std::shared_ptr<CachedOutline> Renderer::Lookup(uint64_t geometryKey) {
    auto it = m_cache.find(geometryKey);
    if (it == m_cache.end()) return nullptr;
    it->second.lastUsed = m_frame;
    return it->second.outline;
}

std::shared_ptr<CachedOutline> Renderer::Store(uint64_t geometryKey, Outline&& outline) {
    CacheEntry& e = m_cache[geometryKey];
    e.outline = std::make_shared<CachedOutline>(CachedOutline{std::move(outline), {}});
    e.lastUsed = m_frame;
    return e.outline;
}

std::shared_ptr<CachedOutline> Renderer::OutlineFor(DrawNode& draw, const IntRect& clip, uint64_t& key) {
    if (draw.pathKey == 0) {  // once per path: a node carried over to a new matrix keeps it
        Hasher p;
        p.Path(draw.path);
        draw.pathKey = p.h | 1;
    }
    // What the outline is before the matrix: the path, and the stroke made of it.
    Hasher shape;
    shape.Add(draw.pathKey);
    shape.Add(draw.stroke);
    if (draw.stroke) {
        shape.Float(draw.style.width);
        shape.Add(static_cast<uint64_t>(draw.style.cap) << 8 | static_cast<uint64_t>(draw.style.join));
        shape.Float(draw.style.miterLimit);
        for (float d : draw.dashes) shape.Float(d);
        shape.Float(draw.dashOffset);
    }
    Hasher h;
    h.Add(shape.h);
    h.Matrix(draw.toDevice);
    h.Rect(clip);
    key ^= h.h;
    Hasher k2;
    k2.Add(key);
    key = k2.h;
    if (auto cached = Lookup(h.h)) return cached;
    if (!draw.stroke) return Store(h.h, Outline::Build(draw.path, draw.toDevice, kTolerance, clip));
    const float scale = draw.toDevice.MaxScale();
    if (!(scale > 0) || draw.style.width <= 0 || !std::isfinite(scale)) return Store(h.h, Outline{});
    // The stroke's outline in the path's own space depends on the matrix only through the
    // tolerance: the copies of a repeater, turned or moved, share it.
    const float tolerance = kTolerance / scale;
    Hasher s;
    s.Add(shape.h);
    s.Float(tolerance);
    if (const Path* kept = KeptStroke(s.h)) return Store(h.h, Outline::Build(*kept, draw.toDevice, kTolerance, clip));
    const Path* source = &draw.path;
    Path dashed;
    bool whole = true;  // not cut short by the frame's budget (another frame may dash it)
    if (!draw.dashes.empty()) {
        float pattern = 0;
        for (float d : draw.dashes) pattern += d;
        if (draw.dashes.size() % 2 == 1) pattern *= 2;
        const PathMeasure measure(draw.path);
        const float dashes = pattern > 0 ? measure.Length() / pattern : 0;
        m_frameDashes += dashes;
        if (pattern > 0 && dashes < kMaxDashes && m_frameDashes < kMaxFrameDashes) {
            dashed = DashPath(draw.path, measure, draw.dashes, draw.dashOffset);
            source = &dashed;
        }
        whole = !(pattern > 0 && dashes < kMaxDashes) || source == &dashed;
        if (source != &dashed && pattern > 0) m_dropped |= kDroppedDashes;
    }
    m_frameStrokePoints += StrokeOutlineBound(*source, draw.style, tolerance);
    if (m_frameStrokePoints > kMaxFrameStrokePoints) {  // not kept: another frame may have room for it
        m_dropped |= kDroppedStrokes;
        return std::make_shared<CachedOutline>();
    }
    Path outline = StrokeOutline(*source, draw.style, tolerance);
    auto built = Store(h.h, Outline::Build(outline, draw.toDevice, kTolerance, clip));
    if (whole) KeepStroke(s.h, std::move(outline));
    return built;
}

const Path* Renderer::KeptStroke(uint64_t key) const {
    for (const KeptStrokeEntry& e : m_strokes)
        if (e.key == key && e.key != 0) return &e.outline;
    return nullptr;
}

void Renderer::KeepStroke(uint64_t key, Path&& outline) {
    if (outline.Points().size() > kMaxKeptStrokePoints) return;
    KeptStrokeEntry& e = m_strokes[m_nextStroke];
    m_nextStroke = (m_nextStroke + 1) % m_strokes.size();
    e.key = key;
    e.outline = std::move(outline);
}

std::shared_ptr<CachedOutline> Renderer::MaskOutlineFor(const MaskNode& mask, const IntRect& clip, uint64_t& key) {
    Hasher h;
    h.Add(0x4D41534Bu);
    h.Path(mask.path);
    h.Matrix(mask.toDevice);
    h.Rect(clip);
    Hasher k2;
    k2.Add(key ^ h.h);
    k2.Add(static_cast<uint64_t>(mask.mode) << 1 | mask.inverted);
    k2.Float(mask.opacity);
    key = k2.h;
    if (auto cached = Lookup(h.h)) return cached;
    return Store(h.h, Outline::Build(mask.path, mask.toDevice, kTolerance, clip));
}

void Renderer::PrepareDraw(DrawNode& draw, Derived& d, const IntRect& clip) {
    uint64_t key = 0x64726177ull;
    draw.outline = OutlineFor(draw, clip, key);
    const Outline& o = draw.outline->outline;
    ++m_outlinesUsed;
    Hasher h;
    h.Add(key);
    h.Paint(draw.paint);
    h.Float(draw.opacity);
    h.Add(static_cast<uint64_t>(draw.rule));
    d.key = h.h;
    d.bounds = Intersect(o.Bounds(), clip);
    const PaintShader shader(draw.paint);
    if (!draw.stroke && draw.opacity >= 1 && !o.Solid().Empty() && shader.IsOpaque()) {
        d.cover = Intersect(o.Solid(), clip);
        d.solid = shader.IsSolid();
        d.color = d.solid ? shader.SolidColor() : 0;
    }
}

// Works out the node's outlines, bounds, opaque cover and key (its Derived), unless it
// holds them from an earlier frame for this pass and clip.
void Renderer::Prepare(RenderNode& node, const IntRect& clip) {
    Derived& d = node.derived;
    // Its dashes count against the frame's budget as they did; it is worked out again when
    // the budget, spent differently before it, could now cut them short.
    if (d.pass == m_pass && d.clip == clip &&
        ((d.dashes == 0 && d.strokePoints == 0) || (d.whole && m_frameDashes + d.dashes < kMaxFrameDashes &&
                                                    m_frameStrokePoints + d.strokePoints <= kMaxFrameStrokePoints))) {
        m_frameDashes += d.dashes;
        m_frameStrokePoints += d.strokePoints;
        m_outlinesUsed += d.outlines;
        return;
    }
    const float dashesBefore = m_frameDashes;
    const size_t strokePointsBefore = m_frameStrokePoints;
    const size_t outlinesBefore = m_outlinesUsed;
    d = {};
    if (node.isGroup)
        PrepareGroup(node, d, clip);
    else
        PrepareDraw(node.draw, d, clip);
    d.pass = m_pass;
    d.clip = clip;
    d.outlines = m_outlinesUsed - outlinesBefore;
    d.dashes = m_frameDashes - dashesBefore;
    d.strokePoints = m_frameStrokePoints - strokePointsBefore;
    d.whole = m_frameDashes < kMaxFrameDashes && m_frameStrokePoints <= kMaxFrameStrokePoints;
}

void Renderer::PrepareGroup(RenderNode& node, Derived& d, const IntRect& clip) {
    IntRect inner = clip;
    if (node.hasClip) inner = Intersect(inner, CentresInside(node.clip));
    Hasher h;
    h.Add(0x47525550u + node.children.size());
    h.Float(node.opacity);
    h.Add(static_cast<uint64_t>(node.blend));
    h.Rect(inner);
    IntRect bounds{};
    const size_t firstOutline = m_outlinesUsed;
    for (RenderNode& child : node.children) {
        Prepare(child, inner);
        const Derived& c = child.derived;
        h.Add(c.key);
        bounds = Union(bounds, c.bounds);
        if (Area(c.cover) > Area(d.cover)) {
            d.cover = c.cover;
            d.solid = c.solid;
            d.color = c.color;
            d.coverDraw = child.isGroup ? c.coverDraw : &child.draw;
        }
    }
    d.draws = m_outlinesUsed - firstOutline;
    d.inside = d.cover;
    // Drawn straight into the target at full strength, a group paints its children's
    // opaque pixels; through a layer (masks, a matte) it may not.
    if (!node.masks.empty() || node.matte || node.opacity < 1 || node.blend != BlendMode::Normal) {
        d.cover = {};
        d.solid = false;
        d.coverDraw = nullptr;
    }
    // Where the masks can leave anything: bounds the layer's work.
    if (!node.masks.empty()) {
        const MaskMode first = node.masks.front().mode;
        IntRect region = first == MaskMode::Subtract || first == MaskMode::Intersect ? inner : IntRect{};
        for (MaskNode& mask : node.masks) {
            uint64_t key = 0x6D61736Bull;
            mask.outline = MaskOutlineFor(mask, inner, key);
            h.Add(key);
            ++m_outlinesUsed;
            const IntRect covered = mask.inverted ? inner : mask.outline->outline.Bounds();
            if (mask.mode == MaskMode::Intersect || mask.mode == MaskMode::Darken)
                region = Intersect(region, covered);
            else if (mask.mode != MaskMode::Subtract)
                region = Union(region, covered);
        }
        bounds = Intersect(bounds, region);
    }
    if (node.matte) {
        h.Add(0x4D415454u + static_cast<uint64_t>(node.matteMode));
        Prepare(*node.matte, inner);
        h.Add(node.matte->derived.key);
        if (node.matteMode == MatteMode::Alpha || node.matteMode == MatteMode::Luma)
            bounds = Intersect(bounds, node.matte->derived.bounds);
        d.draws += 2;  // a matte always needs the layer
    }
    d.bounds = bounds;
    d.key = h.h;
}

// Walks the node's outlines in drawing order up to `stop`: whether one before it reaches
// into `area`. `reached` tells whether `stop` was found.
bool Renderer::DrawnBefore(const RenderNode& node, const DrawNode* stop, const IntRect& area, bool& reached) {
    const auto touches = [&](const Outline& o) { return !Intersect(o.Bounds(), area).Empty(); };
    if (!node.isGroup) {
        reached = &node.draw == stop;
        return !reached && touches(node.draw.outline->outline);
    }
    for (const RenderNode& child : node.children) {
        if (DrawnBefore(child, stop, area, reached)) return true;
        if (reached) return false;
    }
    for (const MaskNode& mask : node.masks)
        if (touches(mask.outline->outline)) return true;
    return node.matte && DrawnBefore(*node.matte, stop, area, reached);
}

// A layer whose children paint `painted` opaque in any case is cleared around it only.
Bitmap& Renderer::AcquireBitmap(const IntRect& area, const IntRect& painted) {
    if (m_bitmapsInUse == m_bitmaps.size()) m_bitmaps.emplace_back();
    Bitmap& b = m_bitmaps[m_bitmapsInUse++];
    if (Intersect(painted, area).Empty()) {
        b.Reset(area);
        return b;
    }
    b.width = area.Width();
    b.height = area.Height();
    b.left = area.left;
    b.top = area.top;
    b.pixels.resize(static_cast<size_t>(b.width) * static_cast<size_t>(b.height));
    ClearOutside(b, 0, area, painted);
    return b;
}

AlphaMask& Renderer::AcquireMask(const IntRect& area, uint8_t value) {
    if (m_masksInUse == m_masks.size()) m_masks.emplace_back();
    AlphaMask& m = m_masks[m_masksInUse++];
    m.Reset(area, value);
    return m;
}

void Renderer::DrawMasks(RenderNode& node, Bitmap& layer, const IntRect& area) {
    const MaskMode first = node.masks.front().mode;
    const bool startFull = first == MaskMode::Subtract || first == MaskMode::Intersect;
    AlphaMask& acc = AcquireMask(area, startFull ? 255 : 0);
    AlphaMask& one = AcquireMask(area, 0);  // cleared per mask
    bool empty = !startFull;
    for (const MaskNode& mask : node.masks) {
        const Outline& o = mask.outline->outline;
        FillMemory* const memory = &mask.outline->fills;
        // A union, or anything joined to nothing yet, goes straight into the result.
        const bool joinsEmpty = empty && (mask.mode == MaskMode::Difference || mask.mode == MaskMode::Lighten);
        if ((mask.mode == MaskMode::Add || joinsEmpty) && !mask.inverted) {
            FillOutline(acc, o, FillRule::NonZero, mask.opacity, area, memory);
            empty = false;
            continue;
        }
        empty = false;
        one.Clear(0, area);
        FillOutline(one, o, FillRule::NonZero, 1.0f, area, memory);
        if (mask.inverted) InvertMask(one, area);
        if (mask.opacity < 1) ScaleMask(one, mask.opacity, area);
        CombineMask(acc, one, OpOf(mask.mode), area);
    }
    MultiplyByMask(layer, acc, area);
    m_masksInUse -= 2;
}

// The pixels a group draws through an offscreen layer and composites, as Draw does it
// now; empty when it draws straight into the target, or leaves the layer out.
IntRect Renderer::LayerArea(const RenderNode& node, const IntRect& clip, float opacity, const Bitmap& target) const {
    if (!NeedsLayer(node, node.derived.draws)) return {};
    IntRect inner = clip;
    if (node.hasClip) inner = Intersect(inner, CentresInside(node.clip));
    const IntRect area = Intersect(node.derived.bounds, inner);
    if (area.Empty() || opacity * node.opacity <= 0 || m_offscreenPixels + LayerCost(node, area) > OffscreenCap(target))
        return {};
    return area;
}

size_t Renderer::LayerCost(const RenderNode& node, const IntRect& area) {
    const size_t pixels =
        static_cast<size_t>(std::max(area.Width(), 0)) * static_cast<size_t>(std::max(area.Height(), 0));
    return pixels * (node.matte ? 2 : 1) + (node.masks.empty() ? 0 : pixels / 2);
}

size_t Renderer::OffscreenCap(const Bitmap& target) {
    return std::max(kMaxOffscreenPixels, 2 * static_cast<size_t>(target.width) * target.height);
}

void Renderer::Draw(RenderNode& node, Bitmap& target, const IntRect& clip, float opacity) {
    if (!node.isGroup) {
        const Outline& o = node.draw.outline->outline;
        FillMemory* const memory = &node.draw.outline->fills;
        const float alpha = opacity * node.draw.opacity;
        if (!(alpha > 0) || o.Empty()) return;
        if (&node.draw != m_prefilledDraw) {
            FillOutline(target, o, node.draw.rule, node.draw.paint, alpha, clip, memory);
            return;
        }
        // Its opaque pixels are filled already (see Render): only the rest is drawn.
        const IntRect& k = m_prefilled;
        for (const IntRect& strip :
             {IntRect{clip.left, clip.top, clip.right, k.top}, IntRect{clip.left, k.top, k.left, k.bottom},
              IntRect{k.right, k.top, clip.right, k.bottom}, IntRect{clip.left, k.bottom, clip.right, clip.bottom}}) {
            const IntRect r = Intersect(strip, clip);
            if (!r.Empty()) FillOutline(target, o, node.draw.rule, node.draw.paint, alpha, r, memory);
        }
        return;
    }
    const Derived& info = node.derived;
    const IntRect area = LayerArea(node, clip, opacity, target);
    // Pixels left uncleared for this group to composite onto (see Render): when it does
    // not, they are cleared now, before anything is drawn.
    bool onto = false;
    if (!m_fresh.Empty()) {
        onto = area == m_fresh;
        if (!onto) target.Clear(0, m_fresh);
        m_fresh = {};
    }
    if (!NeedsLayer(node, info.draws)) {
        IntRect inner = clip;
        if (node.hasClip) inner = Intersect(inner, CentresInside(node.clip));
        const bool none = Intersect(info.bounds, inner).Empty();
        for (RenderNode& child : node.children) Draw(child, target, none ? IntRect{} : inner, opacity * node.opacity);
        return;
    }
    if (area.Empty()) return;
    const size_t cost = LayerCost(node, area);
    m_offscreenPixels += cost;
    Bitmap& layer = AcquireBitmap(area, info.inside);
    for (RenderNode& child : node.children) Draw(child, layer, area, 1.0f);
    if (!node.masks.empty()) DrawMasks(node, layer, area);
    if (node.matte) {
        Bitmap& matte = AcquireBitmap(area);
        Draw(*node.matte, matte, area, 1.0f);
        ApplyMatte(layer, matte, node.matteMode, area);
        --m_bitmapsInUse;
    }
    // Onto fresh pixels nothing lies beneath: every mode is plain source-over there.
    if (onto)
        CompositeOnto(target, layer, opacity * node.opacity, area);
    else
        CompositeBlend(target, layer, opacity * node.opacity, node.blend, area);
    --m_bitmapsInUse;
    m_offscreenPixels -= cost;
}

// Ready for a new frame: its budgets whole, nothing drawn yet.
void Renderer::StartFrame() {
    ++m_frame;
    m_frameDashes = 0;
    m_frameStrokePoints = 0;
    m_fresh = {};
    m_prefilledDraw = nullptr;
    m_outlinesUsed = 0;
    if (m_pass == 0) {
        static std::atomic<uint64_t> renderers{0};
        m_pass = ++renderers;
    }
}

// Works out the frame's nodes and returns its key. The top-level items (the layers) are
// prepared one by one, each with a key of its own (into `items`), so that a frame can be
// compared with the last one item by item. Nodes carried over from the last frame that this
// renderer worked out for the same clip are as they were.
uint64_t Renderer::PrepareFrame(RenderNode& root, bool itemized, uint64_t key, const IntRect& clip,
                                std::vector<Item>& items) {
    if (!itemized) {
        Prepare(root, clip);
        Hasher k;
        k.Add(key);
        k.Add(root.derived.key);
        return k.h;
    }
    items.reserve(root.children.size());
    for (RenderNode& child : root.children) {
        Prepare(child, clip);
        const Derived& d = child.derived;
        items.push_back({d.key, d.bounds, d.cover});
        Hasher k;
        k.Add(key);
        k.Add(d.key);
        key = k.h;
    }
    return key;
}

// Outlines not used for a few frames leave the cache, unless a node still shows them.
void Renderer::ForgetUnusedOutlines() {
    if (m_cache.size() <= 64 || m_cache.size() <= 2 * m_outlinesUsed) return;
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = m_frame - it->second.lastUsed > 2 && it->second.outline.use_count() == 1 ? m_cache.erase(it)
                                                                                      : std::next(it);
}

// What changed since the last frame drawn into this very buffer: all of it when that was
// another buffer or another frame of things.
IntRect Renderer::DamageSince(const Bitmap& target, const IntRect& clip, uint32_t background, uint64_t key,
                              bool itemized, const std::vector<Item>& items) const {
    const bool sameBuffer = m_hasLast && m_lastSerial == target.pixels.Serial() && m_lastWidth == target.width &&
                            m_lastHeight == target.height && m_lastBackground == background && m_lastClip == clip;
    if (sameBuffer && key == m_lastKey) return {};
    if (!sameBuffer || !itemized || !m_lastItemized || items.size() != m_lastItems.size()) return target.Bounds();
    IntRect damage;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].key != m_lastItems[i].key) damage = Union(damage, Union(items[i].bounds, m_lastItems[i].bounds));
    return Intersect(damage, target.Bounds());
}

void Renderer::RememberFrame(const Bitmap& target, const IntRect& clip, uint32_t background, uint64_t key,
                             bool itemized, const IntRect& damage) {
    m_lastKey = key;
    m_hasLast = true;
    m_lastSerial = target.pixels.Serial();
    m_lastWidth = target.width;
    m_lastHeight = target.height;
    m_lastBackground = background;
    m_lastClip = clip;
    m_lastItemized = itemized;
    m_lastDamage = damage;
}

bool Renderer::Render(RenderNode& root, Bitmap& target, const IntRect& clip, uint32_t background,
                      bool skipIfUnchanged) {
    StartFrame();
    Hasher h;
    h.Add(background);
    h.Add(static_cast<uint64_t>(target.width) << 32 | static_cast<uint32_t>(target.height));
    h.Rect(clip);
    const IntRect drawClip = Intersect(clip, target.Bounds());
    const bool itemized = root.isGroup && root.masks.empty() && !root.matte && !root.hasClip && root.opacity >= 1;
    std::vector<Item> items;
    const uint64_t key = PrepareFrame(root, itemized, h.h, drawClip, items);
    ForgetUnusedOutlines();
    const IntRect damage = DamageSince(target, clip, background, key, itemized, items);
    const bool lastItemized = m_lastItemized;
    const std::vector<Item> lastItems = std::move(m_lastItems);
    m_lastItems.clear();
    RememberFrame(target, clip, background, key, itemized, damage);
    if (!damage.Empty()) {
        m_bitmapsInUse = 0;
        m_masksInUse = 0;
        m_offscreenPixels = 0;
        if (itemized)
            PaintItems(root, items, lastItemized ? &lastItems : nullptr, target, clip, background, damage);
        else {
            target.Clear(background, damage);
            Draw(root, target, Intersect(drawClip, damage), 1.0f);
        }
    }
    m_lastItems = std::move(items);
    return !damage.Empty() || !skipIfUnchanged;
}

// Paints the damaged part of a frame of layers: from the pixels of the still bottom
// layers kept before, or from a clear target in which the largest opaque area a layer
// paints is filled or left for that layer; the layers drawn over it; and the still
// bottom layers kept again when that pays.
void Renderer::PaintItems(RenderNode& root, const std::vector<Item>& items, const std::vector<Item>* lastItems,
                          Bitmap& target, const IntRect& clip, uint32_t background, const IntRect& damage) {
    const IntRect paintClip = Intersect(Intersect(clip, target.Bounds()), damage);
    // The largest opaque area a layer paints (a background, a full-stage precomp) needs no
    // clearing, and the layers beneath it that lie wholly inside it need no drawing.
    size_t opaque = items.size();
    IntRect cover;
    for (size_t i = items.size(); i-- > 0;) {
        const IntRect c = Intersect(items[i].cover, paintClip);
        if (Area(c) > Area(cover)) {
            cover = c;
            opaque = i;
        }
    }
    const size_t based = UsableBase(items, target, clip, background);
    if (based > 0 && (opaque == items.size() || opaque < based)) {
        CopyPixels(target, m_base.pixels, damage);
        for (size_t i = based; i < root.children.size(); ++i) Draw(root.children[i], target, paintClip, 1.0f);
        return;
    }
    // The bottom layers that are as they were in the last frame may stay so: keep them,
    // when this frame draws all of the target and the pixels beneath any opaque layer
    // among them are drawn by the time they are kept.
    size_t stable = 0;
    if (lastItems)
        while (stable < items.size() && stable < lastItems->size() && items[stable].key == (*lastItems)[stable].key)
            ++stable;
    // Copying the kept pixels costs about what drawing layers over the whole target once
    // does: keeping pays when the layers cover more than that between them.
    int64_t drawn = 0;
    for (size_t i = 0; i < stable; ++i) drawn += Area(items[i].bounds);
    const bool whole = Contains(damage, target.Bounds());
    const size_t keep = m_keepStill && whole && stable > 0 && drawn > Area(target.Bounds()) &&
                                (opaque == items.size() || opaque < stable)
                            ? stable
                            : 0;
    if (based == 0) m_base.valid = false;
    ClearForItems(root, items, target, background, damage, paintClip, opaque, cover);
    for (size_t i = 0; i < root.children.size(); ++i) {
        if (i >= opaque || !Contains(cover, items[i].bounds)) Draw(root.children[i], target, paintClip, 1.0f);
        if (i + 1 == keep) {
            m_base.valid = false;
            m_base.pixels = target;
            m_base.keys.clear();
            for (size_t k = 0; k < keep; ++k) m_base.keys.push_back(items[k].key);
            m_base.background = background;
            m_base.clip = clip;
            m_base.valid = true;
        }
    }
    if (!m_fresh.Empty()) target.Clear(0, m_fresh);  // only if its group was never drawn
    m_fresh = {};
    m_prefilledDraw = nullptr;
}

// Clears the damage for the layers to be drawn over: around the opaque area (`cover`, of
// item `opaque`) that its layer paints anyway, filling it with its colour where a single
// draw paints it so; or leaving uncleared the area a bottom layer drawn through an
// offscreen layer onto a transparent background will copy itself to.
void Renderer::ClearForItems(RenderNode& root, const std::vector<Item>& items, Bitmap& target, uint32_t background,
                             const IntRect& damage, const IntRect& paintClip, size_t opaque, const IntRect& cover) {
    IntRect fresh;
    if (background == 0 && cover.Empty() && !root.children.empty() && root.children[0].isGroup)
        fresh = LayerArea(root.children[0], paintClip, 1.0f, target);
    // Filled with its colour when the layers beneath it and what its own layer draws before
    // it leave that area alone.
    bool prefill = fresh.Empty() && opaque < items.size() && root.children[opaque].derived.solid;
    for (size_t i = 0; prefill && i < opaque; ++i)
        prefill = Contains(cover, items[i].bounds) || Intersect(cover, items[i].bounds).Empty();
    const RenderNode* layer = opaque < items.size() ? &root.children[opaque] : nullptr;
    const DrawNode* coverDraw = layer && layer->isGroup ? layer->derived.coverDraw : layer ? &layer->draw : nullptr;
    bool reached = false;
    if (prefill) prefill = !DrawnBefore(*layer, coverDraw, cover, reached) && reached;
    if (prefill) {
        ClearOutside(target, background, damage, cover, &layer->derived.color);
        m_prefilledDraw = coverDraw;
        m_prefilled = cover;
    } else if (fresh.Empty()) {
        ClearOutside(target, background, damage, cover);
    } else {
        ClearOutside(target, background, damage, fresh);
        m_fresh = fresh;
    }
}

// How many bottom layers of this frame the kept base holds (0: none, or it does not fit).
size_t Renderer::UsableBase(const std::vector<Item>& items, const Bitmap& target, const IntRect& clip,
                            uint32_t background) const {
    const Base& b = m_base;
    if (!b.valid || b.pixels.Bounds() != target.Bounds() || b.background != background || b.clip != clip ||
        b.keys.size() > items.size())
        return 0;
    for (size_t i = 0; i < b.keys.size(); ++i)
        if (items[i].key != b.keys[i]) return 0;
    return b.keys.size();
}

}  // namespace movie
