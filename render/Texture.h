#pragma once
// The engine texture: an RGBA8 image on the GPU (sRGB and UNORM views, a sampler), optionally
// with a CPU copy of its pixels for sampling. This is the device half of textures: image
// creation and upload, the default white texture and CPU sampling.
#include <vulkan/vulkan.h>

#include <cstdint>

#include "core/Color.h"
#include "core/EngineResource.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "gpu/memory/MemoryAllocation.h"

namespace vk {
struct TextureUpload;
}

namespace orv {

/// How a texture is sampled and stored.
struct TextureSettings {
    uint32_t addressModeU = 0;  ///< VkSamplerAddressMode
    uint32_t addressModeV = 0;  ///< VkSamplerAddressMode, also used for W
    uint32_t borderColor = 1;   ///< VkBorderColor
    uint8_t anisotropy = 1;     ///< anisotropic filtering at the device's maximum
    uint8_t readWrite = 0;      ///< keep a CPU copy of the pixels for sampling
    uint8_t reserved = 0;
    uint8_t mipmaps = 1;        ///< generate the mip chain (config `mipmapsEnabled` permitting)
    int32_t maxMipLevels = -1;  ///< with mipmaps, at least this many levels, up to the full chain; -1 = none
};

/// A sampled RGBA8 texture. Render textures derive from it, so one texture handle holds either
/// kind; `IsRenderTexture` tells them apart.
class Texture : public resources::EngineResource {
public:
    /// Filter value meaning "the same as the other filter" / "linear" in the constructor.
    static constexpr uint8_t kFilterDefault = 255;

    /// A texture of `width` × `height` RGBA8 `pixels` (taken over; allocated with new[]).
    /// `filter` is the magnification filter (255 = LINEAR), `secondFilter` the minification
    /// filter (255 = same as `filter`); null settings mean the defaults.
    Texture(uint8_t* pixels, uint32_t width, uint32_t height, const uint8_t* filter, const uint8_t* secondFilter,
            const TextureSettings* settings);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// False for textures, true for render textures.
    virtual bool IsRenderTexture() const { return false; }
    /// Whether a CPU copy of the pixels exists (GetPixel and Sample work).
    bool IsReadWrite() const { return readWrite; }

    /// Takes over `pixels` and (with `create`) makes the image, views and sampler and queues the
    /// upload for the next frame begin. A texture too large for the GPU or for the transfer
    /// buffer is logged and shows the default texture instead.
    void CreateGpuImage(uint8_t* pixels, uint32_t width, uint32_t height, bool create,
                        const TextureSettings& settings);
    /// Makes the 1x1 white default texture (start-up).
    static void Init();
    /// Releases the default texture (shutdown).
    static void Shutdown();

    /// Colour at texture coordinates `uv` (nearest pixel) from the CPU copy; opaque black and an
    /// error without one. Fatal for render textures.
    Color Sample(Vector2 uv);
    /// Colour of pixel (x, y), bytes × 1/255; (0, 0, 0, 0) outside the texture, and (0, 0, 0, 0)
    /// with a logged error without a CPU copy. Fatal for render textures.
    Color GetPixel(int32_t x, int32_t y);
    /// Drops the CPU copy.
    void DisableReadWrite();
    /// Forgets the pending upload (the staging calls it when the upload is done).
    void ClearPendingUpload() { pendingUpload = nullptr; }
    /// Minification filter of samplers created afterwards.
    void SetMinFilterLinear() { minFilter = VK_FILTER_LINEAR; }
    void SetMinFilterNearest() { minFilter = VK_FILTER_NEAREST; }
    /// Queues the image, views, sampler and image memory for destruction at the next frame begin.
    void ReleaseGpuResources();

    /// Levels of a `width` × `height` texture: 1 unless mipmaps are wanted and the format can be
    /// blitted with linear filtering; then the full chain, raised to `maxMipLevels` when that is
    /// set, never past the full chain. Without mipmaps `maxMipLevels` has no effect. Mipmaps wanted
    /// on a format without linear blits log an error and give 1.
    static uint32_t ChooseMipCount(uint32_t width, uint32_t height, bool mipmapsWanted, bool linearBlit,
                                   int32_t maxMipLevels);

    /// The 1x1 white texture, from Init to Shutdown.
    static sptr<Texture*> defaultTexture;

    bool readWrite = false;
    VkImage image = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;       ///< R8G8B8A8_SRGB
    VkImageView viewUnorm = VK_NULL_HANDLE;  ///< R8G8B8A8_UNORM
    VkSampler sampler = VK_NULL_HANDLE;
    vk::MemoryAllocation allocation = vk::kNoneAllocation;
    vk::TextureUpload* pendingUpload = nullptr;  ///< queued upload, null once done
    bool created = false;    ///< owns GPU objects to release
    bool anisotropy = false;
    uint8_t* pixels = nullptr;  ///< CPU copy (RGBA8) when readWrite, owned
    uint8_t minFilter = VK_FILTER_LINEAR;  ///< VkFilter
    uint8_t magFilter = VK_FILTER_LINEAR;  ///< VkFilter
    uint16_t width = 0, height = 0;        ///< pixels
    uint32_t mipLevels = 1;

protected:
    /// A texture without GPU objects or pixels (kind 1): the base of render textures, which make
    /// their own images.
    Texture();

private:
    void CancelPendingUpload();
    void ShowDefaultTexture();
    void CreateSampler(const TextureSettings& settings);
};

}  // namespace orv
