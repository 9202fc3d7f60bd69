// Movie's constructor from a file path (see LoaderFile.cpp for why it stands apart).
#include "movie/Loader.h"
#include "movie/Movie.h"

#include <exception>

namespace movie {

Movie::Movie(const std::string& path) : Movie() {
    LoadResult r;
    try {
        r = LoadMovieFromFile(path);
    } catch (const std::exception& e) {
        r = {nullptr, path + ": " + e.what()};
    }
    Adopt(std::move(r));
}

}  // namespace movie
