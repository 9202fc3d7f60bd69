// Evaluating the model at one time into the display list of Scene.h.
//
// Layers: a layer's own keyframes (transform, shapes, masks, time remap) are written in
// its composition's time, and so are its in and out points; the start time "st" and the
// time stretch "sr" only shift and scale the time a precomp plays its composition at:
// (t - st) / sr, or the time remap (seconds) / sr. Parents lend their transform only.
//
// Shapes follow After Effects' stacking: items listed first are on top; a paint (fill,
// stroke, gradient) applies to every path listed before it in its group, nested groups
// included; modifiers (trim, round corners) change the paths listed before them, also
// inside nested groups, so they are handed down to the groups and applied where each
// path is made. A repeater repeats everything listed before it.
#include "movie/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_map>

#include "movie/Animation.h"
#include "movie/Flatten.h"
#include "movie/Movie.h"
#include "movie/PathOps.h"
#include "movie/SceneCarry.h"
#include "movie/ShapeBuild.h"
#include "movie/Text.h"
#include "movie/Trim.h"

namespace movie {
namespace {

constexpr int kMaxDepth = 24;  // precomps inside precomps, groups inside repeaters
// Work per frame: layer visits, layer matrices, shape items visited, draws, repeater
// copies, trim plans.
constexpr size_t kWorkBudget = 10000;
// Modifiers (trims, round corners) applied to paths per frame, each path and modifier
// counted; past it, paths that need modifiers are left out and the rest still draws.
constexpr size_t kModifierBudget = 4000;
constexpr size_t kPointBudget = 500000;  // path points made per frame, copies included
constexpr float kMaxCopies = 500;        // per repeater
// Merge paths: the flattened edges of one combination of two paths, and the points of
// the paths a frame's merges combine.
constexpr size_t kMaxMergeEdges = 4096;
constexpr size_t kMergePointBudget = 8000;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Point XY(const Vec& v) { return {v[0], v[1]}; }

Point PositionAt(const Transform& tr, float t) {
    if (tr.splitPosition) return {EvaluateScalar(tr.extras->positionX, t), EvaluateScalar(tr.extras->positionY, t)};
    return XY(Evaluate(tr.position, t));
}

// Auto-orient: the direction, in degrees, the position moves in at t: from a moment just
// before t to t; before its first key as it leaves that key, after its last as it reaches it.
float Orientation(const Transform& tr, float t) {
    const auto span = [](const AnimatedVec& v, float& first, float& last) {
        if (!v.IsAnimated()) return;
        first = std::min(first, v.keys.front().time);
        last = std::max(last, v.keys.back().time);
    };
    float first = std::numeric_limits<float>::infinity(), last = -first;
    if (tr.splitPosition) {
        span(tr.extras->positionX, first, last);
        span(tr.extras->positionY, first, last);
    } else {
        span(tr.position, first, last);
    }
    if (!(first < last)) return 0;  // still, or a single key: no direction
    const float step = std::max(0.01f, std::fabs(t) * 1e-6f);
    t = std::clamp(t, first + step, last);
    const Point d = PositionAt(tr, t) - PositionAt(tr, t - step);
    if (d.x == 0 && d.y == 0) return 0;
    return std::atan2(d.y, d.x) * (180.0f / 3.14159265358979f);
}

Matrix TransformMatrix(const Transform& tr, float t, float* opacity) {
    const Vec a = Evaluate(tr.anchor, t);
    const Vec s = Evaluate(tr.scale, t);
    const Point p = PositionAt(tr, t);
    Matrix m = Matrix::Translate(-a[0], -a[1]).Then(Matrix::Scale(s[0] / 100, s[1] / 100));
    const float skew = EvaluateScalar(tr.extras->skew, t);
    if (skew != 0) m = m.Then(Matrix::Skew(skew, EvaluateScalar(tr.extras->skewAxis, t)));
    const float r = EvaluateScalar(tr.rotation, t) + (tr.autoOrient ? Orientation(tr, t) : 0.0f);
    if (r != 0) m = m.Then(Matrix::Rotate(r));
    m = m.Then(Matrix::Translate(p.x, p.y));
    if (opacity) *opacity = Clamp01(EvaluateScalar(tr.opacity, t) / 100);
    return m;
}

Matrix RepeaterMatrix(const Transform& tr, float t, float n) {
    const Vec a = Evaluate(tr.anchor, t), s = Evaluate(tr.scale, t), p = Evaluate(tr.position, t);
    const float r = EvaluateScalar(tr.rotation, t);
    const float sx = std::pow(std::max(s[0] / 100, 0.0f), n), sy = std::pow(std::max(s[1] / 100, 0.0f), n);
    return Matrix::Translate(-a[0], -a[1])
        .Then(Matrix::Scale(sx, sy))
        .Then(Matrix::Rotate(r * n))
        .Then(Matrix::Translate(a[0] + p[0] * n, a[1] + p[1] * n));
}

Color ColorOf(const Vec& c) {
    // Colours are 0..1; a few exporters wrote 0..255.
    const float scale = (c[0] > 1 || c[1] > 1 || c[2] > 1) ? 1.0f / 255 : 1.0f;
    return {Clamp01(c[0] * scale), Clamp01(c[1] * scale), Clamp01(c[2] * scale), 1};
}

std::vector<GradientStop> GradientStops(const std::vector<float>& v, int colorStops) {
    std::vector<GradientStop> colors;
    std::vector<OpacityStop> opacities;
    // The colours come first, 4 numbers each, as many as the file says; the opacities
    // after them, 2 numbers each. Colours past the limit are dropped (the loader notes it).
    const size_t nColor = std::min(static_cast<size_t>(std::max(colorStops, 0)), v.size() / 4);
    for (size_t i = 0; i < std::min(nColor, kMaxGradientStops); ++i)
        colors.push_back({Clamp01(v[4 * i]), {Clamp01(v[4 * i + 1]), Clamp01(v[4 * i + 2]), Clamp01(v[4 * i + 3]), 1}});
    for (size_t i = 4 * nColor; i + 1 < v.size(); i += 2) opacities.push_back({Clamp01(v[i]), Clamp01(v[i + 1])});
    if (colors.empty()) colors.push_back({0, {0, 0, 0, 1}});
    return MergeGradientStops(colors, opacities);
}

// An individual trim spreads its window over all the paths before it; the share of each
// path is planned in a first, geometry-only pass and handed out as the paths are made.
struct TrimPlan {
    std::vector<TrimRange> ranges;
    size_t next = 0;
};

struct Modifier {
    const ShapeItem* item;
    TrimPlan* plan;  // individual trims only
};
using Modifiers = std::vector<Modifier>;
using Plans = std::vector<std::pair<const ShapeItem*, TrimPlan*>>;

// The layer matrices of one composition instance, each made once however many layers
// share a parent chain. Its room is used again by the next instance: an entry is known
// when it was made in the current instance (a precomp shown a thousand times with
// thousands of layers neither allocates nor clears a matrix per layer each time).
class LayerMatrices {
public:
    // Nothing known, room for `layers` layers.
    void Start(size_t layers) {
        if (m_matrix.size() < layers) {
            m_matrix.resize(layers);
            m_made.resize(layers, 0);
        }
        if (++m_instance == 0) {  // wrapped around: no entry may look made in this instance
            std::fill(m_made.begin(), m_made.end(), 0);
            m_instance = 1;
        }
    }
    bool Known(size_t i) const { return m_made[i] == m_instance; }
    const Matrix& operator[](size_t i) const { return m_matrix[i]; }
    void Set(size_t i, const Matrix& m) {
        m_matrix[i] = m;
        m_made[i] = m_instance;
    }

private:
    std::vector<Matrix> m_matrix;
    std::vector<uint32_t> m_made;  // the instance each entry was made in
    uint32_t m_instance = 0;
};

using carry::Carry;
using carry::Cost;
using carry::kTopPlace;
using carry::Place;
using carry::PlaceOf;

class Builder {
public:
    Builder(const Model& model, const DigitOverrides& digits, Carry carry = {})
        : m_model(model), m_digits(digits), m_carry(carry) {}

