// The path container (see Path.h).
#include "movie/Path.h"

#include <algorithm>

namespace movie {

void Path::EnsureContour() {
    // After a Close the pen is back at the contour's start; else at the last point.
    const Point at = m_verbs.empty() ? Point{} : m_verbs.back() == Verb::Close ? m_contourStart : m_points.back();
    MoveTo(at);
}

void Path::Close() {
    if (!m_open) return;  // nothing to close: an empty or already closed contour
    m_verbs.push_back(Verb::Close);
    m_open = false;
}

void Path::AddPath(const Path& other) {
    if (other.Empty()) return;
    m_verbs.insert(m_verbs.end(), other.m_verbs.begin(), other.m_verbs.end());
    m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end());
    m_open = other.m_open;
    m_contourStart = other.m_contourStart;
}

void Path::Transform(const Matrix& m) {
    for (Point& p : m_points) p = m.Map(p);
    m_contourStart = m.Map(m_contourStart);
}

void Path::Clear() {
    m_verbs.clear();
    m_points.clear();
    m_open = false;
}

void Path::Reserve(size_t verbs, size_t points) {
    m_verbs.reserve(verbs);
    m_points.reserve(points);
}

void Path::ReserveMore(size_t verbs, size_t points) {
    auto grow = [](auto& v, size_t more) {
        if (v.capacity() - v.size() < more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
    };
    grow(m_verbs, verbs);
    grow(m_points, points);
}

Rect Path::Bounds() const {
    if (m_points.empty()) return {};
    Rect r{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const Point& p : m_points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

}  // namespace movie
