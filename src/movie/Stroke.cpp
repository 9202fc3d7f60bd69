// Stroke outlines (see Stroke.h).
//
// Each contour is flattened, cleared of repeated points, and offset by half the
// width on both sides. An open contour becomes one closed polygon: the left side
// forwards, the end cap, the right side backwards, the start cap. A closed contour
// becomes two polygons, the left side and the reversed right side, so that the
// band between them has winding +-1 and the inside 0. At each vertex the outer
// side gets the join (miter within the limit, else bevel; round; bevel), the inner
// side the point where both offset lines cross, or, when that point lies more than
// half a neighbouring segment back (sharp turns, short segments), a detour through the
// vertex itself, which keeps every covered point at winding >= 1 for non-zero.
// Vertices inside a flattened curve are joined round whatever the style says: the
// offset of a smooth curve is round at every point.
#include "movie/Stroke.h"

#include "movie/Flatten.h"
#include "movie/Scratch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace movie {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kMaxArcSegments = 256;

struct Vertex {
    Point p;
    bool smooth;  // inside a flattened curve
};

Point Left(Point d) { return {-d.y, d.x}; }  // d turned a quarter towards +90 degrees

bool SamePoint(Point a, Point b) {
    const float eps = 1e-6f * (1 + std::fabs(a.x) + std::fabs(a.y));
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

// Direction and length of each segment from pts[i] to the next point (to the first
// for the last one of a closed contour): each is figured once, not at both its ends
// and on both sides.
struct Segment {
    Point d;
    float length;
};

// What a stroke is built in, kept from one stroke to the next: growing fresh vectors
// point by point took dozens of allocations per stroke, every frame a stroke moves.
struct StrokeScratch {
    std::vector<Vertex> contour, pts;
    std::vector<Point> flat;
    std::vector<Segment> segments;
    Path out;
};

StrokeScratch& ThreadStrokeScratch() {
    thread_local StrokeScratch scratch;
    return scratch;
}

// The angle step that keeps an arc's chords within the tolerance, for a stroke of
// half width `hw`.
float ArcStep(float hw, float tolerance) {
    tolerance = tolerance > 0 && std::isfinite(tolerance) ? tolerance : hw * 0.01f;
    tolerance = std::max(tolerance, hw * 1e-4f);
    const float ratio = 1 - std::min(tolerance / hw, 1.0f);
    return std::max(2 * std::acos(ratio), 2 * kPi / kMaxArcSegments);
}

// The chords of an arc of `sweep` radians at that step, as Stroker::Arc makes them.
size_t ArcChords(float sweep, float step) {
    const float n = std::ceil(std::fabs(sweep) / step);
    return n >= 1 ? static_cast<size_t>(std::min(n, static_cast<float>(kMaxArcSegments))) : 1;
}

class Stroker {
public:
    Stroker(const StrokeStyle& style, float tolerance, StrokeScratch& scratch)
        : m_style(style), m_segments(scratch.segments), m_pts(scratch.pts), m_out(scratch.out) {
        m_out.Clear();
        m_hw = style.width * 0.5f;
        m_arcStep = ArcStep(m_hw, tolerance);
        m_cosArcStep = std::cos(m_arcStep);
        const float limit = std::max(style.miterLimit, 1.0f);
        m_miterCosLimit = 2 / (limit * limit) - 1;  // miter while dot(dIn, dOut) >= this
    }

    void StrokeContour(std::vector<Vertex>& v, bool closed) {
        // Repeated points say nothing about direction; drop them.
        std::vector<Vertex>& pts = m_pts;
        pts.clear();
        for (const Vertex& q : v)
            if (pts.empty() || !SamePoint(pts.back().p, q.p)) pts.push_back(q);
        if (closed && pts.size() > 1 && SamePoint(pts.back().p, pts.front().p)) pts.pop_back();
        // A lone point with no segment at all (a path of one vertex) is not stroked; a
        // segment of zero length is, as a dot.
        if (pts.size() == 1 && v.size() > 1) return DrawDot(pts[0].p);
        if (pts.size() < 2) return;
        if (closed)
            StrokeClosed(pts);
        else
            StrokeOpen(pts);
    }

    Path Take() { return m_out; }  // a copy of the right size; the scratch keeps its room

private:
    void DrawDot(Point p) {
        if (m_style.cap == LineCap::Round) {
            const int n = std::max(static_cast<int>(ArcChords(2 * kPi, m_arcStep)), 8);
            m_out.MoveTo(p + Point{m_hw, 0});
            for (int i = 1; i < n; ++i) {
                const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
                m_out.LineTo(p + Point{std::cos(a), std::sin(a)} * m_hw);
            }
            m_out.Close();
        } else if (m_style.cap == LineCap::Square) {
            m_out.MoveTo(p + Point{-m_hw, -m_hw});
            m_out.LineTo(p + Point{m_hw, -m_hw});
            m_out.LineTo(p + Point{m_hw, m_hw});
            m_out.LineTo(p + Point{-m_hw, m_hw});
            m_out.Close();
        }
    }

    void Measure(const std::vector<Vertex>& pts, bool closed) {
        const size_t n = pts.size(), count = closed ? n : n - 1;
        m_segments.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const Point v = pts[(i + 1) % n].p - pts[i].p;
            const float len = Length(v);
            m_segments[i] = {len > 0 ? v * (1.0f / len) : Point{1, 0}, len};
        }
    }

    void StrokeOpen(const std::vector<Vertex>& pts) {
        const size_t n = pts.size();
        Measure(pts, false);
        const std::vector<Segment>& s = m_segments;
        const Point d0 = s[0].d;
        m_out.MoveTo(pts[0].p + Left(d0) * m_hw);
        for (size_t i = 1; i + 1 < n; ++i) Join(pts[i].p, s[i - 1], s[i], pts[i].smooth);
        const Point dn = s[n - 2].d;
        m_out.LineTo(pts[n - 1].p + Left(dn) * m_hw);
        Cap(pts[n - 1].p, dn);
        for (size_t i = n - 2; i >= 1; --i) Join(pts[i].p, Reversed(s[i]), Reversed(s[i - 1]), pts[i].smooth);
        m_out.LineTo(pts[0].p - Left(d0) * m_hw);
        Cap(pts[0].p, d0 * -1.0f);
        m_out.Close();
    }

    void StrokeClosed(const std::vector<Vertex>& pts) {
        const size_t n = pts.size();
        Measure(pts, true);
        const std::vector<Segment>& s = m_segments;
        // Left side, starting on the first segment so that every vertex gets its join.
        m_out.MoveTo(pts[0].p + Left(s[0].d) * m_hw);
        for (size_t i = 1; i <= n; ++i) Join(pts[i % n].p, s[i - 1], s[i % n], pts[i % n].smooth);
        m_out.Close();
        // Right side: the contour walked backwards, its left is our right.
        m_out.MoveTo(pts[0].p + Left(Reversed(s[n - 1]).d) * m_hw);
        for (size_t k = 1; k <= n; ++k) {
            const size_t i = (n - k) % n;
            Join(pts[i].p, Reversed(s[i]), Reversed(s[(i + n - 1) % n]), pts[i].smooth);
        }
        m_out.Close();
    }

    static Segment Reversed(const Segment& s) { return {s.d * -1.0f, s.length}; }

    // Join at `pivot` between the segment coming in and the one going out, on the left
    // side; the pen is somewhere on the incoming segment's left offset line.
    void Join(Point pivot, const Segment& in, const Segment& out, bool smooth) {
        const Point dIn = in.d, dOut = out.d;
        const Point a = Left(dIn) * m_hw, b = Left(dOut) * m_hw;
        const float cross = Cross(dIn, dOut), dot = Dot(dIn, dOut);
        if (std::fabs(cross) < 1e-6f && dot > 0) {  // straight on
            m_out.LineTo(pivot + a);
            return;
        }
        if (cross > 0 && dot > -0.9999f) {
            // Turning left: the left side is inside the turn.
            // How far back along each segment the offset lines cross; half a segment at
            // most, so that the crossings of both its ends never pass each other.
            const float back = m_hw * cross / (1 + dot);
            if (2 * back <= in.length && 2 * back <= out.length) {
                m_out.LineTo(pivot + (a + b) * (1 / (1 + dot)));
            } else {
                m_out.LineTo(pivot + a);
                m_out.LineTo(pivot);
                m_out.LineTo(pivot + b);
            }
            return;
        }
        m_out.LineTo(pivot + a);
        const LineJoin join = smooth ? LineJoin::Round : m_style.join;
        if (join == LineJoin::Round) {
            // Clockwise (negative) sweep round the outside; a reversal sweeps through dIn.
            // A turn within one arc step (most vertices of a flattened curve) adds no
            // point between a and b.
            if (cross <= 0 && dot >= m_cosArcStep) {
                m_out.LineTo(pivot + b);
                return;
            }
            float sweep = std::atan2(Cross(a, b), Dot(a, b));
            if (sweep > 0) sweep -= 2 * kPi;
            Arc(pivot, a, sweep);
        } else if (join == LineJoin::Miter && dot >= m_miterCosLimit && dot > -0.9999f) {
            m_out.LineTo(pivot + (a + b) * (1 / (1 + dot)));
        }
        m_out.LineTo(pivot + b);
    }

    // From pivot + from, `sweep` radians round pivot (the end point itself not added).
    void Arc(Point pivot, Point from, float sweep) {
        const int n = static_cast<int>(ArcChords(sweep, m_arcStep));
        const float step = sweep / static_cast<float>(n);
        const float c = std::cos(step), s = std::sin(step);
        Point v = from;
        for (int i = 1; i < n; ++i) {
            v = {v.x * c - v.y * s, v.x * s + v.y * c};
            m_out.LineTo(pivot + v);
        }
    }

    // Cap at the end p of a segment heading d: from p + left to p - left.
    void Cap(Point p, Point d) {
        const Point a = Left(d) * m_hw;
        if (m_style.cap == LineCap::Round) {
            Arc(p, a, -kPi);
        } else if (m_style.cap == LineCap::Square) {
            const Point ext = d * m_hw;
            m_out.LineTo(p + a + ext);
            m_out.LineTo(p - a + ext);
        }
        m_out.LineTo(p - a);
    }

    StrokeStyle m_style;
    float m_hw = 0.5f;
    float m_arcStep = 0.1f;
    float m_cosArcStep = 1;
    float m_miterCosLimit = -1;
    std::vector<Segment>& m_segments;
    std::vector<Vertex>& m_pts;
    Path& m_out;
};

