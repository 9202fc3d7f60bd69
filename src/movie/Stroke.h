// Strokes converted into outlines to fill with the non-zero rule.
// Works in user space (so a scaled stroke is scaled like its path); not dashing
// (Dash.h) and not trimming (Trim.h).
#pragma once

#include "movie/Path.h"

namespace movie {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct StrokeStyle {
    float width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    float miterLimit = 4;  // as a ratio of the miter length to the width, as in SVG
};

// The area covered by stroking `path`, as closed polygons to fill with FillRule::NonZero.
// `tolerance` is the allowed deviation in the path's own units: pass the device
// tolerance divided by Matrix::MaxScale() of the path's matrix. Curves are flattened.
// Zero-length contours give a dot with round or square caps and nothing with butt caps;
// a contour of one point and no segment gives nothing.
Path StrokeOutline(const Path& path, const StrokeStyle& style, float tolerance);

// At least as many points as StrokeOutline makes of the same arguments, worked out
// without making them (in time linear in the path's flattened points): for budgets.
size_t StrokeOutlineBound(const Path& path, const StrokeStyle& style, float tolerance);

}  // namespace movie