    // Composition `index` at `frame`, its layers' nodes bottom first into `out`. With a
    // Carry, a layer whose picture cannot have changed since the last build of this
    // instance (its change map says so; same matrix to device) is not evaluated: its
    // node is taken from `old` (the instance's nodes then) and what it took is charged
    // again. The bound grows by the most a build from nothing could take for it: its own
    // work with its parent chains' matrices, which depend on what the layers before it made.
    // A layer evaluated again may still take over its shape items' nodes (ShapesPlanned).
    void Composition(size_t index, float frame, const Matrix& toDevice, std::vector<RenderNode>& out, int depth,
                     uint64_t place = kTopPlace, std::vector<RenderNode>* old = nullptr) {
        if (index >= m_model.compositions.size()) return;
        if (depth > kMaxDepth) {
            m_dropped |= kDroppedDeep;
            return;
        }
        const movie::Composition& comp = m_model.compositions[index];
        Carry::Composition carried(m_carry, index, comp.layers.size(), place, frame, toDevice, old);
        // One composition at each depth is being built at a time: its matrices use that depth's room.
        LayerMatrices& matrices = m_matrices[static_cast<size_t>(depth)];
        matrices.Start(comp.layers.size());
        for (size_t k = comp.layers.size(); k-- > 0 && !Exhausted();) {
            const Layer& layer = comp.layers[k];
            // Never shown by itself (a matte shows through the layer that uses it): nothing
            // to build, carry or record, at no cost (a composition may hold thousands).
            if (layer.isMatte || layer.hidden) continue;
            const auto chains = [&] {
                return ChainLength(comp, k) + (layer.matte != MatteKind::None && layer.matteLayer >= 0
                                                   ? ChainLength(comp, static_cast<size_t>(layer.matteLayer))
                                                   : 0);
            };
            if (carried.Unchanged(k)) {
                const Cost cost = carried.Take(k, out);
                Charge(cost);
                m_bound += chains() + (depth == 0 ? cost.work : 0);
                continue;
            }
            const Cost spent = Spent();
            RenderNode node;
            const Place at = carried.At(k);
            const Place matteAt = carried.MatteAt(k, layer.matteLayer);
            const bool shown = InRange(layer, frame) &&
                               LayerNode(comp, k, frame, toDevice, matrices, node, depth, at) &&
                               (layer.matte == MatteKind::None ||
                                AttachMatte(comp, layer, frame, toDevice, matrices, node, depth, matteAt));
            const Cost cost = Since(spent);
            if (depth == 0) m_bound += cost.work + chains();
            carried.Built(k, cost, shown ? &node : nullptr, out);
        }
    }

    size_t Carried() const { return m_carried; }

    // What this build left out (Dropped bits).
    unsigned Dropped() const {
        return m_dropped | (Exhausted() ? kDroppedWork : 0u) | (m_modifiers > kModifierBudget ? kDroppedModifiers : 0u);
    }

