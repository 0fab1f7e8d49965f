#pragma once
// The frame renderer: picks the frame's cameras, uploads their uniform blocks, builds their
// draw lists, records every screen camera's passes into one command buffer with redundant
// commands skipped, submits it and presents each window drawn. Main thread only.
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
class Material;
class Renderer2D;
class Window;
}

namespace VkRender {

/// Frustum culling on or off (default on).
extern bool cullingEnabled;
/// This frame's counters (reset by PrepareFrame).
extern orv::RenderStats stats;
/// When set, every draw uses `cullModeOverrideValue` instead of its pipeline's cull mode.
extern bool cullModeOverride;
extern uint32_t cullModeOverrideValue;

/// The camera buffer (33 slots for the device's alignment) and its CPU copy, and the light-count
/// table. Needs the device and the memory system.
void Init();
/// Frees what Init made (after the device went idle). Safe without Init.
void Shutdown();
/// The frame's cameras, their blocks uploaded, the scenes' canvases gathered, render passes
/// rebuilt where asked, draw lists built; then the window events and the frame begin (globals,
/// frame transfers, each pipeline's ORV_MISC descriptor). `shaderTime`: seconds, for ORV_MISC.
void PrepareFrame(const std::vector<orv::Camera*>& cameras, float shaderTime);
/// Records and submits the screen cameras. Nothing without a screen camera (the error is logged
/// once until one comes back) or with the main window minimised.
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

}  // namespace VkRender
