// Temporary stubs so that the API compiles; replaced file by file.
#include "movie/Composite.h"
#include "movie/Dash.h"
#include "movie/Flatten.h"
#include "movie/Paint.h"
#include "movie/Rasterizer.h"
#include "movie/Stroke.h"
#include "movie/Trim.h"

namespace movie {
Path StrokeOutline(const Path&, const StrokeStyle&, float) { return {}; }
Path DashPath(const Path& path, const std::vector<float>&, float) { return path; }
float PathLength(const Path&) { return 0; }
Path TrimPath(const Path& path, float, float) { return path; }
}  // namespace movie
