#pragma once
#include <cstdint>

#include "core/Sptr.h"

namespace vk {
struct DescriptorSetRecord;
}

namespace orv {

class IRenderable;
class Material;
class Mesh;
class Scene;
class Transform;

/// Per-renderable stencil state, applied as Vulkan dynamic stencil state for both faces when the
/// renderable is drawn. The operations hold VkCompareOp / VkStencilOp values.
struct StencilSettings {
    /// Settings of `renderable`: compare EQUAL, keep on pass, fail and depth fail, masks 255,
    /// reference 0, test off.
    explicit StencilSettings(IRenderable* renderable) : owner(renderable) {}

    IRenderable* owner;          ///< the renderable these settings belong to
    uint32_t compareOp = 2;      ///< VkCompareOp, 2 = VK_COMPARE_OP_EQUAL
    uint32_t passOp = 0;         ///< VkStencilOp, 0 = VK_STENCIL_OP_KEEP
    uint32_t failOp = 0;         ///< VkStencilOp
    uint32_t depthFailOp = 0;    ///< VkStencilOp
    uint8_t writeMask = 255;     ///< vkCmdSetStencilWriteMask
    uint8_t reference = 0;       ///< vkCmdSetStencilReference
    uint8_t compareMask = 255;   ///< vkCmdSetStencilCompareMask
    uint8_t testEnable = 0;      ///< vkCmdSetStencilTestEnable (0 or 1)
};

/// What a drawable component carries: its mesh, material, transform, place in the scene's list of
/// renderables, lighting slot, layer mask and stencil state.
///
/// The renderers own its set-up and tear-down; they reach this core type through the two hooks
/// below. The virtual operations are declared in their fixed order: SetMaterial, SetMesh. There
/// is no virtual destructor: renderables are destroyed as their concrete component type.
class IRenderable {
public:
    /// Kinds of renderable (`kind`).
    static constexpr uint8_t kKind3D = 0;             ///< a 3D renderer
    static constexpr uint8_t kKindInstanceBatch = 1;  ///< one batch of an instance renderer
    static constexpr uint8_t kKind2D = 2;             ///< a 2D renderer, kept out of the scene's list

    /// Seam to the renderers, run by SetMaterial after storing the handle: substitutes the
    /// error material for an empty handle, hands the pipeline to the transform and binds
    /// lighting. Null until the renderer module installs it.
    static inline void (*materialChangedHook)(IRenderable& renderable) = nullptr;
    /// Seam to the renderers, run first by the destructor: leaves the scene's renderable list
    /// and gives back the lighting slot and descriptor set. Null until installed.
    static inline void (*releaseHook)(IRenderable& renderable) = nullptr;
    /// The engine's error material, which stands in for "no material": GetMaterial hides it.
    /// Set by the materials module while it exists.
    static inline const Material* errorMaterial = nullptr;

    /// Empty mesh and material, kind 0, no scene (index -1), enabled, no lighting slot, depth 0
    /// and default stencil settings owned by this renderable.
    IRenderable() = default;
    IRenderable(const IRenderable&) = delete;
    IRenderable& operator=(const IRenderable&) = delete;

    /// Stores `newMaterial` as the material drawn with, then runs `materialChangedHook`.
    virtual void SetMaterial(sptr<Material*> newMaterial);
    /// Stores a shared copy of `newMesh` as the mesh drawn.
    virtual void SetMesh(sptr<Mesh*> newMesh);

    /// A copy of the mesh handle.
    sptr<Mesh*> GetMesh() const { return mesh; }
    /// A copy of the material handle; empty when it is the error material (nothing was set).
    sptr<Material*> GetMaterial() const;
    /// Disabled renderables are left out of the draw lists; their components still update.
    void SetEnabled(bool on) { enabled = on ? 1 : 0; }

    sptr<Mesh*> mesh;                ///< the mesh drawn; empty at construction
    sptr<Material*> material;        ///< the material drawn with; empty at construction
    Transform* transform = nullptr;  ///< places the mesh; not owned
    uint8_t kind = kKind3D;          ///< see kKind*
    Scene* scene = nullptr;          ///< the scene whose renderable list holds it
    int32_t sceneIndex = -1;         ///< its index in that list; -1 when not listed
    uint8_t enabled = 1;             ///< disabled renderables are left out of the draw lists
    int32_t lightingSlot = -1;       ///< slot in the lighting buffers; -1 for none
    /// The ORV_LIGHTING descriptor set showing the lighting slot's buffer; null for none.
    vk::DescriptorSetRecord* lightingSet = nullptr;
    uint64_t* layerMask = nullptr;   ///< the layer mask that applies (usually the owner's)
    StencilSettings stencil{this};   ///< per-renderable stencil state
    float depth = 0.0f;              ///< sort key: draw lists are stably sorted by it, ascending

protected:
    /// Runs `releaseHook`, then releases the material and mesh handles.
    ~IRenderable();
};

}  // namespace orv
