// Outlines (see Rasterizer.h): a path turned into device-space line edges, once, with
// what the scan converter may take a shortcut for (a solid rectangle, a rectangle ring),
// and a hit test.
#include "movie/Rasterizer.h"

#include "movie/Flatten.h"
#include "movie/Scratch.h"

#include <algorithm>
#include <cmath>

namespace movie {

namespace {
constexpr float kMaxCoord = 4194304.0f;  // 2^22 pixels: far outside any target
// Where an outline's edges and a curve's points are gathered before the outline takes
// its edges in one allocation of the right size: growing each outline's own vector took
// a handful of allocations per path, every frame a path moves.
struct BuildScratch {
    std::vector<Edge> edges;
    std::vector<Point> flat;
};

BuildScratch& ThreadBuildScratch() {
    thread_local BuildScratch scratch;
    return scratch;
}

// An outline made of vertical edges only, on two columns, one going down and one up,
// each column's edges joined end to end over the same rows, is a rectangle with winding
// 1 inside and 0 outside: the pixels wholly inside it get coverage 1 exactly (whole
// rows and whole columns add up without rounding). Returns whether it is one, and in
// `inner` those pixels (possibly none).
bool SolidRectangle(const std::vector<Edge>& edges, IntRect& inner) {
    constexpr size_t kMaxEdges = 8;
    inner = {};
    if (edges.size() < 2 || edges.size() > kMaxEdges) return false;
    const float xa = edges[0].x0;
    float xb = xa;
    for (const Edge& e : edges) {
        if (e.x0 != e.x1) return false;
        if (e.x0 != xa) {
            if (xb != xa && e.x0 != xb) return false;
            xb = e.x0;
        }
    }
    if (xb == xa) return false;
    // Per column: one direction, and the rows covered once without gaps.
    float span[2][2];
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? xa : xb;
        Edge column[kMaxEdges]{};
        size_t n = 0;
        for (const Edge& e : edges) {
            if (e.x0 != x) continue;
            size_t k = n++;  // kept sorted by y0
            for (; k > 0 && column[k - 1].y0 > e.y0; --k) column[k] = column[k - 1];
            column[k] = e;
        }
        if (n == 0) return false;
        for (size_t i = 1; i < n; ++i)
            if (column[i].dir != column[0].dir || column[i].y0 != column[i - 1].y1) return false;
        span[side][0] = column[0].y0;
        span[side][1] = column[n - 1].y1;
        if (side == 1 && column[0].dir == edges[0].dir) return false;
    }
    if (span[0][0] != span[1][0] || span[0][1] != span[1][1]) return false;
    const float left = std::min(xa, xb), right = std::max(xa, xb);
    inner = {static_cast<int>(std::ceil(left)), static_cast<int>(std::ceil(span[0][0])),
             static_cast<int>(std::floor(right)), static_cast<int>(std::floor(span[0][1]))};
    if (inner.Empty()) inner = {};
    return true;
}

// The rows that the edges at column x cover, added up with their directions (a stroke
// may run down and back up over a few rows at a corner): [top, bottom) and the way they
// go, when the sum is that way there and nothing elsewhere. False when it is not so.
bool ColumnSpan(const std::vector<Edge>& edges, float x, float& top, float& bottom, float& dir) {
    constexpr size_t kMaxEdges = 16;
    float ys[2 * kMaxEdges];
    size_t n = 0;
    for (const Edge& e : edges) {
        if (e.x0 != x) continue;
        if (n == 2 * kMaxEdges) return false;
        ys[n++] = e.y0;
        ys[n++] = e.y1;
    }
    if (n == 0) return false;
    std::sort(ys, ys + n);
    n = static_cast<size_t>(std::unique(ys, ys + n) - ys);
    bool found = false, ended = false;
    for (size_t i = 0; i + 1 < n; ++i) {
        float sum = 0;
        for (const Edge& e : edges)
            if (e.x0 == x && e.y0 <= ys[i] && e.y1 >= ys[i + 1]) sum += e.dir;
        if (sum == 0) {
            ended = found;
            continue;
        }
        if (ended || (sum != 1 && sum != -1) || (found && sum != dir)) return false;
        if (!found) top = ys[i];
        found = true;
        dir = sum;
        bottom = ys[i + 1];
    }
    return found;
}

// Vertical edges on four columns: the outer two one rectangle, the inner two another
// inside it, going the other way round, so that the winding is 1 between them and 0
// inside the inner one (a stroked rectangle). Returns whether it is one, with both.
bool RectangleRing(const std::vector<Edge>& edges, Rect& outer, Rect& hole) {
    constexpr size_t kMaxEdges = 16;
    if (edges.size() < 4 || edges.size() > kMaxEdges) return false;
    float xs[4];
    size_t n = 0;
    for (const Edge& e : edges) {
        if (e.x0 != e.x1) return false;
        if (std::find(xs, xs + n, e.x0) != xs + n) continue;
        if (n == 4) return false;
        xs[n++] = e.x0;
    }
    if (n != 4) return false;
    std::sort(xs, xs + 4);
    float top[4], bottom[4], dir[4];
    for (size_t i = 0; i < 4; ++i)
        if (!ColumnSpan(edges, xs[i], top[i], bottom[i], dir[i])) return false;
    if (top[0] != top[3] || bottom[0] != bottom[3] || dir[0] == dir[3]) return false;
    if (top[1] != top[2] || bottom[1] != bottom[2] || dir[1] == dir[2] || dir[1] != dir[3]) return false;
    if (top[1] < top[0] || bottom[1] > bottom[0]) return false;
    outer = {xs[0], top[0], xs[3], bottom[0]};
    hole = {xs[1], top[1], xs[2], bottom[1]};
    return true;
}

bool ControlBoxOutside(const Point* p, const IntRect& clip) {
    const auto all = [p](auto test) { return test(p[0]) && test(p[1]) && test(p[2]) && test(p[3]); };
    const float l = static_cast<float>(clip.left), t = static_cast<float>(clip.top);
    const float r = static_cast<float>(clip.right), b = static_cast<float>(clip.bottom);
    return all([l](Point q) { return q.x <= l; }) || all([r](Point q) { return q.x >= r; }) ||
           all([t](Point q) { return q.y <= t; }) || all([b](Point q) { return q.y >= b; });
}
}  // namespace

