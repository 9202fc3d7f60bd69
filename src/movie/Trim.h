// Arc lengths, and cutting pieces out of a path by arc length: Lottie's trim
// paths here, dashes in Dash.h. Curves are split, never flattened, so that the
// pieces stay as smooth as the path.
#pragma once

#include "movie/Path.h"

#include <vector>

namespace movie {

// The length of every contour added up (closing segments included).
float PathLength(const Path& path);

// The part of the path between arc-length fractions start and end (both clamped
// to 0..1) of the whole path, contours taken one after the other. start > end
// wraps around: start..1 followed by 0..end (one continuous piece when the path is
// a single closed contour). start == end gives an empty path; start 0 and end 1
// give the whole path unchanged.
Path TrimPath(const Path& path, float start, float end);

// Arc-length parametrisation of a path, contour by contour. A closed contour's
// closing line counts as its last segment.
class PathMeasure {
public:
    explicit PathMeasure(const Path& path);

    float Length() const { return m_total; }
    int ContourCount() const { return static_cast<int>(m_contours.size()); }
    float ContourLength(int contour) const;
    bool ContourClosed(int contour) const;

    // Appends the piece of a contour between arc lengths from and to (clamped to the
    // contour). moveTo: start a new contour, else continue the current one with a
    // line to the piece's start (a no-op when the pen is there already).
    void Extract(int contour, float from, float to, Path& out, bool moveTo) const;
    // Appends the whole contour, closed if it was.
    void AppendContour(int contour, Path& out) const;
    // The point and unit tangent at an arc length along a contour.
    void PointAndTangent(int contour, float distance, Point& point, Point& tangent) const;

private:
    struct Segment {
        bool cubic;
        Point p[4];           // line: p[0], p[3]
        float start, length;  // start: arc length from the contour's start
        int table;            // cubic: index of 65 cumulative lengths in m_tables
    };
    struct Contour {
        int first, count;  // segments
        float length;
        bool closed;
    };
    // Parameter t of a segment at arc length s from its start.
    float SegmentT(const Segment& seg, float s) const;
    void AddSegment(Path& out, const Segment& seg, float t0, float t1) const;

    std::vector<Segment> m_segments;
    std::vector<Contour> m_contours;
    std::vector<float> m_tables;
    float m_total = 0;
};

}  // namespace movie
