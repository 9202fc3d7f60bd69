// Shape geometry at one instant (see ShapeBuild.h).
#include "movie/ShapeBuild.h"

#include <algorithm>
#include <cmath>

#include "movie/Trim.h"

namespace movie {
namespace {

// The cubic's two handles are this fraction of the radius long, measured from the arc's ends along
// the tangents, so a radius of 100 gives handles of about 55.19.
constexpr float kKappa = 0.5519150244935105707435627f;  // cubic handle length of a quarter circle
constexpr float kPi = 3.14159265358979f;

// Takes both handles as absolute points and stores them relative to the vertex, the form
// RoundCorners and AppendToPath read. The three arrays grow together here, which keeps one index
// valid in all of them.
void AddVertex(BezierShape& s, Point v, Point inAbs, Point outAbs) {
    s.vertices.push_back(v);
    s.inTangents.push_back(inAbs - v);
    s.outTangents.push_back(outAbs - v);
}

void AddCorner(BezierShape& s, Point v) { AddVertex(s, v, v, v); }

// Clearing keeps the vectors' capacity, so a shape refilled every frame need not allocate again.
// The closed flag is left alone; callers set it themselves.
void Restart(BezierShape& s, size_t vertices) {  // empty, with room for `vertices`
    s.vertices.clear();
    s.inTangents.clear();
    s.outTangents.clear();
    s.vertices.reserve(vertices);
    s.inTangents.reserve(vertices);
    s.outTangents.reserve(vertices);
}

// The trim window as up to two fraction ranges of 0..1 (a window across 1 wraps round).
int TrimRanges(float startPercent, float endPercent, float offsetDegrees, float ranges[2][2]) {
    // The sign of fmod follows the offset, so -90 degrees gives -0.25 and becomes 0.75 after the
    // next line.
    float o = std::fmod(offsetDegrees, 360.0f) / 360.0f;
    if (o < 0) o += 1;
    float s = std::clamp(startPercent / 100.0f, 0.0f, 1.0f);
    float e = std::clamp(endPercent / 100.0f, 0.0f, 1.0f);
    if (s > e) std::swap(s, e);
    // Tested before the offset is added: a practically full window is the whole path wherever it
    // is rotated to, and must not be split at the seam.
    if (e - s >= 0.9999f) {
        ranges[0][0] = 0;
        ranges[0][1] = 1;
        return 1;
    }
    if (e - s <= 1e-5f) return 0;
    s += o;
    e += o;
    // Both ends are below 2 at most by the offset's one turn, so one subtraction brings the start
    // back into range. For 50 to 90 percent at 90 degrees, the window is 0.75 to 1.15; the start
    // stays and the code below splits it into 0.75..1 and 0..0.15.
    if (s >= 1) {
        s -= 1;
        e -= 1;
    }
    if (e <= 1) {
        ranges[0][0] = s;
        ranges[0][1] = e;
        return 1;
    }
    ranges[0][0] = s;
    ranges[0][1] = 1;
    ranges[1][0] = 0;
    ranges[1][1] = e - 1;
    return 2;
}

}  // namespace

// The vertex order matters beyond the outline, since trimming measures from the first vertex. Both
// directions start at the right side's upper end and reversed walks the other way round.
void RectShape(Point c, Point size, float roundness, bool reversed, BezierShape& s) {
    // Absolute sizes keep the upper bound of the clamp below from going under its lower bound of
    // 0.
    const float hw = std::fabs(size.x) / 2, hh = std::fabs(size.y) / 2;
    const float r = std::clamp(roundness, 0.0f, std::min(hw, hh));
    // Distance from the corner to a handle's end, not the handle's length: with r = 10 the handle
    // ends about 4.48 from the corner and is about 5.52 long.
    const float k = r * (1 - kKappa);
    s.closed = true;
    Restart(s, r <= 0 ? 4 : 8);
    const float l = c.x - hw, t = c.y - hh, rt = c.x + hw, b = c.y + hh;
    if (r <= 0) {
        if (!reversed) {
            for (Point p : {Point{rt, t}, Point{rt, b}, Point{l, b}, Point{l, t}}) AddCorner(s, p);
        } else {
            for (Point p : {Point{rt, t}, Point{l, t}, Point{l, b}, Point{rt, b}}) AddCorner(s, p);
        }
        return;
    }
    // Each corner is a pair of vertices with handles only on the side facing the arc; the zero
    // handles between pairs make the sides straight. Here the upper right arc is the closing
    // segment, while in the reversed order it is the first.
    if (!reversed) {
        AddVertex(s, {rt, t + r}, {rt, t + k}, {rt, t + r});
        AddVertex(s, {rt, b - r}, {rt, b - r}, {rt, b - k});
        AddVertex(s, {rt - r, b}, {rt - k, b}, {rt - r, b});
        AddVertex(s, {l + r, b}, {l + r, b}, {l + k, b});
        AddVertex(s, {l, b - r}, {l, b - k}, {l, b - r});
        AddVertex(s, {l, t + r}, {l, t + r}, {l, t + k});
        AddVertex(s, {l + r, t}, {l + k, t}, {l + r, t});
        AddVertex(s, {rt - r, t}, {rt - r, t}, {rt - k, t});
    } else {
        AddVertex(s, {rt, t + r}, {rt, t + r}, {rt, t + k});
        AddVertex(s, {rt - r, t}, {rt - k, t}, {rt - r, t});
        AddVertex(s, {l + r, t}, {l + r, t}, {l + k, t});
        AddVertex(s, {l, t + r}, {l, t + k}, {l, t + r});
        AddVertex(s, {l, b - r}, {l, b - r}, {l, b - k});
        AddVertex(s, {l + r, b}, {l + k, b}, {l + r, b});
        AddVertex(s, {rt - r, b}, {rt - r, b}, {rt - k, b});
        AddVertex(s, {rt, b - r}, {rt, b - k}, {rt, b - r});
    }
}

void EllipseShape(Point c, Point size, bool reversed, BezierShape& s) {
    const float rx = size.x / 2, ry = size.y / 2, kx = rx * kKappa, ky = ry * kKappa;
    // Mirrors only x, so both directions start at the top and pass the bottom third, with the side
    // points exchanged.
    const float d = reversed ? -1.0f : 1.0f;
    s.closed = true;
    Restart(s, 4);
    AddVertex(s, {c.x, c.y - ry}, {c.x - d * kx, c.y - ry}, {c.x + d * kx, c.y - ry});
    AddVertex(s, {c.x + d * rx, c.y}, {c.x + d * rx, c.y - ky}, {c.x + d * rx, c.y + ky});
    AddVertex(s, {c.x, c.y + ry}, {c.x + d * kx, c.y + ry}, {c.x - d * kx, c.y + ry});
    AddVertex(s, {c.x - d * rx, c.y}, {c.x - d * rx, c.y + ky}, {c.x - d * rx, c.y - ky});
}

void StarShape(bool polygon, Point c, float points, float rotation, float innerRadius, float outerRadius,
               float innerRoundness, float outerRoundness, bool reversed, BezierShape& s) {
    // Clamping comes before the cast because converting a float too large for int is undefined; it
    // also bounds the vertex count at 2000.
    const int n = static_cast<int>(std::clamp(std::floor(points), polygon ? 3.0f : 2.0f, 1000.0f));
    const int count = polygon ? n : n * 2;
    const float step = 2 * kPi / static_cast<float>(count);
    const float dir = reversed ? -1.0f : 1.0f;
    float angle = -kPi / 2 + rotation * kPi / 180;
    s.closed = true;
    Restart(s, static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const bool outer = polygon || i % 2 == 0;
        const float radius = outer ? outerRadius : innerRadius;
        const float round = (outer ? outerRoundness : innerRoundness) / 100;
        // Both divisors equal four times n, as a star's count is already doubled. Five points at
        // radius 100 give 628.3 / 20, about 31.4, as the handle length at 100 percent roundness.
        const float perimeter = 2 * kPi * radius / static_cast<float>(polygon ? count * 4 : count * 2);
        const float x = radius * std::cos(angle), y = radius * std::sin(angle);
        const float len = std::sqrt(x * x + y * y);
        // Unit tangent pointing back along the unreversed walk, hence added for the in handle and
        // subtracted for the out handle; dir flips both. A zero radius has no direction and gets
        // zero handles.
        const float tx = len > 0 ? y / len : 0, ty = len > 0 ? -x / len : 0;
        const float h = perimeter * round * dir;
        const Point v{c.x + x, c.y + y};
        AddVertex(s, v, {v.x + tx * h, v.y + ty * h}, {v.x - tx * h, v.y - ty * h});
        angle += step * dir;
    }
}

// Replaces each sharp corner by two vertices joined by a curve. Vertices with a handle, and the
// ends of an open shape, are copied unchanged, so the wrapped neighbour lookup only matters for
// closed shapes.
BezierShape RoundCorners(const BezierShape& shape, float radius) {
    if (radius <= 0 || shape.vertices.size() < 2) return shape;
    BezierShape out;
    out.closed = shape.closed;
    const size_t n = shape.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const Point v = shape.vertices[i];
        const bool sharp = shape.inTangents[i] == Point{} && shape.outTangents[i] == Point{};
        const bool endpoint = !shape.closed && (i == 0 || i == n - 1);
        if (!sharp || endpoint) {
            AddVertex(out, v, v + shape.inTangents[i], v + shape.outTangents[i]);
            continue;
        }
        const Point prev = shape.vertices[(i + n - 1) % n], next = shape.vertices[(i + 1) % n];
        const float dPrev = Distance(v, prev), dNext = Distance(v, next);
        // A cut takes at most half the distance to the neighbour, so cuts from both ends of a side
        // cannot overlap: radius 8 on a side of 10 cuts 5. A coincident neighbour gives 0 and
        // leaves the point at the corner.
        const float fPrev = dPrev > 0 ? std::min(dPrev / 2, radius) / dPrev : 0;
        const float fNext = dNext > 0 ? std::min(dNext / 2, radius) / dNext : 0;
        const Point a = v + (prev - v) * fPrev, b = v + (next - v) * fNext;
        AddVertex(out, a, a, a - (a - v) * kKappa);
        AddVertex(out, b, b - (b - v) * kKappa, b);
    }
    return out;
}