// Walks the path contour by contour: end(closed) after each contour, begin(p) at its
// start, line(p) and cubic(from, c1, c2, to) along it.
template <class Begin, class Line, class Cubic, class End>
void WalkContours(const Path& path, Begin&& begin, Line&& line, Cubic&& cubic, End&& end) {
    const auto& pts = path.Points();
    size_t pi = 0;
    Point last{};
    bool open = false;
    for (Path::Verb v : path.Verbs()) {
        switch (v) {
        case Path::Verb::Move:
            if (open) end(false);
            open = true;
            last = pts[pi++];
            begin(last);
            break;
        case Path::Verb::Line:
            last = pts[pi++];
            line(last);
            break;
        case Path::Verb::Cubic:
            cubic(last, pts[pi], pts[pi + 1], pts[pi + 2]);
            last = pts[pi + 2];
            pi += 3;
            break;
        case Path::Verb::Close:
            if (open) end(true);
            open = false;
            break;
        }
    }
    if (open) end(false);
}

}  // namespace

size_t StrokeOutlineBound(const Path& path, const StrokeStyle& style, float tolerance) {
    if (!(style.width > 0) || !std::isfinite(style.width)) return 0;
    const float step = ArcStep(style.width * 0.5f, tolerance);
    const float flattenTolerance = tolerance > 0 && std::isfinite(tolerance) ? tolerance : style.width * 0.005f;
    const size_t half = ArcChords(kPi, step), whole = std::max<size_t>(ArcChords(2 * kPi, step), 8);
    const size_t joinArc = style.join == LineJoin::Round ? half : 0;
    const size_t caps = style.cap == LineCap::Round ? 2 * (half + 2) : 8;
    const size_t dot = style.cap == LineCap::Round ? whole + 1 : 6;
    size_t total = 0;
    // One contour: both sides' offsets and joins (at most three points a vertex and side),
    // the arcs of round corners, the round joins inside a curve (its tangent turns a
    // whole turn at most) and the caps; or a dot, when all its points are one.
    size_t vertices = 0, corners = 0, curves = 0;
    WalkContours(
        path, [&](Point) { vertices = corners = 1, curves = 0; },
        [&](Point) {
            ++vertices;
            ++corners;
        },
        [&](Point from, Point c1, Point c2, Point to) {
            vertices += static_cast<size_t>(CubicSegmentCount(from, c1, c2, to, flattenTolerance));
            ++corners;
            ++curves;
        },
        [&](bool closed) {
            // The ends of an open contour have caps, not joins.
            const size_t joins = closed ? corners : corners - std::min<size_t>(corners, 2);
            total += std::max(6 * vertices + joins * joinArc + curves * whole + (closed ? 0 : caps), dot);
        });
    return total;
}

