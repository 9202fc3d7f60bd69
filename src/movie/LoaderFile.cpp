// Loading a movie from a file path. Kept apart from the loader itself so that
// a program that hands the loader bytes (the Windows player reads the file with
// the system's own calls) links no file streams.
#include "movie/Loader.h"

#include <filesystem>
#include <fstream>

namespace movie {

LoadResult LoadMovieFromFile(const std::string& path, const LoadLimits& limits) {
    // The path is UTF-8; through std::filesystem it reaches Windows as UTF-16, so names
    // outside the ANSI code page open too.
    const std::u8string utf8(path.begin(), path.end());
    std::ifstream file(std::filesystem::path(utf8), std::ios::binary);
    if (!file) return {nullptr, "cannot open " + path};
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) return {nullptr, "cannot read " + path};
    if (static_cast<size_t>(size) > limits.maxBytes)
        return {nullptr, path + ": the file is too large (" + std::to_string(size) + " bytes, limit " +
                             std::to_string(limits.maxBytes) + ")"};
    file.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) return {nullptr, "cannot read " + path};
    LoadResult result = LoadMovieFromBytes(bytes, limits);
    if (!result.model) result.error = path + ": " + result.error;
    return result;
}

}  // namespace movie
