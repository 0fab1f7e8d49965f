#pragma once
// Which physical device the engine runs on: pure functions of a device description, so the
// rules are tested with the limits of real desktop GPUs without any device present.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vk {

/// The device extensions the engine cannot run without, in the order they are enabled.
inline constexpr const char* kRequiredDeviceExtensions[] = {
    "VK_KHR_swapchain",
    "VK_EXT_sampler_filter_minmax",
    "VK_EXT_extended_dynamic_state",
};

/// Lowest device API version the engine accepts: Vulkan 1.1.
inline constexpr uint32_t kMinimumApiVersion = VK_API_VERSION_1_1;

/// Extra score of a discrete GPU, larger than any maxUniformBufferRange.
inline constexpr uint64_t kDiscreteBonus = 40'000'000'000ull;

/// Queue families the engine uses; the present family is always the graphics family.
struct QueueFamilyIndices {
    std::optional<uint32_t> graphicsFamily;
    std::optional<uint32_t> presentFamily;
    bool IsComplete() const { return graphicsFamily.has_value() && presentFamily.has_value(); }
};

/// The first family with the GRAPHICS bit, and the same index as present family when
/// `canPresent` says that family presents to the window's surface. Later families are not
/// considered.
QueueFamilyIndices FindQueueFamilies(const std::vector<VkQueueFamilyProperties>& families,
                                      const std::function<bool(uint32_t family)>& canPresent);

/// What device selection needs to know about one physical device and the window's surface.
struct DeviceDescription {
    std::string name;
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    uint32_t apiVersion = 0;
    bool geometryShader = false;
    bool samplerAnisotropy = false;
    std::vector<std::string> extensions;
    uint32_t surfaceFormatCount = 0;  ///< formats the window's surface offers with this device
    uint32_t presentModeCount = 0;    ///< present modes the window's surface offers
    QueueFamilyIndices families;
    uint64_t maxUniformBufferRange = 0;  ///< bytes
};

/// Whether every required device extension is among `available`.
bool CheckDeviceExtensionSupport(const std::vector<std::string>& available);

/// Geometry shaders, anisotropic sampling, the three required extensions, a surface with at
/// least one format and one present mode, a graphics family that presents, and Vulkan 1.1.
bool IsDeviceSuitable(const DeviceDescription& device);

/// A suitable device in the running for the automatic choice.
struct DeviceCandidate {
    VkPhysicalDevice device = VK_NULL_HANDLE;
    bool discrete = false;
    uint64_t value = 0;  ///< maxUniformBufferRange, bytes

    /// `value`, plus kDiscreteBonus for a discrete GPU.
    uint64_t Score() const;
    /// Strictly higher score than `best`, or there is no best yet; ties keep the earlier device.
    bool IsBetterThan(const DeviceCandidate* best) const;
};

/// Index of the device to use: the `useGpu` index when it is not -1 (fatal "within
/// 'config.ini' UseGpu=<n> is not a suitable Vulkan device." when out of range or unsuitable),
/// else the best-scored suitable device; nullopt when none is suitable.
std::optional<size_t> SelectDevice(const std::vector<DeviceDescription>& devices, int useGpu);

}  // namespace vk
