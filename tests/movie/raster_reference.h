// The slow, obviously right rasterizer the fast one is tested against:
// 16x16 point samples per pixel, each classified by the winding number of a
// polygon (the crossing count of a ray to the right). Test code only.
#pragma once

#include "movie/Geometry.h"
#include "movie/Path.h"
#include "movie/Rasterizer.h"

#include <utility>
#include <vector>

namespace movie::testing {

using Polygon = std::vector<std::vector<Point>>;  // closed contours

// Coverage 0..1 per pixel of a width x height image. The crossings of each row of
// samples are found once; a sample's winding number adds the crossings to its right.
inline std::vector<float> ReferenceCoverage(const Polygon& poly, FillRule rule, int width, int height) {
    constexpr int kSamples = 16;
    std::vector<float> out(static_cast<size_t>(width) * height);
    std::vector<std::pair<double, int>> crossings;
    for (int y = 0; y < height; ++y) {
        for (int j = 0; j < kSamples; ++j) {
            const float sy = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSamples;
            crossings.clear();
            for (const auto& c : poly) {
                for (size_t i = 0; i < c.size(); ++i) {
                    const Point a = c[i], b = c[(i + 1) % c.size()];
                    const bool up = a.y <= sy && sy < b.y, down = b.y <= sy && sy < a.y;
                    if (!up && !down) continue;
                    const double x = a.x + (static_cast<double>(sy) - a.y) * (static_cast<double>(b.x) - a.x) /
                                               (static_cast<double>(b.y) - a.y);
                    crossings.push_back({x, up ? 1 : -1});
                }
            }
            for (int x = 0; x < width; ++x) {
                int inside = 0;
                for (int i = 0; i < kSamples; ++i) {
                    const double sx = x + (i + 0.5) / kSamples;
                    int w = 0;
                    for (const auto& [cx, dir] : crossings)
                        if (cx > sx) w += dir;
                    inside += rule == FillRule::NonZero ? (w != 0) : (w & 1);
                }
                out[static_cast<size_t>(y) * width + x] += static_cast<float>(inside) / (kSamples * kSamples);
            }
        }
    }
    return out;
}

inline Path PathFromPolygon(const Polygon& poly) {
    Path p;
    for (const auto& c : poly) {
        p.MoveTo(c[0]);
        for (size_t i = 1; i < c.size(); ++i) p.LineTo(c[i]);
        p.Close();
    }
    return p;
}

// Flattens a path very finely (256 steps per cubic) into a polygon for the reference.
inline Polygon FinePolygon(const Path& path) {
    Polygon poly;
    size_t pi = 0;
    const auto& pts = path.Points();
    for (Path::Verb v : path.Verbs()) {
        switch (v) {
        case Path::Verb::Move:
            poly.push_back({pts[pi++]});
            break;
        case Path::Verb::Line:
            poly.back().push_back(pts[pi++]);
            break;
        case Path::Verb::Cubic: {
            const Point p0 = poly.back().back(), p1 = pts[pi], p2 = pts[pi + 1], p3 = pts[pi + 2];
            for (int i = 1; i <= 256; ++i) {
                const float t = static_cast<float>(i) / 256, u = 1 - t;
                poly.back().push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                                      p3 * (t * t * t));
            }
            pi += 3;
            break;
        }
        case Path::Verb::Close:
            break;
        }
    }
    return poly;
}

}  // namespace movie::testing