void AppendToPath(const BezierShape& shape, Path& out) {
    const size_t n = shape.vertices.size();
    if (n == 0) return;
    // Worst case for a closed shape: a move, n segments and a close make n + 2 verbs, and n cubics
    // plus the start make 3n + 1 points.
    out.ReserveMore(n + 2, 3 * n + 1);
    out.MoveTo(shape.vertices[0]);
    auto segment = [&](size_t from, size_t to) {
        const Point c1 = shape.vertices[from] + shape.outTangents[from];
        const Point c2 = shape.vertices[to] + shape.inTangents[to];
        if (c1 == shape.vertices[from] && c2 == shape.vertices[to])
            out.LineTo(shape.vertices[to]);
        else
            out.CubicTo(c1, c2, shape.vertices[to]);
    };
    for (size_t i = 1; i < n; ++i) segment(i - 1, i);
    if (shape.closed) {
        if (n > 1) segment(n - 1, 0);  // the closing segment may be a curve
        out.Close();
    }
}

// Treats the path as one length. A wrapped window such as 0.75..1 and 0..0.15 goes to TrimPath as
// 0.75 to 0.15.
Path TrimSimultaneously(const Path& path, float startPercent, float endPercent, float offsetDegrees) {
    float ranges[2][2];
    const int count = TrimRanges(startPercent, endPercent, offsetDegrees, ranges);
    if (count == 0) return {};
    if (count == 1 && ranges[0][0] <= 0 && ranges[0][1] >= 1) return path;
    if (count == 1) return TrimPath(path, ranges[0][0], ranges[0][1]);
    return TrimPath(path, ranges[0][0], ranges[1][1]);  // start > end wraps round
}

