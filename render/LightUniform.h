#pragma once
// A light's 64-byte uniform block, the unit of every draw's ORV_LIGHTING array.
#include <array>
#include <cstdint>

namespace orv {

class Light;

/// The block of `light`, little-endian: int32 type, int32 enabled, float range, 4 zero bytes;
/// world position (3 floats) and 4 zero bytes; direction = minus the forward vector (3 floats)
/// and 4 zero bytes; linear red, green, blue, then intensity x linear alpha.
std::array<uint8_t, 64> EncodeLightBlock(const Light& light);

/// Light::fillUniform: creates the light's buffer (64 bytes, kind 7) when it has none and
/// uploads the block. Main thread only.
void FillLightUniform(Light& light);

}  // namespace orv
