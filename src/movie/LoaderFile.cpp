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

// The bytes go to pages mapped all at once, ready to be written: a fresh process would
// otherwise stop at every page of the text the first time it is touched.
struct Pages {
    void* at = MAP_FAILED;
    size_t size = 0;
    explicit Pages(size_t n) : size(n) {
        if (n) at = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    }
    ~Pages() {
        if (at != MAP_FAILED) munmap(at, size);
    }
    char* data() const { return static_cast<char*>(at); }
};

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
    const Pages bytes(static_cast<size_t>(size));
    if (bytes.at == MAP_FAILED || !ReadAll(file.fd, bytes.data(), bytes.size)) return {nullptr, "cannot read " + path};
    return FromBytes(path, {bytes.data(), bytes.size}, limits);
}

#endif

}  // namespace

LoadResult LoadMovieFromFile(const std::string& path, const LoadLimits& limits) { return Read(path, limits); }

}  // namespace movie
