// Up to four components of an animated number (scalar, 2D point, RGBA colour).
#pragma once

#include <array>

namespace movie {

using Vec = std::array<float, 4>;

}  // namespace movie
