// Arc-length measurement and trimming (see Trim.h).
//
// A cubic's length comes from 64 chords; the cumulative chord lengths double as a
// table from arc length back to the curve parameter, so a piece of a curve is cut
// out by de Casteljau at parameters found by interpolating in that table.
#include "movie/Trim.h"

#include "movie/Flatten.h"

#include <algorithm>
#include <cmath>

namespace movie {

namespace {
// Each cubic owns kTableSteps + 1 consecutive floats in m_tables: a leading 0, then the length
// reached after each chord. The constructor writes that layout and SegmentT reads it back, so both
// depend on this one number.
constexpr int kTableSteps = 64;

// The part of a cubic between parameters t0 <= t1.
void SubCubic(const Point p[4], float t0, float t1, Point out[4]) {
    // Split at t1, keep the left half; split that at t0 / t1, keep the right half.
    const auto split = [](const Point q[4], float t, Point left[4], Point right[4]) {
        const Point ab = Lerp(q[0], q[1], t), bc = Lerp(q[1], q[2], t), cd = Lerp(q[2], q[3], t);
        const Point abc = Lerp(ab, bc, t), bcd = Lerp(bc, cd, t), mid = Lerp(abc, bcd, t);
        if (left) {
            left[0] = q[0];
            left[1] = ab;
            left[2] = abc;
            left[3] = mid;
        }
        if (right) {
            right[0] = mid;
            right[1] = bcd;
            right[2] = cd;
            right[3] = q[3];
        }
    };
    // Splitting at t1 first rescales the parameter, hence the division below. For t0 = 0.25 and t1
    // = 0.5, the left half runs 0..1 over the old 0..0.5, so the old 0.25 now sits at 0.25 / 0.5 =
    // 0.5.
    Point left[4];
    if (t1 < 1)
        split(p, t1, left, nullptr);
    else
        std::copy(p, p + 4, left);
    // With t0 at 0 there is nothing to cut off in front, and testing t1 keeps 0 / 0 out of the
    // split.
    if (t0 > 0 && t1 > 0)
        split(left, t0 / t1, nullptr, out);
    else
        std::copy(left, left + 4, out);
}

// The curve's derivative, not normalised; PointAndTangent scales it to unit length.
Point CubicTangent(const Point p[4], float t) {
    const float u = 1 - t;
    Point d = (p[1] - p[0]) * (3 * u * u) + (p[2] - p[1]) * (6 * u * t) + (p[3] - p[2]) * (3 * t * t);
    if (Length(d) == 0) d = p[3] - p[0];  // coincident control points at this end
    return d;
}
}  // namespace

// Walks the verbs once, keeping a contour's segments next to each other and giving each segment
// the contour's length so far as its start. The path has to open with a Move, because the other
// verbs write to m_contours.back().
PathMeasure::PathMeasure(const Path& path) {
    const auto& pts = path.Points();
    size_t pi = 0;
    Point start, last;
    for (Path::Verb v : path.Verbs()) {
        switch (v) {
        case Path::Verb::Move:
            start = last = pts[pi++];
            // A Move with nothing after it leaves a contour with count 0, which AppendContour and
            // PointAndTangent test for.
            m_contours.push_back({static_cast<int>(m_segments.size()), 0, 0, false});
            break;
        case Path::Verb::Line: {
            const Point q = pts[pi++];
            Contour& c = m_contours.back();
            m_segments.push_back({false, {last, last, q, q}, c.length, Distance(last, q), -1});
            c.length += m_segments.back().length;
            ++c.count;
            last = q;
            break;
        }
        case Path::Verb::Cubic: {
            Segment s{true, {last, pts[pi], pts[pi + 1], pts[pi + 2]}, 0, 0, static_cast<int>(m_tables.size())};
            pi += 3;
            float len = 0;
            Point prev = s.p[0];
            m_tables.push_back(0);
            for (int i = 1; i <= kTableSteps; ++i) {
                const Point q = EvalCubic(s.p[0], s.p[1], s.p[2], s.p[3], static_cast<float>(i) / kTableSteps);
                len += Distance(prev, q);
                m_tables.push_back(len);
                prev = q;
            }
            Contour& c = m_contours.back();
            s.start = c.length;
            s.length = len;
            m_segments.push_back(s);
            c.length += len;
            ++c.count;
            last = s.p[3];
            break;
        }
        case Path::Verb::Close: {
            Contour& c = m_contours.back();
            // Three lines round a square and a Close give a fourth segment here. When the pen is
            // already back at the start, no zero-length segment is added.
            if (!(last == start)) {
                m_segments.push_back({false, {last, last, start, start}, c.length, Distance(last, start), -1});
                c.length += m_segments.back().length;
                ++c.count;
            }
            c.closed = true;
            last = start;
            break;
        }
        }
    }
    for (const Contour& c : m_contours) m_total += c.length;
}

float PathMeasure::ContourLength(int contour) const { return m_contours[contour].length; }
bool PathMeasure::ContourClosed(int contour) const { return m_contours[contour].closed; }

float PathMeasure::SegmentT(const Segment& seg, float s) const {
    // Keeps a zero length out of the division below.
    if (!(seg.length > 0)) return 0;
    if (!seg.cubic) return std::clamp(s / seg.length, 0.0f, 1.0f);
    const float* table = m_tables.data() + seg.table;
    const float* hit = std::lower_bound(table, table + kTableSteps + 1, s);
    // The search gives index 0 for s = 0 and 65 for s past the end; clamping to 1..64 keeps both i
    // - 1 and i inside the table.
    const int i = std::clamp(static_cast<int>(hit - table), 1, kTableSteps);
    const float a = table[i - 1], b = table[i];
    // Two equal entries, from a stretch where the curve stands still, would divide by zero.
    // Example: s halfway between entries 15 and 16 gives i = 16, f = 0.5 and t = 15.5 / 64.
    const float f = b > a ? std::clamp((s - a) / (b - a), 0.0f, 1.0f) : 0;
    return (static_cast<float>(i - 1) + f) / kTableSteps;
}

void PathMeasure::AddSegment(Path& out, const Segment& seg, float t0, float t1) const {
    // A line needs no t0: Extract or the segment before has already put the pen at the piece's
    // start.
    if (!seg.cubic) {
        out.LineTo(Lerp(seg.p[0], seg.p[3], t1));
        return;
    }
    Point q[4];
    SubCubic(seg.p, t0, t1, q);
    out.CubicTo(q[1], q[2], q[3]);
}

void PathMeasure::Extract(int contour, float from, float to, Path& out, bool moveTo) const {
    const Contour& c = m_contours[contour];
    from = std::clamp(from, 0.0f, c.length);
    to = std::clamp(to, 0.0f, c.length);
    if (!(from <= to)) return;
    Point p, t;
    PointAndTangent(contour, from, p, t);
    // An empty output gets a MoveTo even when continuing, since a path must open with one.
    if (moveTo || out.Empty())
        out.MoveTo(p);
    else if (!(out.Points().back() == p))
        out.LineTo(p);
    if (from == to) return;  // a lone point; dashes turn it into a dot themselves
    for (int i = c.first; i < c.first + c.count; ++i) {
        const Segment& seg = m_segments[i];
        const float s0 = seg.start, s1 = seg.start + seg.length;
        // Segments that merely touch the range at one end are skipped. For 5..12 over segments
        // 0..10 and 10..20, the first gives a = 5, b = 10 and the second a = 0, b = 2.
        if (s1 <= from || s0 >= to) continue;
        const float a = std::max(from, s0) - s0, b = std::min(to, s1) - s0;
        if (b > a) AddSegment(out, seg, SegmentT(seg, a), SegmentT(seg, b));
    }
}

void PathMeasure::AppendContour(int contour, Path& out) const {
    const Contour& c = m_contours[contour];
    if (c.count == 0) return;
    out.MoveTo(m_segments[c.first].p[0]);
    const int last = c.first + c.count - 1;
    for (int i = c.first; i <= last; ++i) {
        // The closing line is the Close itself.
        if (c.closed && i == last && !m_segments[i].cubic) break;
        AddSegment(out, m_segments[i], 0, 1);
    }
    if (c.closed) out.Close();
}

void PathMeasure::PointAndTangent(int contour, float distance, Point& point, Point& tangent) const {
    const Contour& c = m_contours[contour];
    point = {};
    tangent = {1, 0};
    if (c.count == 0) return;
    distance = std::clamp(distance, 0.0f, c.length);
    // Stops at the first segment whose end reaches the distance, so a distance exactly on a corner
    // gives the end of the incoming segment and its direction.
    int i = c.first;
    while (i + 1 < c.first + c.count && m_segments[i].start + m_segments[i].length < distance) ++i;
    // Prefer a segment with some length for the direction.
    const Segment& seg = m_segments[i];
    const float t = SegmentT(seg, distance - seg.start);
    Point d;
    if (seg.cubic) {
        point = EvalCubic(seg.p[0], seg.p[1], seg.p[2], seg.p[3], t);
        d = CubicTangent(seg.p, t);
    } else {
        point = Lerp(seg.p[0], seg.p[3], t);
        d = seg.p[3] - seg.p[0];
    }
    // Qualified because the member Length() hides the free function here. If the direction is
    // still zero, the tangent stays at {1, 0}.
    const float len = movie::Length(d);
    if (len > 0) tangent = d * (1 / len);
}

float PathLength(const Path& path) { return PathMeasure(path).Length(); }

Path TrimPath(const Path& path, float start, float end) {
    // std::clamp would let a NaN through, so non-finite fractions become 0 first.
    start = std::clamp(std::isfinite(start) ? start : 0.0f, 0.0f, 1.0f);
    end = std::clamp(std::isfinite(end) ? end : 0.0f, 0.0f, 1.0f);
    // Compared after clamping: 1.2 and 1.5 both become 1 and give an empty path.
    if (start == end) return {};
    if (start == 0 && end == 1) return path;
    const PathMeasure m(path);
    const float total = m.Length();
    Path out;
    if (!(total > 0)) return out;
    // Appends [a, b] of the whole path (in arc length), contour by contour.
    const auto range = [&](float a, float b, bool continueFirst) {
        // Shifts the range into each contour's own lengths. With contours of 10 and 30, the range
        // 5..20 becomes 5..10 of the first and 0..10 of the second.
        float offset = 0;
        for (int i = 0; i < m.ContourCount(); ++i) {
            const float len = m.ContourLength(i);
            const float from = std::max(a, offset) - offset, to = std::min(b, offset + len) - offset;
            if (from < to) {
                // A closed contour covered whole keeps its Close this way; Extract would leave it
                // open. When continuing, Extract is needed to join the piece to the pen.
                if (from == 0 && to == len && m.ContourClosed(i) && !continueFirst)
                    m.AppendContour(i, out);
                else
                    m.Extract(i, from, to, out, !continueFirst);
            }
            continueFirst = false;
            offset += len;
        }
    };
    if (start < end) {
        range(start * total, end * total, false);
    } else {
        // For start 0.75, end 0.25 and a total of 40, this appends 30..40 and the second call
        // 0..10.
        range(start * total, total, false);
        // One closed contour: the piece runs on over its start point.
        const bool continuous = m.ContourCount() == 1 && m.ContourClosed(0) && !out.Empty();
        // With start at 1 the first call adds nothing, so there is no piece to continue and this
        // one begins with its own MoveTo.
        range(0, end * total, continuous);
    }
    return out;
}

}  // namespace movie
