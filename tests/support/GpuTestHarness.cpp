/*
 * Sets LeakSanitizer options for each test program and supplies the validation plumbing that GPU
 * tests share. A single process-wide atomic count of error-severity validation messages is fed by
 * one of two hooks: one fails the running gtest test, the other, in a child process, prints each
 * error and a closing total to standard error. ValidatedDevice builds its own instance with the
 * validation layer and synchronization validation, a debug messenger routed to the failing hook,
 * and a one-queue device on lavapipe. A failed step records a test failure and stops construction
 * there; the destructor releases only the handles that are set.
 */
#include "tests/support/GpuTestHarness.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "gpu/VulkanDevice.h"

// The Vulkan loader and drivers are built without frame pointers: the fast unwinder stops inside
// them, so their leaks would not match the module suppressions in scripts/lsan.supp.
//
// GPU test programs (test_<folder>_gpu) cannot unwind slowly: lavapipe compiles every draw, blit
// or compute shader with LLVM's JIT, which registers the code's unwind tables while holding
// libgcc's frame lock and allocates meanwhile; a slow unwind of that allocation takes the same
// lock and the program deadlocks. There the leak check is off; the GPU tests check device memory
// through the allocator's statistics instead.
extern "C" const char* __lsan_default_options() {
    static char self[4096];
    // A raw system call: this runs before the sanitizer's interceptors are ready.
    const long length = syscall(SYS_readlink, "/proc/self/exe", self, sizeof(self) - 1);
    // readlink does not null-terminate, so the suffix is compared by length from the end. A path
    // ending in "/test_x_gpu" matches; a failed readlink (−1) or a path of four bytes or fewer
    // does not, and gets the slow unwinder.
    const bool gpuProgram = length > 4 && std::strncmp(self + length - 4, "_gpu", 4) == 0;
    return gpuProgram ? "detect_leaks=0" : "fast_unwind_on_malloc=0";
}

namespace orv::test {

namespace {
// Shared by both hooks and read by ValidationErrorCount. It only grows, so a test compares a
// snapshot with a later reading.
std::atomic<uint32_t> validationErrors{0};
}

VKAPI_ATTR VkBool32 VKAPI_CALL ReportValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                       VkDebugUtilsMessageTypeFlagsEXT,
                                                       const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        ++validationErrors;
        // ADD_FAILURE is non-fatal and the hook returns VK_FALSE, so the Vulkan call that raised
        // the message still goes ahead.
        ADD_FAILURE() << "Vulkan validation error: " << (data && data->pMessage ? data->pMessage : "(no text)");
    }
    return VK_FALSE;
}

uint32_t ValidationErrorCount() { return validationErrors.load(); }

namespace {

VKAPI_ATTR VkBool32 VKAPI_CALL PrintValidationError(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                    VkDebugUtilsMessageTypeFlagsEXT,
                                                    const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        ++validationErrors;
        std::fprintf(stderr, "validation error: %s\n", data && data->pMessage ? data->pMessage : "(no text)");
    }
    return VK_FALSE;
}

void PrintValidationCount() { std::fprintf(stderr, "validation errors: %u\n", validationErrors.load()); }

}  // namespace

// The layer is pinned in memory with RTLD_NODELETE and one total printer is registered for exit
// and for quick exit. Errors are then printed instead of failing a gtest test.
void ReportChildValidationErrors() {
    dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE);
    std::atexit(PrintValidationCount);
    std::at_quick_exit(PrintValidationCount);  // a fatal error ends the process this way
    vk::SetValidationMessageHook(PrintValidationError);
}

ValidatedDevice::ValidatedDevice() {
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "orv tests";
    app.apiVersion = VK_API_VERSION_1_1;

    const char* layers[] = {"VK_LAYER_KHRONOS_validation"};
    const char* extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
    VkValidationFeatureEnableEXT enables[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
    VkValidationFeaturesEXT features{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
    // Only synchronization validation is enabled on top of the layer's default checks.
    features.enabledValidationFeatureCount = 1;
    features.pEnabledValidationFeatures = enables;

    VkDebugUtilsMessengerCreateInfoEXT messengerInfo{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messengerInfo.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messengerInfo.pfnUserCallback = ReportValidationMessage;
    // Chaining the messenger info into instance creation also reports messages raised during
    // vkCreateInstance and vkDestroyInstance, before the separate messenger exists and after it is
    // gone.
    features.pNext = &messengerInfo;

    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pNext = &features;
    info.pApplicationInfo = &app;
    info.enabledLayerCount = 1;
    info.ppEnabledLayerNames = layers;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = extensions;
    if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS) {
        ADD_FAILURE() << "vkCreateInstance with the validation layer failed";
        instance = VK_NULL_HANDLE;
        return;
    }
    // The debug-utils entry points are fetched through the instance because they are extension
    // functions.
    auto createMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    if (!createMessenger || createMessenger(instance, &messengerInfo, nullptr, &messenger) != VK_SUCCESS) {
        ADD_FAILURE() << "cannot create the debug messenger";
        return;
    }

    // Two-call enumeration: the first call gets the count, the second fills the vector.
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance, &count, devices.data());
    for (VkPhysicalDevice candidate : devices) {
        VkPhysicalDeviceProperties props;
        vkGetPhysicalDeviceProperties(candidate, &props);
        // Devices are matched by name and the loop does not stop, so with several llvmpipe devices
        // the last one is used.
        if (std::strstr(props.deviceName, "llvmpipe")) {
            physicalDevice = candidate;
            deviceName = props.deviceName;
        }
    }
    if (!physicalDevice) {
        ADD_FAILURE() << "lavapipe (llvmpipe) is not among the " << count << " Vulkan devices";
        return;
    }

    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, families.data());
    // Takes the first family with graphics support, with a single queue of priority 1.
    for (uint32_t i = 0; i < familyCount; ++i)
        if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
            queueFamily = i;
            break;
        }
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    if (vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &device) != VK_SUCCESS) {
        ADD_FAILURE() << "vkCreateDevice on lavapipe failed";
        device = VK_NULL_HANDLE;
        return;
    }
    vkGetDeviceQueue(device, queueFamily, 0, &queue);
}

// Releases in reverse order of creation; the messenger is destroyed through the instance, so the
// instance goes last.
ValidatedDevice::~ValidatedDevice() {
    if (device) vkDestroyDevice(device, nullptr);
    if (messenger) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy) destroy(instance, messenger, nullptr);
    }
    if (instance) vkDestroyInstance(instance, nullptr);
}

}  // namespace orv::test
