// Geometry of Lottie shapes at one instant: rect, ellipse and polystar outlines as
// bezier shapes, bezier shapes as Paths, the round-corners and trim-paths modifiers.
// Point order and start points follow what After Effects exports, since trimming and
// dashing depend on them. Not the shape tree walk (Scene.cpp) and not stroking.
#pragma once

#include <array>
#include <vector>

#include "movie/Model.h"
#include "movie/Path.h"

namespace movie {

// The shapes are made in `out`, which keeps its room from one shape to the next.
void RectShape(Point center, Point size, float roundness, bool reversed, BezierShape& out);
void EllipseShape(Point center, Point size, bool reversed, BezierShape& out);
// points is clamped to 3..1000 (polygon) or 2..1000 (star); roundness in percent.
void StarShape(bool polygon, Point center, float points, float rotation, float innerRadius, float outerRadius,
               float innerRoundness, float outerRoundness, bool reversed, BezierShape& out);
BezierShape RoundCorners(const BezierShape& shape, float radius);
void AppendToPath(const BezierShape& shape, Path& out);

// Trims with Lottie's percentages and offset in degrees, each path on its own.
Path TrimSimultaneously(const Path& path, float startPercent, float endPercent, float offsetDegrees);
// Trimming paths "individually": as if they were one path laid end to end. Given the
// lengths of the paths in order, gives each path its part as up to two fraction ranges
// {start1, end1, start2, end2} (start2 < 0 when there is one range).
using TrimRange = std::array<float, 4>;
std::vector<TrimRange> PlanIndividualTrim(const std::vector<float>& lengths, float startPercent, float endPercent,
                                          float offsetDegrees);
Path ApplyTrimRange(const Path& path, const TrimRange& range);

}  // namespace movie
