/*
 * Builds sampled RGBA8 GPU textures from CPU pixels. CreateGpuImage checks the size, picks a mip
 * count, creates the image, queues the pixel upload, and makes an sRGB view, a unorm view and a
 * sampler. When the size is invalid or too big to stage, or the image cannot be made, the texture
 * borrows the view and sampler of the shared 1 x 1 white default texture. In that case `created`
 * is false, so ReleaseGpuResources never destroys the borrowed handles. A CPU copy of the pixels
 * is kept only with readWrite, and GetPixel and Sample read from it. Until Init has run, a texture
 * that falls back gets null handles.
 */
#include "render/Texture.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <utility>

#include "core/Config.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/DeferredDestruction.h"
#include "gpu/Image.h"
#include "gpu/RenderPass.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/memory/Uploads.h"

namespace orv {

sptr<Texture*> Texture::defaultTexture;

namespace {

// True only when optimal-tiling images of the format can be blit sources, blit destinations and
// linearly filtered; building the mip chain by blitting needs all three.
bool CanBlitLinearly(VkFormat format) {
    VkFormatProperties properties;
    vkGetPhysicalDeviceFormatProperties(vk::physicalDevice, format, &properties);
    const VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    return (properties.optimalTilingFeatures & needed) == needed;
}

}  // namespace

Texture::Texture() { resourceKind = kKindTexture; }

Texture::Texture(uint8_t* pixels, uint32_t width, uint32_t height, const uint8_t* filter, const uint8_t* secondFilter,
                 const TextureSettings* settings) {
    resourceKind = kKindTexture;
    // A null filter or kFilterDefault means linear, and the minifying filter defaults to the
    // chosen magnifying filter. For example, nearest with a null second filter gives nearest in
    // both directions.
    const uint8_t mag = (filter && *filter != kFilterDefault) ? *filter : static_cast<uint8_t>(VK_FILTER_LINEAR);
    magFilter = mag;
    minFilter = (secondFilter && *secondFilter != kFilterDefault) ? *secondFilter : mag;
    CreateGpuImage(pixels, width, height, true, settings ? *settings : TextureSettings{});
}

Texture::~Texture() {
    // The pending upload is cancelled before its target image is queued for destruction.
    CancelPendingUpload();
    ReleaseGpuResources();
    delete[] pixels;
}

uint32_t Texture::ChooseMipCount(uint32_t w, uint32_t h, bool mipmapsWanted, bool linearBlit, int32_t maxMipLevels) {
    if (!mipmapsWanted) return 1;
    if (!linearBlit) {
        // The chain is made by linear blits from level to level; without them only level 0 exists.
        LogError("texture image format does not support linear blitting! disable mipmaps.");
        return 1;
    }
    // fullChain counts levels from the longest side down to one pixel: 256 x 100 gives
    // bit_width(256) = 9, and 0 x 0 is treated as 1 x 1, giving 1.
    const uint32_t fullChain = static_cast<uint32_t>(std::bit_width(std::max({w, h, 1u})));
    int64_t count = fullChain;
    if (maxMipLevels != -1) count = std::max<int64_t>(count, maxMipLevels);
    return static_cast<uint32_t>(std::clamp<int64_t>(count, 1, fullChain));
}

void Texture::CancelPendingUpload() {
    if (pendingUpload) pendingUpload->Cancel();
    pendingUpload = nullptr;
}

void Texture::CreateGpuImage(uint8_t* newPixels, uint32_t newWidth, uint32_t newHeight, bool create,
                             const TextureSettings& settings) {
    readWrite = settings.readWrite != 0;
    anisotropy = settings.anisotropy != 0;
    CancelPendingUpload();
    if (create) {
        // A texture made again lets go of its earlier GPU objects and CPU copy.
        ReleaseGpuResources();
        delete[] pixels;
        pixels = nullptr;
    }
    created = true;
    if (create) {
        width = static_cast<uint16_t>(newWidth);
        height = static_cast<uint16_t>(newHeight);
        // Computed in 64 bits so that width times height cannot wrap before the staging-size
        // check; for example, 2048 x 2048 needs 16 MiB.
        const uint64_t bytes = uint64_t(newWidth) * newHeight * 4;
        const uint32_t maxSide = vk::deviceProperties.limits.maxImageDimension2D;
        if (newWidth == 0 || newHeight == 0 || newWidth > maxSide || newHeight > maxSide) {
            LogError("Texture of " + std::to_string(newWidth) + "x" + std::to_string(newHeight) +
                     " exceeds the GPU's image size limit of " + std::to_string(maxSide) + ".");
            ShowDefaultTexture();
        } else if (bytes > vk::kTransferBufferSize) {
            LogError("Failed to stage texture.  too big!");
            ShowDefaultTexture();
        } else {
            // Mipmaps need both the per-texture setting and the mipmapsEnabled config value being
            // 1.
            const bool mipmapsWanted = settings.mipmaps && Config::GetInt("mipmapsEnabled", 0, 1, 1) == 1;
            mipLevels = ChooseMipCount(newWidth, newHeight, mipmapsWanted, CanBlitLinearly(VK_FORMAT_R8G8B8A8_UNORM),
                                       settings.maxMipLevels);
            allocation = vk::CreateImage(newWidth, newHeight, mipLevels, VK_FORMAT_R8G8B8A8_UNORM,
                                         VK_IMAGE_TILING_OPTIMAL,
                                         VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                             VK_IMAGE_USAGE_SAMPLED_BIT,
                                         VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, image, nullptr, true);
            if (!image) {
                ShowDefaultTexture();
            } else {
                // Without a CPU copy the upload takes the pixels over: nothing else needs them.
                if (readWrite) {
                    // With readWrite, the upload receives a raw pointer, and the same buffer is
                    // kept as the CPU copy at the end of this method.
                    vk::QueueTextureUpload(newWidth, newHeight, newPixels, bytes, image, &pendingUpload, mipLevels);
                } else {
                    std::unique_ptr<uint8_t[]> taken(std::exchange(newPixels, nullptr));
                    vk::QueueTextureUpload(newWidth, newHeight, std::move(taken), bytes, image, &pendingUpload, mipLevels);
                }
                // Two views over the same image: one that decodes sRGB when sampled, and one that
                // returns the stored values unchanged.
                view = vk::CreateImageView(image, VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT, mipLevels);
                viewUnorm = vk::CreateImageView(image, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_ASPECT_COLOR_BIT, mipLevels);
                CreateSampler(settings);
            }
        }
    }
    // Without readWrite, newPixels is null here when the upload took it; otherwise, as on every
    // failure path, the buffer is freed.
    if (readWrite) {
        pixels = newPixels;
    } else {
        delete[] newPixels;
    }
}

void Texture::ShowDefaultTexture() {
    // The default texture's objects are shared, not owned: nothing to release later.
    created = false;
    image = VK_NULL_HANDLE;
    allocation = vk::kNoneAllocation;
    const Texture* fallback = defaultTexture.Get();
    view = fallback ? fallback->view : VK_NULL_HANDLE;
    viewUnorm = fallback ? fallback->viewUnorm : VK_NULL_HANDLE;
    sampler = fallback ? fallback->sampler : VK_NULL_HANDLE;
}

void Texture::CreateSampler(const TextureSettings& settings) {
    VkPhysicalDeviceFeatures features;
    vkGetPhysicalDeviceFeatures(vk::physicalDevice, &features);
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = static_cast<VkFilter>(magFilter);
    info.minFilter = static_cast<VkFilter>(minFilter);
    // Mip levels are blended only when minification is linear; otherwise the nearest level is
    // picked.
    info.mipmapMode = minFilter == VK_FILTER_LINEAR ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = static_cast<VkSamplerAddressMode>(settings.addressModeU);
    info.addressModeV = static_cast<VkSamplerAddressMode>(settings.addressModeV);
    info.addressModeW = static_cast<VkSamplerAddressMode>(settings.addressModeV);
    // Anisotropy needs the device feature; without it the texture samples plainly.
    info.anisotropyEnable = anisotropy && features.samplerAnisotropy ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = info.anisotropyEnable ? vk::deviceProperties.limits.maxSamplerAnisotropy : 0.0f;
    info.compareOp = VK_COMPARE_OP_ALWAYS;
    // A maxLod equal to mipLevels lets sampling reach the last level of the chain.
    info.maxLod = static_cast<float>(mipLevels);
    info.borderColor = static_cast<VkBorderColor>(settings.borderColor);
    // A failed sampler is logged, not treated as fatal, and leaves the handle null.
    if (vkCreateSampler(vk::device, &info, nullptr, &sampler) != VK_SUCCESS) {
        sampler = VK_NULL_HANDLE;
        LogError("Failed to create texture sampler!");
    }
}

void Texture::ReleaseGpuResources() {
    // Returns when nothing is owned, which includes a texture showing the default.
    if (!created) return;
    if (!allocation.IsNone()) vk::DeferFreeAllocation(allocation);
    if (image) vk::DeferDestroyImage(image);
    if (view) vk::DeferDestroyImageView(view);
    if (viewUnorm) vk::DeferDestroyImageView(viewUnorm);
    if (sampler) vk::DeferDestroySampler(sampler);
    // Handles are cleared so that a later call, from a re-create or the destructor, queues nothing
    // twice.
    allocation = vk::kNoneAllocation;
    image = VK_NULL_HANDLE;
    view = viewUnorm = VK_NULL_HANDLE;
    sampler = VK_NULL_HANDLE;
    created = false;
}

void Texture::Init() {
    // A 1 x 1 opaque white texture with linear filtering in both directions; this is the fallback
    // every failed texture borrows.
    auto* white = new uint8_t[4]{255, 255, 255, 255};
    const uint8_t filter = VK_FILTER_LINEAR;
    const uint8_t second = kFilterDefault;
    defaultTexture = sptr<Texture*>(new Texture(white, 1, 1, &filter, &second, nullptr));
}

void Texture::Shutdown() { defaultTexture = nullptr; }

Color Texture::GetPixel(int32_t x, int32_t y) {
    if (IsRenderTexture()) FatalError("Cannot GetPixel of RenderTexture");
    if (!readWrite || !pixels) {
        LogError("Cannot GetPixel() of a read/write disabled Texture!");
        return {0, 0, 0, 0};
    }
    // Out-of-range coordinates give transparent black instead of reading past the copy.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Rows are packed tightly at 4 bytes per pixel: x 2, y 1 in a 4-wide texture starts at byte (1
    // * 4 + 2) * 4 = 24.
    const uint8_t* p = pixels + (size_t(y) * width + size_t(x)) * 4;
    constexpr float kByte = 0.003921569f;
    return {p[0] * kByte, p[1] * kByte, p[2] * kByte, p[3] * kByte};
}

Color Texture::Sample(Vector2 uv) {
    if (IsRenderTexture()) FatalError("Cannot get image data of RenderTexture");
    if (!readWrite) {
        LogError("Tried to sample a readWrite disabled texture!");
        return {0, 0, 0, 1};
    }
    // uv is scaled by the size and truncated, so u = 1 lands one past the last column and returns
    // transparent black.
    return GetPixel(static_cast<int32_t>(uv.x * width), static_cast<int32_t>(uv.y * height));
}

void Texture::DisableReadWrite() {
    if (!readWrite) return;
    readWrite = false;
    // After this, GetPixel and Sample log an error and return a fixed colour.
    delete[] pixels;
    pixels = nullptr;
}

}  // namespace orv
