#pragma once
#include <cstdint>

namespace orv::resources {

/// Header shared by the engine's loadable resources: which kind of resource an object is, so
/// code holding a resource through a generic handle can tell textures from materials.
struct EngineResource {
    /// Values of `resourceKind`.
    static constexpr uint16_t kKindNone = 0;
    static constexpr uint16_t kKindTexture = 1;   ///< orv::Texture and orv::RenderTexture
    static constexpr uint16_t kKindMaterial = 2;  ///< orv::Material

    uint16_t resourceKind = kKindNone;  ///< one of kKind*
};

}  // namespace orv::resources
