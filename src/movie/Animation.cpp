// Keyframe evaluation (see Animation.h). Easing curves are solved for x with a few
// Newton steps guarded by bisection; spatial segments map eased progress to arc length
// through a small table built at load time, so positions move at the eased speed.
#include "movie/Animation.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace movie {
namespace {

// Turns a property's keyframes and a frame number into a value. Each keyed Evaluate overload
// returns the static value when there are no keys; otherwise FindSegment picks the key and the
// linear progress, EaseProgress bends that progress, and the starts of the two neighbouring keys
// are mixed. Positions with a spatial curve go through its length table instead, so
// BuildSpatialTable must have filled it first; a total length of zero falls back to the straight
// mix. Keys must be in ascending time order, because the segment is found by binary search.
float CubicAt(float a, float b, float t) {  // bezier 0, a, b, 1
    const float u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

float CubicSlope(float a, float b, float t) {
    const float u = 1 - t;
    return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

Point SpatialPoint(Point p0, Point c1, Point c2, Point p1, float t) {
    const float u = 1 - t;
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p1.x, w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p1.y};
}

// The segment for `frame`: index of the key at or before it, and its progress (0..1)
// towards the next key. Returns false when the value is simply keys[index].start.
template <class V> bool FindSegment(const KeyList<Keyframe<V>>& keys, float frame, size_t& index, float& x) {
    // The list must not be empty; the Evaluate overloads check that before calling. A single key
    // gives its value at every frame.
    if (frame <= keys.front().time || keys.size() == 1) {
        index = 0;
        return false;
    }
    if (frame >= keys.back().time) {
        index = keys.size() - 1;
        return false;
    }
    // Finds the first key later than the frame, so the one before it starts the segment: with keys
    // at 0, 10 and 20, frame 10 gives index 1 and progress 0. The early returns above keep both
    // index and index + 1 in range.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), frame, [](float f, const Keyframe<V>& k) { return f < k.time; });
    index = static_cast<size_t>(it - keys.begin()) - 1;
    const Keyframe<V>& k = keys[index];
    if (k.hold) return false;
    const float span = keys[index + 1].time - k.time;
    x = span > 0 ? std::clamp((frame - k.time) / span, 0.0f, 1.0f) : 1.0f;
    return true;
}

template <class V> float Progress(const Keyframe<V>& k, float x) {
    return EaseProgress(k.outX, k.outY, k.inX, k.inY, x);
}

}  // namespace

float EaseProgress(float ox, float oy, float ix, float iy, float x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // Handle x values within 0..1 keep the curve's x from running backwards, so a single t answers
    // each x. The y values stay unclamped, so the result may overshoot 0..1.
    ox = std::clamp(ox, 0.0f, 1.0f);
    ix = std::clamp(ix, 0.0f, 1.0f);
    if (ox == oy && ix == iy) return x;  // a straight line
    float t = x;
    for (int i = 0; i < 6; ++i) {
        const float err = CubicAt(ox, ix, t) - x;
        if (std::fabs(err) < 1e-6f) return CubicAt(oy, iy, t);
        const float slope = CubicSlope(ox, ix, t);
        if (std::fabs(slope) < 1e-6f) break;
        t -= err / slope;
        // Leaving the range, a nearly flat slope or six steps without convergence all lead to the
        // bisection, which starts again from the full range.
        if (t < 0 || t > 1) break;
    }
    float lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 40; ++i) {
        t = 0.5f * (lo + hi);
        if (CubicAt(ox, ix, t) < x)
            lo = t;
        else
            hi = t;
    }
    return CubicAt(oy, iy, t);
}

// Needs key.spatial to be set. The handles are offsets, out from the start point and in from the
// end point. Entry i is the summed chord length up to t = i / kSteps, so the last entry is the
// whole length.
void BuildSpatialTable(Keyframe<Vec>& key, const Vec& end) {
    SpatialCurve& curve = *key.spatial;
    const Point p0{key.start[0], key.start[1]}, p1{end[0], end[1]};
    const Point c1{p0.x + curve.out.x, p0.y + curve.out.y};
    const Point c2{p1.x + curve.in.x, p1.y + curve.in.y};
    Point prev = p0;
    float total = 0;
    curve.lengths[0] = 0;
    for (int i = 1; i <= SpatialCurve::kSteps; ++i) {
        const Point p = SpatialPoint(p0, c1, c2, p1, static_cast<float>(i) / SpatialCurve::kSteps);
        total += std::hypot(p.x - prev.x, p.y - prev.y);
        curve.lengths[static_cast<size_t>(i)] = total;
        prev = p;
    }
}

