#pragma once
// The frame renderer: picks the frame's cameras, uploads their uniform blocks, builds their
// draw lists, records each render-texture camera in a submission of its own (waited for, so
// later cameras sample its picture) and every screen camera's passes into one command buffer,
// with redundant commands skipped, submits it and presents each window drawn. Commands go
// through a vk::CommandRecorder. Main thread only.
//
//     VkRender::Init();                      // start-up, after the materials exist
//     VkRender::PrepareFrame(Orv::cameras, t); // every frame ...
//     VkRender::RenderFrame();
//     VkRender::Present();
//     VkRender::Shutdown();                  // after the device went idle
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "core/Sptr.h"
#include "render/DrawList.h"

namespace orv {
class Camera;
class IRenderable;
class Material;
class Renderer2D;
class Window;
}

namespace vk {
class CommandRecorder;
}

namespace VkRender {

/// Frustum culling on or off (default on).
extern bool cullingEnabled;
/// This frame's counters (reset by PrepareFrame).
extern orv::RenderStats stats;
/// When set, every draw uses `cullModeOverrideValue` (VkCullModeFlags, 0..3) instead of its
/// pipeline's cull mode. The engine's one copy of the face-cull override: the runtime's
/// `Orv::SetFaceCullOverride` writes it, checking the value.
extern bool cullModeOverride;
extern uint32_t cullModeOverrideValue;

/// What the main camera (`Orv::mainCamera`) records after its own draw lists, one list per pass:
/// the debug drawing's lines and cube batches (3D) and labels (2D). Filled by the debug tools
/// for each pass; no other camera draws them. Null collectors add nothing.
struct MainCameraExtras {
    void (*collect3D)(std::vector<orv::IRenderable*>& out) = nullptr;
    void (*collect2D)(std::vector<orv::Renderer2D*>& out) = nullptr;
};
inline MainCameraExtras mainCameraExtras{};

/// The camera buffer (33 slots for the device's alignment) and its CPU copy, and the light-count
/// table. Needs the device and the memory system.
void Init();
/// Frees what Init made (after the device went idle). Safe without Init.
void Shutdown();
/// The frame's cameras, their blocks uploaded, the scenes' canvases gathered, render passes
/// rebuilt where asked, draw lists built; then the window events and the frame begin (globals,
/// frame transfers, each pipeline's ORV_MISC descriptor). `shaderTime`: seconds, for ORV_MISC.
void PrepareFrame(const std::vector<orv::Camera*>& cameras, float shaderTime);
/// Records and submits the render-texture cameras, then the screen cameras. Nothing without a
/// screen camera (the error is logged once until one comes back) or with the main window
/// minimised. A camera whose render texture lacks colour or depth is skipped (logged once).
void RenderFrame();
/// One present call for every window drawn this frame; each swapchain's result is read and an
/// out-of-date or suboptimal one queues a rebuild of that window.
void Present();
/// Draws the quad of a blit pass (render/BlitRecording.cpp) with `material` in its place, the
/// blitting camera's block and `set` at ORV_BLIT, inside the render pass begun for it.
void DrawBlitQuad(VkCommandBuffer cmd, orv::Renderer2D& quad, const orv::sptr<orv::Material*>& material,
                  VkDescriptorSet set);
/// `Graphics::GetRenderStats`.
const orv::RenderStats& GetRenderStats();
/// Windows presented by the last Present.
int PresentationCount();

// ---- recording, for the frame and for tests and benchmarks that record without a frame ----

/// Where a camera's passes draw: a framebuffer on its target passes, in pixels.
struct CameraTarget {
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    /// The same attachments on a depth pre-pass render pass (render mode 1's 3D pass).
    VkFramebuffer prepassFramebuffer = VK_NULL_HANDLE;
    VkExtent2D extent{};
    bool flip = false;  ///< a window: viewport from y = height, negative height
};
/// A command buffer was (re)begun: the next draw sends every command whatever the caches hold.
void BeginRecording();
/// Records camera `index` (its position in the frame: render-texture cameras, then screen
/// cameras) with the draw lists PrepareFrame built: its 3D and 2D passes in the order of its
/// clear mode, the 3D pass with a depth pre-pass in render mode 1, the colour cleared when
/// `first` (the first camera into this target this frame), loaded otherwise; on a window, a
/// pass that loads the colour and has nothing to draw is left out. Commands go to `recorder`,
/// redundant ones skipped. With `blits` the passes draw into the camera's blit image
/// (always cleared first) for the blit passes to finish.
void RecordCamera(vk::CommandRecorder& recorder, orv::Camera& camera, const CameraTarget& target, bool first,
                  size_t index, bool blits = false);
/// The opaque draw list of camera `index` (benchmarks fill it).
orv::DrawList& OpaqueList(size_t index);

}  // namespace VkRender

namespace Graphics {

/// This frame's draw calls, vertices and index-buffer binds, and the last frame's render time.
const orv::RenderStats& GetRenderStats();

}  // namespace Graphics