    // Whether this build stays within every budget even at its bound: then no layer was
    // cut short, here or in a build from nothing.
    bool Within() const {
        return !Exhausted() && m_bound <= kWorkBudget && m_points <= kPointBudget && m_modifiers <= kModifierBudget;
    }

    // The geometry of a layer's shapes in layer space, paints ignored (for hover areas).
    void LayerGeometry(const Layer& layer, float frame, std::vector<Path>& geometry) {
        const float local = frame;
        if (layer.kind == LayerKind::Solid) {
            geometry.push_back(SolidPath(layer));
            return;
        }
        std::vector<RenderNode> ignored;
        m_geometryOnly = true;
        Shapes(layer.shapes, layer.shapes.size(), local, Matrix{}, {}, ignored, geometry, 0);
        m_geometryOnly = false;
    }

    // The layer's matrix to its composition, parents included; false when the budget ran out.
    bool LayerMatrix(const movie::Composition& comp, size_t index, float frame, LayerMatrices& cache, Matrix& out) {
        // The chain up to the first layer whose matrix is known, then down it once.
        std::vector<size_t>& chain = m_chain;
        chain.clear();
        for (size_t i = index; !cache.Known(i);) {
            chain.push_back(i);
            const int p = comp.layers[i].parent;
            if (p < 0 || chain.size() > comp.layers.size()) break;
            i = static_cast<size_t>(p);
        }
        if (!Spend(chain.size())) return false;
        for (size_t k = chain.size(); k-- > 0;) {
            const size_t i = chain[k];
            const Layer& layer = comp.layers[i];
            Matrix m = TransformMatrix(layer.transform, frame, nullptr);
            if (layer.parent >= 0 && cache.Known(static_cast<size_t>(layer.parent)))
                m = m.Then(cache[static_cast<size_t>(layer.parent)]);
            cache.Set(i, m);
        }
        out = cache[index];
        return true;
    }

    static bool InRange(const Layer& layer, float frame) { return frame >= layer.inPoint && frame < layer.outPoint; }

private:
    // The layer and its parents, as many as LayerMatrix may visit.
    static size_t ChainLength(const movie::Composition& comp, size_t index) {
        size_t n = 0;
        for (int i = static_cast<int>(index); i >= 0 && n <= comp.layers.size();
             i = comp.layers[static_cast<size_t>(i)].parent)
            ++n;
        return n;
    }

    bool Spend(size_t n = 1) {
        m_work += n;
        return m_work <= kWorkBudget;
    }
    // What the build has spent so far, what it spent since, and spending again what a
    // thing carried over took.
    Cost Spent() const { return {m_work, m_points, m_modifiers}; }
    Cost Since(const Cost& before) const {
        return {m_work - before.work, m_points - before.points, m_modifiers - before.modifiers};
    }
    void Charge(const Cost& c) {
        m_work += c.work;
        m_points += c.points;
        m_modifiers += c.modifiers;
        ++m_carried;
    }
    bool SpendModifiers(size_t n) {
        if (n == 0) return true;
        m_modifiers += n;
        return m_modifiers <= kModifierBudget;
    }
    bool Exhausted() const { return m_work > kWorkBudget || m_points > kPointBudget; }
    bool SpendPoints(size_t n) {
        m_points += n;
        return m_points <= kPointBudget;
    }
    static size_t PointCount(const std::vector<Path>& paths) {
        size_t n = 0;
        for (const Path& p : paths) n += p.Points().size();
        return n;
    }

    static Path SolidPath(const Layer& layer) { return RectanglePath(layer.width, layer.height); }
    static Path RectanglePath(float width, float height) {
        Path p;
        p.MoveTo({0, 0});
        p.LineTo({width, 0});
        p.LineTo({width, height});
        p.LineTo({0, height});
        p.Close();
        return p;
    }

