// Whether the user's clock is a 12-hour or a 24-hour one, read from the locale's
// time format as Windows writes it ("h:mm:ss tt", "HH:mm:ss", "tt h:mm:ss"): the
// first hour field decides, h or hh for 12 hours, H or HH for 24; text in single
// quotes is literal. Portable: no Windows headers, tested natively.
#pragma once

#include <string_view>

bool TwelveHourFormat(std::wstring_view timeFormat);
