// Scratch vectors: kept by a thread from one use to the next so that building a path,
// an outline or a stroke every frame does not allocate every frame.
#pragma once

#include <cstddef>
#include <vector>

namespace movie {

// Lets a scratch vector that a very large input grew go, rather than hold it for good.
template <typename T> void LetGoIfLarge(std::vector<T>& v) {
    constexpr std::size_t kKeptBytes = std::size_t{1} << 20;
    if (v.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(v);
}

}  // namespace movie
