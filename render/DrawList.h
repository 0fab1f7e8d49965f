#pragma once
// The CPU half of a frame: which cameras draw, where their uniform blocks sit in the shared
// camera buffer, and per camera the culled, lit and sorted lists of what it draws. No Vulkan
// call is made here, so all of it runs (and is tested) without a device. Main thread only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orv {

class Camera;
class Canvas;
class IRenderable;
class Light;
class Renderer2D;
class Scene;

/// Most cameras one frame draws, render textures included.
constexpr uint32_t kMaxFrameCameras = 16;
/// Most lights one draw receives (the ORV_LIGHTING array length).
constexpr uint32_t kMaxDrawLights = 64;

/// One light a draw receives.
struct DrawLight {
    Light* light = nullptr;
    float distanceSquared = 0.0f;  ///< world units squared; 0 for directional lights
};

/// One entry of a draw list, copied by value. Its lights live in the list's `lights`, so the
/// record stays small for the sorts and the recording walk (24 bytes, not the 1 KB of 64 lights).
struct DrawRecord {
    /// The IRenderable (3D lists) or the Renderer2D (2D list) drawn.
    void* renderable = nullptr;
    bool lit = false;         ///< lighting was on when the record was built
    uint8_t lightCount = 0;   ///< 0..kMaxDrawLights, nearest kept when more are in range
    float sortKey = 0.0f;     ///< set by ComputeSortKeys
    uint32_t firstLight = 0;  ///< index of the record's first light in its list's `lights`
};

/// One camera's records and, beside them, the lights they receive: a record's lights are the
/// `lightCount` entries of `lights` from its `firstLight`, which stay put when records are sorted.
struct DrawList {
    std::vector<DrawRecord> records;
    std::vector<DrawLight> lights;

    /// The lights of `record`, a record of this list.
    std::span<const DrawLight> LightsOf(const DrawRecord& record) const {
        return {lights.data() + record.firstLight, record.lightCount};
    }
    /// Empties both arrays, keeping their capacity for the next frame.
    void Clear() {
        records.clear();
        lights.clear();
    }
};

/// This frame's counters; overlays label them "draw calls", "vertices" and "Render Time (ms)".
struct RenderStats {
    uint64_t drawCalls = 0;
    uint64_t vertices = 0;          ///< uploaded vertices per draw
    uint64_t indexBufferBinds = 0;
    float renderTimeMs = 0.0f;      ///< prepare to present, written by the main loop
    void Reset() { *this = RenderStats{}; }
};

/// Placement of the ORV_CAMERA blocks in the one buffer all cameras share: camera i owns slots
/// 2i (3D) and 2i + 1 (2D); the blitting camera's block takes the last slot. 33 strides, so
/// sixteen cameras never reach the blit slot nor the end of the buffer, whatever the alignment.
struct CameraBufferLayout {
    static constexpr uint32_t kBlockSize = 144;  ///< bytes of one ORV_CAMERA block
    static constexpr uint32_t kSlotCount = 2 * kMaxFrameCameras + 1;

    uint32_t stride = 0;  ///< bytes between slots: the block rounded up to the alignment
    uint64_t size = 0;    ///< bytes of the buffer (and of its CPU copy)

    /// The layout for a device's minimum uniform-buffer offset alignment (a power of two, > 0).
    static CameraBufferLayout For(uint64_t alignment);
    /// Byte offset of camera `index`'s block (0 = 3D, 1 = 2D).
    uint64_t SlotOffset(uint32_t index, uint32_t block) const { return (uint64_t(index) * 2 + block) * stride; }
    /// Byte offset of the blitting camera's block.
    uint64_t BlitOffset() const { return size - stride; }
};

/// The cameras of one frame, each list in ascending render order. Camera index: render-texture
/// cameras first, then screen cameras.
struct FrameCameras {
    std::vector<Camera*> renderTexture;
    std::vector<Camera*> screen;

    /// Refills both lists from `cameras`: enabled, with a target, not `blitCamera`. A
    /// seventeenth such camera is fatal ("Maximum render cameras exceeded! ...").
    void Select(const std::vector<Camera*>& cameras, const Camera* blitCamera);
    size_t Count() const { return renderTexture.size() + screen.size(); }
    /// The camera of frame index `index` (< Count()).
    Camera* At(size_t index) const {
        return index < renderTexture.size() ? renderTexture[index] : screen[index - renderTexture.size()];
    }
};

/// Copies each listed camera's two blocks into `data` (layout.size bytes) at its slots.
void PackCameraBlocks(const FrameCameras& cameras, const CameraBufferLayout& layout, uint8_t* data);

/// Whether `renderable` (kind 3D) must not be drawn by `camera`: layer masks share no bit,
/// disabled, no or an empty mesh, or (culling on, bounds not zero-sized) outside the frustum.
bool IsCulled(const IRenderable& renderable, const Camera& camera, bool culling);
/// The test for one Draw of an instance renderer (kind 1), on its renderer: layer masks, enabled,
/// mesh, then (culling on, bounds calculated, mesh not zero-sized) the renderer's bounds.
bool IsInstanceRendererCulled(const IRenderable& draw, const Camera& camera, bool culling);
/// The same test for a 2D renderer; on a canvas exempt from culling the frustum test is skipped.
bool IsRenderer2DCulled(const Renderer2D& renderer, const Camera& camera, bool culling, bool canvasExempt);

/// Empties both lists and fills them with `renderables` the camera sees, by whether their
/// pipeline blends; with `lighting`, assigns lights; then sorts keys of the transparent list.
void BuildDrawLists(const std::vector<IRenderable*>& renderables, const Camera& camera, bool culling, bool lighting,
                    DrawList& opaque, DrawList& transparent);
/// Refills the list's lights, each record's run in record order: positional lights in range
/// from the scene's light index, then every directional light at distance 0; layer masks must
/// meet; past 64 the farthest goes.
void AssignLights(DrawList& list);
/// Sort keys by the camera's transparent sort mode (0 squared distance, 1 world z, 2 depth
/// along the view; others leave 0), then sorted by key, largest first.
void ComputeSortKeys(const Camera& camera, DrawList& list);
/// Stable sort by the renderables' sort order (`IRenderable::depth`), ascending. `is2D`: the
/// records hold Renderer2D pointers.
void SortDrawList(DrawList& list, bool is2D);
/// The scene's canvases into its draw order, ascending by root z.
void GatherSceneCanvases(Scene& scene);
/// The 2D records `camera` draws: visible canvases of its scene bound to it, objects by z, each
/// object's 2D renderers in order, unculled; then sorted by sort order.
void Gather2DDrawList(Scene& scene, const Camera& camera, bool culling, DrawList& out);

}  // namespace orv
