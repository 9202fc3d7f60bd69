// Loading a movie from a file path. Kept apart from the loader itself so that
// a program that hands the loader bytes (the Windows player reads the file with
// the system's own calls) links no file reading. No streams: a first load in a
// process pays for every page of code it runs.
#include "movie/Loader.h"

#ifdef _WIN32
#include <cstdio>
#include <filesystem>
#include <memory>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#endif

namespace movie {
namespace {

std::string TooLarge(const std::string& path, unsigned long long size, const LoadLimits& limits) {
    return path + ": the file is too large (" + std::to_string(size) + " bytes, limit " +
           std::to_string(limits.maxBytes) + ")";
}

LoadResult FromBytes(const std::string& path, std::string_view bytes, const LoadLimits& limits) {
    LoadResult result = LoadMovieFromBytes(bytes, limits);
    if (!result.model) result.error = path + ": " + result.error;
    return result;
}

#ifdef _WIN32

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

LoadResult Read(const std::string& path, const LoadLimits& limits) {
    // The path is UTF-8; as UTF-16 it reaches Windows whole, so names outside the ANSI
    // code page open too.
    const std::u8string utf8(path.begin(), path.end());
    const std::unique_ptr<std::FILE, FileCloser> file(_wfopen(std::filesystem::path(utf8).c_str(), L"rb"));
    if (!file) return {nullptr, "cannot open " + path};
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return {nullptr, "cannot read " + path};
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return {nullptr, "cannot read " + path};
    if (static_cast<unsigned long>(size) > limits.maxBytes) return {nullptr, TooLarge(path, size, limits)};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {nullptr, "cannot read " + path};
    return FromBytes(path, bytes, limits);
}

#else

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// Room for the bytes, its pages mapped all at once where the system can: a fresh process
// would otherwise stop at each page of the text the first time the read writes to it.
std::unique_ptr<char[]> Room(size_t size) {
    std::unique_ptr<char[]> room(new char[size]);
#ifdef MADV_POPULATE_WRITE
    // Pages of 4 KB, or a multiple (then the call may refuse an address, and nothing is lost):
    // asking the system would run code of its own for the first time.
    constexpr uintptr_t page = 4096;
    const auto at = reinterpret_cast<uintptr_t>(room.get());
    const uintptr_t first = (at + page - 1) & ~(page - 1), last = (at + size) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);  // a hint
#endif
    return room;
}

bool ReadAll(int fd, char* to, size_t size) {
    while (size > 0) {
        const ssize_t n = read(fd, to, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

LoadResult Read(const std::string& path, const LoadLimits& limits) {
    const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return {nullptr, "cannot open " + path};
    struct stat info {};
    if (fstat(file.fd, &info) != 0) return {nullptr, "cannot read " + path};
    if (S_ISDIR(info.st_mode)) return {nullptr, "cannot open " + path + ": it is a folder"};
    if (!S_ISREG(info.st_mode) || info.st_size < 0) return {nullptr, "cannot read " + path};
    const auto size = static_cast<unsigned long long>(info.st_size);
    if (size > limits.maxBytes) return {nullptr, TooLarge(path, size, limits)};
    if (size == 0) return FromBytes(path, {}, limits);
    const std::unique_ptr<char[]> bytes = Room(static_cast<size_t>(size));
    if (!ReadAll(file.fd, bytes.get(), static_cast<size_t>(size))) return {nullptr, "cannot read " + path};
    return FromBytes(path, {bytes.get(), static_cast<size_t>(size)}, limits);
}

#endif

}  // namespace

LoadResult LoadMovieFromFile(const std::string& path, const LoadLimits& limits) { return Read(path, limits); }

}  // namespace movie
