// Loading a movie from a file path. Kept apart from the loader itself so that
// a program that hands the loader bytes (the Windows player reads the file with
// the system's own calls) links no file reading. C stdio is used, not streams:
// a first load in a process pays for every page of code it runs.
#include "movie/Loader.h"

#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <filesystem>
#else
#include <sys/stat.h>
#endif

namespace movie {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileCloser> OpenForReading(const std::string& utf8Path) {
#ifdef _WIN32
    // The path is UTF-8; as UTF-16 it reaches Windows whole, so names outside the ANSI
    // code page open too.
    const std::u8string utf8(utf8Path.begin(), utf8Path.end());
    return std::unique_ptr<std::FILE, FileCloser>(_wfopen(std::filesystem::path(utf8).c_str(), L"rb"));
#else
    return std::unique_ptr<std::FILE, FileCloser>(std::fopen(utf8Path.c_str(), "rb"));
#endif
}

}  // namespace

LoadResult LoadMovieFromFile(const std::string& path, const LoadLimits& limits) {
    const auto file = OpenForReading(path);
    if (!file) return {nullptr, "cannot open " + path};
#ifndef _WIN32
    // A folder opens for reading here (Windows refuses it), then has no bytes to give.
    struct stat info {};
    if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode))
        return {nullptr, "cannot open " + path + ": it is a folder"};
#endif
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return {nullptr, "cannot read " + path};
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return {nullptr, "cannot read " + path};
    if (static_cast<unsigned long>(size) > limits.maxBytes)
        return {nullptr, path + ": the file is too large (" + std::to_string(size) + " bytes, limit " +
                             std::to_string(limits.maxBytes) + ")"};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {nullptr, "cannot read " + path};
    LoadResult result = LoadMovieFromBytes(bytes, limits);
    if (!result.model) result.error = path + ": " + result.error;
    return result;
}

}  // namespace movie
