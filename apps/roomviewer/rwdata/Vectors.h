#pragma once
#include <cstdint>

namespace vrn {

// The data formats need only plain pairs of numbers. These stand in for orv::Vector2 and
// orv::Vector2Int until the engine's maths types exist in core; then they become aliases of
// those, and every use here (braced construction, .x and .y) keeps compiling.

/// Two floats, in the units of the file they come from (pixels or tiles).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

/// Two int32 values, in pixels.
struct Vector2Int {
    int32_t x = 0;
    int32_t y = 0;
};

}  // namespace vrn
