// Loading a Lottie file into an immutable Model. Never throws: the result holds either
// the model or an error that says where (line, column, byte offset and JSON pointer of
// the element) and why. Features outside the supported subset are skipped and listed in
// Model::skipped. Limits keep any input bounded in memory and time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "movie/Model.h"

namespace movie {

struct LoadLimits {
    size_t maxBytes = 32u << 20;          // file size
    size_t maxJsonTreeBytes = 64u << 20;  // the JSON reader's record: 24 bytes per object or array, 16 per member
    int maxDepth = 96;                    // JSON nesting
    size_t maxLayers = 4000;              // over all compositions
    size_t maxShapeItems = 100000;        // over all layers
    size_t maxKeyframes = 200000;
    size_t maxPoints = 1000000;           // bezier vertices over all paths and keyframes
    size_t maxGradientNumbers = 2000000;  // gradient stop numbers over all gradients and keyframes
    float maxCoordinate = 1.0e6f;         // every number is clamped to +-this
    size_t maxImagePixels = 1u << 24;     // decoded, over all images (64 MB)
};

struct LoadResult {
    std::shared_ptr<const Model> model;  // null on error
    std::string error;                   // empty on success
};

LoadResult LoadMovieFromBytes(std::string_view json, const LoadLimits& limits = {});
LoadResult LoadMovieFromFile(const std::string& utf8Path, const LoadLimits& limits = {});

}  // namespace movie