    bool LayerNode(const movie::Composition& comp, size_t index, float frame, const Matrix& toDevice,
                   LayerMatrices& matrices, RenderNode& node, int depth, const Place& at = {}) {
        if (!Spend()) return false;
        const Layer& layer = comp.layers[index];
        if (layer.kind == LayerKind::Null || layer.kind == LayerKind::Unsupported) return false;  // parents only
        const float local = frame;
        Matrix layerMatrix;
        if (!LayerMatrix(comp, index, frame, matrices, layerMatrix)) return false;
        const Matrix device = layerMatrix.Then(toDevice);
        node.isGroup = true;
        node.opacity = Clamp01(EvaluateScalar(layer.transform.opacity, local) / 100);
        if (node.opacity <= 0) return false;
        switch (layer.kind) {
        case LayerKind::Shape: {
            std::vector<RenderNode> draws;
            std::vector<Path> geometry;
            m_device = device;
            const Carry::ShapeLayer carried(m_carry, at, layer.shapes, local);
            Shapes(layer.shapes, layer.shapes.size(), local, Matrix{}, {}, draws, geometry, 0, &carried);
            node.children.assign(std::make_move_iterator(draws.rbegin()), std::make_move_iterator(draws.rend()));
            break;
        }
        case LayerKind::Solid: {
            RenderNode draw;
            draw.draw.path = SolidPath(layer);
            draw.draw.toDevice = device;
            const uint32_t c = layer.solidColor;
            draw.draw.paint.color = {static_cast<float>((c >> 16) & 255) / 255,
                                     static_cast<float>((c >> 8) & 255) / 255, static_cast<float>(c & 255) / 255, 1};
            node.children.push_back(std::move(draw));
            break;
        }
        case LayerKind::Image: {
            // The picture stretched over (0, 0) to its asset's size, in the layer's space.
            const ImageAsset& image = m_model.images[static_cast<size_t>(layer.image)];
            RenderNode draw;
            draw.draw.path = RectanglePath(image.width, image.height);
            draw.draw.toDevice = device;
            Paint& paint = draw.draw.paint;
            paint.kind = Paint::Kind::Image;
            paint.image = image.pixels;
            paint.end = {image.width, image.height};
            paint.gradientToDevice = device;
            node.children.push_back(std::move(draw));
            break;
        }
        case LayerKind::Text:
            if (!TextDraws(layer, local, device, node.children)) return false;
            break;
        case LayerKind::Precomp: {
            if (layer.composition < 0) return false;
            float childFrame = (frame - layer.startTime) / layer.stretch;
            if (layer.hasTimeRemap)
                childFrame = EvaluateScalar(layer.timeRemap, local) * m_model.frameRate / layer.stretch;
            if (layer.digitSlot >= 0 && m_digits.digits[layer.digitSlot] == kSlotHidden) return false;
            if (layer.digitSlot >= 0 && m_digits.digits[layer.digitSlot] >= 0)
                childFrame = static_cast<float>(m_digits.digits[layer.digitSlot]);
            // A precomp shows only its own stage (0, 0, w, h): a pixel clip when that stays
            // axis-aligned (quarter turns included), else an inner group masked by the
            // turned rectangle. The last build's content is carried from when it was held
            // the same way (a staged precomp shown has its clip unless it was turned).
            const bool staged = layer.width > 0 && layer.height > 0;
            const bool turned = staged && !((device.b == 0 && device.c == 0) || (device.a == 0 && device.d == 0));
            std::vector<RenderNode>* oldContent = carry::PrecompContent(at, staged, turned);
            Composition(static_cast<size_t>(layer.composition), childFrame, device, node.children, depth + 1,
                        PlaceOf(at.key, 0, 2), oldContent);
            if (staged && !node.children.empty()) {
                const Point a = device.Map({0, 0}), b = device.Map({layer.width, layer.height});
                // A stage whose corners overflowed to infinity or NaN shows nothing.
                if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
                    return false;
                if (!turned) {
                    node.hasClip = true;
                    node.clip = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
                } else {
                    RenderNode clipped;
                    clipped.isGroup = true;
                    clipped.children = std::move(node.children);
                    MaskNode stage;
                    stage.path = SolidPath(layer);
                    stage.toDevice = device;
                    clipped.masks.push_back(std::move(stage));
                    node.children.clear();
                    node.children.push_back(std::move(clipped));
                }
            }
            break;
        }
        default:
            return false;
        }
        if (node.children.empty()) return false;
        for (const Mask& mask : layer.masks) {
            if (mask.mode == MaskMode::None) continue;
            MaskNode m;
            Evaluate(mask.path, local, m_shape);
            AppendToPath(m_shape, m.path);
            m.toDevice = device;
            m.mode = mask.mode;
            m.inverted = mask.inverted;
            m.opacity = Clamp01(EvaluateScalar(mask.opacity, local) / 100);
            node.masks.push_back(std::move(m));
        }
        node.blend = layer.blend;
        return true;
    }

    // The document shown at `t` laid out in its glyphs: all of them one fill and one stroke
    // (over or under it, as the document says). False when that draws nothing.
    bool TextDraws(const Layer& layer, float t, const Matrix& device, std::vector<RenderNode>& out) {
        const auto after = std::upper_bound(layer.text.begin(), layer.text.end(), t,
                                            [](float at, const TextKey& k) { return at < k.time; });
        const TextKey& key = after == layer.text.begin() ? layer.text.front() : *(after - 1);
        const TextDocument& d = key.document;
        if (!d.fill && !d.stroke) return false;
        std::vector<PlacedGlyph>& placed = m_placed;
        LayOutText(m_model, d, key.glyphs, placed);
        Path text;
        std::vector<Path> geometry;
        std::vector<RenderNode> ignored;
        m_geometryOnly = true;
        for (const PlacedGlyph& p : placed) {
            if (!Spend()) break;
            geometry.clear();
            Shapes(p.glyph->shapes, p.glyph->shapes.size(), t, p.toLayer, {}, ignored, geometry, 1);
            for (Path& g : geometry) {
                if (!SpendPoints(g.Points().size())) break;
                g.Transform(p.toLayer);
                text.AddPath(g);
            }
        }
        m_geometryOnly = false;
        if (text.Points().empty()) return false;
        const auto draw = [&](bool stroke) {
            RenderNode node;
            DrawNode& n = node.draw;
            n.toDevice = device;
            n.stroke = stroke;
            n.style.width = d.strokeWidth;
            n.style.join = LineJoin::Round;
            n.paint.color = ColorOf(stroke ? d.strokeColor : d.fillColor);
            n.path = text;
            out.push_back(std::move(node));
        };
        const bool strokeFirst = d.stroke && !d.strokeOverFill;
        if (strokeFirst) draw(true);
        if (d.fill) draw(false);
        if (d.stroke && !strokeFirst) draw(true);
        return true;
    }

    // False when the matte hides the layer entirely.
    bool AttachMatte(const movie::Composition& comp, const Layer& layer, float frame, const Matrix& toDevice,
                     LayerMatrices& matrices, RenderNode& node, int depth, const Place& at = {}) {
        const bool inverted = layer.matte == MatteKind::AlphaInverted || layer.matte == MatteKind::LumaInverted;
        const size_t source = static_cast<size_t>(layer.matteLayer);
        auto matte = std::make_unique<RenderNode>();
        const Layer& matteLayer = comp.layers[source];
        if (!InRange(matteLayer, frame) || !LayerNode(comp, source, frame, toDevice, matrices, *matte, depth, at))
            return inverted;
        matte->blend = BlendMode::Normal;  // a matte is a mask, drawn on its own
        node.matte = std::move(matte);
        node.matteMode = layer.matte == MatteKind::Alpha           ? MatteMode::Alpha
                         : layer.matte == MatteKind::AlphaInverted ? MatteMode::AlphaInverted
                         : layer.matte == MatteKind::Luma          ? MatteMode::Luma
                                                                   : MatteMode::LumaInverted;
        return true;
    }

