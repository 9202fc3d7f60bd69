// The program's image decoder for the movie player: the system's, Windows Imaging
// Component (on every Windows the program runs on, Vista included), PNG and JPEG alike.
// Used on a thread where COM is initialised (the UI thread: Application does it).
#pragma once

#include "movie/Image.h"

namespace app {

const movie::ImageDecoder& SystemImageDecoder();

}  // namespace app
