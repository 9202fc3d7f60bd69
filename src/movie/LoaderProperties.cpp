// The loader's careful JSON access and animated property parsing (see LoaderReader.h).
// Lottie stores a property as {"a": 0|1, "k": value | [keyframes]}; keyframes carry "t",
// "s" (and in old files "e"), "h" for hold, easing handles "o"/"i" with per-component x/y,
// and spatial tangents "to"/"ti" for positions.
#include "movie/LoaderReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "movie/Animation.h"

namespace movie::loader {

// Turns JSON values into the model's numbers, vectors, bezier shapes, gradient arrays and
// transforms, with or without keyframes. Vector, Shape and Floats look at "k": a list that starts
// with an object goes to Keyframes along with a reader for a single value, and anything else goes
// straight to that reader. Field readers leave the caller's value alone when a member is absent,
// so defaults must be set before the call. A false result means that an error is recorded and the
// caller must return false too. The size counters, the first error and the list of skipped
// features belong to the Reader and add up over its calls.
std::string Quote(std::string_view name) {
    std::string quoted(1, '\'');
    quoted.append(name.substr(0, 60));
    quoted.push_back('\'');
    return quoted;
}

// The pointer and offset are computed here, on failure, so successful reads don't pay for them. An
// empty pointer, which is how the root reads, becomes "/".
bool Reader::Fail(Value at, std::string_view why) {
    if (m_error.empty()) {
        m_error.assign(why);
        m_errorPointer = at.Pointer();
        if (m_errorPointer.empty()) m_errorPointer.push_back('/');
        m_errorOffset = at.Offset();
    }
    return false;
}

// The inner call records the place of `obj` when the member is missing, and the pointer is then
// extended with the key: a missing "k" in "/layers/0" is reported as "/layers/0/k", while the
// offset stays that of `obj`. The outer test on m_error keeps this rewrite from touching an
// earlier error.
bool Reader::Fail(Value obj, const char* key, std::string_view why) {
    if (m_error.empty()) {
        const Value member = obj.Find(key);
        Fail(member ? member : obj, why);
        if (!member) {
            m_errorPointer = obj.Pointer();
            m_errorPointer.append(1, '/').append(key);
        }
    }
    return false;
}

// The list belongs to the caller and holds each text once, so a feature used by a thousand items
// takes one entry. The cap of 200 bounds both the list and the linear search through it.
void Reader::Skip(const std::string& what) {
    if (m_skipped.size() < 200 && std::find(m_skipped.begin(), m_skipped.end(), what) == m_skipped.end())
        m_skipped.push_back(what);
}

// The total runs over the life of the Reader, not per property, so many small lists reach the
// limit just as one large list does. Callers count before they reserve memory, so an oversized
// list fails without being allocated for.
bool Reader::CountKeyframes(size_t n, Value at) {
    m_keyframes += n;
    return m_keyframes <= m_limits.maxKeyframes ||
           Fail(at, "too many keyframes (limit " + std::to_string(m_limits.maxKeyframes) + ")");
}

bool Reader::CountPoints(size_t n, Value at) {
    m_points += n;
    return m_points <= m_limits.maxPoints ||
           Fail(at, "too many path points (limit " + std::to_string(m_limits.maxPoints) + ")");
}

bool Reader::CountGradientNumbers(size_t n, Value at) {
    m_gradientNumbers += n;
    return m_gradientNumbers <= m_limits.maxGradientNumbers ||
           Fail(at, "too much gradient data (limit " + std::to_string(m_limits.maxGradientNumbers) +
                        " stop numbers over all gradients)");
}

bool Reader::CountShapeItems(size_t n, Value at) {
    m_shapeItems += n;
    return m_shapeItems <= m_limits.maxShapeItems ||
           Fail(at, "too many shapes (limit " + std::to_string(m_limits.maxShapeItems) + ")");
}

float Reader::Clamp(double v) const { return ClampTo(v, m_limits.maxCoordinate); }

// Clamping comes before the narrowing, because a double such as 1e300 does not fit in a float. The
// NaN test comes first since std::clamp would pass a NaN through.
float Reader::ClampTo(double v, double limit) {
    if (!(v == v)) return 0;  // NaN cannot come from JSON, but stay safe
    return static_cast<float>(std::clamp(v, -limit, limit));
}

bool Reader::Number(Value obj, const char* key, float& out) { return NumberOf(obj.Find(key), out); }

bool Reader::NumberOf(Value v, float& out) { return NumberIn(v, m_limits.maxCoordinate, out); }

bool Reader::TimeOf(Value v, float& out) { return NumberIn(v, kMaxTime, out); }

// The one place where a scalar is read; NumberOf and TimeOf differ just in the limit they pass.
// Booleans count as 1 and 0, and [5, 7] reads as 5. An absent value succeeds and leaves `out` as
// it was.
bool Reader::NumberIn(Value v, double limit, float& out) {
    if (!v) return true;
    if (v.IsNumber()) {
        out = ClampTo(v.Number(), limit);
        return true;
    }
    if (v.IsBool()) {
        out = v.Bool() ? 1.0f : 0.0f;
        return true;
    }
    if (v.Front().IsNumber()) {  // [x] where x was meant
        out = ClampTo(v.Front().Number(), limit);
        return true;
    }
    return Fail(v, "expected a number");
}

bool Reader::Blend(Value obj, const std::string& where, BlendMode& out) {
    int mode = 0;
    if (!Integer(obj, "bm", mode)) return false;
    // The range check has to come before the cast to the enum. An unknown mode is no error: `out`
    // keeps the caller's value and loading goes on.
    if (mode >= 0 && mode < kBlendModes)
        out = static_cast<BlendMode>(mode);
    else
        Skip(where + ": blend mode " + std::to_string(mode) + " drawn as normal");
    return true;
}

bool Reader::Span(Value obj, float& in, float& out) {
    const Value ip = obj.Find("ip"), op = obj.Find("op");
    if (!TimeOf(ip, in) || !TimeOf(op, out)) return false;
    // Frames past 2^24 are not all floats: an out point one frame after the in point
    // may round onto it. It stays after it, by the float after it.
    const auto exact = [](Value v) { return v.IsNumber() ? v.Number() : v.Front().Number(); };
    // With ip 16777216 and op 16777217 both floats become 16777216, so `out` is moved on to
    // 16777218. The comparison of the exact doubles leaves spans alone that are empty or reversed
    // in the file itself. It also applies when both times were clamped to kMaxTime, where the next
    // float is 64 frames later.
    if (ip && op && !(out > in) && exact(op) > exact(ip) && std::isfinite(in))
        out = std::nextafter(in, std::numeric_limits<float>::infinity());
    return true;
}

// The value passes through Number, so it gets the same leniency and coordinate limit, and starting
// from `out` keeps the default when the key is absent. Fractions are cut towards zero: 2.9 gives
// 2. The clamp to 1e9 keeps the cast within the range of int.
bool Reader::Integer(Value obj, const char* key, int& out) {
    float f = static_cast<float>(out);
    if (!Number(obj, key, f)) return false;
    out = static_cast<int>(std::clamp(f, -1.0e9f, 1.0e9f));
    return true;
}

bool Reader::Bool(Value obj, const char* key, bool& out) { return BoolOf(obj.Find(key), out); }

// Numbers are accepted because flags are also written as 0 and 1, as with the "h" of a keyframe; a
// nonzero number is true.
bool Reader::BoolOf(Value v, bool& out) {
    if (!v) return true;
    if (v.IsBool())
        out = v.Bool();
    else if (v.IsNumber())
        out = v.Number() != 0;
    else
        return Fail(v, "expected true or false");
    return true;
}

bool Reader::String(Value obj, const char* key, std::string& out) {
    const Value v = obj.Find(key);
    if (!v) return true;
    if (v.IsString())
        out = v.String();
    else if (v.IsNumber())
        out = std::to_string(static_cast<long long>(std::clamp(v.Number(), -1e15, 1e15)));
    else
        return Fail(v, "expected a string");
    return true;
}

// Unlike the scalar readers this one clears `out` first, so components the file leaves out become
// 0 and not the caller's default: [100, 50] gives {100, 50, 0, 0}, and a plain 7 gives {7, 0, 0,
// 0}. Components past the fourth are dropped.
bool Reader::ValueOf(Value v, Vec& out) {
    out = {0, 0, 0, 0};
    if (v.IsNumber()) {
        out[0] = Clamp(v.Number());
        return true;
    }
    if (!v.IsArray()) return Fail(v, "expected a number or an array of numbers");
    double numbers[4];
    if (const size_t n = v.Numbers(numbers, 4); n != Value::kNotNumbers) {
        for (size_t i = 0; i < std::min<size_t>(n, 4); ++i) out[i] = Clamp(numbers[i]);
        return true;
    }
    // Reached when the bulk read finds something other than numbers; going element by element lets
    // the error point at the element that is wrong.
    size_t i = 0;
    for (Value e : v) {
        if (i == 4) break;
        if (!e.IsNumber()) return Fail(e, "expected a number");
        out[i++] = Clamp(e.Number());
    }
    return true;
}

namespace {

// An easing handle {x, y}: a number, or a list with one per component. The player eases
// every component along the first one's curve, so only that one is kept; the others are
// still checked.
bool Handles(Reader& r, Value handle, float& x, float& y) {
    // Without a handle the key keeps its defaults, (0, 0) out and (1, 1) in, which ease linearly.
    // An empty component list leaves them as well.
    if (!handle) return true;
    if (!handle.IsObject()) return r.Fail(handle, "expected an easing handle {x, y}");
    static constexpr std::string_view kAxes[] = {"x", "y"};
    Value axes[2];
    handle.FindAll(kAxes, 2, axes);
    auto read = [&](Value a, float& out) {
        if (!a) return true;
        if (a.IsNumber()) {
            out = r.Clamp(a.Number());
            return true;
        }
        if (!a.IsArray()) return r.Fail(a, "expected a number or an array");
        double first = 0;
        if (const size_t n = a.Numbers(&first, 1); n != Value::kNotNumbers) {
            if (n > 0) out = r.Clamp(first);
            return true;
        }
        size_t i = 0;
        for (Value e : a) {
            if (i == 4) break;
            if (!e.IsNumber()) return r.Fail(a, "expected numbers");
            if (i++ == 0) out = r.Clamp(e.Number());
        }
        return true;
    };
    return read(axes[0], x) && read(axes[1], y);
}

// The first element decides: [10, 20] is a constant and [{...}, ...] is a keyframe list. A true
// result also means the list is not empty, which Keyframes relies on when it takes the front key.
bool IsKeyframeArray(Value k) { return k.Front().IsObject(); }

}  // namespace

// Reads a non-empty list into `out.keys`, with `read` parsing one value of type V. Keys are
// appended in file order, then the curves of motion are built in a second pass, once the start
// values they need are settled.
template <class V, class ReadValue> bool Reader::Keyframes(Value array, Animated<V>& out, ReadValue read) {
    const size_t count = array.Size();
    if (!CountKeyframes(count, array)) return false;
    KeyList<Keyframe<V>>& keys = out.keys;
    // Append has no capacity check of its own. The room is enough because the loop below appends
    // at most one key per array element.
    keys.Reserve(count);
    // Old files give each segment's end value in "e" and may omit "s" of the next key.
    struct Ends {
        bool given = false, nextHasStart = false;
        V value{};
    };
    // Runs parallel to `keys`, with the same index. It is kept apart because end values matter
    // during loading alone and would make the stored keys larger.
    std::vector<Ends> ends;
    ends.reserve(count);
    // A keyframe's members, looked up together.
    enum { kTime, kStart, kEnd, kHold, kOut, kIn, kTangentOut, kTangentIn, kMembers };
    // The order must match the enum above, since `member` is indexed by it.
    static constexpr std::string_view kKeys[kMembers] = {"t", "s", "e", "h", "o", "i", "to", "ti"};
    Value member[kMembers];
    for (Value kj : array) {
        if (!kj.IsObject()) return Fail(kj, "expected a keyframe object");
        kj.FindAll(kKeys, kMembers, member);
        Keyframe<V> key;
        if (!TimeOf(member[kTime], key.time)) return false;
        const Value s = member[kStart];
        if (s && !read(s, key.start)) return false;
        Ends end;
        if (const Value e = member[kEnd]; e) {
            if (!read(e, end.value)) return false;
            end.given = true;
        }
        if (!ends.empty()) ends.back().nextHasStart = static_cast<bool>(s);
        // For {"t":0,"s":[0],"e":[100]}, {"t":30} the second key starts at 100. Without an "e" on
        // the previous key its start is carried on, so the value stays put. A first key without
        // "s" keeps the zero value of V.
        if (!s) {  // the closing key of old files: its value is the previous key's end
            if (!keys.empty() && ends.back().given)
                key.start = ends.back().value;
            else if (!keys.empty())
                key.start = keys.back().start;
        }
        bool hold = key.hold;
        if (!BoolOf(member[kHold], hold)) return false;
        key.hold = hold;
        if (!Handles(*this, member[kOut], key.outX, key.outY)) return false;
        if (!Handles(*this, member[kIn], key.inX, key.inY)) return false;
        if constexpr (std::is_same_v<V, Vec>) {
            const Value t1 = member[kTangentOut], t2 = member[kTangentIn];
            // A curve needs both tangents, and if their x and y are all zero the motion is
            // straight, so no SpatialCurve is allocated. This applies to Vec alone; shapes and
            // gradient stops have no position to move.
            if (t1 && t2) {
                Vec to{}, ti{};
                if (!ValueOf(t1, to) || !ValueOf(t2, ti)) return false;
                if (to[0] != 0 || to[1] != 0 || ti[0] != 0 || ti[1] != 0) {
                    SpatialCurve& curve = key.spatial.Make();
                    curve.out = {to[0], to[1]};
                    curve.in = {ti[0], ti[1]};
                }
            }
        }
        // Keeps `keys` sorted by time, as Animated promises: times 0, 30, 20 are stored as 0, 30,
        // 30.
        if (!keys.empty() && key.time < keys.back().time) key.time = keys.back().time;
        keys.Append(std::move(key));
        ends.push_back(std::move(end));
    }
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (ends[i].given && !ends[i].nextHasStart) keys[i + 1].start = ends[i].value;
    if constexpr (std::is_same_v<V, Vec>) {
        // The table measures the path to the next key's value, so it has to wait until that key's
        // start is final. The last key has no next one and gets no table.
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            if (keys[i].spatial) BuildSpatialTable(keys[i], keys[i + 1].start);
    }
    // The first key's value is copied before the list may be cleared below, so a property with a
    // single key keeps its value and counts as static unless it has an expression.
    out.value = keys.front().start;
    if (keys.size() == 1) keys.clear();  // a single key is a constant
    return true;
}

// Parsing goes into a local, so an expression that is refused leaves the property without one and
// the keyframes still apply. Seconds are converted with m_frameRate, which starts at 0, so
// SetFrameRate has to be called before properties are read.
template <class V> void Reader::ExpressionOf(Value property, Animated<V>& out, bool loopsOnly) {
    const Value x = property.Find("x");
    if (!x.IsString()) return;
    Expression e;
    if (Expression::Parse(x.String(), m_frameRate, e) && (!loopsOnly || e.IsTimeLoop()))
        out.expression.Make() = std::move(e);
    else
        Skip(loopsOnly
                 ? "expressions of shapes and gradients other than loops of their keys (ignored, the keyframes play)"
                 : "expressions other than loops, wiggle, time and linear (ignored, the keyframes play)");
}

bool Reader::Vector(Value obj, const char* key, AnimatedVec& out) {
    const Value v = obj.Find(key);
    if (!v) return true;
    // A bare number or number array is taken as a constant without the {"k": ...} wrapper. A bare
    // keyframe list is not, and fails at the object check below.
    if (v.IsNumber() || (v.IsArray() && !IsKeyframeArray(v))) return ValueOf(v, out.value);
    if (!v.IsObject()) return Fail(v, "expected an animatable property {\"k\": ...}");
    ExpressionOf(v, out, false);
    const Value k = v.Find("k");
    if (!k) return Fail(v, "k", "property has no value \"k\"");
    if (IsKeyframeArray(k)) return Keyframes(k, out, [this](Value e, Vec& o) { return ValueOf(e, o); });
    return ValueOf(k, out.value);
}

bool Reader::ShapeValue(Value v, BezierShape& out) {
    Value s = v;
    if (v.IsArray()) {  // keyframe values wrap the shape in an array
        if (v.Empty()) return Fail(v, "expected a bezier shape");
        s = v.Front();
    }
    if (!s.IsObject()) return Fail(s, "expected a bezier shape {v, i, o, c}");
    out = {};
    bool closed = false;
    if (!Bool(s, "c", closed)) return false;
    out.closed = closed;
    auto points = [&](const char* key, std::vector<Point>& dst) {
        const Value list = s.Find(key);
        if (!list) return true;
        if (!list.IsArray()) return Fail(list, "expected an array of points");
        // Vertices and both tangent lists count separately, so a shape of 4 vertices with full
        // tangents uses 12 points of the limit. Keyframed shapes pay for each "s" and "e" value.
        if (!CountPoints(list.Size(), list)) return false;
        dst.reserve(list.Size());
        for (Value p : list) {
            double given[2];
            if (const size_t n = p.Numbers(given, 2); n >= 2 && n != Value::kNotNumbers) {  // the usual [x, y]
                dst.push_back({Clamp(given[0]), Clamp(given[1])});
                continue;
            }
            // Points that are not a plain pair go through ValueOf, which fills a missing y with 0
            // or reports what is wrong.
            Vec xy{};
            if (!ValueOf(p, xy)) return false;
            dst.push_back({xy[0], xy[1]});
        }
        return true;
    };
    if (!points("v", out.vertices) || !points("i", out.inTangents) || !points("o", out.outTangents)) return false;
    // Makes the three lists equally long, so one index is valid in all of them: tangents beyond
    // the vertices are cut and missing ones are added as default points.
    out.inTangents.resize(out.vertices.size());
    out.outTangents.resize(out.vertices.size());
    return true;
}

bool Reader::Shape(Value obj, const char* key, AnimatedShape& out) {
    const Value v = obj.Find(key);
    if (!v) return true;
    if (!v.IsObject()) return Fail(v, "expected an animatable shape {\"k\": ...}");
    ExpressionOf(v, out, true);
    const Value k = v.Find("k");
    if (!k) return Fail(v, "k", "shape has no value \"k\"");
    // A list whose first object has "v" is a constant shape wrapped in an array, not a keyframe;
    // ShapeValue unwraps it.
    if (IsKeyframeArray(k) && !k.Front().Has("v"))
        return Keyframes(k, out, [this](Value e, BezierShape& o) { return ShapeValue(e, o); });
    return ShapeValue(k, out.value);
}

bool Reader::Floats(Value prop, AnimatedFloats& out) {
    auto read = [this](Value v, std::vector<float>& o) {
        o.clear();
        if (!v.IsArray()) return Fail(v, "expected an array of numbers");
        // Counted before the reserve, and for each keyframe's "s" and "e" alike, because every
        // such array is held in memory at least while loading.
        if (!CountGradientNumbers(v.Size(), v)) return false;
        o.reserve(v.Size());
        for (Value e : v) {
            if (!e.IsNumber()) return Fail(e, "expected a number");
            o.push_back(Clamp(e.Number()));
        }
        return true;
    };
    if (!prop.IsObject()) return Fail(prop, "expected an animatable property {\"k\": ...}");
    ExpressionOf(prop, out, true);
    const Value k = prop.Find("k");
    if (!k) return Fail(prop, "k", "property has no value \"k\"");
    if (IsKeyframeArray(k)) return Keyframes(k, out, read);
    return read(k, out.value);
}

bool Reader::TransformOf(Value obj, Transform& out) {
    if (!obj.IsObject()) return Fail(obj, "expected a transform object");
    AnimatedVec skew, skewAxis;
    if (!Vector(obj, "a", out.anchor) || !Vector(obj, "s", out.scale) || !Vector(obj, "o", out.opacity) ||
        !Vector(obj, "sk", skew) || !Vector(obj, "sa", skewAxis))
        return false;
    // An animated skew is kept even if its value is 0 at the start. TransformExtras is allocated
    // just for transforms that need it; the others read its shared defaults.
    if (skew.IsAnimated() || skew.value[0] != 0) {  // a skew of 0 has no axis to keep
        TransformExtras& extras = out.extras.Make();
        extras.skew = std::move(skew);
        extras.skewAxis = std::move(skewAxis);
    }
    // "r" wins when both are present; "rz" is the fallback for files that give the rotation per
    // axis.
    if (!Vector(obj, obj.Has("r") ? "r" : "rz", out.rotation)) return false;
    if (obj.Has("rx") || obj.Has("ry") || obj.Has("or")) Skip("3D rotation (rx, ry, or)");
    const Value p = obj.Find("p");
    // {"s": true, "x": ..., "y": ...} holds two separate properties in place of one. Each is a
    // one-component vector, so its number sits in value[0], and `out.position` keeps its default.
    if (p.IsObject() && p.Find("s").IsBool() && p.Find("s").Bool()) {
        out.splitPosition = true;
        TransformExtras& extras = out.extras.Make();
        return Vector(p, "x", extras.positionX) && Vector(p, "y", extras.positionY);
    }
    return Vector(obj, "p", out.position);
}

}  // namespace movie::loader
