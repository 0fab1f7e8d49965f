#pragma once
// What every camera carries for post-processing: its blit command (framebuffers on the shared
// blit images and two small uniform blocks) and its blit chain (the passes, each a material that
// reads the previous image and writes the next). The images, materials and recording belong to
// the blitting module of the render layer (render/Blitting.h), which installs BlitHooks; without
// it the records only keep their bookkeeping. Main thread only.
//
//     camera->blitChain.Add(invertMaterial);   // the camera now draws through the chain
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/Sptr.h"
#include "gpu/DescriptorPool.h"
#include "gpu/memory/Buffer.h"

namespace orv {

class BlitChain;
class BlitCommand;
class BlitPass;
class Camera;
class Material;

/// Seam to the blitting module; each entry may be null.
struct BlitHooks {
    /// A new pass was appended to `chain` (material checks, uniforms, descriptor sets).
    static inline void (*passAdded)(BlitChain& chain, BlitPass& pass) = nullptr;
    /// `pass` was given another material; `previous` is the one its descriptor sets were made
    /// for (material checks, sets kept or made again, uniforms, descriptors).
    static inline void (*materialSet)(BlitPass& pass, const sptr<Material*>& previous) = nullptr;
    /// A material for a pass given none: a new one on the pipeline "blit_empty".
    static inline sptr<Material*> (*defaultMaterial)() = nullptr;
};

/// The shared state of every blit command: the size of the shared blit images (the largest
/// camera ever seen, never shrinking) and what the next frame update must rebuild.
struct BlitState {
    /// Values of `state`.
    static constexpr uint8_t kClean = 0, kSomeDirty = 1, kRebuildAll = 2;

    static inline uint8_t state = kClean;
    static inline uint32_t width = 0, height = 0;  ///< pixels
    static inline bool resizeRequested = true;     ///< the images must be (re)made
    static inline std::vector<BlitCommand*> commands;  ///< every live command, creation order

    /// Raises the shared size to cover width x height; any growth asks for new images and a
    /// rebuild of every command.
    static void GrowBlitSize(uint32_t newWidth, uint32_t newHeight);
    /// Marks that some command is dirty (a full rebuild stays requested).
    static void MarkSomeDirty() {
        if (state == kClean) state = kSomeDirty;
    }
};

/// One post-process pass: a material whose shader reads ORV_BLIT and ORV_BLIT_SAMPLER, and its
/// four prepared descriptor sets (first or later pass x which image is read).
class BlitPass {
public:
    BlitPass(sptr<Material*> passMaterial, Camera* passCamera);
    /// A plain copy pass: a new material on "blit_empty" (empty without the blitting module).
    explicit BlitPass(Camera* passCamera);
    BlitPass(BlitPass&& other) noexcept;
    BlitPass& operator=(BlitPass&& other) noexcept;
    BlitPass(const BlitPass&) = delete;
    BlitPass& operator=(const BlitPass&) = delete;
    /// Frees the descriptor sets it has.
    ~BlitPass();

    /// The set the recording binds: 2 x later + (1 - toggle).
    VkDescriptorSet SetFor(bool later, uint8_t toggle) const { return sets[2 * (later ? 1 : 0) + (1 - toggle)].Get(); }
    /// Whether the material passed the checks (it has its four sets).
    bool HasSets() const { return !sets[0].IsEmpty(); }
    /// Replaces the material (empty: a new one on "blit_empty") and prepares the pass for it;
    /// an unsuitable material is logged and leaves the pass without sets, so it is not drawn.
    void SetMaterial(sptr<Material*> newMaterial);
    /// Frees the descriptor sets it has; the handles become empty.
    void FreeSets();

    sptr<Material*> material;
    std::array<DescriptorSetHandle, 4> sets;
    Camera* camera = nullptr;
    bool enabled = true;
};

/// A camera's post-process passes, recorded in order; disabled ones are skipped.
class BlitChain {
public:
    /// Appends a pass with `material` (empty: a plain copy on "blit_empty").
    void Add(sptr<Material*> material);
    BlitPass& At(size_t index) { return passes[index]; }
    BlitPass& Back() { return passes.back(); }
    size_t Count() const { return passes.size(); }
    size_t CountEnabled() const;
    void Clear() { passes.clear(); }
    void Remove(size_t index);

    Camera* owner = nullptr;
    std::vector<BlitPass> passes;
};

/// A camera's framebuffers on the shared blit images and its two 40-byte ORV_BLIT blocks
/// (A: the first pass reads the camera's image; B: later passes read the blitting camera's).
class BlitCommand {
public:
    /// Registers in BlitState::commands; no framebuffers or buffers yet.
    BlitCommand();
    /// Queues every framebuffer for destruction, frees the buffers, leaves the command list.
    ~BlitCommand();
    BlitCommand(const BlitCommand&) = delete;
    BlitCommand& operator=(const BlitCommand&) = delete;

    /// The camera's pixel size: stored, marked dirty, and the shared size grown to it.
    void SetResolution(uint32_t newWidth, uint32_t newHeight);
    /// Framebuffer A when `toggle` is 1, else B; and the other one.
    VkFramebuffer GetCurrentFramebuffer(uint8_t toggle) const { return toggle ? framebufferA : framebufferB; }
    VkFramebuffer GetOtherFramebuffer(uint8_t toggle) const { return toggle ? framebufferB : framebufferA; }
    void ResetPassIndex() { passIndex = 0; }

    int32_t passIndex = 0;
    Camera* camera = nullptr;
    VkFramebuffer framebufferA = VK_NULL_HANDLE;
    VkFramebuffer framebufferB = VK_NULL_HANDLE;
    /// The same attachments on a depth pre-pass render pass (the 3D pass of a render mode 1
    /// camera): made on first use by the blitting module, replaced with the two above.
    VkFramebuffer prepassFramebufferA = VK_NULL_HANDLE;
    VkFramebuffer prepassFramebufferB = VK_NULL_HANDLE;
    vk::Buffer uniformA, uniformB;  ///< 40 bytes each, made by the first uniform update
    uint32_t width = 0, height = 0;  ///< pixels
    bool dirty = true;
};

}  // namespace orv
