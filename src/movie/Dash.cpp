// Dashing (see Dash.h). The pattern restarts at every contour, as in SVG.
#include "movie/Dash.h"

#include "movie/Trim.h"

#include <cmath>

namespace movie {

namespace {
// More dashes than this in one path are not drawable detail but runaway input;
// such a path is returned undashed rather than taking unbounded time and memory.
constexpr double kMaxDashes = 100000;

struct Interval {
    double from, to;
};

// The pattern with negative and non-finite entries as 0 and an odd count doubled.
std::vector<double> Normalized(const std::vector<float>& pattern, double& sum) {
    std::vector<double> on;
    sum = 0;
    for (float v : pattern) {
        on.push_back(std::isfinite(v) && v > 0 ? v : 0.0);
        sum += on.back();
    }
    if (on.size() % 2 == 1) {
        const std::vector<double> copy = on;
        on.insert(on.end(), copy.begin(), copy.end());
        sum *= 2;
    }
    return on;
}

// The on intervals of a contour of length len; false when there would be too many.
bool Intervals(const std::vector<double>& on, size_t startIndex, double startRemaining, double len,
               std::vector<Interval>& dashes) {
    size_t i = startIndex;
    double remaining = startRemaining;
    double d = 0;
    for (double steps = 0; d < len; ++steps) {
        if (steps > kMaxDashes * 2) return false;
        double step;
        if (remaining >= len - d) {
            step = len - d;
            if (i % 2 == 0) dashes.push_back({d, len});
            d = len;
        } else {
            step = remaining;
            if (i % 2 == 0) dashes.push_back({d, d + step});
            d += step;
        }
        remaining -= step;
        if (remaining <= 0) {
            i = (i + 1) % on.size();
            remaining = on[i];
        }
    }
    return true;
}
}  // namespace

Path DashPath(const Path& path, const std::vector<float>& pattern, float offset) {
    return DashPath(path, PathMeasure(path), pattern, offset);
}

Path DashPath(const Path& path, const PathMeasure& m, const std::vector<float>& pattern, float offset) {
    double sum = 0;
    const std::vector<double> on = Normalized(pattern, sum);
    if (!(sum > 0) || !std::isfinite(sum)) return path;
    if (m.Length() / sum * static_cast<double>(on.size()) > kMaxDashes) return path;

    // Where in the pattern the path starts. A zero-length dash exactly at the
    // start still counts (it is a dot there).
    double phase = std::isfinite(offset) ? std::fmod(static_cast<double>(offset), sum) : 0.0;
    if (phase < 0) phase += sum;
    if (phase >= sum) phase = 0;
    size_t startIndex = 0;
    for (size_t guard = 0;
         guard < on.size() && (phase > on[startIndex] || (phase == on[startIndex] && on[startIndex] > 0)); ++guard) {
        phase -= on[startIndex];
        startIndex = (startIndex + 1) % on.size();
    }
    const double startRemaining = std::max(0.0, on[startIndex] - phase);

    Path out;
    std::vector<Interval> dashes;
    for (int c = 0; c < m.ContourCount(); ++c) {
        const double len = m.ContourLength(c);
        dashes.clear();
        if (!Intervals(on, startIndex, startRemaining, len, dashes)) return path;
        const bool closed = m.ContourClosed(c);
        if (dashes.size() == 1 && closed && dashes[0].from == 0 && dashes[0].to >= len) {
            m.AppendContour(c, out);
            continue;
        }
        // On a closed contour a dash running over the start point is one dash.
        const bool wrap = closed && dashes.size() > 1 && dashes.front().from == 0 && dashes.front().to > 0 &&
                          dashes.back().to >= len && dashes.back().to > dashes.back().from;
        for (size_t k = wrap ? 1 : 0; k < dashes.size(); ++k) {
            const Interval& iv = dashes[k];
            const float from = static_cast<float>(iv.from), to = static_cast<float>(iv.to);
            if (to > from) {
                m.Extract(c, from, to, out, true);
            } else {
                // A zero-length dash: a tiny segment along the path, so that caps make a dot.
                Point p, t;
                m.PointAndTangent(c, from, p, t);
                const float eps = 1e-5f * (1 + std::fabs(p.x) + std::fabs(p.y));
                out.MoveTo(p);
                out.LineTo(p + t * eps);
            }
            if (wrap && k + 1 == dashes.size()) m.Extract(c, 0, static_cast<float>(dashes.front().to), out, false);
        }
    }
    return out;
}

}  // namespace movie
