/*
 * Decides which physical device the engine runs on, working from plain DeviceDescription records
 * rather than live Vulkan handles. IsDeviceSuitable filters each device on its feature flags,
 * CheckDeviceExtensionSupport, its surface counts, the queue families FindQueueFamilies produced
 * and its API version. SelectDevice then either honours a configured index or scores every
 * suitable device through DeviceCandidate and keeps the best.
 */
#include "gpu/DeviceSelection.h"

#include <algorithm>

#include "core/Fatal.h"
#include "core/Log.h"

namespace vk {

QueueFamilyIndices FindQueueFamilies(const std::vector<VkQueueFamilyProperties>& families,
                                      const std::function<bool(uint32_t family)>& canPresent) {
    QueueFamilyIndices indices;
    for (uint32_t i = 0; i < families.size(); ++i) {
        if (!(families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)) continue;
        indices.graphicsFamily = i;
        // One family serves both, so swapchain images never change queue ownership.
        if (canPresent(i)) indices.presentFamily = i;
        // The search ends at the first graphics family whether or not it presents. A device whose
        // presenting family is a different one therefore gets no presentFamily and fails
        // IsComplete.
        break;
    }
    return indices;
}

bool CheckDeviceExtensionSupport(const std::vector<std::string>& available) {
    return std::all_of(std::begin(kRequiredDeviceExtensions), std::end(kRequiredDeviceExtensions),
                       [&](const char* name) {
                           // Comparing std::string with const char* compares characters, so names
                           // match by content.
                           return std::find(available.begin(), available.end(), name) != available.end();
                       });
}

bool IsDeviceSuitable(const DeviceDescription& device) {
    if (!device.geometryShader || !device.samplerAnisotropy) return false;
    if (!CheckDeviceExtensionSupport(device.extensions)) return false;
    if (device.surfaceFormatCount == 0 || device.presentModeCount == 0) return false;
    if (!device.families.IsComplete()) return false;
    // VK_API_VERSION values pack major, minor and patch from the high bits to the low ones, so a
    // plain integer comparison orders versions.
    return device.apiVersion >= kMinimumApiVersion;
}

// Example: a discrete GPU with 65,536 bytes scores 40,000,065,536. That beats an integrated GPU at
// 4,294,967,295, so any suitable discrete device wins over every other type.
uint64_t DeviceCandidate::Score() const { return discrete ? value + kDiscreteBonus : value; }

bool DeviceCandidate::IsBetterThan(const DeviceCandidate* best) const {
    return best == nullptr || Score() > best->Score();
}

std::optional<size_t> SelectDevice(const std::vector<DeviceDescription>& devices, int useGpu) {
    // -1 asks for the automatic choice. Any other value, negative ones included, must name a
    // suitable device or ends in FatalError.
    if (useGpu != -1) {
        const bool valid = useGpu >= 0 && static_cast<size_t>(useGpu) < devices.size() &&
                           IsDeviceSuitable(devices[static_cast<size_t>(useGpu)]);
        if (!valid)
            FatalError("within 'config.ini' UseGpu=" + std::to_string(useGpu) + " is not a suitable Vulkan device.");
        Log("CFG: using gpu " + std::to_string(useGpu) + ".");
        return static_cast<size_t>(useGpu);
    }
    std::optional<size_t> bestIndex;
    DeviceCandidate best;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (!IsDeviceSuitable(devices[i])) continue;
        DeviceCandidate candidate{VK_NULL_HANDLE, devices[i].type == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU,
                                  devices[i].maxUniformBufferRange};
        // Null is passed until a device is chosen, so the first suitable device wins
        // unconditionally. best is only read once bestIndex is set.
        if (candidate.IsBetterThan(bestIndex ? &best : nullptr)) {
            best = candidate;
            bestIndex = i;
        }
    }
    return bestIndex;
}

}  // namespace vk
