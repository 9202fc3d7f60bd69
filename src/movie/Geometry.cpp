// Points, rectangles and the affine matrix (see Geometry.h).
#include "movie/Geometry.h"

#include <algorithm>
#include <cmath>

namespace movie {

namespace {
// Rounds float rectangles out to pixels, and builds, chains, inverts and measures affine matrices.
// Nothing here keeps state; what matters is the order of chaining. Then applies the left matrix
// first, and Skew relies on that to put its shear between two opposite rotations.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kMaxIntCoord = 16777216.0f;  // 2^24: still exact in a float

// Both tests are negated so that NaN fails the first one and gives 0; the cast, undefined for NaN
// or values beyond int, only sees numbers inside the limits.
int ClampToInt(float v) {
    if (!(v > -kMaxIntCoord)) return v != v ? 0 : -static_cast<int>(kMaxIntCoord);
    if (!(v < kMaxIntCoord)) return static_cast<int>(kMaxIntCoord);
    return static_cast<int>(v);
}
}  // namespace

IntRect RoundOut(const Rect& r) {
    // A NaN edge also counts as empty here. Otherwise edges only move outwards: 0.2 to 3.1 becomes
    // 0 to 4.
    if (r.Empty()) return {};
    return {ClampToInt(std::floor(r.left)), ClampToInt(std::floor(r.top)), ClampToInt(std::ceil(r.right)),
            ClampToInt(std::ceil(r.bottom))};
}

Matrix Matrix::Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
Matrix Matrix::Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

Matrix Matrix::Rotate(float degrees) {
    // Exact quarter turns keep axis-aligned shapes on whole pixels.
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign, so -90 becomes 270 here and still meets an exact case below.
    if (r < 0) r += 360.0f;
    float s, co;
    if (r == 0) {
        s = 0;
        co = 1;
    } else if (r == 90) {
        s = 1;
        co = 0;
    } else if (r == 180) {
        s = 0;
        co = -1;
    } else if (r == 270) {
        s = -1;
        co = 0;
    } else {
        const float rad = degrees * kPi / 180.0f;
        s = std::sin(rad);
        co = std::cos(rad);
    }
    return {co, s, -s, co, 0, 0};
}

Matrix Matrix::Skew(float skewDegrees, float axisDegrees) {
    const float t = std::tan(skewDegrees * kPi / 180.0f);
    const Matrix shear{1, 0, -t, 1, 0, 0};
    return Rotate(axisDegrees).Then(shear).Then(Rotate(-axisDegrees));
}

Matrix Matrix::Then(const Matrix& n) const {
    // Scale(2, 2).Then(Translate(3, 0)) takes x = 1 to 5; chained the other way round it gives 8.
    return {n.a * a + n.c * b, n.b * a + n.d * b,          n.a * c + n.c * d,
            n.b * c + n.d * d, n.a * tx + n.c * ty + n.tx, n.b * tx + n.d * ty + n.ty};
}

bool Matrix::Invert(Matrix& out) const {
    // A product of two floats is exact in double, so only the subtraction can round.
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    if (det == 0 || !std::isfinite(det)) return false;
    const double inv = 1.0 / det;
    Matrix m;
    m.a = static_cast<float>(d * inv);
    m.b = static_cast<float>(-b * inv);
    m.c = static_cast<float>(-c * inv);
    m.d = static_cast<float>(a * inv);
    m.tx = static_cast<float>((static_cast<double>(c) * ty - static_cast<double>(d) * tx) * inv);
    m.ty = static_cast<float>((static_cast<double>(b) * tx - static_cast<double>(a) * ty) * inv);
    // A tiny determinant can still overflow a float, so `out` is written only after this test and
    // stays untouched on failure.
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
        !std::isfinite(m.tx) || !std::isfinite(m.ty))
        return false;
    out = m;
    return true;
}

float Matrix::MaxScale() const {
    // Larger singular value of [a c; b d].
    const double p = static_cast<double>(a) * a + static_cast<double>(b) * b;
    const double q = static_cast<double>(c) * c + static_cast<double>(d) * d;
    // The dot product of the two columns, 0 when they are perpendicular. Scale(3, 2) has p = 9, q
    // = 4, r = 0, so half = 6.5, diff = 2.5 and the result is sqrt(9) = 3.
    const double r = static_cast<double>(a) * c + static_cast<double>(b) * d;
    const double half = (p + q) / 2;
    const double diff = std::sqrt(((p - q) / 2) * ((p - q) / 2) + r * r);
    return static_cast<float>(std::sqrt(half + diff));
}

}  // namespace movie
