#pragma once
// One mesh drawn many times with one material: each instance has its own Transform3D, and the
// renderer keeps one model matrix per instance (plus up to 7 named per-instance arrays of
// 16-byte values) in GPU uniform buffers, cut into Draws of at most `instancesPerDraw`
// instances. Each Draw is a renderable of kind 1 that the frame renderer culls and records as
// one instanced draw call. Main thread only.
//
//     auto cubes = orv::InstanceRenderer::Create(cubeMesh, material, true);
//     cubes->AddInstancedArrayBuffer("instance_colors");
//     int32_t i = cubes->AddInstance(1.0f, 2.0f, 3.0f);
//     cubes->GetInstancedArrayBuffer("instance_colors").Set(i, orv::Color{1, 0, 0, 1});
//     (*cubes)[i].SetScale({2, 2, 2});      // picked up by the next post-frame upload
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/IRenderable.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Sptr.h"
#include "core/Vector3.h"
#include "gpu/DescriptorPool.h"
#include "gpu/memory/Buffer.h"
#include "scene/Bounds.h"
#include "scene/Transform3D.h"

namespace orv {

class Material;
class Mesh;
class Pipeline;
class Scene;

/// Where instance renderers put their GPU buffers: the engine's buffer front ends, or a spy in
/// tests (the renderer's logic runs without a device).
struct InstanceBufferDevice {
    void (*create)(uint32_t size, vk::Buffer* buffer, uint8_t type) = &Graphics::CreateBuffer;
    void (*write)(vk::Buffer* buffer, uint32_t offset, uint32_t size, const void* data) = &Graphics::BufferData;
    void (*free)(vk::Buffer* buffer) = &Graphics::FreeBuffer;
};

/// Hooks for the bounds outlines, installed by the debug drawing (null: nothing is drawn).
struct BoundsOutlineHooks {
    /// A magenta box at `position` (world) of full size `scale`.
    void (*drawCube)(const Vector3& position, const Vector3& scale) = nullptr;
    /// A magenta sphere at `position` (world) of `radius`.
    void (*drawSphere)(const Vector3& position, float radius) = nullptr;
};

class InstanceRenderer {
public:
    static constexpr uint32_t kMaxArrayBuffers = 7;
    /// Most instances of one Draw, whatever the device allows.
    static constexpr uint32_t kMaxInstancesPerDraw = 27000;
    /// Bytes one Draw buffer may span when no device limit is known.
    static constexpr uint32_t kDefaultBufferRange = 2000000;
    /// Bytes of one instanced array element.
    static constexpr uint32_t kArrayElementSize = 16;
    /// Most instances a renderer holds.
    static constexpr uint32_t kMaxInstances = 2147483646u;

    /// The buffer seam shared by every renderer.
    static inline InstanceBufferDevice bufferDevice{};
    /// The bounds-outline seam.
    static inline BoundsOutlineHooks outlineHooks{};

    /// One placed copy of the mesh; owns its transform unless moved from.
    class Instance {
    public:
        /// A new transform (no GPU slot) at world `position`.
        explicit Instance(const Vector3& position);
        Instance(float x, float y, float z) : Instance(Vector3{x, y, z}) {}
        Instance(Instance&& other) noexcept;
        Instance& operator=(Instance&& other) noexcept;
        Instance(const Instance&) = delete;
        Instance& operator=(const Instance&) = delete;
        ~Instance();

        /// World-placement forwarders; the next upload notices the change.
        void SetPosition(const Vector3& position) { transform->SetPosition(position); }
        void SetScale(const Vector3& scale) { transform->SetScale(scale); }
        void SetScaleX(float x) { transform->SetScaleX(x); }
        void SetRotation(const Quaternion& rotation) { transform->SetRotation(rotation); }
        void SetRotation(float x, float y, float z) { transform->SetRotation(x, y, z); }
        Transform3D& GetTransform() { return *transform; }

        /// Bit 0: the matrix must be uploaded; bit k + 1: instanced array buffer k.
        uint8_t dirty = 1;
        bool ownsTransform = true;
        Transform3D* transform = nullptr;
    };

    /// A named per-instance array of 16-byte values, bound as the shader block `name`.
    struct InstancedArrayBuffer {
        std::string name;
        int32_t binding = 0;
        uint8_t set = 0;  ///< set number
        uint32_t elementSize = kArrayElementSize;
        std::vector<uint8_t> bytes;  ///< elementSize bytes per instance, for every instance
    };

    /// Writes values of one instanced array buffer.
    class InstancedArrayBufferHandle {
    public:
        InstanceRenderer* renderer = nullptr;
        int32_t index = -1;  ///< -1 when the lookup failed

        /// Copies the 16 bytes of `value` for instance `instance` and marks it for upload.
        /// Nothing for a failed lookup; an instance at or past the count logs an error.
        template <class T>
        void Set(uint32_t instance, const T& value) {
            static_assert(sizeof(T) == kArrayElementSize, "instanced array values are 16 bytes");
            SetBytes(instance, &value);
        }
        void SetBytes(uint32_t instance, const void* value16);
    };

    /// One instanced draw call: up to instancesPerDraw instances from `firstInstance`.
    class Draw : public IRenderable {
    public:
        Draw(InstanceRenderer& owner, uint32_t first);
        ~Draw();

