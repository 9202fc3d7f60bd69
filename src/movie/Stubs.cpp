// Temporary stubs so that the API compiles; replaced file by file.
#include "movie/Composite.h"
#include "movie/Dash.h"
#include "movie/Flatten.h"
#include "movie/Paint.h"
#include "movie/Rasterizer.h"
#include "movie/Stroke.h"
#include "movie/Trim.h"

namespace movie {
int CubicSegmentCount(Point, Point, Point, Point, float) { return 1; }
void FlattenCubic(Point, Point, Point, Point p3, float, std::vector<Point>& out) { out.push_back(p3); }
void FlattenPath(const Path&, float, std::vector<Polyline>&) {}
Point EvalCubic(Point p0, Point, Point, Point, float) { return p0; }
Path StrokeOutline(const Path&, const StrokeStyle&, float) { return {}; }
Path DashPath(const Path& path, const std::vector<float>&, float) { return path; }
float PathLength(const Path&) { return 0; }
Path TrimPath(const Path& path, float, float) { return path; }
std::vector<GradientStop> MergeGradientStops(const std::vector<GradientStop>& colors, const std::vector<OpacityStop>&)
{
    return colors;
}
Outline Outline::Build(const Path&, const Matrix&, float) { return {}; }
Outline Outline::Build(const Path&, const Matrix&, float, const IntRect&) { return {}; }
IntRect Outline::Bounds() const { return {}; }
bool Outline::Contains(Point, FillRule) const { return false; }
void FillOutline(Bitmap&, const Outline&, FillRule, const Paint&, float, const IntRect&) {}
void FillOutline(AlphaMask&, const Outline&, FillRule, float, const IntRect&) {}
void CompositeOver(Bitmap&, const Bitmap&, float, const IntRect&) {}
void MultiplyByMask(Bitmap&, const AlphaMask&, const IntRect&) {}
void ApplyMatte(Bitmap&, const Bitmap&, MatteMode, const IntRect&) {}
void CombineMask(AlphaMask&, const AlphaMask&, MaskOp, const IntRect&) {}
void InvertMask(AlphaMask&, const IntRect&) {}
void ScaleMask(AlphaMask&, float, const IntRect&) {}
}  // namespace movie