    // Modifiers cost as much as the path they change, which they may make larger: each
    // application spends the points it reads. False when the budget ran out.
    bool ApplyRounding(BezierShape& shape, const Modifiers& mods, float t) {
        for (const Modifier& m : mods) {
            if (m.item->kind != ShapeKind::RoundCorners) continue;
            if (!SpendPoints(shape.vertices.size())) return false;
            shape = RoundCorners(shape, EvaluateScalar(*m.item->radius, t));
        }
        return true;
    }

    bool ApplyTrims(Path& path, const Modifiers& mods, float t) {
        for (const Modifier& m : mods) {
            if (m.item->kind != ShapeKind::Trim) continue;
            if (!SpendPoints(path.Points().size())) return false;
            if (m.plan) {
                if (m.plan->next < m.plan->ranges.size()) path = ApplyTrimRange(path, m.plan->ranges[m.plan->next++]);
                continue;
            }
            const TrimPart& trim = *m.item->trim;
            path = TrimSimultaneously(path, EvaluateScalar(trim.start, t), EvaluateScalar(trim.end, t),
                                      EvaluateScalar(trim.offset, t));
        }
        return true;
    }

    // Plans the individual trims among items[0, count) from the lengths of the paths before
    // each, as the trims before it left them. Those trims are planned already, so each
    // plan costs one geometry pass over the items before it, never a re-plan of the others.
    Plans PlanTrims(const std::vector<ShapeItem>& items, size_t count, float t, int depth) {
        Plans plans;
        for (size_t j = 0; j < count && !Exhausted(); ++j) {
            const ShapeItem& trim = items[j];
            if (trim.kind != ShapeKind::Trim || !trim.trim->individually || !Spend()) continue;
            std::vector<RenderNode> ignored;
            std::vector<Path> paths;
            const bool was = m_geometryOnly;
            m_geometryOnly = true;
            for (auto& planned : plans) planned.second->next = 0;
            ShapesPlanned(items, j, t, Matrix{}, {}, plans, ignored, paths, depth + 1);
            m_geometryOnly = was;
            std::vector<float> lengths;
            for (const Path& p : paths) lengths.push_back(PathLength(p));
            TrimPlan& plan = m_plans.emplace_back();
            plan.ranges = PlanIndividualTrim(lengths, EvaluateScalar(trim.trim->start, t),
                                             EvaluateScalar(trim.trim->end, t), EvaluateScalar(trim.trim->offset, t));
            plans.push_back({&trim, &plan});
        }
        for (auto& planned : plans) planned.second->next = 0;
        return plans;
    }

    static void ShapeGeometry(const ShapeItem& item, float t, BezierShape& out) {
        const GeometryPart& g = *item.geometry;
        switch (item.kind) {
        case ShapeKind::Rect:
            return RectShape(XY(Evaluate(g.position, t)), XY(Evaluate(g.size, t)), EvaluateScalar(g.roundness, t),
                             item.reversed, out);
        case ShapeKind::Ellipse:
            return EllipseShape(XY(Evaluate(g.position, t)), XY(Evaluate(g.size, t)), item.reversed, out);
        case ShapeKind::Star: {
            const StarPart& star = *item.star;
            return StarShape(star.polygon, XY(Evaluate(g.position, t)), EvaluateScalar(star.points, t),
                             EvaluateScalar(star.rotation, t), EvaluateScalar(star.innerRadius, t),
                             EvaluateScalar(star.outerRadius, t), EvaluateScalar(star.innerRoundness, t),
                             EvaluateScalar(star.outerRoundness, t), item.reversed, out);
        }
        default:
            return Evaluate(*item.path, t, out);
        }
    }

    RenderNode PaintNode(const ShapeItem& item, const std::vector<Path>& geometry, float t, const Matrix& toLayer) {
        RenderNode node;
        DrawNode& d = node.draw;
        size_t verbs = 0, points = 0;
        for (const Path& p : geometry) {
            verbs += p.Verbs().size();
            points += p.Points().size();
        }
        d.path.Reserve(verbs, points);
        for (const Path& p : geometry) d.path.AddPath(p);
        d.toLayer = toLayer;
        d.toDevice = toLayer.Then(m_device);
        const PaintPart& paint = *item.paint;
        d.rule = paint.evenOdd ? FillRule::EvenOdd : FillRule::NonZero;
        d.opacity = Clamp01(EvaluateScalar(paint.opacity, t) / 100);
        if (item.kind == ShapeKind::Fill || item.kind == ShapeKind::Stroke) {
            d.paint.color = ColorOf(Evaluate(paint.color, t));
        } else {
            const GradientPart& gradient = *item.gradient;
            d.paint.kind = gradient.radial ? Paint::Kind::Radial : Paint::Kind::Linear;
            d.paint.start = XY(Evaluate(gradient.startPoint, t));
            d.paint.end = XY(Evaluate(gradient.endPoint, t));
            d.paint.highlightLength = EvaluateScalar(gradient.highlightLength, t) / 100;
            d.paint.highlightAngle = EvaluateScalar(gradient.highlightAngle, t);
            std::vector<float> stops;
            Evaluate(gradient.stops, t, stops);
            d.paint.stops = GradientStops(stops, gradient.colorStops);
            d.paint.gradientToDevice = d.toDevice;
        }
        if (item.kind == ShapeKind::Stroke || item.kind == ShapeKind::GradientStroke) {
            d.stroke = true;
            d.rule = FillRule::NonZero;
            d.style.width = std::max(0.0f, EvaluateScalar(paint.width, t));
            d.style.cap = paint.cap == LineCapKind::Round    ? LineCap::Round
                          : paint.cap == LineCapKind::Square ? LineCap::Square
                                                             : LineCap::Butt;
            d.style.join = paint.join == LineJoinKind::Round   ? LineJoin::Round
                           : paint.join == LineJoinKind::Bevel ? LineJoin::Bevel
                                                               : LineJoin::Miter;
            d.style.miterLimit = std::max(1.0f, EvaluateScalar(paint.miterLimit, t));
            for (const DashEntry& e : paint.dashes) {
                const float v = EvaluateScalar(e.length, t);
                if (e.kind == 'o')
                    d.dashOffset = v;
                else
                    d.dashes.push_back(std::max(0.0f, v));
            }
        }
        return node;
    }

