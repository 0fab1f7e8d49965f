#pragma once
// Validation errors of a whole-engine run in a child process: each is written to standard error
// as "validation error: <message>" and their number as "validation errors: <n>" when the process
// ends (normally or through quick_exit after a fatal error).
#include <dlfcn.h>
#include <vulkan/vulkan.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpu/VulkanDevice.h"

namespace orv::test {

inline uint32_t childValidationErrors = 0;

inline void ReportChildValidationCount() {
    std::fprintf(stderr, "validation errors: %u\n", childValidationErrors);
}

inline VKAPI_ATTR VkBool32 VKAPI_CALL CountChildValidationError(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                                VkDebugUtilsMessageTypeFlagsEXT,
                                                                const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        ++childValidationErrors;
        std::fprintf(stderr, "validation error: %s\n", data->pMessage);
    }
    return VK_FALSE;
}

/// Call once at the start of the child's entry, before the engine starts.
inline void CountValidationErrorsInChild() {
    // Keeps the validation layer loaded after the instance is gone, so what it leaves behind at
    // exit is attributed to it (and suppressed) instead of to an unknown, unloaded module.
    dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE);
    std::atexit(ReportChildValidationCount);
    std::at_quick_exit(ReportChildValidationCount);  // a fatal error ends the process this way
    vk::SetValidationMessageHook(CountChildValidationError);
}

}  // namespace orv::test
