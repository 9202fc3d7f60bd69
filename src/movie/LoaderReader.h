// Internal to the loader: careful, non-throwing access to the parsed JSON with the load
// limits and the list of skipped features. An error names the element it is about; its
// JSON pointer and place in the text are worked out from that element only then.
// Not part of the player's API.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "movie/Json.h"
#include "movie/Loader.h"

namespace movie::loader {

using json::Value;

class Reader {
public:
    Reader(const LoadLimits& limits, std::vector<std::string>& skipped) : m_limits(limits), m_skipped(skipped) {}

    const std::string& Error() const { return m_error; }
    const std::string& ErrorPointer() const { return m_errorPointer; }
    size_t ErrorOffset() const { return m_errorOffset; }
    // Record the first error only; always return false so callers can `return Fail(...)`.
    // The second form is about a member of `obj` that may be missing.
    MOVIE_RARELY_CALLED bool Fail(Value at, std::string_view why);
    MOVIE_RARELY_CALLED bool Fail(Value obj, const char* key, std::string_view why);
    MOVIE_RARELY_CALLED void Skip(const std::string& what);

    const LoadLimits& Limits() const { return m_limits; }
    bool CountKeyframes(size_t n, Value at);
    bool CountPoints(size_t n, Value at);
    bool CountGradientNumbers(size_t n, Value at);
    bool CountShapeItems(size_t n, Value at);
    float Clamp(double v) const;
    static float ClampTo(double v, double limit);

    // Field access: absent fields leave `out` unchanged and succeed; wrong types fail.
    bool Number(Value obj, const char* key, float& out);
    // Times in frames: clamped to +-kMaxTime, not to the coordinates' limit. Span reads
    // "ip" and "op", the out point kept after the in point when the file has it so.
    static constexpr double kMaxTime = 1.0e9;
    bool Time(Value obj, const char* key, float& out) { return TimeOf(obj.Find(key), out); }
    bool Span(Value obj, float& in, float& out);
    // "bm" of a layer or a group: a mode we do not know is noted and drawn as normal.
    bool Blend(Value obj, const std::string& where, BlendMode& out);
    bool Integer(Value obj, const char* key, int& out);
    bool Bool(Value obj, const char* key, bool& out);
    bool String(Value obj, const char* key, std::string& out);

    // Animated properties, with the expressions Expression.h knows (their seconds are
    // frames at `frameRate`, the movie's).
    void SetFrameRate(float frameRate) { m_frameRate = frameRate; }
    bool Vector(Value obj, const char* key, AnimatedVec& out);
    bool Shape(Value obj, const char* key, AnimatedShape& out);
    bool Floats(Value prop, AnimatedFloats& out);
    bool TransformOf(Value obj, Transform& out);

    // Shapes (LoaderShapes.cpp). `expected`: how many items the list will likely keep, to
    // make room for (at most the array's size).
    bool ShapeList(Value array, const std::string& where, std::vector<ShapeItem>& out, int depth,
                   size_t expected = SIZE_MAX);

    // The same for a member found already (absent: `out` unchanged).
    bool NumberOf(Value v, float& out);
    bool TimeOf(Value v, float& out);
    bool NumberIn(Value v, double limit, float& out);
    bool BoolOf(Value v, bool& out);

private:
    bool ValueOf(Value v, Vec& out);
    bool ShapeValue(Value v, BezierShape& out);
    bool ShapeItemOf(Value obj, const std::string& where, ShapeItem& out, bool& keep, int depth);
    bool Paint(Value obj, const std::string& where, ShapeItem& out);
    template <class V, class ReadValue> bool Keyframes(Value array, Animated<V>& out, ReadValue read);
    // The property's expression "x", if it has one: taken when Expression.h knows it (and it
    // only loops the keys, where `loopsOnly`), else noted as skipped.
    template <class V> void ExpressionOf(Value property, Animated<V>& out, bool loopsOnly);

    const LoadLimits& m_limits;
    std::vector<std::string>& m_skipped;
    std::string m_error, m_errorPointer;
    size_t m_errorOffset = 0;
    size_t m_keyframes = 0, m_points = 0, m_shapeItems = 0, m_gradientNumbers = 0;
    float m_frameRate = 0;
};

std::string Quote(std::string_view name);

}  // namespace movie::loader
