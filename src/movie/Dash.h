// Dashing: cutting a path into the "on" pieces of an on/off pattern.
// The pieces are open contours to stroke afterwards (Stroke.h).
#pragma once

#include "movie/Path.h"
#include "movie/Trim.h"

#include <vector>

namespace movie {

// pattern: on, off, on, off... lengths (an odd count is repeated twice, as in SVG);
// negative entries count as 0; an all-zero or empty pattern returns the path unchanged.
// offset: how far into the pattern the path starts (negative offsets allowed).
// Zero-length dashes are kept as tiny segments along the path's direction so that
// round and square caps draw dots oriented like the path. Closed contours are
// dashed from their start point round to it; a dash running over the start point
// is joined with the first dash. Curves are kept as curves (split, not flattened).
Path DashPath(const Path& path, const std::vector<float>& pattern, float offset);
// As above, with the path's measure made already (PathMeasure(path)).
Path DashPath(const Path& path, const PathMeasure& measure, const std::vector<float>& pattern, float offset);

}  // namespace movie