Path StrokeOutline(const Path& path, const StrokeStyle& style, float tolerance) {
    if (!(style.width > 0) || !std::isfinite(style.width)) return {};
    StrokeScratch& scratch = ThreadStrokeScratch();
    Stroker stroker(style, tolerance, scratch);
    const float flattenTolerance = tolerance > 0 && std::isfinite(tolerance) ? tolerance : style.width * 0.005f;
    std::vector<Vertex>& contour = scratch.contour;
    std::vector<Point>& flat = scratch.flat;
    contour.clear();
    WalkContours(
        path,
        [&](Point p) {
            contour.push_back({p, false});
        },
        [&](Point p) {
            contour.push_back({p, false});
        },
        [&](Point from, Point c1, Point c2, Point to) {
            flat.clear();
            FlattenCubic(from, c1, c2, to, flattenTolerance, flat);
            for (size_t i = 0; i < flat.size(); ++i) contour.push_back({flat[i], i + 1 < flat.size()});
        },
        [&](bool closed) {
            stroker.StrokeContour(contour, closed);
            contour.clear();
        });
    Path stroke = stroker.Take();
    LetGoIfLarge(contour);
    LetGoIfLarge(flat);
    LetGoIfLarge(scratch.pts);
    LetGoIfLarge(scratch.segments);
    LetGoIfLarge(scratch.out);
    return stroke;
}

}  // namespace movie