// Lays the paths end to end and cuts the window out of their total, returning one entry per length
// in the same order. Lengths 100 and 300 with a window of 20 to 50 percent cover 80 to 200, so the
// first keeps 0.8..1 and the second 0..0.333.
std::vector<TrimRange> PlanIndividualTrim(const std::vector<float>& lengths, float startPercent, float endPercent,
                                          float offsetDegrees) {
    float ranges[2][2];
    const int count = TrimRanges(startPercent, endPercent, offsetDegrees, ranges);
    float total = 0;
    for (float len : lengths) total += len;
    std::vector<TrimRange> plan;
    float before = 0;
    for (float len : lengths) {
        // The first pair starts empty and the second at -1, meaning absent; ApplyTrimRange relies
        // on both.
        TrimRange r{0, 0, -1, -1};
        int used = 0;
        for (int k = 0; k < count && total > 0 && len > 0; ++k) {
            const float a = std::max(ranges[k][0] * total, before), b = std::min(ranges[k][1] * total, before + len);
            if (b <= a) continue;
            // Indexed by used rather than k, so a path touched only by the second range still has
            // it in the first pair.
            r[static_cast<size_t>(2 * used)] = (a - before) / len;
            r[static_cast<size_t>(2 * used + 1)] = (b - before) / len;
            ++used;
        }
        plan.push_back(r);
        before += len;
    }
    return plan;
}

Path ApplyTrimRange(const Path& path, const TrimRange& r) {
    if (r[2] < 0) {
        if (r[0] <= 0 && r[1] >= 1) return path;
        if (r[1] <= r[0]) return {};
        return TrimPath(path, r[0], r[1]);
    }
    // Two ranges of one path: its end and its start, joined through the start point.
    if (r[1] >= 1 && r[2] <= 0) return TrimPath(path, r[0], r[3]);
    // The same join with the pairs in the opposite order; without it the piece would be broken at
    // the start point.
    if (r[3] >= 1 && r[0] <= 0) return TrimPath(path, r[2], r[1]);
    Path out = TrimPath(path, r[0], r[1]);
    out.AddPath(TrimPath(path, r[2], r[3]));
    return out;
}

}  // namespace movie
