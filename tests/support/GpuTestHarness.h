#pragma once
// GPU tests run on lavapipe (Mesa's software Vulkan driver) under Xvfb with the Khronos
// validation layer and synchronization validation. Every validation message of error severity
// fails the running test.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

/// Debug-utils callback for any instance made in a test: an error-severity message becomes a
/// test failure (ADD_FAILURE, so the test continues and reports every message).
VKAPI_ATTR VkBool32 VKAPI_CALL ReportValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                       VkDebugUtilsMessageTypeFlagsEXT types,
                                                       const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                       void* user);

/// Number of error-severity validation messages seen by ReportValidationMessage in this process.
uint32_t ValidationErrorCount();

/// For a child process that runs the whole engine: keeps the validation layer loaded until the
/// process ends (what it reports at exit is then attributed to it), prints each error-severity
/// validation message to standard error as "validation error: <text>" and, at exit and at
/// quick_exit, "validation errors: <count>". Call once, before the engine starts.
void ReportChildValidationErrors();

/// A bare instance and device on lavapipe with validation (synchronization validation on), for
/// tests that need Vulkan without the engine. Fails the test when any step fails.
class ValidatedDevice {
public:
    ValidatedDevice();
    ~ValidatedDevice();
    ValidatedDevice(const ValidatedDevice&) = delete;
    ValidatedDevice& operator=(const ValidatedDevice&) = delete;

    bool ok() const { return device != VK_NULL_HANDLE; }

    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    VkQueue queue = VK_NULL_HANDLE;
    std::string deviceName;
};

}  // namespace orv::test
