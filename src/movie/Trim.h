// Arc lengths and trimming a path to a fraction of its length (Lottie's trim paths).
#pragma once

#include "movie/Path.h"

namespace movie {

// The length of every contour added up (closing segments included).
float PathLength(const Path& path);

// The part of the path between arc-length fractions start and end (both clamped
// to 0..1) of the whole path, contours taken one after the other. start > end
// wraps around: start..1 followed by 0..end. start == end gives an empty path;
// start 0 and end 1 give the whole path. Curves are split, not flattened.
Path TrimPath(const Path& path, float start, float end);

}  // namespace movie
