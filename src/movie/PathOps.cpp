// Boolean operations on path areas (see PathOps.h).
//
// Both paths are flattened into edges (every contour closed, as a fill closes it). Each
// edge is cut where another edge crosses it or touches it end-on, and where a collinear
// edge of the other path begins or ends on it, the cut points shared by both edges. A
// piece of an edge belongs to the result's boundary when the result covers one side of
// it and not the other, judged by the winding numbers of both paths just left and just
// right of its middle; it is kept turned so that the result lies on its left. The kept
// pieces, joined end to start, are the result's contours. The work is quadratic in the
// edges, and bounded by the caller's limit on them and a limit on the cuts.
#include "movie/PathOps.h"

#include "movie/Flatten.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace movie {
namespace {

struct Edge {
    Point a, b;
    int from;  // 0: the first path, 1: the second
};

struct Cut {
    double t;  // along the edge, 0 to 1
    Point at;
};

void Collect(const Path& path, float tolerance, int from, std::vector<Edge>& edges) {
    std::vector<Polyline> lines;
    FlattenPath(path, tolerance, lines);
    for (const Polyline& line : lines) {
        const std::vector<Point>& p = line.points;
        for (size_t i = 0; i < p.size(); ++i) {
            const Point a = p[i], b = p[(i + 1) % p.size()];
            if ((a.x != b.x || a.y != b.y) && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) &&
                std::isfinite(b.y))
                edges.push_back({a, b, from});
        }
    }
}

// The winding number of the edges of `from` round (x, y).
int Winding(const std::vector<Edge>& edges, int from, double x, double y) {
    int w = 0;
    for (const Edge& e : edges) {
        if (e.from != from) continue;
        const double ay = e.a.y, by = e.b.y;
        if ((ay <= y) == (by <= y)) continue;
        const double side = (e.b.x - e.a.x) * (y - ay) - (x - e.a.x) * (by - ay);
        if (by > ay && side > 0) ++w;
        if (by <= ay && side < 0) --w;
    }
    return w;
}

constexpr double kInside = 1e-9;  // a cut this close to an end of an edge is its end

// Records where edges i and j cut each other.
void CutPair(const std::vector<Edge>& edges, size_t i, size_t j, std::vector<std::vector<Cut>>& cuts) {
    const Edge &e = edges[i], &f = edges[j];
    const double rx = e.b.x - e.a.x, ry = e.b.y - e.a.y, sx = f.b.x - f.a.x, sy = f.b.y - f.a.y;
    const double qx = f.a.x - e.a.x, qy = f.a.y - e.a.y;
    const double denom = rx * sy - ry * sx;
    const double lr = std::hypot(rx, ry), ls = std::hypot(sx, sy);
    if (std::fabs(denom) > 1e-9 * lr * ls) {
        const double t = (qx * sy - qy * sx) / denom, u = (qx * ry - qy * rx) / denom;
        if (t < -kInside || t > 1 + kInside || u < -kInside || u > 1 + kInside) return;
        const bool inE = t > kInside && t<1 - kInside, inF = u> kInside && u < 1 - kInside;
        if (!inE && !inF) return;  // they meet at ends they share
        // The point where they cut: an end of one when it lies on the other.
        const Point at = !inF   ? (u < 0.5 ? f.a : f.b)
                         : !inE ? (t < 0.5 ? e.a : e.b)
                                : Point{static_cast<float>(e.a.x + t * rx), static_cast<float>(e.a.y + t * ry)};
        if (inE) cuts[i].push_back({t, at});
        if (inF) cuts[j].push_back({u, at});
        return;
    }
    // Parallel: when on one line, each is cut where the other ends inside it.
    if (std::fabs(qx * ry - qy * rx) > 1e-6 * lr * (lr + std::hypot(qx, qy))) return;
    const auto along = [](const Edge& g, Point p) {
        const double dx = g.b.x - g.a.x, dy = g.b.y - g.a.y;
        return ((p.x - g.a.x) * dx + (p.y - g.a.y) * dy) / (dx * dx + dy * dy);
    };
    for (Point p : {f.a, f.b})
        if (const double t = along(e, p); t > kInside && t < 1 - kInside) cuts[i].push_back({t, p});
    for (Point p : {e.a, e.b})
        if (const double u = along(f, p); u > kInside && u < 1 - kInside) cuts[j].push_back({u, p});
}

