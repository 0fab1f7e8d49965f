/*
 * Counts a child process's Vulkan validation errors and reports them on standard error. The hook
 * handed to the gpu layer counts and echoes each error-severity message. The same total printer is
 * registered for a normal exit and for a quick exit, since only one of the two ever runs. A
 * file-local integer holds the count for both the hook and the printer.
 */
#include "tests/support/GpuChildValidation.h"

#include <dlfcn.h>
#include <vulkan/vulkan.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpu/VulkanDevice.h"

namespace orv::test {

namespace {

uint32_t validationErrors = 0;

VKAPI_ATTR VkBool32 VKAPI_CALL CountValidationErrors(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                     VkDebugUtilsMessageTypeFlagsEXT,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    // Only error severity is counted and echoed; any other severity passes through silently.
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        ++validationErrors;
        std::fprintf(stderr, "validation error: %s\n", data->pMessage);
    }
    // Returning VK_FALSE lets the Vulkan call that raised the message carry on.
    return VK_FALSE;
}

void ReportValidationCount() { std::fprintf(stderr, "validation errors: %u\n", validationErrors); }

}  // namespace

void CountValidationErrorsUntilExit() {
    dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE);
    std::atexit(ReportValidationCount);
    std::at_quick_exit(ReportValidationCount);  // a fatal error ends the process this way
    vk::SetValidationMessageHook(CountValidationErrors);
}

}  // namespace orv::test