    // Appends the draws of items[0, count) to `draws` (top first) and their paths in this
    // group's space to `geometry`. `toLayer` maps this group's space to its layer's,
    // `outer` lists the modifiers of enclosing groups. With a carried ShapeLayer (a shape layer's
    // own items) items may be taken over from the last build.
    void Shapes(const std::vector<ShapeItem>& items, size_t count, float t, const Matrix& toLayer,
                const Modifiers& outer, std::vector<RenderNode>& draws, std::vector<Path>& geometry, int depth,
                const Carry::ShapeLayer* carry = nullptr) {
        if (depth > kMaxDepth) {
            if (count > 0) m_dropped |= kDroppedDeep;
            return;
        }
        const Plans plans = PlanTrims(items, count, t, depth);
        ShapesPlanned(items, count, t, toLayer, outer, plans, draws, geometry, depth, carry);
    }

    // Shapes with the individual trims among items[0, count) planned.
    void ShapesPlanned(const std::vector<ShapeItem>& items, size_t count, float t, const Matrix& toLayer,
                       const Modifiers& outer, const Plans& plans, std::vector<RenderNode>& draws,
                       std::vector<Path>& geometry, int depth, const Carry::ShapeLayer* carry = nullptr) {
        if (depth > kMaxDepth) {
            if (count > 0) m_dropped |= kDroppedDeep;
            return;
        }
        const ModifierList modifiers = ModifiersOf(items, count, plans);
        // Every item visited is work, whatever it makes: a layer of a hundred thousand
        // modifiers costs as much as one of as many paths.
        for (size_t i = 0; i < count && !Exhausted() && Spend(); ++i) {
            const ShapeItem& item = items[i];
            switch (item.kind) {
            case ShapeKind::Rect:
            case ShapeKind::Ellipse:
            case ShapeKind::Star:
            case ShapeKind::Path: {
                if (!SpendModifiers(ModifierCount(modifiers, i, outer))) break;
                const Modifiers mods = ModifiersAfter(modifiers, i, outer);
                BezierShape& shape = m_shape;
                ShapeGeometry(item, t, shape);
                if (!ApplyRounding(shape, mods, t)) break;
                Path path;
                AppendToPath(shape, path);
                if (!ApplyTrims(path, mods, t) || !SpendPoints(path.Points().size())) break;
                geometry.push_back(std::move(path));
                break;
            }
            case ShapeKind::Group: {
                if (Cost taken; carry && carry->Take(i, m_device, draws, taken)) {
                    Charge(taken);
                    break;
                }
                const size_t first = draws.size();
                const Cost spent = Spent();
                Group(item, t, toLayer, ModifiersAfter(modifiers, i, outer), draws, geometry, depth);
                if (carry) carry->Record(i, {true, first, draws.size() - first, Since(spent)});
                break;
            }
            case ShapeKind::Fill:
            case ShapeKind::Stroke:
            case ShapeKind::GradientFill:
            case ShapeKind::GradientStroke:
                if (!geometry.empty() && !m_geometryOnly && Spend() && SpendPoints(PointCount(geometry)))
                    draws.push_back(PaintNode(item, geometry, t, toLayer));
                break;
            case ShapeKind::Repeater:
                Repeat(items, i, t, toLayer, ModifiersAfter(modifiers, i, outer), draws, geometry, depth);
                break;
            case ShapeKind::Merge:
                Merge(item, toLayer, geometry);
                break;
            case ShapeKind::Trim:
            case ShapeKind::RoundCorners:
                break;  // applied where each path is made
            }
        }
    }

    void Group(const ShapeItem& item, float t, const Matrix& toLayer, const Modifiers& mods,
               std::vector<RenderNode>& draws, std::vector<Path>& geometry, int depth) {
        float opacity = 1;
        const Matrix g = TransformMatrix(*item.transform, t, &opacity);
        std::vector<RenderNode> inner;
        std::vector<Path> innerGeometry;
        Shapes(item.items, item.items.size(), t, g.Then(toLayer), mods, inner, innerGeometry, depth + 1);
        for (Path& p : innerGeometry) {
            p.Transform(g);
            geometry.push_back(std::move(p));
        }
        AppendWithOpacity(inner, opacity, draws, item.blend);
    }

