// Movie's constructor from a file path (see LoaderFile.cpp for why it stands apart).
#include "movie/Loader.h"
#include "movie/Movie.h"

namespace movie {

Movie::Movie(const std::string& path) : Movie() { Adopt(LoadMovieFromFile(path)); }

}  // namespace movie
