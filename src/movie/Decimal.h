// Decimal text to the nearest double, for the numbers the JSON reader's fast paths
// cannot settle (more than 19 significant digits, or a power of ten too large for
// one rounding). Not std::from_chars: for the few numbers that need it, that brings
// some forty kilobytes of the C++ library into the Windows executable.
#pragma once

#include <string_view>

namespace movie {

// The double nearest to `text` (digits, an optional fraction, an optional exponent:
// "12.5e-3"; no sign), ties to even, as IEEE 754 rounds: infinity past the largest
// double, zero below the smallest subnormal. Text the JSON grammar allows only.
double DecimalToDouble(std::string_view text);

}  // namespace movie
