#pragma once
// What a child process that runs the whole engine tells its parent about validation: each error
// as it comes ("validation error: <message>") and "validation errors: <n>" when the process
// ends, also through a fatal error's quick exit. Lines go to standard error, so the engine's
// own output on standard output ends with its farewell.
#include <dlfcn.h>
#include <vulkan/vulkan.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpu/VulkanDevice.h"

namespace orv::test {

/// One line for the parent, on standard error.
inline void ReportToParent(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

namespace detail {
inline uint32_t childValidationErrors = 0;
inline VKAPI_ATTR VkBool32 VKAPI_CALL CountChildValidationError(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                                VkDebugUtilsMessageTypeFlagsEXT,
                                                                const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
        ++childValidationErrors;
        ReportToParent(std::string("validation error: ") + data->pMessage);
    }
    return VK_FALSE;
}
inline void ReportChildValidationCount() {
    ReportToParent("validation errors: " + std::to_string(childValidationErrors));
}
}  // namespace detail

/// Counts this process's validation errors and reports them as above. Call once, before the
/// engine starts.
inline void CountChildValidationErrors() {
    // Keeps the validation layer loaded after the instance is gone, so what it leaves behind at
    // exit is attributed to it (and suppressed) instead of to an unknown, unloaded module.
    dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE);
    std::atexit(detail::ReportChildValidationCount);
    std::at_quick_exit(detail::ReportChildValidationCount);  // a fatal error ends the process this way
    vk::SetValidationMessageHook(detail::CountChildValidationError);
}

}  // namespace orv::test
