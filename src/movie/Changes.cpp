// The change map (see Changes.h): spans collected per composition, in its own frames,
// once each, then mapped into the time of every precomp layer that shows it.
#include "movie/Changes.h"

#include <algorithm>
#include <limits>

#include "movie/Model.h"

namespace movie {
namespace {

using Span = ChangeMap::Span;
using Spans = std::vector<Span>;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A composition with more spans than this is simply always moving.
constexpr size_t kMaxSpans = 4096;

bool Same(const Vec& a, const Vec& b) { return a == b; }
bool Same(const std::vector<float>& a, const std::vector<float>& b) { return a == b; }
bool Same(const BezierShape& a, const BezierShape& b) {
    return a.closed == b.closed && a.vertices == b.vertices && a.inTangents == b.inTangents &&
           a.outTangents == b.outTangents;
}

// Frames from..to move; a jump at frame t (a hold, an in point) is the empty span t..t:
// frames before it show the old picture, t and after the new one.
void AddSpan(Spans& out, float from, float to) {
    if (from > to) std::swap(from, to);
    if (!(from <= to)) {  // NaN somewhere: say it always moves
        from = -kInfinity;
        to = kInfinity;
    }
    out.push_back({from, to});
}

// Between two keys with the same value nothing moves (the interpolation a + (b - a) * p
// gives a exactly), unless a spatial curve takes the value around a loop. A property with
// an expression may move at any frame.
template <class V> void AddProperty(const Animated<V>& property, Spans& out) {
    if (property.expression) return AddSpan(out, -kInfinity, kInfinity);  // loops, wiggles, time: any frame
    for (size_t i = 0; i + 1 < property.keys.size(); ++i) {
        const Keyframe<V>& key = property.keys[i];
        const Keyframe<V>& next = property.keys[i + 1];
        if (Same(key.start, next.start) && !key.spatial) continue;
        if (key.hold)
            AddSpan(out, next.time, next.time);
        else
            AddSpan(out, key.time, next.time);
    }
}

void AddTransform(const Transform& t, Spans& out) {
    const TransformExtras& e = *t.extras;
    for (const AnimatedVec* p :
         {&t.anchor, &t.position, &t.scale, &t.rotation, &t.opacity, &e.skew, &e.skewAxis, &e.positionX, &e.positionY})
        AddProperty(*p, out);
}

void AddShape(const ShapeItem& s, Spans& out) {
    AddTransform(*s.transform, out);
    AddProperty(*s.path, out);
    const GeometryPart& geometry = *s.geometry;
    const StarPart& star = *s.star;
    const PaintPart& paint = *s.paint;
    const GradientPart& gradient = *s.gradient;
    const TrimPart& trim = *s.trim;
    const RepeaterPart& repeater = *s.repeater;
    AddProperty(gradient.stops, out);
    for (const AnimatedVec* p : {&geometry.position,
                                 &geometry.size,
                                 &geometry.roundness,
                                 &star.points,
                                 &star.rotation,
                                 &star.innerRadius,
                                 &star.innerRoundness,
                                 &star.outerRadius,
                                 &star.outerRoundness,
                                 &paint.color,
                                 &paint.opacity,
                                 &paint.width,
                                 &paint.miterLimit,
                                 &gradient.startPoint,
                                 &gradient.endPoint,
                                 &gradient.highlightLength,
                                 &gradient.highlightAngle,
                                 &trim.start,
                                 &trim.end,
                                 &trim.offset,
                                 &repeater.copies,
                                 &repeater.offset,
                                 &repeater.startOpacity,
                                 &repeater.endOpacity,
                                 &*s.radius})
        AddProperty(*p, out);
    for (const DashEntry& d : paint.dashes) AddProperty(d.length, out);
    for (const ShapeItem& child : s.items) AddShape(child, out);
}

// Sorts and merges overlapping spans; too many become one that covers all time.
void Normalize(Spans& spans) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    size_t n = 0;
    for (const Span& s : spans) {
        if (n > 0 && s.from <= spans[n - 1].to)
            spans[n - 1].to = std::max(spans[n - 1].to, s.to);
        else
            spans[n++] = s;
    }
    spans.resize(n);
    if (spans.size() > kMaxSpans) spans.assign(1, {-kInfinity, kInfinity});
}

class Builder {
public:
    Builder(const Model& model, bool digitsFromClock)
        : m_model(model), m_digitsFromClock(digitsFromClock), m_spans(model.compositions.size()),
          m_state(model.compositions.size(), kNew) {}

    const Spans& Composition(size_t index) {
        if (m_state[index] == kDone) return m_spans[index];
        if (m_state[index] == kBusy) return m_always;  // a loop of precomps: no guesses
        m_state[index] = kBusy;
        Spans out;
        for (const Layer& layer : m_model.compositions[index].layers) AddLayer(layer, out);
        Normalize(out);
        m_spans[index] = std::move(out);
        m_state[index] = kDone;
        return m_spans[index];
    }

    // The spans of a layer's own properties and content, its shape items' left out.
    void LayerWithoutShapes(const Layer& layer, Spans& out) { AddLayer(layer, out, false); }

    static void AddParents(const std::vector<Layer>& layers, const Layer& layer, Spans& out) {
        size_t steps = 0;  // a loop of parents ends after as many steps as there are layers
        for (int p = layer.parent; p >= 0 && static_cast<size_t>(p) < layers.size() && steps++ < layers.size();
             p = layers[static_cast<size_t>(p)].parent)
            AddTransform(layers[static_cast<size_t>(p)].transform, out);
    }

private:
    enum State { kNew, kBusy, kDone };

