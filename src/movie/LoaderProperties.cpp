// The loader's careful JSON access and animated property parsing (see LoaderReader.h).
// Lottie stores a property as {"a": 0|1, "k": value | [keyframes]}; keyframes carry "t",
// "s" (and in old files "e"), "h" for hold, easing handles "o"/"i" with per-component x/y,
// and spatial tangents "to"/"ti" for positions.
#include "movie/LoaderReader.h"

#include <algorithm>
#include <cmath>

#include "movie/Animation.h"

namespace movie::loader {

std::string Quote(const std::string& name) {
    std::string quoted(1, '\'');
    quoted.append(name, 0, std::min<size_t>(name.size(), 60));
    quoted.push_back('\'');
    return quoted;
}

bool Reader::Fail(const std::string& pointer, const std::string& why) {
    if (m_error.empty()) {
        m_error = why;
        m_errorPointer = pointer.empty() ? "/" : pointer;
    }
    return false;
}

void Reader::Skip(const std::string& what) {
    if (m_skipped.size() < 200 && std::find(m_skipped.begin(), m_skipped.end(), what) == m_skipped.end())
        m_skipped.push_back(what);
}

bool Reader::CountKeyframes(size_t n, const std::string& pointer) {
    m_keyframes += n;
    return m_keyframes <= m_limits.maxKeyframes ||
           Fail(pointer, "too many keyframes (limit " + std::to_string(m_limits.maxKeyframes) + ")");
}

bool Reader::CountPoints(size_t n, const std::string& pointer) {
    m_points += n;
    return m_points <= m_limits.maxPoints ||
           Fail(pointer, "too many path points (limit " + std::to_string(m_limits.maxPoints) + ")");
}

bool Reader::CountGradientNumbers(size_t n, const std::string& pointer) {
    m_gradientNumbers += n;
    return m_gradientNumbers <= m_limits.maxGradientNumbers ||
           Fail(pointer, "too much gradient data (limit " + std::to_string(m_limits.maxGradientNumbers) +
                             " stop numbers over all gradients)");
}

bool Reader::CountShapeItems(size_t n, const std::string& pointer) {
    m_shapeItems += n;
    return m_shapeItems <= m_limits.maxShapeItems ||
           Fail(pointer, "too many shapes (limit " + std::to_string(m_limits.maxShapeItems) + ")");
}

float Reader::Clamp(double v) const {
    const double m = m_limits.maxCoordinate;
    if (!(v == v)) return 0;  // NaN cannot come from JSON, but stay safe
    return static_cast<float>(std::clamp(v, -m, m));
}

bool Reader::Number(const Json& obj, const char* key, const std::string& ptr, float& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (it->is_number()) {
        out = Clamp(it->get<double>());
        return true;
    }
    if (it->is_boolean()) {
        out = it->get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    if (it->is_array() && !it->empty() && (*it)[0].is_number()) {  // [x] where x was meant
        out = Clamp((*it)[0].get<double>());
        return true;
    }
    return Fail(ptr + "/" + key, "expected a number");
}

bool Reader::Integer(const Json& obj, const char* key, const std::string& ptr, int& out) {
    float f = static_cast<float>(out);
    if (!Number(obj, key, ptr, f)) return false;
    out = static_cast<int>(std::clamp(f, -1.0e9f, 1.0e9f));
    return true;
}

bool Reader::Bool(const Json& obj, const char* key, const std::string& ptr, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (it->is_boolean())
        out = it->get<bool>();
    else if (it->is_number())
        out = it->get<double>() != 0;
    else
        return Fail(ptr + "/" + key, "expected true or false");
    return true;
}

bool Reader::String(const Json& obj, const char* key, const std::string& ptr, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (it->is_string())
        out = it->get<std::string>();
    else if (it->is_number())
        out = std::to_string(static_cast<long long>(std::clamp(it->get<double>(), -1e15, 1e15)));
    else
        return Fail(ptr + "/" + key, "expected a string");
    return true;
}

bool Reader::ValueOf(const Json& v, const std::string& ptr, Vec& out) {
    out = {0, 0, 0, 0};
    if (v.is_number()) {
        out[0] = Clamp(v.get<double>());
        return true;
    }
    if (!v.is_array()) return Fail(ptr, "expected a number or an array of numbers");
    for (size_t i = 0; i < v.size() && i < 4; ++i) {
        if (!v[i].is_number()) return Fail(ptr + "/" + std::to_string(i), "expected a number");
        out[i] = Clamp(v[i].get<double>());
    }
    return true;
}

namespace {

// Easing handle component list: a number applies to every component.
bool Handles(Reader& r, const Json& obj, const char* key, const std::string& ptr, std::array<float, 4>& x,
             std::array<float, 4>& y) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_object()) return r.Fail(ptr + "/" + key, "expected an easing handle {x, y}");
    auto read = [&](const char* axis, std::array<float, 4>& out) {
        auto a = it->find(axis);
        if (a == it->end()) return true;
        if (a->is_number()) {
            out.fill(r.Clamp(a->get<double>()));
            return true;
        }
        if (!a->is_array()) return r.Fail(ptr + "/" + key + "/" + axis, "expected a number or an array");
        for (size_t i = 0; i < 4; ++i) {
            const size_t src = std::min(i, a->empty() ? 0 : a->size() - 1);
            if (a->empty()) break;
            if (!(*a)[src].is_number()) return r.Fail(ptr + "/" + key + "/" + axis, "expected numbers");
            out[i] = r.Clamp((*a)[src].get<double>());
        }
        return true;
    };
    return read("x", x) && read("y", y);
}

bool IsKeyframeArray(const Json& k) { return k.is_array() && !k.empty() && k[0].is_object(); }

}  // namespace

