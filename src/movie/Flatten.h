// Turning cubic Beziers into polylines within a distance tolerance.
// Used by the rasterizer (in device space), the stroker, dashes and trims
// (in user space). Not a path container: see Path.h.
#pragma once

#include "movie/Geometry.h"
#include "movie/Path.h"

#include <vector>

namespace movie {

// The flattening tolerance the player should use, in device pixels. Chords lie
// inside convex curves, so the error always shrinks shapes: at 0.2 px a filled
// circle loses 2/3 * 0.2 px along its whole rim; 0.1 px keeps that below what the
// eye sees on an anti-aliased edge at the cost of 1.4x as many curve edges.
constexpr float kFlattenTolerance = 0.1f;

// How many line segments approximate the cubic within `tolerance`, from the
// deviation of its control polygon (second differences); at least 1, at most 512.
int CubicSegmentCount(Point p0, Point p1, Point p2, Point p3, float tolerance);

// Appends points for t in (0, 1] (the start point is not appended).
void FlattenCubic(Point p0, Point p1, Point p2, Point p3, float tolerance, std::vector<Point>& out);

// One flattened contour: points in order; `closed` means the last point joins the first.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};

// Flattens every contour of the path. Contours keep their points as given
// (consecutive duplicates included); callers that need clean data remove them.
void FlattenPath(const Path& path, float tolerance, std::vector<Polyline>& out);

inline Point EvalCubic(Point p0, Point p1, Point p2, Point p3, float t) {
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

}  // namespace movie
