// The image decoder of the native builds (the command-line tool, the tests and the
// benchmarks): PNG through libpng, JPEG through libjpeg-turbo. The program uses the
// system's instead (src/ui).
#pragma once

#include "movie/Image.h"

namespace movie {

const ImageDecoder& NativeImageDecoder();

}  // namespace movie