// Turns a path into edges: transform, reject non-finite input, clamp, flatten.
class OutlineBuilder {
public:
    OutlineBuilder(Outline& outline, const Matrix& m, float tolerance, const IntRect* clip)
        : m_out(outline), m_matrix(m), m_tolerance(tolerance > 0.01f ? tolerance : 0.01f), m_clip(clip),
          m_scratch(ThreadBuildScratch()), m_edges(m_scratch.edges) {
        if (!(tolerance > 0)) m_tolerance = 0.2f;  // NaN or non-positive
        m_edges.clear();
    }

    void Add(const Path& path) {
        const auto& pts = path.Points();
        size_t pi = 0;
        bool open = false;
        for (Path::Verb v : path.Verbs()) {
            switch (v) {
            case Path::Verb::Move:
                if (open) AddEdge(m_last, m_start);
                m_start = m_last = Device(pts[pi++]);
                open = true;
                break;
            case Path::Verb::Line: {
                const Point q = Device(pts[pi++]);
                AddEdge(m_last, q);
                m_last = q;
                break;
            }
            case Path::Verb::Cubic:
                AddCubic(Device(pts[pi]), Device(pts[pi + 1]), Device(pts[pi + 2]));
                pi += 3;
                break;
            case Path::Verb::Close:
                if (open) AddEdge(m_last, m_start);
                m_last = m_start;
                open = false;
                break;
            }
        }
        if (open) AddEdge(m_last, m_start);
        if (m_bad) {
            m_edges.clear();
            m_out.m_bounds = {};
        }
        m_out.m_edges.assign(m_edges.begin(), m_edges.end());
        LetGoIfLarge(m_edges);
        LetGoIfLarge(m_scratch.flat);
        m_out.m_rectangle = SolidRectangle(m_out.m_edges, m_out.m_solid);
        if (!m_out.m_rectangle) {
            Rect outer;
            m_out.m_ring = RectangleRing(m_out.m_edges, outer, m_out.m_hole);
        }
    }

private:
    Point Device(Point p) {
        const Point q = m_matrix.Map(p);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
            m_bad = true;
            return {};
        }
        return {std::clamp(q.x, -kMaxCoord, kMaxCoord), std::clamp(q.y, -kMaxCoord, kMaxCoord)};
    }

    void AddCubic(Point c1, Point c2, Point end) {
        const Point ctrl[4] = {m_last, c1, c2, end};
        if (m_clip && ControlBoxOutside(ctrl, *m_clip)) {
            // Outside the clip only the end points matter (see the file comment).
            AddEdge(m_last, end);
        } else {
            std::vector<Point>& flat = m_scratch.flat;
            flat.clear();
            FlattenCubic(m_last, c1, c2, end, m_tolerance, flat);
            Point prev = m_last;
            for (Point q : flat) {
                AddEdge(prev, q);
                prev = q;
            }
        }
        m_last = end;
    }

    void AddEdge(Point a, Point b) {
        if (a.y == b.y || m_bad) return;
        Edge e = a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1.0f} : Edge{b.x, b.y, a.x, a.y, -1.0f};
        Rect& r = m_out.m_bounds;
        if (m_edges.empty()) r = {std::min(a.x, b.x), e.y0, std::max(a.x, b.x), e.y1};
        r.left = std::min(r.left, std::min(a.x, b.x));
        r.right = std::max(r.right, std::max(a.x, b.x));
        r.top = std::min(r.top, e.y0);
        r.bottom = std::max(r.bottom, e.y1);
        m_edges.push_back(e);
    }

    Outline& m_out;
    Matrix m_matrix;
    float m_tolerance;
    const IntRect* m_clip;
    Point m_start, m_last;
    bool m_bad = false;
    BuildScratch& m_scratch;
    std::vector<Edge>& m_edges;  // the scratch's, until the outline takes them
};

Outline Outline::Build(const Path& path, const Matrix& toDevice, float tolerance) {
    Outline o;
    OutlineBuilder(o, toDevice, tolerance, nullptr).Add(path);
    return o;
}

Outline Outline::Build(const Path& path, const Matrix& toDevice, float tolerance, const IntRect& clip) {
    Outline o;
    OutlineBuilder(o, toDevice, tolerance, &clip).Add(path);
    return o;
}

IntRect Outline::Bounds() const {
    if (m_edges.empty()) return {};
    // A zero-width outline still needs its column for the bounds to be non-empty.
    Rect r = m_bounds;
    if (!(r.right > r.left)) r.right = r.left + 1;
    return RoundOut(r);
}

bool Outline::Contains(Point p, FillRule rule) const {
    int winding = 0;
    for (const Edge& e : m_edges) {
        if (p.y < e.y0 || p.y >= e.y1) continue;
        const float x = e.x0 + (p.y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
        if (x > p.x) winding += e.dir > 0 ? 1 : -1;
    }
    return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
}

}  // namespace movie
