// A vector path in user space: contours made of lines and cubic Beziers.
// Only a container with a few whole-path operations; flattening, stroking and
// rasterizing live in Flatten.h, Stroke.h and Rasterizer.h.
#pragma once

#include "movie/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace movie {

class Path {
public:
    enum class Verb : uint8_t { Move, Line, Cubic, Close };

    // A LineTo, CubicTo or Close without a preceding MoveTo starts a contour at the
    // last point (or at 0,0). Move: 1 point, Line: 1, Cubic: 3 (c1, c2, end), Close: 0.
    void MoveTo(Point p) {
        m_verbs.push_back(Verb::Move);
        m_points.push_back(p);
        m_open = true;
        m_contourStart = p;
    }
    void LineTo(Point p) {
        if (!m_open) EnsureContour();
        m_verbs.push_back(Verb::Line);
        m_points.push_back(p);
    }
    void CubicTo(Point c1, Point c2, Point p) {
        if (!m_open) EnsureContour();
        m_verbs.push_back(Verb::Cubic);
        m_points.insert(m_points.end(), {c1, c2, p});
    }
    void Close();

    void AddPath(const Path& other);
    void Transform(const Matrix& m);
    void Clear();
    void Reserve(size_t verbs, size_t points);
    // Room for that many more, growing geometrically (appending piece by piece stays linear).
    void ReserveMore(size_t verbs, size_t points);

    const std::vector<Verb>& Verbs() const { return m_verbs; }
    const std::vector<Point>& Points() const { return m_points; }
    bool Empty() const { return m_verbs.empty(); }
    Rect Bounds() const;  // bounds of all points, control points included

private:
    void EnsureContour();  // with no contour open: starts one where the pen is

    std::vector<Verb> m_verbs;
    std::vector<Point> m_points;
    bool m_open = false;  // a contour is started (MoveTo seen, not yet closed)
    Point m_contourStart;
};

}  // namespace movie