        /// (Re)writes the transform descriptor for the renderer's material.
        void BindTransformDescriptor();
        /// Creates array buffer `index` and writes it into the array descriptor.
        void CreateArrayBuffer(uint32_t index);
        /// Sends the dirty ranges (one contiguous range per buffer).
        void Upload();
        /// Puts this Draw's transform and array sets into `sets` (one per set index of
        /// `pipeline`, `count` of them) for the draw call.
        void PutDescriptorSets(const Pipeline& pipeline, VkDescriptorSet* sets, uint32_t count) const;

        std::vector<Matrix4x4> cpuMatrices;  ///< instancesPerDraw matrices; empty once static
        vk::Buffer transformBuffer;
        std::array<vk::Buffer, kMaxArrayBuffers> arrayBuffers;
        DescriptorSetHandle transformDescriptor;
        DescriptorSetHandle arrayDescriptor;
        uint32_t firstInstance = 0;
        uint32_t instanceCount = 0;  ///< the draw call's instance count
        InstanceRenderer* renderer = nullptr;
        bool uploadAll = true;

    private:
        void AllocateArrayDescriptor();
    };

    /// A dynamic renderer in the active scene's list. `calculateBounds`: frustum culling uses
    /// the instances' bounds.
    static sptr<InstanceRenderer*> Create(sptr<Mesh*> mesh, sptr<Material*> material, bool calculateBounds);
    /// A static renderer: uploads `instances` once (device-local) and keeps no CPU copies.
    static sptr<InstanceRenderer*> CreateStatic(sptr<Mesh*> mesh, sptr<Material*> material,
                                                std::vector<Instance> instances);

    InstanceRenderer(sptr<Mesh*> mesh, sptr<Material*> material, bool calculateBounds);
    ~InstanceRenderer();
    InstanceRenderer(const InstanceRenderer&) = delete;
    InstanceRenderer& operator=(const InstanceRenderer&) = delete;

    /// Appends an instance; its index, or -1 on a static renderer.
    int32_t AddInstance(Instance instance);
    int32_t AddInstance(float x, float y, float z) { return AddInstance(Instance(x, y, z)); }
    /// Appends all of `instances`; the index of the first, or -1 on a static renderer.
    int32_t AddInstances(std::vector<Instance> instances);
    /// Removes instance `index`; the later ones move down and are uploaded again.
    void RemoveInstance(uint32_t index);
    /// Removes `first` to `last` inclusive; nothing when first >= last.
    void RemoveInstances(uint32_t first, uint32_t last);
    /// Removes every instance and every Draw (dynamic renderers).
    void Clear();
    /// Instance `index` (< count); fatal on a static renderer or past the count.
    Instance& operator[](uint32_t index);
    /// Instances of a dynamic renderer, or the count a static one uploaded.
    uint32_t GetInstanceCount() const;

    /// The material (the error material for an empty handle); fatal without ORV_TRANSFORM.
    void SetMaterial(sptr<Material*> newMaterial);
    void SetMesh(sptr<Mesh*> newMesh);
    /// A disabled renderer is culled.
    void SetEnabled(bool on) { enabled = on; }

    /// Adds the per-instance array bound to the material's block `name` (at most 7, all in one set).
    void AddInstancedArrayBuffer(const std::string& name);
    /// The handle of the array named `name`; a failed lookup logs and gives index -1.
    InstancedArrayBufferHandle GetInstancedArrayBuffer(const std::string& name);

    /// Post-frame pass: uploads every Draw's dirty ranges, then recomputes dirty bounds.
    void PostFrameUpdate();
    /// A sphere-kind bounds around every instance (largest half-extent x largest scale x 1.21).
    void RecomputeBounds();
    /// Magenta outlines through the debug drawing; an error without calculated bounds.
    void DrawBoundsBox();
    void DrawBoundsSphere();

    /// Instances one Draw holds for the current material, arrays and device: min(27,000, the
    /// uniform range / largest element, each array block's declared bytes / 16).
    uint32_t ComputeInstancesPerDraw() const;

    uint64_t layerMask = 1;
    uint32_t instancesPerDraw = kMaxInstancesPerDraw;
    bool dynamic = false;
    uint32_t staticInstanceCount = 0;
    bool enabled = true;
    Bounds bounds;
    bool calculateBounds = false;
    bool boundsDirty = true;
    Transform3D transform;  ///< the renderer's own (identity) placement, no GPU slot
    uint64_t largestElementSize = 64;
    Scene* scene = nullptr;
    int32_t sceneIndex = -1;
    sptr<Mesh*> mesh;
    sptr<Material*> material;
    std::vector<Instance> instances;
    std::vector<std::unique_ptr<Draw>> draws;  ///< Draw k starts at k x instancesPerDraw
    std::vector<InstancedArrayBuffer> arrayBuffers;

private:
    void CheckCapacity(uint64_t count) const;
    /// Appends Draws until there are count / instancesPerDraw + 1, drops any beyond, and
    /// recomputes every Draw's instance count.
    void FitDraws();
    /// Re-cuts the Draws after instancesPerDraw changed.
    void UpdateInstancesPerDraw();
    void MarkDirtyFrom(uint32_t first);
    void EraseArrayElements(uint32_t first, uint32_t last);
};

/// Magenta outlines of `bounds` placed by `transform`; nothing for a zero-sized bounds.
void DrawBoundsBox(const Transform& transform, const Bounds& bounds);
void DrawBoundsSphere(const Transform& transform, const Bounds& bounds);

}  // namespace orv
