#pragma once
#include <cstdint>

#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Sptr.h"
#include "core/Vector3.h"
#include "gpu/memory/Buffer.h"
#include "scene/OctreeEntry.h"
#include "scene/Transform3D.h"

namespace orv {

class Scene;

/// A scene light: its placement, colour, intensity, range and type, and its bookkeeping in the
/// scene it was created in (the light list, the light index of positional lights and the
/// scene's largest light range). Its uniform block belongs to the renderer (`fillUniform`).
class Light {
public:
    /// Type of a directional light: never in the light index, reaches every renderable, and
    /// never raises the scene's largest range.
    static constexpr uint8_t kDirectional = 2;

    /// Seam to the renderer: refills and uploads the light's 64-byte uniform block into
    /// `buffer` (creating it on first use).
    static inline void (*fillUniform)(Light& light) = nullptr;

    /// A light of the active scene at the origin, in the light index unless directional; raises
    /// the scene's largest range. Not yet in the scene's list (see Create).
    Light(uint8_t lightType, float lightRange, float lightIntensity);
    /// Leaves the list, the largest range and the light index; frees the uniform buffer.
    ~Light();
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    /// A new light in a handle, already in its scene's light list.
    static sptr<Light*> Create(uint8_t lightType, float lightRange, float lightIntensity);

    /// Stores the range and keeps the scene's largest range; marks dirty.
    void SetRange(float newRange);
    /// Switches the light on (non-zero) or off in its uniform block; marks dirty.
    void SetEnabled(uint8_t on);
    /// Stores the intensity; marks dirty.
    void SetIntensity(float newIntensity);
    /// Stores the colour as given; marks dirty.
    void SetColor(float r, float g, float b, float a);
    /// Moves the light (world position) and its index entry; marks dirty.
    void SetPosition(const Vector3& newPosition);
    /// Turns the light (Euler degrees / quaternion, world); marks dirty.
    void SetRotation(float x, float y, float z);
    void SetRotation(const Quaternion& newRotation);
    float GetRange() const { return range; }              ///< world units
    float GetIntensity() const { return intensity; }      ///< as given
    Color GetColor() const { return color; }              ///< as given
    Vector3 GetPosition() const { return transform.GetPosition(); }  ///< world position

    /// When dirty: clears the flag and refills the uniform block.
    void UpdateBuffer();
    /// Moves the index entry to the transform's position; nothing for directional lights or a
    /// scene whose index is switched off.
    void MoveInOctree(const Vector3& previousPosition);
    /// Keeps the scene's largest light range after a light got `newRange` instead of `oldRange`
    /// (raises it, or recomputes it over the list when the old range held it exactly).
    static void UpdateSceneMaxRange(Light& light, float newRange, float oldRange);

    uint64_t layerMask = 1;      ///< reaches renderables sharing a bit
    Scene* scene = nullptr;      ///< the active scene at creation; not owned
    Transform3D transform;       ///< position and rotation, no GPU slot
    Color color{1, 1, 1, 1};     ///< sRGB
    float intensity = 0.0f;      ///< multiplies the colour
    float range = 0.0f;          ///< world units
    uint8_t type = 0;            ///< kDirectional or a positional type
    uint8_t enabled = 1;         ///< copied into the uniform block
    uint8_t dirty = 0;           ///< the uniform block is out of date
    int32_t sceneIndex = -1;     ///< position in the scene's light list
    vk::Buffer buffer;           ///< the 64-byte uniform block (kind 7); made by the first fill

private:
    void MarkMovedFrom(const Vector3& previousPosition);
    OctreeEntry<Light*> indexEntry;  // where the light index holds this light
};

}  // namespace orv
