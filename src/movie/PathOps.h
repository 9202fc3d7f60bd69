// Boolean operations on the areas of paths, for merge paths: union, difference,
// intersection and exclusion of what two paths cover when filled with the non-zero rule.
// They work on the flattened outlines; the result is polygons, each boundary oriented
// with the area on its left, so that it fills the same with either rule.
#pragma once

#include "movie/Path.h"

#include <cstddef>

namespace movie {

enum class PathOp { Union, Subtract, Intersect, Exclude };

// Whether a point covered by `inA` and `inB` is in the result.
inline bool InResult(PathOp op, bool inA, bool inB) {
    switch (op) {
    case PathOp::Union:
        return inA || inB;
    case PathOp::Subtract:
        return inA && !inB;
    case PathOp::Intersect:
        return inA && inB;
    default:
        return inA != inB;
    }
}

// a op b, curves flattened within `tolerance` (in the paths' units). The work grows with
// the square of the flattened edges: past `maxEdges` of them over both paths nothing is
// made and it returns false.
bool CombinePaths(const Path& a, const Path& b, PathOp op, float tolerance, size_t maxEdges, Path& out);

}  // namespace movie
