// What a fill puts into its covered pixels: a solid colour, a linear or radial
// gradient, or a picture. Describes colours only; coverage comes from Rasterizer.h.
#pragma once

#include "movie/Geometry.h"
#include "movie/Image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace movie {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1
};

struct GradientStop {
    float offset = 0;  // 0..1 along the gradient
    Color color;       // colour and opacity stops merged
};

// Lottie keeps colour and opacity stops apart; this merges them into one list with
// a stop at every offset of either, the other quantity interpolated linearly there.
struct OpacityStop {
    float offset = 0, opacity = 1;
};
std::vector<GradientStop> MergeGradientStops(const std::vector<GradientStop>& colors,
                                             const std::vector<OpacityStop>& opacities);

struct Paint {
    enum class Kind { Solid, Linear, Radial, Image } kind = Kind::Solid;
    Color color;  // Solid
    // Linear: from start (offset 0) to end (offset 1). Radial: start is the centre,
    // the radius is the distance from start to end.
    Point start, end;
    // Radial focal point, as Lottie's "h" and "a": highlightLength is h / 100, a
    // fraction of the radius (clamped to +-0.99), highlightAngle in degrees, measured
    // from the start->end direction. The focal point is where offset 0 lies.
    float highlightLength = 0, highlightAngle = 0;
    std::vector<GradientStop> stops;  // sorted by offset; pad spread outside 0..1
    Matrix gradientToDevice;          // usually the path's matrix; an image's too
    // Image: its pixels stretched over (0, 0) to `end` of gradient space, their edges
    // going on outside it; sampled between pixels (bilinear).
    std::shared_ptr<const DecodedImage> image;
};

// A Paint prepared for filling: device pixel -> premultiplied ARGB. Gradients are
// read from a 256-entry table (colours interpolated with straight alpha, then
// premultiplied), pad spread. The last few tables are kept per thread, keyed by
// their stops, so an unchanged gradient does not rebuild its table every frame.
class PaintShader {
public:
    explicit PaintShader(const Paint& paint);

    bool IsSolid() const { return m_kind == Paint::Kind::Solid; }
    uint32_t SolidColor() const { return m_solid; }
    bool IsOpaque() const { return m_opaque; }  // every colour it gives has alpha 255
    // Colours for the pixel centres (x + 0.5 .. x + count - 0.5, y + 0.5).
    void ShadeRow(int x, int y, int count, uint32_t* out) const;

private:
    void BuildTable(const std::vector<GradientStop>& stops);
    void ShadeImageRow(Point at, Point step, int count, uint32_t* out) const;

    Paint::Kind m_kind = Paint::Kind::Solid;
    uint32_t m_solid = 0;
    bool m_opaque = false;
    // Device to gradient space (x' = a x + c y + tx ...).
    Matrix m_inverse;
    // Linear: t = dot(p - start, m_axis).
    Point m_start, m_axis;
    // Radial: focal point, focal-to-centre vector cd, a = |cd|^2 - r^2 and 1 / a.
    Point m_focal, m_focalToCentre;
    float m_a = -1, m_invA = -1;
    std::array<uint32_t, 256> m_table;  // gradients only; left unset for solids
    // Image: its pixels, and the scale from gradient space to pixels.
    const DecodedImage* m_image = nullptr;
    Point m_pixelsPerUnit;
};

// Premultiplied ARGB of a straight colour (components clamped to 0..1).
uint32_t PremultipliedArgb(const Color& c);

}  // namespace movie