    void AddLayer(const Layer& layer, Spans& out, bool withShapes = true) {
        AddSpan(out, layer.inPoint, layer.inPoint);
        AddSpan(out, layer.outPoint, layer.outPoint);
        AddTransform(layer.transform, out);
        for (const Mask& mask : layer.masks) {
            AddProperty(mask.path, out);
            AddProperty(mask.opacity, out);
        }
        if (withShapes)
            for (const ShapeItem& s : layer.shapes) AddShape(s, out);
        if (layer.kind == LayerKind::Text) {
            for (size_t i = 1; i < layer.text.size(); ++i)
                AddSpan(out, layer.text[i].time, layer.text[i].time);  // held
            for (const Glyph& glyph : m_model.glyphs)                  // rarely animated, but they may be
                for (const ShapeItem& s : glyph.shapes) AddShape(s, out);
        }
        if (layer.kind != LayerKind::Precomp || layer.composition < 0) return;
        if (m_digitsFromClock && layer.digitSlot >= 0) return;  // a fixed frame per digit, or hidden
        const Spans& inner = Composition(static_cast<size_t>(layer.composition));
        if (inner.empty()) return;
        if (layer.hasTimeRemap) {  // the content is still wherever the remapped time is
            AddProperty(layer.timeRemap, out);
            return;
        }
        // Content time is (t - st) / sr: back to this composition's frames, kept to
        // where the layer is shown.
        const float lo = std::min(layer.inPoint, layer.outPoint), hi = std::max(layer.inPoint, layer.outPoint);
        for (const Span& s : inner) {
            float from = layer.startTime + s.from * layer.stretch, to = layer.startTime + s.to * layer.stretch;
            if (from > to) {  // played backwards: a jump now comes just after its frame
                std::swap(from, to);
                to += 1e-3f;
            }
            from = std::max(from, lo);
            to = std::min(to, hi);
            if (from <= to) out.push_back({from, to});
        }
    }

    const Model& m_model;
    const bool m_digitsFromClock;
    std::vector<Spans> m_spans;
    std::vector<State> m_state;
    const Spans m_always{{-kInfinity, kInfinity}};
};

}  // namespace

ChangeMap ChangeMap::Build(const Model& model, bool digitsFromClock) {
    ChangeMap map;
    if (model.compositions.empty()) return map;
    Builder builder(model, digitsFromClock);
    map.m_spans = builder.Composition(0);
    return map;
}

std::vector<std::vector<LayerChanges>> ChangeMap::BuildForEveryLayer(const Model& model, bool digitsFromClock) {
    std::vector<std::vector<LayerChanges>> maps(model.compositions.size());
    Builder builder(model, digitsFromClock);
    for (size_t c = 0; c < maps.size(); ++c) {
        const std::vector<Layer>& layers = model.compositions[c].layers;
        maps[c].resize(layers.size());
        // Each layer's own spans, its shape items' made once each and kept as their own maps.
        std::vector<Spans> own(layers.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            LayerChanges& changes = maps[c][i];
            changes.shapes.resize(layers[i].shapes.size());
            for (size_t j = 0; j < layers[i].shapes.size(); ++j) {
                Spans item;
                AddShape(layers[i].shapes[j], item);
                Normalize(item);
                own[i].insert(own[i].end(), item.begin(), item.end());
                changes.shapes[j].m_spans = std::move(item);
            }
            builder.LayerWithoutShapes(layers[i], own[i]);
        }
        // Every layer's map walks its parent chain: chains that together run longer than
        // this are not walked, their composition's layers taken as always moving.
        constexpr size_t kMaxChainSteps = 1u << 16;
        size_t steps = 0;
        for (size_t i = 0; i < layers.size() && steps <= kMaxChainSteps; ++i)
            for (int p = layers[i].parent, n = 0; p >= 0 && static_cast<size_t>(p) < layers.size() &&
                                                  static_cast<size_t>(n) < layers.size() && steps <= kMaxChainSteps;
                 p = layers[static_cast<size_t>(p)].parent, ++n)
                ++steps;
        for (size_t i = 0; i < layers.size(); ++i) {
            Spans& picture = maps[c][i].picture.m_spans;
            if (steps > kMaxChainSteps) {
                picture = {{-kInfinity, kInfinity}};
                continue;
            }
            picture = own[i];
            Builder::AddParents(layers, layers[i], picture);
            const int matte = layers[i].matteLayer;
            if (layers[i].matte != MatteKind::None && matte >= 0 && static_cast<size_t>(matte) < layers.size()) {
                const Spans& source = own[static_cast<size_t>(matte)];
                picture.insert(picture.end(), source.begin(), source.end());
                Builder::AddParents(layers, layers[static_cast<size_t>(matte)], picture);
            }
            Normalize(picture);
        }
    }
    return maps;
}

bool ChangeMap::Differs(float a, float b) const {
    if (a == b) return false;
    if (!(a == a) || !(b == b)) return true;
    return Next(std::min(a, b)) <= std::max(a, b);
}

float ChangeMap::Next(float frame) const {
    // The first span that ends after `frame`: either `frame` lies in it or it comes next.
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), frame, [](float f, const Span& s) { return f < s.to; });
    if (it == m_spans.end()) return kInfinity;
    return std::max(frame, it->from);
}

}  // namespace movie
