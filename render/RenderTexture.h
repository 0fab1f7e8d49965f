#pragma once
// An off-screen render target that cameras draw into and materials sample, double-buffered:
// cameras render into the `other` attachment set while materials sample the `current` one; after
// the last camera pass into it the frame swaps them and rewrites every material descriptor that
// samples it.
//
//     sptr<Texture*> target(new RenderTexture(256, 256, true, true, VK_FILTER_LINEAR));
//     material->SetTexture("mainTex", target);   // white until the first swap
//
// Each render texture has a render pass of its own matching its attachments (colour, depth or
// both), cleared at the start; its colour images use the main render pass's colour format, so
// pipelines built on the main pass draw into it. Main thread only.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "core/Vector2.h"
#include "gpu/Image.h"
#include "render/Texture.h"

namespace orv {

class Camera;
class Material;

class RenderTexture : public Texture {
public:
    /// A material descriptor that samples this render texture.
    struct DescriptorUser {
        Material* material = nullptr;
        uint32_t binding = 0;
        VkDescriptorSet set = VK_NULL_HANDLE;
    };

    /// One of the two attachment sets.
    struct Attachment {
        VkFramebuffer framebuffer = VK_NULL_HANDLE;  ///< on `renderPass`: colour view, then depth view
        VkFramebuffer prepassFramebuffer = VK_NULL_HANDLE;  ///< the same on a depth pre-pass; made on first use
        bool colourWritten = false;  ///< rendered into at least once (set when it becomes current)
        bool colourCreated = false;
        vk::Image colourImage;       ///< dedicated memory in `colourMemory`
        VkImageView colourView = VK_NULL_HANDLE;
        VkSampler colourSampler = VK_NULL_HANDLE;
        VkDeviceMemory colourMemory = VK_NULL_HANDLE;
        bool depthCreated = false;
        VkImage depthImage = VK_NULL_HANDLE;
        VkImageView depthView = VK_NULL_HANDLE;   ///< depth and stencil aspects
        VkSampler depthSampler = VK_NULL_HANDLE;
        VkDeviceMemory depthMemory = VK_NULL_HANDLE;
    };

    /// Colour format used when there is no main window to take it from.
    static constexpr VkFormat kDefaultColourFormat = VK_FORMAT_B8G8R8A8_SRGB;
    /// The main window's swapchain format (what the main render pass draws), or the default:
    /// pipelines built on the main pass draw into images of this format.
    static VkFormat MainColourFormat();

    /// Both attachment sets of `width` x `height` pixels with the wanted attachments.
    /// `magFilter` is a VkFilter; `minFilter` 255 means the same as `magFilter`. Failing to make a
    /// sampler or a framebuffer is fatal.
    RenderTexture(uint16_t width, uint16_t height, bool colour, bool depth, uint8_t magFilter,
                  uint8_t minFilter = kFilterDefault);
    /// Detaches every camera that targets it, then queues its GPU objects for destruction.
    ~RenderTexture() override;

    bool IsRenderTexture() const override { return true; }

    /// Registers a descriptor that samples this render texture (the same one may be registered
    /// more than once; each registration is rewritten at every swap).
    void AddDescriptorUser(Material* material, uint32_t binding, VkDescriptorSet set);
    /// Removes the first registration of `material` at `binding` (in `set` unless it is null).
    void RemoveDescriptorUser(Material* material, uint32_t binding, VkDescriptorSet set = VK_NULL_HANDLE);
    /// Removes every registration of `material` (its destructor).
    void RemoveDescriptorUsersOf(const Material* material);
    /// Exchanges the sets once the passes into `other` were submitted, and records into
    /// `commandBuffer` (one still recording, executed after them) the barrier that makes the new
    /// current set's colour readable by shaders.
    void Swap(VkCommandBuffer commandBuffer);
    /// Copies the current set's colour image, view and sampler into the texture's fields.
    void SelectCurrent();
    /// Rewrites every registered descriptor with the current colour view (immediately).
    void UpdateDescriptorSets();
    /// What a descriptor bound now shows: the current colour once written, else the white texture.
    void CurrentColourOrWhite(VkImageView& view, VkSampler& sampler) const;
    /// The `other` set's framebuffer on a two-subpass depth pre-pass render pass compatible with
    /// `prepassPass` (render mode 1 cameras), made on first use; null when it cannot be made.
    VkFramebuffer PrepassFramebuffer(VkRenderPass prepassPass);
    /// Whether a camera can render into it (it has colour or depth). The frame renderer draws
    /// cameras only into render textures with both.
    bool CanBeCameraTarget() const { return hasColour || hasDepth; }
    /// Width and height in pixels.
    Vector2Int GetSize() const { return {width, height}; }

    std::vector<DescriptorUser> descriptorUsers;
    VkImage currentImage = VK_NULL_HANDLE;  ///< colour image of the current set
    bool hasColour = true;
    bool hasDepth = true;
    uint8_t currentIndex = 1;  ///< the set materials sample
    uint8_t otherIndex = 0;    ///< the set the next camera pass renders into
    Attachment attachments[2];
    VkFormat colourFormat = kDefaultColourFormat;
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;
    VkRenderPass renderPass = VK_NULL_HANDLE;  ///< clears; colour ends in SHADER_READ_ONLY_OPTIMAL
    std::vector<Camera*> cameras;              ///< cameras whose target this is; not owned

private:
    void CreateRenderPass();
    void CreateAttachment(Attachment& set);
    VkFramebuffer CreateFramebuffer(const Attachment& set, VkRenderPass pass) const;
    VkSampler CreateSampler() const;
    void PrepareLayouts();
};

}  // namespace orv