    // Merge paths: the paths so far become one, their areas combined by the mode, the
    // first with the second, that with the third and so on ("merge" only joins them).
    // Combining costs the square of the points: each merge and the frame are bounded.
    void Merge(const ShapeItem& item, const Matrix& toLayer, std::vector<Path>& geometry) {
        if (geometry.size() < 2) return;
        Path result = std::move(geometry[0]);
        const float scale = toLayer.Then(m_device).MaxScale();
        const float tolerance = scale > 0 && std::isfinite(scale) ? kFlattenTolerance / scale : kFlattenTolerance;
        const PathOp op = item.merge == MergeMode::Add         ? PathOp::Union
                          : item.merge == MergeMode::Subtract  ? PathOp::Subtract
                          : item.merge == MergeMode::Intersect ? PathOp::Intersect
                                                               : PathOp::Exclude;
        for (size_t k = 1; k < geometry.size(); ++k) {
            if (item.merge == MergeMode::Merge) {
                result.AddPath(geometry[k]);
                continue;
            }
            m_mergePoints += result.Points().size() + geometry[k].Points().size();
            Path combined;
            if (m_mergePoints > kMergePointBudget ||
                !CombinePaths(result, geometry[k], op, tolerance, kMaxMergeEdges, combined)) {
                m_dropped |= kDroppedModifiers;
                geometry.clear();
                return;
            }
            result = std::move(combined);
        }
        geometry.clear();
        geometry.push_back(std::move(result));
    }

    // The modifiers among items[0, count) in order, with where each sits.
    using ModifierList = std::vector<std::pair<size_t, Modifier>>;
    static ModifierList ModifiersOf(const std::vector<ShapeItem>& items, size_t count, const Plans& plans) {
        ModifierList list;
        for (size_t j = 0; j < count; ++j) {
            const ShapeItem& m = items[j];
            if (m.kind == ShapeKind::RoundCorners || (m.kind == ShapeKind::Trim && !m.trim->individually)) {
                list.push_back({j, {&m, nullptr}});
            } else if (m.kind == ShapeKind::Trim) {
                for (const auto& [item, plan] : plans)
                    if (item == &m) list.push_back({j, {&m, plan}});
            }
        }
        return list;
    }

    static ModifierList::const_iterator FirstAfter(const ModifierList& list, size_t i) {
        return std::upper_bound(list.begin(), list.end(), i,
                                [](size_t index, const auto& entry) { return index < entry.first; });
    }
    static size_t ModifierCount(const ModifierList& list, size_t i, const Modifiers& outer) {
        return static_cast<size_t>(list.end() - FirstAfter(list, i)) + outer.size();
    }

    // The modifiers that change item i: those listed after it, then the enclosing groups'.
    static Modifiers ModifiersAfter(const ModifierList& list, size_t i, const Modifiers& outer) {
        const auto first = FirstAfter(list, i);
        Modifiers mods;
        mods.reserve(static_cast<size_t>(list.end() - first) + outer.size());
        for (auto it = first; it != list.end(); ++it) mods.push_back(it->second);
        mods.insert(mods.end(), outer.begin(), outer.end());
        return mods;
    }

    // Group opacity: one draw takes it directly; several go through an offscreen layer
    // so that where they overlap the group does not show through itself. A group with a
    // blend mode always goes through one: the layer meets what lies beneath by the mode.
    static void AppendWithOpacity(std::vector<RenderNode>& inner, float opacity, std::vector<RenderNode>& draws,
                                  BlendMode blend = BlendMode::Normal) {
        if (inner.empty() || opacity <= 0) return;
        if (blend == BlendMode::Normal && opacity >= 1) {
            for (RenderNode& n : inner) draws.push_back(std::move(n));
        } else if (blend == BlendMode::Normal && inner.size() == 1 && !inner[0].isGroup) {
            inner[0].draw.opacity *= opacity;
            draws.push_back(std::move(inner[0]));
        } else {
            RenderNode group;
            group.isGroup = true;
            group.opacity = opacity;
            group.blend = blend;
            group.children.assign(std::make_move_iterator(inner.rbegin()), std::make_move_iterator(inner.rend()));
            draws.push_back(std::move(group));
        }
    }

    // `mods`: the modifiers after the repeater, which change every copy.
    void Repeat(const std::vector<ShapeItem>& items, size_t index, float t, const Matrix& toLayer,
                const Modifiers& mods, std::vector<RenderNode>& draws, std::vector<Path>& geometry, int depth) {
        const ShapeItem& item = items[index];
        const RepeaterPart& rep = *item.repeater;
        const float copies = std::clamp(std::round(EvaluateScalar(rep.copies, t)), 0.0f, kMaxCopies);
        const float offset = EvaluateScalar(rep.offset, t);
        const float so = Clamp01(EvaluateScalar(rep.startOpacity, t) / 100),
                    eo = Clamp01(EvaluateScalar(rep.endOpacity, t) / 100);
        std::vector<std::vector<RenderNode>> copyDraws;  // per copy, top first
        std::vector<Path> repeatedGeometry;
        const int n = static_cast<int>(copies);
        for (int k = 0; k < n && Spend() && !Exhausted(); ++k) {
            const Matrix m = RepeaterMatrix(*item.transform, t, static_cast<float>(k) + offset);
            std::vector<RenderNode> inner;
            std::vector<Path> copyGeometry;
            Shapes(items, index, t, m.Then(toLayer), mods, inner, copyGeometry, depth + 1);
            if (!SpendPoints(PointCount(copyGeometry))) break;
            for (Path& p : copyGeometry) {
                p.Transform(m);
                repeatedGeometry.push_back(std::move(p));
            }
            const float opacity = n > 1 ? so + (eo - so) * static_cast<float>(k) / static_cast<float>(n - 1) : so;
            AppendWithOpacity(inner, opacity, copyDraws.emplace_back());
        }
        // "m": 1 keeps the original on top, each copy under the one before; "m": 2 draws
        // each copy over the one before.
        if (rep.copiesAbove) std::reverse(copyDraws.begin(), copyDraws.end());
        draws.clear();
        for (std::vector<RenderNode>& one : copyDraws)
            draws.insert(draws.end(), std::make_move_iterator(one.begin()), std::make_move_iterator(one.end()));
        geometry = std::move(repeatedGeometry);
    }

