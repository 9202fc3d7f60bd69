// Scratch vectors: kept by a thread from one use to the next so that building a path,
// an outline or a stroke every frame does not allocate every frame.
#pragma once

#include "movie/Path.h"

#include <cstddef>
#include <vector>

namespace movie {

// Room a scratch keeps after use; a very large input's room is let go, not held for good.
inline constexpr std::size_t kKeptScratchBytes = std::size_t{1} << 20;

template <typename T> void LetGoIfLarge(std::vector<T>& v) {
    if (v.capacity() * sizeof(T) > kKeptScratchBytes) std::vector<T>().swap(v);
}

inline void LetGoIfLarge(Path& p) {
    if (p.Points().capacity() * sizeof(Point) + p.Verbs().capacity() > kKeptScratchBytes) p = Path();
}

}  // namespace movie