template <class V, class ReadValue>
bool Reader::Keyframes(const Json& array, const std::string& ptr, Animated<V>& out, ReadValue read) {
    if (!CountKeyframes(array.size(), ptr)) return false;
    out.keys.reserve(array.size());
    std::vector<bool> hasEnd;
    std::vector<V> ends;
    for (size_t i = 0; i < array.size(); ++i) {
        const std::string kp = ptr + "/" + std::to_string(i);
        const Json& kj = array[i];
        if (!kj.is_object()) return Fail(kp, "expected a keyframe object");
        Keyframe<V> key;
        if (!Number(kj, "t", kp, key.time)) return false;
        bool hasStart = false;
        if (auto s = kj.find("s"); s != kj.end()) {
            if (!read(*s, kp + "/s", key.start)) return false;
            hasStart = true;
        }
        V end{};
        bool gotEnd = false;
        if (auto e = kj.find("e"); e != kj.end()) {
            if (!read(*e, kp + "/e", end)) return false;
            gotEnd = true;
        }
        if (!hasStart) {  // the closing key of old files: its value is the previous key's end
            if (!out.keys.empty() && hasEnd.back())
                key.start = ends.back();
            else if (!out.keys.empty())
                key.start = out.keys.back().start;
        }
        bool hold = key.hold;
        if (!Bool(kj, "h", kp, hold)) return false;
        key.hold = hold;
        if (!Handles(*this, kj, "o", kp, key.outX, key.outY)) return false;
        if (!Handles(*this, kj, "i", kp, key.inX, key.inY)) return false;
        if constexpr (std::is_same_v<V, Vec>) {
            Vec to{}, ti{};
            auto t1 = kj.find("to"), t2 = kj.find("ti");
            if (t1 != kj.end() && t2 != kj.end()) {
                if (!ValueOf(*t1, kp + "/to", to) || !ValueOf(*t2, kp + "/ti", ti)) return false;
                key.spatialOut = {to[0], to[1]};
                key.spatialIn = {ti[0], ti[1]};
                key.spatial = to[0] != 0 || to[1] != 0 || ti[0] != 0 || ti[1] != 0;
            }
        }
        if (!out.keys.empty() && key.time < out.keys.back().time) key.time = out.keys.back().time;
        out.keys.push_back(std::move(key));
        hasEnd.push_back(gotEnd);
        ends.push_back(std::move(end));
    }
    // Old files give each segment's end value in "e" and may omit "s" of the next key.
    for (size_t i = 0; i + 1 < out.keys.size(); ++i) {
        if (hasEnd[i] && !array[i + 1].contains("s")) out.keys[i + 1].start = ends[i];
    }
    if constexpr (std::is_same_v<V, Vec>) {
        for (size_t i = 0; i + 1 < out.keys.size(); ++i)
            if (out.keys[i].spatial) BuildSpatialTable(out.keys[i], out.keys[i + 1].start);
    }
    out.value = out.keys.front().start;
    if (out.keys.size() == 1) out.keys.clear();  // a single key is a constant
    return true;
}

bool Reader::Vector(const Json& obj, const char* key, const std::string& ptr, AnimatedVec& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    const std::string p = ptr + "/" + key;
    if (it->is_number() || (it->is_array() && !IsKeyframeArray(*it))) return ValueOf(*it, p, out.value);
    if (!it->is_object()) return Fail(p, "expected an animatable property {\"k\": ...}");
    if (it->contains("x") && (*it)["x"].is_string()) Skip("expressions (ignored, the keyframes play)");
    auto k = it->find("k");
    if (k == it->end()) return Fail(p, "property has no value \"k\"");
    if (IsKeyframeArray(*k))
        return Keyframes(*k, p + "/k", out,
                         [this](const Json& v, const std::string& vp, Vec& o) { return ValueOf(v, vp, o); });
    return ValueOf(*k, p + "/k", out.value);
}