namespace {

// What an expression reads of a property: its keyframes alone.
template <class V> class KeysOf : public Expression::Keys {
public:
    explicit KeysOf(const Animated<V>& property) : m_property(property) {}
    size_t Count() const override { return m_property.keys.size(); }
    float Time(size_t i) const override { return m_property.keys[i].time; }
    Vec At(float frame) const override {
        if constexpr (std::is_same_v<V, Vec>)
            return EvaluateKeys(m_property, frame);
        else
            return {frame, 0, 0, 0};  // only loops of time read these (IsTimeLoop)
    }

private:
    const Animated<V>& m_property;
};

// The frame whose keyed value a property shows at `frame`: another one when an expression
// loops its keys.
template <class V> float KeyedFrame(const Animated<V>& property, float frame) {
    return property.expression ? property.expression->LoopedFrame(KeysOf<V>(property), frame) : frame;
}

}  // namespace

Vec Evaluate(const AnimatedVec& property, float frame) {
    if (property.expression) return property.expression->Evaluate(KeysOf<Vec>(property), frame);
    return EvaluateKeys(property, frame);
}

Vec EvaluateKeys(const AnimatedVec& property, float frame) {
    if (property.keys.empty()) return property.value;
    size_t i = 0;
    float x = 0;
    if (!FindSegment(property.keys, frame, i, x)) return property.keys[i].start;
    const Keyframe<Vec>& k = property.keys[i];
    const Vec& a = k.start;
    const Vec& b = property.keys[i + 1].start;
    if (k.spatial && k.spatial->lengths.back() > 0) {
        const SpatialCurve& curve = *k.spatial;
        const float p = Progress(k, x);
        const float target = p * curve.lengths.back();
        auto it = std::lower_bound(curve.lengths.begin(), curve.lengths.end(), target);
        size_t seg = std::clamp<size_t>(static_cast<size_t>(it - curve.lengths.begin()), 1, curve.lengths.size() - 1);
        const float l0 = curve.lengths[seg - 1], l1 = curve.lengths[seg];
        const float f = l1 > l0 ? (target - l0) / (l1 - l0) : 0.0f;
        const float t = (static_cast<float>(seg - 1) + f) / static_cast<float>(curve.lengths.size() - 1);
        const Point p0{a[0], a[1]}, p1{b[0], b[1]};
        const Point pt =
            SpatialPoint(p0, {p0.x + curve.out.x, p0.y + curve.out.y}, {p1.x + curve.in.x, p1.y + curve.in.y}, p1, t);
        Vec out = a;
        out[0] = pt.x;
        out[1] = pt.y;
        out[2] = a[2] + (b[2] - a[2]) * p;
        return out;
    }
    // One easing for all components, from the first component's handles: what Skottie,
    // rlottie and ThorVG do (lottie-web eases each component on its own), and what the
    // references we test against show.
    const float p = Progress(k, x);
    Vec out{};
    for (size_t c = 0; c < 4; ++c) out[c] = a[c] + (b[c] - a[c]) * p;
    return out;
}

float EvaluateScalar(const AnimatedVec& property, float frame) { return Evaluate(property, frame)[0]; }

void Evaluate(const AnimatedFloats& property, float frame, std::vector<float>& out) {
    frame = KeyedFrame(property, frame);
    if (property.keys.empty()) {
        out = property.value;
        return;
    }
    size_t i = 0;
    float x = 0;
    if (!FindSegment(property.keys, frame, i, x)) {
        out = property.keys[i].start;
        return;
    }
    const Keyframe<std::vector<float>>& k = property.keys[i];
    const std::vector<float>& a = k.start;
    const std::vector<float>& b = property.keys[i + 1].start;
    const float p = Progress(k, x);
    out.resize(a.size());
    for (size_t c = 0; c < a.size(); ++c) out[c] = c < b.size() ? a[c] + (b[c] - a[c]) * p : a[c];
}

void Evaluate(const AnimatedShape& property, float frame, BezierShape& out) {
    frame = KeyedFrame(property, frame);
    if (property.keys.empty()) {
        out = property.value;
        return;
    }
    size_t i = 0;
    float x = 0;
    if (!FindSegment(property.keys, frame, i, x)) {
        out = property.keys[i].start;
        return;
    }
    const Keyframe<BezierShape>& k = property.keys[i];
    const BezierShape& a = k.start;
    const BezierShape& b = property.keys[i + 1].start;
    const float p = Progress(k, x);
    out = a;
    if (b.vertices.size() != a.vertices.size()) return;  // shapes must match to morph
    auto mix = [p](Point u, Point v) { return Point{u.x + (v.x - u.x) * p, u.y + (v.y - u.y) * p}; };
    for (size_t v = 0; v < a.vertices.size(); ++v) {
        out.vertices[v] = mix(a.vertices[v], b.vertices[v]);
        out.inTangents[v] = mix(a.inTangents[v], b.inTangents[v]);
        out.outTangents[v] = mix(a.outTangents[v], b.outTangents[v]);
    }
}

}  // namespace movie
