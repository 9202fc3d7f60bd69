// Geometry of Lottie shapes at one instant: rect, ellipse and polystar outlines as
// bezier shapes, bezier shapes as Paths, the round-corners and trim-paths modifiers.
// Point order and start points follow what After Effects exports, since trimming and
// dashing depend on them. Not the shape tree walk (Scene.cpp) and not stroking.
#pragma once

#include <vector>

#include "movie/Model.h"
#include "movie/Path.h"

namespace movie {

BezierShape RectShape(Point center, Point size, float roundness, bool reversed);
BezierShape EllipseShape(Point center, Point size, bool reversed);
// points is clamped to 3..1000 (polygon) or 2..1000 (star); roundness in percent.
BezierShape StarShape(bool polygon, Point center, float points, float rotation, float innerRadius,
                      float outerRadius, float innerRoundness, float outerRoundness, bool reversed);
BezierShape RoundCorners(const BezierShape& shape, float radius);
void AppendToPath(const BezierShape& shape, Path& out);

// Trims with Lottie's percentages and offset in degrees, each path on its own.
Path TrimSimultaneously(const Path& path, float startPercent, float endPercent, float offsetDegrees);
// Trims the paths as if they were one path laid end to end.
void TrimIndividually(std::vector<Path>& paths, float startPercent, float endPercent, float offsetDegrees);

}  // namespace movie