    const Model& m_model;
    const DigitOverrides& m_digits;
    Carry m_carry;
    size_t m_work = 0, m_points = 0, m_modifiers = 0;
    size_t m_mergePoints = 0;  // the points of the paths merge paths combined
    size_t m_bound = 0;        // what a build from nothing could take, at most (Composition)
    size_t m_carried = 0;      // layers carried over
    unsigned m_dropped = 0;    // Dropped bits
    bool m_geometryOnly = false;
    Matrix m_device;  // the matrix to device pixels of the shape layer being built
    // The layer matrices of the composition being built at each depth, and LayerMatrix's chain.
    std::array<LayerMatrices, kMaxDepth + 1> m_matrices;
    std::vector<size_t> m_chain;
    std::deque<TrimPlan> m_plans;
    BezierShape m_shape;                // each shape's geometry is made here in turn, in the room of the last
    std::vector<PlacedGlyph> m_placed;  // a text layer's glyphs, in the room of the last
};

}  // namespace

DigitOverrides ClockSlots(const LocalTime& t) {
    DigitOverrides d;
    int h = std::clamp(t.hour, 0, 99);
    const int m = std::clamp(t.minute, 0, 99), s = std::clamp(t.second, 0, 99);
    int mark = kSlotHidden;
    if (t.twelveHour) {
        // 12 at noon and midnight, never 0: 12 AM, 1 AM .. 11 AM, 12 PM, 1 PM .. 11 PM.
        mark = h % 24 < 12 ? 0 : 1;
        h = h % 12 == 0 ? 12 : h % 12;
    }
    const int values[kClockSlots] = {h / 10, h % 10, m / 10, m % 10, s / 10, s % 10, mark};
    std::copy(values, values + kClockSlots, d.digits);
    return d;
}

RenderNode BuildScene(const Model& model, float frame, const Matrix& toDevice, const DigitOverrides& digits) {
    RenderNode root;
    root.isGroup = true;
    if (model.compositions.empty()) return root;
    Builder builder(model, digits);
    builder.Composition(0, frame, toDevice, root.children, 0);
    return root;
}

RenderNode& SceneCache::Build(const Model& model, float frame, const Matrix& toDevice, const DigitOverrides& digits,
                              const std::vector<std::vector<LayerChanges>>& layerChanges) {
    const bool carry = m_valid && m_model == &model &&
                       std::equal(std::begin(m_digits.digits), std::end(m_digits.digits), std::begin(digits.digits)) &&
                       layerChanges.size() == model.compositions.size();
    // What the instances record describes the nodes now in the scene (and instances that
    // left it, which nothing finds again); a build that carries nothing starts afresh,
    // and so does one past twice the records one build may make.
    size_t records = 0;
    for (const auto& [place, instance] : m_instances) records += instance.layers.size() + instance.shapes.size();
    if (!carry || records > 2 * carry::kMaxRecords) m_instances.clear();
    m_valid = false;  // until this build is done: the old nodes are being taken apart
    RenderNode root;
    root.isGroup = true;
    bool within = true;
    if (!model.compositions.empty()) {
        Builder builder(model, digits, {carry ? &layerChanges : nullptr, &m_instances});
        builder.Composition(0, frame, toDevice, root.children, 0, kTopPlace, carry ? &m_root.children : nullptr);
        within = builder.Within();
        if (builder.Carried() > 0 && !within) {  // the budget may cut this frame short: build it as from nothing
            root.children.clear();
            m_instances.clear();
            Builder fresh(model, digits, {nullptr, &m_instances});
            fresh.Composition(0, frame, toDevice, root.children, 0);
            within = fresh.Within();
            m_dropped |= fresh.Dropped();
        } else {
            m_dropped |= builder.Dropped();
        }
    }
    m_root = std::move(root);
    m_model = &model;
    m_digits = digits;
    m_valid = within;
    return m_root;
}

std::vector<HoverArea> BuildHoverAreas(const Model& model, float frame, const Matrix& toDevice) {
    std::vector<HoverArea> areas;
    if (model.compositions.empty()) return areas;
    const Composition& comp = model.compositions[0];
    DigitOverrides none;
    Builder builder(model, none);
    LayerMatrices matrices;
    matrices.Start(comp.layers.size());
    for (size_t i = 0; i < comp.layers.size(); ++i) {
        const Layer& layer = comp.layers[i];
        if (!layer.hover || !Builder::InRange(layer, frame)) continue;
        std::vector<Path> geometry;
        builder.LayerGeometry(layer, frame, geometry);
        HoverArea area;
        area.name = layer.name.substr(6);
        for (const Path& p : geometry) area.area.AddPath(p);
        Matrix layerMatrix;
        if (!builder.LayerMatrix(comp, i, frame, matrices, layerMatrix)) break;
        area.area.Transform(layerMatrix.Then(toDevice));
        areas.push_back(std::move(area));
    }
    return areas;
}

}  // namespace movie
