// Cubic flattening (see Flatten.h).
//
// The segment count comes from the second differences of the control polygon:
// a cubic's second derivative is bounded by 6*D with D the larger of
// |p0 - 2p1 + p2| and |p1 - 2p2 + p3|, and a chord over a parameter step h
// strays at most h^2/8 times that bound from the curve. Uniform steps with
// n = ceil(sqrt(0.75 * D / tolerance)) therefore stay within the tolerance,
// without recursion and with a count known up front.
#include "movie/Flatten.h"

#include <algorithm>
#include <cmath>

namespace movie {

namespace {
constexpr int kMaxCubicSegments = 512;
}

int CubicSegmentCount(Point p0, Point p1, Point p2, Point p3, float tolerance) {
    const Point d1 = p0 - p1 * 2 + p2;
    const Point d2 = p1 - p2 * 2 + p3;
    const float dd = std::max(d1.x * d1.x + d1.y * d1.y, d2.x * d2.x + d2.y * d2.y);
    const float tol = tolerance > 1e-4f ? tolerance : 1e-4f;
    const float n = std::ceil(std::sqrt(0.75f * std::sqrt(dd) / tol));
    if (!(n < kMaxCubicSegments)) return n != n ? 1 : kMaxCubicSegments;  // NaN or huge
    return std::max(1, static_cast<int>(n));
}

void FlattenCubic(Point p0, Point p1, Point p2, Point p3, float tolerance, std::vector<Point>& out) {
    const int n = CubicSegmentCount(p0, p1, p2, p3, tolerance);
    const float step = 1.0f / static_cast<float>(n);
    for (int i = 1; i < n; ++i) out.push_back(EvalCubic(p0, p1, p2, p3, static_cast<float>(i) * step));
    out.push_back(p3);  // the end point exactly, so that contours close without gaps
}

void FlattenPath(const Path& path, float tolerance, std::vector<Polyline>& out) {
    const auto& verbs = path.Verbs();
    const auto& pts = path.Points();
    size_t pi = 0;
    Polyline* current = nullptr;
    for (Path::Verb v : verbs) {
        switch (v) {
        case Path::Verb::Move:
            out.emplace_back();
            current = &out.back();
            current->points.push_back(pts[pi++]);
            break;
        case Path::Verb::Line:
            current->points.push_back(pts[pi++]);
            break;
        case Path::Verb::Cubic:
            FlattenCubic(current->points.back(), pts[pi], pts[pi + 1], pts[pi + 2], tolerance, current->points);
            pi += 3;
            break;
        case Path::Verb::Close:
            current->closed = true;
            break;
        }
    }
}

}  // namespace movie
