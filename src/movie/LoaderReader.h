// Internal to the loader: careful, non-throwing access to the parsed JSON tree with the
// JSON pointer of every element at hand, the load limits and the list of skipped features.
// Not part of the player's API.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "movie/Loader.h"

namespace movie::loader {

using Json = nlohmann::json;

class Reader {
public:
    Reader(const LoadLimits& limits, std::vector<std::string>& skipped) : m_limits(limits), m_skipped(skipped) {}

    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const std::string& ErrorPointer() const { return m_errorPointer; }
    // Records the first error only; always returns false so callers can `return Fail(...)`.
    bool Fail(const std::string& pointer, const std::string& why);
    void Skip(const std::string& what);

    const LoadLimits& Limits() const { return m_limits; }
    bool CountKeyframes(size_t n, const std::string& pointer);
    bool CountPoints(size_t n, const std::string& pointer);
    bool CountGradientNumbers(size_t n, const std::string& pointer);
    bool CountShapeItems(size_t n, const std::string& pointer);
    float Clamp(double v) const;

    // Field access: absent fields leave `out` unchanged and succeed; wrong types fail.
    bool Number(const Json& obj, const char* key, const std::string& ptr, float& out);
    bool Integer(const Json& obj, const char* key, const std::string& ptr, int& out);
    bool Bool(const Json& obj, const char* key, const std::string& ptr, bool& out);
    bool String(const Json& obj, const char* key, const std::string& ptr, std::string& out);

    // Animated properties.
    bool Vector(const Json& obj, const char* key, const std::string& ptr, AnimatedVec& out);
    bool Shape(const Json& obj, const char* key, const std::string& ptr, AnimatedShape& out);
    bool Floats(const Json& prop, const std::string& ptr, AnimatedFloats& out);
    bool TransformOf(const Json& obj, const std::string& ptr, Transform& out);

    // Shapes (LoaderShapes.cpp).
    bool ShapeList(const Json& array, const std::string& ptr, const std::string& where, std::vector<ShapeItem>& out,
                   int depth);

private:
    bool ValueOf(const Json& v, const std::string& ptr, Vec& out);
    bool ShapeValue(const Json& v, const std::string& ptr, BezierShape& out);
    bool ShapeItemOf(const Json& obj, const std::string& ptr, const std::string& where, ShapeItem& out, bool& keep,
                     int depth);
    bool Paint(const Json& obj, const std::string& ptr, const std::string& where, ShapeItem& out);
    template <class V, class ReadValue>
    bool Keyframes(const Json& array, const std::string& ptr, Animated<V>& out, ReadValue read);

    const LoadLimits& m_limits;
    std::vector<std::string>& m_skipped;
    std::string m_error, m_errorPointer;
    size_t m_keyframes = 0, m_points = 0, m_shapeItems = 0, m_gradientNumbers = 0;
};

std::string Quote(const std::string& name);

}  // namespace movie::loader
