// Plain geometry for the movie player: points, rectangles, the 2D affine matrix.
// Value types only; no allocation, no knowledge of paths or pixels.
#pragma once

#include <cmath>
#include <cstdint>

namespace movie {

struct Point {
    float x = 0, y = 0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, float s) { return {a.x * s, a.y * s}; }
inline bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
inline float Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline float Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
inline float Length(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline float Distance(Point a, Point b) { return Length(b - a); }
inline Point Lerp(Point a, Point b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Float rectangle; empty when right <= left or bottom <= top.
struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return !(right > left && bottom > top); }
};

// Pixel rectangle, right and bottom exclusive.
struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const IntRect&) const = default;
};
inline IntRect Intersect(const IntRect& a, const IntRect& b) {
    const IntRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                    a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return r.Empty() ? IntRect{} : r;
}
// The smallest pixel rectangle holding r (clamped to +-2^24, so it is safe for any float input).
IntRect RoundOut(const Rect& r);

// x' = a*x + c*y + tx; y' = b*x + d*y + ty. Angles in degrees, positive turns
// clockwise on screen (y grows downwards), as in Lottie.
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point Map(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    static Matrix Translate(float x, float y);
    static Matrix Scale(float sx, float sy);
    static Matrix Rotate(float degrees);
    // Lottie's skew: shear by -tan(skew) along the axis rotated by axisDegrees,
    // i.e. Rotate(axis) then shear x' = x - tan(skew)*y then Rotate(-axis).
    static Matrix Skew(float skewDegrees, float axisDegrees);

    Matrix Then(const Matrix& next) const;  // apply *this first, then next
    bool Invert(Matrix& out) const;         // false when singular (or not finite)
    // The largest factor by which the matrix stretches a length (the larger
    // singular value): divide a device-pixel tolerance by it to get one in user units.
    float MaxScale() const;
};

}  // namespace movie
