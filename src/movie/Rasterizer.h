// The anti-aliased scan converter: device-space outlines and filling them into a
// Bitmap (with a Paint, source-over) or an AlphaMask. Not stroking (Stroke.h) and
// not layer compositing (Composite.h).
#pragma once

#include "movie/Bitmap.h"
#include "movie/Geometry.h"
#include "movie/Paint.h"
#include "movie/Path.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace movie {

enum class FillRule { NonZero, EvenOdd };

// One non-horizontal line of an outline, in device pixels; dir is +1 when the
// original segment went down (y0 < y1 after ordering), -1 when it went up.
struct Edge {
    float x0, y0, x1, y1;  // y0 < y1
    float dir;
};

struct CoverageTape;  // Rasterizer.cpp

// A path flattened to device-space edges. Built once and cached by the renderer while
// the path and matrix do not change, rasterized every frame that needs it.
// Non-finite coordinates make the whole outline empty; finite ones are clamped to
// +-2^22 pixels, so no input can make building or filling slow or unsafe.
class Outline {
public:
    // tolerance: allowed deviation of the flattened curves, in device pixels
    // (kFlattenTolerance in Flatten.h).
    static Outline Build(const Path& path, const Matrix& toDevice, float tolerance);
    // As above, but curves whose control points all lie outside `clip` become single
    // lines (exact for the pixels inside clip), so geometry outside costs nothing.
    static Outline Build(const Path& path, const Matrix& toDevice, float tolerance, const IntRect& clip);

    IntRect Bounds() const;  // pixels that may be touched (empty when Empty())
    Rect ExactBounds() const { return m_bounds; }
    bool Empty() const { return m_edges.empty(); }
    const std::vector<Edge>& Edges() const { return m_edges; }
    // The pixels a fill of this outline covers completely (coverage 255 at full opacity,
    // either fill rule): for an axis-aligned rectangle its whole pixels, else empty.
    // What lies beneath those pixels does not show through an opaque paint.
    IntRect Solid() const { return m_solid; }
    // Whether the outline is such an axis-aligned rectangle (ExactBounds() then is it):
    // filling it needs no scan conversion.
    bool IsRectangle() const { return m_rectangle; }
    // Whether the outline is such a rectangle with a rectangular hole inside it (an
    // axis-aligned rectangle stroked): winding 1 between the two, 0 in Hole(). Filling it
    // needs no scan conversion either.
    bool IsRing() const { return m_ring; }
    Rect Hole() const { return m_hole; }

    // Point-in-outline for hit testing, by winding number (point in device pixels).
    bool Contains(Point p, FillRule rule) const;

private:
    friend class OutlineBuilder;
    std::vector<Edge> m_edges;
    Rect m_bounds;
    IntRect m_solid;
    bool m_rectangle = false;
    bool m_ring = false;
    Rect m_hole;
};

// What the fills of one outline keep from frame to frame: what the last fill was asked
// for, and what it handed the compositor once the same fill came again and again. Held
// by whoever fills that outline frame after frame, beside it, and given to FillOutline.
class FillMemory {
public:
    std::size_t KeptBytes() const;  // of coverage, against kKeptCoverageBudget

private:
    friend struct CoverageTape;
    struct TapeDeleter {
        void operator()(CoverageTape* tape) const;
    };
    IntRect m_area;
    float m_scale = -1;
    FillRule m_rule = FillRule::NonZero;
    uint8_t m_repeats = 0;
    std::unique_ptr<CoverageTape, TapeDeleter> m_tape;
};

// Coverage is the exact area of each pixel inside the outline, from signed areas
// accumulated per cell (see the Accumulator class in Rasterizer.cpp); geometry
// outside the clip costs nothing. Source-over of paint x coverage x opacity into
// target, inside the clip and the target.
//
// Either target, given the outline's FillMemory: an outline filled a third time in a row
// with the same rule, opacity and area keeps the coverage that fill made (paint aside),
// within kKeptCoverageBudget for all outlines together, and later fills alike only
// composite it: a still shape is scan converted three times, not every frame.
void FillOutline(Bitmap& target, const Outline& outline, FillRule rule, const Paint& paint, float opacity,
                 const IntRect& clip, FillMemory* memory = nullptr);
inline constexpr std::size_t kKeptCoverageBudget = 4u << 20;  // bytes
std::size_t KeptCoverageBytes();                              // kept now, all outlines
// Coverage x opacity joined into the mask as a union: m = c + m - c*m (on a cleared
// mask that is simply the coverage). Use CombineMask (Composite.h) for the other ops.
void FillOutline(AlphaMask& target, const Outline& outline, FillRule rule, float opacity, const IntRect& clip,
                 FillMemory* memory = nullptr);

}  // namespace movie
