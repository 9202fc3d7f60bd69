// How a layer or a shape group is composited onto what lies beneath it. The values are
// the file format's ("bm"): the separable and non-separable modes of W3C compositing,
// then add (the sum of both, plus-lighter) and hard mix.
#pragma once

#include <cstdint>

namespace movie {

enum class BlendMode : uint8_t {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Add,
    HardMix,
};
inline constexpr int kBlendModes = 18;

}  // namespace movie