bool Reader::ShapeValue(const Json& v, const std::string& ptr, BezierShape& out) {
    const Json* s = &v;
    std::string sp = ptr;
    if (v.is_array()) {  // keyframe values wrap the shape in an array
        if (v.empty()) return Fail(ptr, "expected a bezier shape");
        s = &v[0];
        sp += "/0";
    }
    if (!s->is_object()) return Fail(sp, "expected a bezier shape {v, i, o, c}");
    out = {};
    bool closed = false;
    if (!Bool(*s, "c", sp, closed)) return false;
    out.closed = closed;
    auto points = [&](const char* key, std::vector<Point>& dst) {
        auto it = s->find(key);
        if (it == s->end()) return true;
        if (!it->is_array()) return Fail(sp + "/" + key, "expected an array of points");
        if (!CountPoints(it->size(), sp + "/" + key)) return false;
        dst.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& p = (*it)[i];
            if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number()) {  // the usual [x, y]
                dst.push_back({Clamp(p[0].get<double>()), Clamp(p[1].get<double>())});
                continue;
            }
            Vec xy{};
            if (!ValueOf(p, sp + "/" + key + "/" + std::to_string(i), xy)) return false;
            dst.push_back({xy[0], xy[1]});
        }
        return true;
    };
    if (!points("v", out.vertices) || !points("i", out.inTangents) || !points("o", out.outTangents)) return false;
    out.inTangents.resize(out.vertices.size());
    out.outTangents.resize(out.vertices.size());
    return true;
}

bool Reader::Shape(const Json& obj, const char* key, const std::string& ptr, AnimatedShape& out) {
    auto it = obj.find(key);
    const std::string p = ptr + "/" + key;
    if (it == obj.end()) return true;
    if (!it->is_object()) return Fail(p, "expected an animatable shape {\"k\": ...}");
    if (it->contains("x") && (*it)["x"].is_string()) Skip("expressions (ignored, the keyframes play)");
    auto k = it->find("k");
    if (k == it->end()) return Fail(p, "shape has no value \"k\"");
    if (IsKeyframeArray(*k) && !k->front().contains("v"))
        return Keyframes(*k, p + "/k", out,
                         [this](const Json& v, const std::string& vp, BezierShape& o) { return ShapeValue(v, vp, o); });
    return ShapeValue(*k, p + "/k", out.value);
}

bool Reader::Floats(const Json& prop, const std::string& ptr, AnimatedFloats& out) {
    auto read = [this](const Json& v, const std::string& vp, std::vector<float>& o) {
        o.clear();
        if (!v.is_array()) return Fail(vp, "expected an array of numbers");
        if (!CountGradientNumbers(v.size(), vp)) return false;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return Fail(vp + "/" + std::to_string(i), "expected a number");
            o.push_back(Clamp(v[i].get<double>()));
        }
        return true;
    };
    if (!prop.is_object()) return Fail(ptr, "expected an animatable property {\"k\": ...}");
    auto k = prop.find("k");
    if (k == prop.end()) return Fail(ptr, "property has no value \"k\"");
    if (IsKeyframeArray(*k)) return Keyframes(*k, ptr + "/k", out, read);
    return read(*k, ptr + "/k", out.value);
}

bool Reader::TransformOf(const Json& obj, const std::string& ptr, Transform& out) {
    if (!obj.is_object()) return Fail(ptr, "expected a transform object");
    if (!Vector(obj, "a", ptr, out.anchor) || !Vector(obj, "s", ptr, out.scale) ||
        !Vector(obj, "o", ptr, out.opacity) || !Vector(obj, "sk", ptr, out.skew) ||
        !Vector(obj, "sa", ptr, out.skewAxis))
        return false;
    if (obj.contains("r")) {
        if (!Vector(obj, "r", ptr, out.rotation)) return false;
    } else if (!Vector(obj, "rz", ptr, out.rotation)) {
        return false;
    }
    if (obj.contains("rx") || obj.contains("ry") || obj.contains("or")) Skip("3D rotation (rx, ry, or)");
    auto p = obj.find("p");
    if (p != obj.end() && p->is_object() && p->contains("s") && (*p)["s"].is_boolean() && (*p)["s"].get<bool>()) {
        out.splitPosition = true;
        return Vector(*p, "x", ptr + "/p", out.positionX) && Vector(*p, "y", ptr + "/p", out.positionY);
    }
    return Vector(obj, "p", ptr, out.position);
}

}  // namespace movie::loader