uint64_t Key(Point p) {
    uint32_t x = 0, y = 0;
    std::memcpy(&x, &p.x, sizeof x);
    std::memcpy(&y, &p.y, sizeof y);
    return static_cast<uint64_t>(x) << 32 | y;
}

}  // namespace

bool CombinePaths(const Path& a, const Path& b, PathOp op, float tolerance, size_t maxEdges, Path& out) {
    out.Clear();
    std::vector<Edge> edges;
    Collect(a, tolerance, 0, edges);
    if (edges.size() > maxEdges) return false;
    Collect(b, tolerance, 1, edges);
    if (edges.size() > maxEdges) return false;

    // Cuts, found pair by pair among the edges whose vertical spans overlap.
    std::vector<size_t> order(edges.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto top = [&](size_t i) { return std::min(edges[i].a.y, edges[i].b.y); };
    const auto bottom = [&](size_t i) { return std::max(edges[i].a.y, edges[i].b.y); };
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return top(x) < top(y); });
    std::vector<std::vector<Cut>> cuts(edges.size());
    size_t cutCount = 0;
    const size_t maxCuts = 4 * maxEdges;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        const float left = std::min(edges[i].a.x, edges[i].b.x), right = std::max(edges[i].a.x, edges[i].b.x);
        for (size_t m = k + 1; m < order.size() && top(order[m]) <= bottom(i); ++m) {
            const size_t j = order[m];
            if (std::max(edges[j].a.x, edges[j].b.x) < left || std::min(edges[j].a.x, edges[j].b.x) > right) continue;
            const size_t before = cuts[i].size() + cuts[j].size();
            CutPair(edges, i, j, cuts);
            cutCount += cuts[i].size() + cuts[j].size() - before;
            if (cutCount > maxCuts) return false;
        }
    }

    // The pieces on the result's boundary, turned to have it on their left.
    std::vector<Edge> kept;
    for (size_t i = 0; i < edges.size(); ++i) {
        std::vector<Cut>& c = cuts[i];
        std::sort(c.begin(), c.end(), [](const Cut& x, const Cut& y) { return x.t < y.t; });
        Point from = edges[i].a;
        for (size_t k = 0; k <= c.size(); ++k) {
            const Point to = k < c.size() ? c[k].at : edges[i].b;
            if (to.x == from.x && to.y == from.y) continue;
            const double mx = (static_cast<double>(from.x) + to.x) / 2, my = (static_cast<double>(from.y) + to.y) / 2;
            const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
            const double eps =
                std::min(length / 4, std::max(1e-3 * tolerance, 1e-6 * (1 + std::fabs(mx) + std::fabs(my))));
            const double nx = -dy / length * eps, ny = dx / length * eps;  // towards the left
            const bool leftIn =
                InResult(op, Winding(edges, 0, mx + nx, my + ny) != 0, Winding(edges, 1, mx + nx, my + ny) != 0);
            const bool rightIn =
                InResult(op, Winding(edges, 0, mx - nx, my - ny) != 0, Winding(edges, 1, mx - nx, my - ny) != 0);
            if (leftIn != rightIn) kept.push_back(leftIn ? Edge{from, to, 0} : Edge{to, from, 0});
            from = to;
        }
    }
    // Pieces where both paths run together come twice.
    std::sort(kept.begin(), kept.end(), [](const Edge& x, const Edge& y) {
        return Key(x.a) != Key(y.a) ? Key(x.a) < Key(y.a) : Key(x.b) < Key(y.b);
    });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const Edge& x, const Edge& y) { return Key(x.a) == Key(y.a) && Key(x.b) == Key(y.b); }),
               kept.end());

    // Joined into contours, end to start.
    std::unordered_multimap<uint64_t, size_t> starting;
    for (size_t i = 0; i < kept.size(); ++i) starting.emplace(Key(kept[i].a), i);
    std::vector<bool> used(kept.size(), false);
    for (size_t first = 0; first < kept.size(); ++first) {
        if (used[first]) continue;
        used[first] = true;
        out.MoveTo(kept[first].a);
        Point at = kept[first].b;
        const uint64_t home = Key(kept[first].a);
        while (Key(at) != home) {
            out.LineTo(at);
            size_t next = kept.size();
            for (auto [it, end] = starting.equal_range(Key(at)); it != end; ++it)
                if (!used[it->second]) {
                    next = it->second;
                    break;
                }
            if (next == kept.size()) break;  // an open end (rounding): closed where it stops
            used[next] = true;
            at = kept[next].b;
        }
        out.Close();
    }
    return true;
}

}  // namespace movie
