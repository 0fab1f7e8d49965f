#pragma once
// Post-process chains. A window camera with enabled blit passes draws its scene into one of two
// shared colour images; each enabled pass then draws a full-canvas quad with its material,
// reading the previous image and writing the other one, and the last enabled pass writes into
// the window. One instance serves every camera: the two colour images (flipped by `toggle`), two
// depth images (A: the cameras' depth, sampled as ORV_BLIT_DEPTH; B: the intermediate passes'),
// and a blitting camera in a scene of its own whose canvas holds the quads. Main thread only.
//
//     Blitting::Init(1, width, height);     // start-up, after the materials, before VkRender::Init
//     Blitting::FrameUpdate();              // every frame, before VkRender::PrepareFrame
//     Blitting::Shutdown();
#include <vulkan/vulkan.h>

#include <cstdint>

#include "core/Sptr.h"
#include "gpu/Image.h"
#include "scene/Blit.h"

namespace orv {

class Camera;
class Material;
class Object2D;
class Renderer2D;
class Scene;

}  // namespace orv

class Blitting;

namespace orv {

/// One shared colour image and the quad that reads it.
struct BlitTarget {
    Blitting* owner = nullptr;
    vk::Image colour;  ///< its `layout` follows every transition and render pass
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
    sptr<Object2D*> quad;
    sptr<Renderer2D*> quadRenderer;
    sptr<Material*> quadMaterial;
    Camera* camera = nullptr;    ///< the camera being blitted
    BlitChain* chain = nullptr;  ///< its chain

    /// The image, view and sampler at the shared size (layout UNDEFINED).
    void CreateImage();
    /// Queues them for destruction.
    void ReleaseImage();
};

/// A depth image with its attachment view (depth and stencil) and its sampled view (depth).
struct BlitDepth {
    vk::Image image;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView attachmentView = VK_NULL_HANDLE;
    VkImageView sampledView = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
};

}  // namespace orv

class Blitting {
public:
    using Camera = orv::Camera;
    using BlitChain = orv::BlitChain;
    using BlitCommand = orv::BlitCommand;
    using BlitPass = orv::BlitPass;

    /// The one instance; null when Init made none.
    static inline Blitting* instance = nullptr;
    static inline orv::sptr<Camera*> camera;  ///< the blitting camera (window 0, auto-resized, 2D only)
    static inline orv::Scene* scene = nullptr;  ///< "blitting scene"
    /// Render pass of the blit framebuffers' intermediate passes: colour and depth cleared,
    /// colour ending shader-readable (the next pass samples it).
    static inline VkRenderPass renderPass = VK_NULL_HANDLE;

    /// Makes the render pass, the blitting scene and camera, and with `count` 1 the instance.
    /// A count above 1 logs "Blitting::Init(): 2+ instances not supported yet." and makes none.
    /// `width` and `height` are not used: the cameras report their sizes.
    static void Init(int count, int width, int height);
    /// Once per frame before preparation: new images when the shared size grew, then the
    /// commands that need it rebuilt. Nothing without an instance.
    static void FrameUpdate();
    /// Deletes the instance, releases the camera and its scene, destroys the render pass.
    static void Shutdown();
    /// The blitting camera, or null.
    static Camera* BlitCamera() { return camera.Get(); }

    Blitting();
    ~Blitting();
    Blitting(const Blitting&) = delete;
    Blitting& operator=(const Blitting&) = delete;

    void CreateImages();
    void ReleaseImages();
    void ResizeIfRequested();

    /// Flips the toggle: the new current target becomes shader-readable, the other one a colour
    /// attachment.
    void Swap(VkCommandBuffer cmd);
    void SetCamera(Camera* blitted, BlitChain* chain);
    orv::BlitTarget& GetCurrentTarget() { return toggle ? targetA : targetB; }
    orv::BlitTarget& GetOtherTarget() { return toggle ? targetB : targetA; }
    /// One transition of the chosen target's colour image when its layout differs.
    void MoveTargetToColourAttachment(VkCommandBuffer cmd, bool current);
    void MoveTargetToShaderRead(VkCommandBuffer cmd, bool current);

    /// New framebuffers for `command` on the shared images and its chain's descriptors written.
    static void Rebuild(BlitCommand& command, Blitting* blitting = nullptr);
    /// `command`'s framebuffer on the image that is not current, for a two-subpass depth
    /// pre-pass render pass compatible with `prepassPass`: made on first use, replaced by the
    /// next Rebuild. Null without an instance or when it cannot be made (logged).
    static VkFramebuffer OtherPrepassFramebuffer(BlitCommand& command, VkRenderPass prepassPass);
    /// Creates the command's uniform buffers when missing and uploads both ORV_BLIT blocks.
    static void UpdateUniforms(BlitCommand& command);
    /// Whether the pass's material reads ORV_BLIT and ORV_BLIT_SAMPLER; logs the reason if not.
    static bool IsSuitable(const BlitPass& pass);
    /// Queues the pass's four descriptor sets' writes (nothing for an unsuitable material).
    static void WriteDescriptors(BlitPass& pass);

    orv::BlitDepth depthA, depthB;
    orv::BlitTarget targetA, targetB;
    uint8_t toggle = 1;     ///< 1: target A is current
    uint8_t laterPass = 0;  ///< 0 while a camera's first enabled pass is recorded

private:
    void CreateDepth(orv::BlitDepth& depth);
    static void ReleaseDepth(orv::BlitDepth& depth);
    /// The depth image `command`'s framebuffers take.
    const orv::BlitDepth& DepthFor(const BlitCommand& command) const;
    void CreateQuad(orv::BlitTarget& target);
};
