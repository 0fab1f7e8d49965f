/*
 * Packs a light into the 64-byte block its shaders read and uploads it. EncodeLightBlock copies
 * each field to a fixed byte offset, and FillLightUniform creates the light's buffer on first use
 * and then writes the whole block on every call.
 */
#include "render/LightUniform.h"

#include <cstring>

#include "core/Color.h"
#include "gpu/memory/Buffer.h"
#include "scene/Light.h"

namespace orv {

namespace {

template <class T>
void Put(std::array<uint8_t, 64>& block, size_t offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof(T));
}

void PutVector(std::array<uint8_t, 64>& block, size_t offset, const Vector3& v) {
    Put(block, offset, v.x);
    Put(block, offset + 4, v.y);
    Put(block, offset + 8, v.z);
}

}  // namespace

std::array<uint8_t, 64> EncodeLightBlock(const Light& light) {
    // Value-initialised, so the padding words at bytes 12, 28 and 44 stay zero.
    std::array<uint8_t, 64> block{};
    Put(block, 0, static_cast<int32_t>(light.type));
    Put(block, 4, static_cast<int32_t>(light.enabled));
    Put(block, 8, light.range);
    PutVector(block, 16, light.transform.GetPosition());
    const Vector3 forward = light.transform.GetForward();
    // The forward vector is negated: a forward of (0, 0, 1) is written as (0, 0, -1).
    PutVector(block, 32, Vector3(-forward.x, -forward.y, -forward.z));
    Put(block, 48, Color::SrgbToLinear(light.color.r));
    Put(block, 52, Color::SrgbToLinear(light.color.g));
    Put(block, 56, Color::SrgbToLinear(light.color.b));
    Put(block, 60, light.intensity * Color::SrgbToLinear(light.color.a));
    return block;
}

void FillLightUniform(Light& light) {
    constexpr uint32_t kBlockSize = 64;
    // The buffer is made only once; each later call just overwrites all 64 bytes.
    if (light.buffer.IsNull()) Graphics::CreateBuffer(kBlockSize, &light.buffer, Graphics::BufferType_UniformHostCopySource);
    const std::array<uint8_t, 64> block = EncodeLightBlock(light);
    Graphics::BufferData(&light.buffer, 0, kBlockSize, block.data());
}

}  // namespace orv
