/*
 * Brings up and tears down the engine's single Vulkan instance, physical device and logical
 * device, kept in namespace globals that the rest of the engine reads. InitVulkan runs the ordered
 * steps from MakeBringUpSteps. Each step is a lambda that calls one creator, either here
 * (instance, surface, device choice, logical device, sync objects) or elsewhere (swapchain, image
 * views, pool, depth buffer). Device choice turns each physical device into a plain
 * DeviceDescription and leaves suitability and scoring to the DeviceDescription overloads and
 * SelectDevice. The logical-device step ends by loading the dynamic-state entry points.
 * ShutdownDevice destroys these objects in dependency order and resets the handles to null, so a
 * later bring-up in the same process starts afresh.
 */
#include "gpu/VulkanDevice.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "core/Config.h"
#include "core/CrashLog.h"
#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/DescriptorPool.h"
#include "gpu/FrameCommands.h"
#include "gpu/Swapchain.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/memory/EngineBufferPools.h"
#include "gpu/memory/FrameTransfers.h"

namespace vk {

// Each handle stays null until its creator succeeds. The instance, messenger and device creators
// write null back on failure, so the null checks in ShutdownDevice skip what was never made.
VkInstance instance = VK_NULL_HANDLE;
VkDebugUtilsMessengerEXT debugMessenger = VK_NULL_HANDLE;
VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
VkDevice device = VK_NULL_HANDLE;
VkQueue graphicsQueue = VK_NULL_HANDLE;
VkQueue presentQueue = VK_NULL_HANDLE;
VkPhysicalDeviceProperties deviceProperties{};
VkFence stagingFence = VK_NULL_HANDLE;
VkSemaphore stagingSemaphore = VK_NULL_HANDLE;

// These are null until CreateLogicalDevice loads them through vkGetDeviceProcAddr. ShutdownDevice
// does not clear them, so they are only meaningful while device is live.
PFN_vkCmdSetDepthWriteEnableEXT pfnCmdSetDepthWriteEnable = nullptr;
PFN_vkCmdSetDepthCompareOpEXT pfnCmdSetDepthCompareOp = nullptr;
PFN_vkCmdSetCullModeEXT pfnCmdSetCullMode = nullptr;
PFN_vkCmdSetFrontFaceEXT pfnCmdSetFrontFace = nullptr;
PFN_vkCmdSetStencilOpEXT pfnCmdSetStencilOp = nullptr;
PFN_vkCmdSetStencilTestEnableEXT pfnCmdSetStencilTestEnable = nullptr;
PFN_vkCmdSetStencilWriteMask pfnCmdSetStencilWriteMask = nullptr;
PFN_vkCmdSetStencilCompareMask pfnCmdSetStencilCompareMask = nullptr;
PFN_vkCmdSetStencilReference pfnCmdSetStencilReference = nullptr;

namespace {

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";
// This is the second receiver set by SetValidationMessageHook. DebugCallback passes every message
// to it after logging.
PFN_vkDebugUtilsMessengerCallbackEXT validationHook = nullptr;

// Uses the two-call pattern: the first call reports the count and the second fills the vector. The
// resize trims to the count the second call wrote back. A zero count skips the second call and
// returns an empty vector. The query's return value is ignored, so an API returning void can be
// wrapped in a lambda that returns VK_SUCCESS.
template <typename T, typename Query>
std::vector<T> Enumerate(Query query) {
    uint32_t count = 0;
    query(&count, nullptr);
    std::vector<T> items(count);
    if (count) query(&count, items.data());
    items.resize(count);
    return items;
}

void CreateDebugMessenger() {
    // Verbose, warning and error severities are requested, but info is not. DebugCallback still
    // drops verbose messages, so only warnings and errors reach the logs.
    VkDebugUtilsMessengerCreateInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT |
                           VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                           VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = DebugCallback;
    // vkCreateDebugUtilsMessengerEXT belongs to VK_EXT_debug_utils, so it is fetched from the
    // instance. It exists only if the instance was created with that extension.
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    // On failure the handle is reset to null so ShutdownDevice skips the destroy. Bring-up
    // continues without a messenger.
    if (!create || create(instance, &info, nullptr, &debugMessenger) != VK_SUCCESS) {
        debugMessenger = VK_NULL_HANDLE;
        LogError("failed to create Validation Layer Utils Messenger.");
    }
}

template <typename Fn>
void LoadDeviceFunction(Fn& out, const char* name) {
    // Reads vk::device, so this works only after vkCreateDevice has succeeded. A missing function
    // ends the program through FatalError instead of failing the step.
    out = reinterpret_cast<Fn>(vkGetDeviceProcAddr(device, name));
    if (!out) FatalError(std::string("Failed to load ") + name);
}

void LoadDynamicStateFunctions() {
    LoadDeviceFunction(pfnCmdSetDepthWriteEnable, "vkCmdSetDepthWriteEnableEXT");
    LoadDeviceFunction(pfnCmdSetDepthCompareOp, "vkCmdSetDepthCompareOpEXT");
    LoadDeviceFunction(pfnCmdSetCullMode, "vkCmdSetCullModeEXT");
    LoadDeviceFunction(pfnCmdSetFrontFace, "vkCmdSetFrontFaceEXT");
    LoadDeviceFunction(pfnCmdSetStencilOp, "vkCmdSetStencilOpEXT");
    LoadDeviceFunction(pfnCmdSetStencilTestEnable, "vkCmdSetStencilTestEnableEXT");
    // The stencil setters are core Vulkan, but they are loaded the same way. As a result every
    // dynamic setter is reached through a device-level pointer.
    LoadDeviceFunction(pfnCmdSetStencilWriteMask, "vkCmdSetStencilWriteMask");
    LoadDeviceFunction(pfnCmdSetStencilCompareMask, "vkCmdSetStencilCompareMask");
    LoadDeviceFunction(pfnCmdSetStencilReference, "vkCmdSetStencilReference");
}

}  // namespace

std::vector<BringUpStep> MakeBringUpSteps(orv::Window& window, bool secondary) {
    // Validation is read once per call, limited to 0..1 with default 0, and captured by value in
    // the instance step.
    const bool validation = Config::GetInt("vulkanValidationLayers", 0, 1, 0) == 1;
    // The lambdas capture this raw pointer, so the window must outlive the returned steps. The
    // second field of each step is true on exactly the four steps the comment below calls the
    // first window's own: instance, physical device, logical device and pool.
    orv::Window* w = &window;
    // Instance, surface, physical device, logical device, swapchain, image views, fences, the
    // first descriptor pool, depth buffer. The instance, both devices and the pool are the first
    // window's alone; later pools are added by allocations that find every pool full.
    return {
        {nullptr, true, [validation] { return CreateInstance(validation); }},
        {"Failed to create surface.", false, [w] { return CreateSurface(*w); }},
        {"Gpu does not support Vulkan with necessary extensions", true, [w] { return PickPhysicalDevice(*w); }},
        {"Failed to create logical device.", true, [w] { return CreateLogicalDevice(*w); }},
        {"Failed to create swapchain.", false, [w, secondary] { return CreateSwapchain(*w, secondary, w->swapchain); }},
        {"Failed to create image views.", false, [w] { return CreateSwapchainImageViews(*w); }},
        {"Failed to create semaphores and fences.", false, [w, secondary] { return CreateSyncObjects(*w, !secondary); }},
        {"Failed to create descriptor pool.", true, [] { return CreateDescriptorPool(); }},
        {"Failed to create depth buffer.", false, [w] { return CreateDepthBuffer(*w); }},
    };
}

bool InitVulkan(orv::Window& window, bool secondary) {
    // Device properties are read only after all steps succeeded, and this happens again on every
    // successful call, secondary windows included. deviceName is a fixed char array, so CrashLog
    // is given its buffer size.
    if (!RunBringUpSteps(MakeBringUpSteps(window, secondary), secondary)) return false;
    vkGetPhysicalDeviceProperties(physicalDevice, &deviceProperties);
    orv::CrashLog::SetGpuName(deviceProperties.deviceName, sizeof(deviceProperties.deviceName));
    return true;
}

std::vector<const char*> GetRequiredInstanceExtensions(bool validation) {
    uint32_t count = 0;
    // GLFW returns null when it finds no usable Vulkan support. In that case the list holds at
    // most the debug-utils name.
    const char** names = glfwGetRequiredInstanceExtensions(&count);
    std::vector<const char*> extensions;
    if (names) extensions.assign(names, names + count);
    if (validation) extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    return extensions;
}

bool CheckValidationLayerSupport(const std::vector<const char*>& layers) {
    const auto available = Enumerate<VkLayerProperties>(
        [](uint32_t* count, VkLayerProperties* items) { return vkEnumerateInstanceLayerProperties(count, items); });
    // Every requested name must equal an installed layer name exactly. An empty request list
    // yields true.
    return std::all_of(layers.begin(), layers.end(), [&](const char* name) {
        return std::any_of(available.begin(), available.end(),
                           [&](const VkLayerProperties& layer) { return std::strcmp(layer.layerName, name) == 0; });
    });
}

#if defined(__SANITIZE_ADDRESS__)
namespace {

// Paths of the shared libraries loaded now.
std::vector<std::string> LoadedLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// LeakSanitizer checks at process exit, but the Vulkan loader unloads the driver at
// vkDestroyInstance. Lavapipe keeps allocations for the life of the process that only its own
// globals point to (the heap of its executable vertex code, made by the first draw and never
// freed); once the driver is unmapped they look leaked, and with its frames gone no suppression
// can name them. In sanitizer builds the libraries instance creation brought in (the driver, its
// layers and what they link) stay mapped until exit, so the check sees what they still hold.
// Only those: the window system's libraries must start afresh when the engine starts again in
// one process. Release builds unload as usual.
void KeepLibrariesLoadedSince(const std::vector<std::string>& before) {
    for (const std::string& name : LoadedLibraries())
        if (std::find(before.begin(), before.end(), name) == before.end())
            dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // loaded: only marks it
}

}  // namespace
#endif

bool CreateInstance(bool validation) {
#if defined(__SANITIZE_ADDRESS__)
    // The snapshot is taken before the first Vulkan call below, so every library the loader maps
    // from here on counts as new.
    const std::vector<std::string> librariesBefore = LoadedLibraries();
#endif
    uint32_t extensionCount = 0;
    // Fails before anything is created when the query fails or the loader reports no instance
    // extensions at all. In that case instance stays null.
    if (vkEnumerateInstanceExtensionProperties(nullptr, &extensionCount, nullptr) != VK_SUCCESS ||
        extensionCount == 0)
        return false;

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "Zandrel VK";
    app.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
    app.pEngineName = "Zandrel";
    app.engineVersion = VK_MAKE_VERSION(1, 0, 0);
    app.apiVersion = VK_API_VERSION_1_1;

    const std::vector<const char*> extensions = GetRequiredInstanceExtensions(validation);
    // The layer list is built even without validation, but it is attached only when validation is
    // on and the layer is installed.
    const std::vector<const char*> layers{kValidationLayer};
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    // A missing layer is logged and creation goes on without it. The extension list still holds
    // debug utils, and the messenger is still attempted after creation.
    if (validation) {
        if (CheckValidationLayerSupport(layers)) {
            info.enabledLayerCount = 1;
            info.ppEnabledLayerNames = layers.data();
            Log("Vulkan Validation Layers enabled.");
        } else {
            LogError("Validation layers requested but not available.");
        }
    }
    if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS) {
        instance = VK_NULL_HANDLE;
        LogError("Failed to create a vulkan instance");
        return false;
    }
#if defined(__SANITIZE_ADDRESS__)
    // Runs only after a successful creation, so a failed attempt pins nothing.
    KeepLibrariesLoadedSince(librariesBefore);
#endif
    // The messenger needs the finished instance, so it is created last.
    if (validation) CreateDebugMessenger();
    return true;
}

VKAPI_ATTR VkBool32 VKAPI_CALL DebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT types,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    // A null data pointer or a null message is logged as empty text.
    const char* text = data && data->pMessage ? data->pMessage : "";
    // The severity flag bits rise in value (verbose, info, warning, error), so anything above
    // warning is an error. Verbose and info match neither branch and are not logged. The hook
    // still receives them. Returning VK_FALSE lets the Vulkan call that raised the message
    // proceed.
    if (severity > VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT)
        LogError(std::string("Validation Layer:\n") + text);
    else if (severity == VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT)
        LogWarning(std::string("Validation Layer:\n") + text);
    if (validationHook) validationHook(severity, types, data, user);
    return VK_FALSE;
}

// The hook is stored as given; null stops forwarding.
void SetValidationMessageHook(PFN_vkDebugUtilsMessengerCallbackEXT hook) { validationHook = hook; }

bool CreateSurface(orv::Window& window) {
    // On failure the surface is reset to null. Every surface query later in this file needs this
    // surface.
    if (glfwCreateWindowSurface(instance, window.handle, nullptr, &window.surface) != VK_SUCCESS) {
        window.surface = VK_NULL_HANDLE;
        LogError("Failed to create vulkan surface");
        return false;
    }
    return true;
}

SwapchainSupport QuerySwapchainSupport(VkPhysicalDevice physical, orv::Window& window) {
    SwapchainSupport support;
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, window.surface, &support.capabilities);
    support.formats = Enumerate<VkSurfaceFormatKHR>([&](uint32_t* count, VkSurfaceFormatKHR* items) {
        return vkGetPhysicalDeviceSurfaceFormatsKHR(physical, window.surface, count, items);
    });
    support.presentModes = Enumerate<VkPresentModeKHR>([&](uint32_t* count, VkPresentModeKHR* items) {
        return vkGetPhysicalDeviceSurfacePresentModesKHR(physical, window.surface, count, items);
    });
    return support;
}

QueueFamilyIndices FindQueueFamilies(VkPhysicalDevice physical, orv::Window& window) {
    // vkGetPhysicalDeviceQueueFamilyProperties returns nothing, so the lambda reports VK_SUCCESS
    // to fit Enumerate.
    const auto families = Enumerate<VkQueueFamilyProperties>([&](uint32_t* count, VkQueueFamilyProperties* items) {
        vkGetPhysicalDeviceQueueFamilyProperties(physical, count, items);
        return VK_SUCCESS;
    });
    // The family choice is left to the overload that takes the family list and a present test.
    // Here the test asks this window's surface about each family index.
    return FindQueueFamilies(families, [&](uint32_t family) {
        VkBool32 supported = VK_FALSE;
        vkGetPhysicalDeviceSurfaceSupportKHR(physical, family, window.surface, &supported);
        return supported == VK_TRUE;
    });
}

bool CheckDeviceExtensionSupport(VkPhysicalDevice physical) {
    const auto properties = Enumerate<VkExtensionProperties>([&](uint32_t* count, VkExtensionProperties* items) {
        return vkEnumerateDeviceExtensionProperties(physical, nullptr, count, items);
    });
    std::vector<std::string> names;
    for (const VkExtensionProperties& extension : properties) names.emplace_back(extension.extensionName);
    // Defers to the name-list overload, the same check DescribeDevice applies to its extension
    // names.
    return CheckDeviceExtensionSupport(names);
}

// Gathers plain data so suitability and scoring can work without Vulkan handles.
DeviceDescription DescribeDevice(VkPhysicalDevice physical, orv::Window& window) {
    VkPhysicalDeviceProperties properties;
    VkPhysicalDeviceFeatures features;
    vkGetPhysicalDeviceProperties(physical, &properties);
    vkGetPhysicalDeviceFeatures(physical, &features);

    DeviceDescription description;
    description.name = properties.deviceName;
    description.type = properties.deviceType;
    description.apiVersion = properties.apiVersion;
    description.geometryShader = features.geometryShader == VK_TRUE;
    description.samplerAnisotropy = features.samplerAnisotropy == VK_TRUE;
    description.maxUniformBufferRange = properties.limits.maxUniformBufferRange;
    const auto extensions = Enumerate<VkExtensionProperties>([&](uint32_t* count, VkExtensionProperties* items) {
        return vkEnumerateDeviceExtensionProperties(physical, nullptr, count, items);
    });
    for (const VkExtensionProperties& extension : extensions) description.extensions.emplace_back(extension.extensionName);
    // Surface queries are only defined on a device with the swapchain extension.
    if (CheckDeviceExtensionSupport(description.extensions)) {
        const SwapchainSupport support = QuerySwapchainSupport(physical, window);
        description.surfaceFormatCount = static_cast<uint32_t>(support.formats.size());
        description.presentModeCount = static_cast<uint32_t>(support.presentModes.size());
    }
    description.families = FindQueueFamilies(physical, window);
    return description;
}

bool IsDeviceSuitable(VkPhysicalDevice physical, orv::Window& window) {
    return IsDeviceSuitable(DescribeDevice(physical, window));
}

bool PickPhysicalDevice(orv::Window& window) {
    const auto devices = Enumerate<VkPhysicalDevice>(
        [](uint32_t* count, VkPhysicalDevice* items) { return vkEnumeratePhysicalDevices(instance, count, items); });
    if (devices.empty()) {
        LogError("no Vulkan compatible devices");
        return false;
    }
    std::vector<DeviceDescription> descriptions;
    for (VkPhysicalDevice physical : devices) descriptions.push_back(DescribeDevice(physical, window));
    // useGpu is limited to 0..100 with default -1. The chosen index refers to descriptions, which
    // were built in device order, so it indexes devices directly. An empty result fails the step
    // and leaves physicalDevice unchanged.
    const std::optional<size_t> chosen = SelectDevice(descriptions, Config::GetInt("useGpu", 0, 100, -1));
    if (!chosen) return false;
    physicalDevice = devices[*chosen];
    return true;
}

bool CreateLogicalDevice(orv::Window& window) {
    // The families are found again from the window's surface rather than kept from selection.
    // Incomplete families fail before any queue info is built.
    const QueueFamilyIndices families = FindQueueFamilies(physicalDevice, window);
    if (!families.IsComplete()) {
        LogError("Failed to create Vulkan device.");
        return false;
    }
    // The set merges graphics and present when they are one family. Vulkan allows only one queue
    // create info per family index, so one family gives one entry and two families give two.
    const std::set<uint32_t> distinct{*families.graphicsFamily, *families.presentFamily};
    // Each queue info points at this value, so it must stay alive until vkCreateDevice returns.
    const float priority = 1.0f;
    std::vector<VkDeviceQueueCreateInfo> queues;
    for (uint32_t family : distinct) {
        VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        queue.queueFamilyIndex = family;
        queue.queueCount = 1;
        queue.pQueuePriorities = &priority;
        queues.push_back(queue);
    }

    VkPhysicalDeviceFeatures supported;
    vkGetPhysicalDeviceFeatures(physicalDevice, &supported);
    // Starts from all features off. Each of the three optional features is then enabled exactly
    // when the device reports it.
    VkPhysicalDeviceFeatures enabled{};
    enabled.samplerAnisotropy = supported.samplerAnisotropy;
    enabled.fillModeNonSolid = supported.fillModeNonSolid;
    enabled.sampleRateShading = supported.sampleRateShading;

    // Chained through pNext so extended dynamic state comes on with the device. The entry points
    // loaded at the end of this function rely on it.
    VkPhysicalDeviceExtendedDynamicStateFeaturesEXT dynamicState{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTENDED_DYNAMIC_STATE_FEATURES_EXT};
    dynamicState.extendedDynamicState = VK_TRUE;

    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.pNext = &dynamicState;
    info.queueCreateInfoCount = static_cast<uint32_t>(queues.size());
    info.pQueueCreateInfos = queues.data();
    info.pEnabledFeatures = &enabled;
    info.enabledExtensionCount = static_cast<uint32_t>(std::size(kRequiredDeviceExtensions));
    info.ppEnabledExtensionNames = kRequiredDeviceExtensions;
    // On failure device is reset to null, so ShutdownDevice skips the device teardown.
    if (vkCreateDevice(physicalDevice, &info, nullptr, &device) != VK_SUCCESS) {
        device = VK_NULL_HANDLE;
        LogError("Failed to create Vulkan device.");
        return false;
    }
    vkGetDeviceQueue(device, *families.graphicsFamily, 0, &graphicsQueue);
    // If a queue fetch fails here, the created device stays in vk::device. ShutdownDevice still
    // destroys it, because it checks device and not the queues.
    if (!graphicsQueue) {
        LogError("Could not fetch graphics queue.");
        return false;
    }
    vkGetDeviceQueue(device, *families.presentFamily, 0, &presentQueue);
    if (!presentQueue) {
        LogError("Could not fetch presentation queue.");
        return false;
    }
    // Must come after vkCreateDevice, because the loader reads vk::device.
    LoadDynamicStateFunctions();
    return true;
}

bool CreateSyncObjects(orv::Window& window, bool firstWindow) {
    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    // The fence is created signalled, so the first wait on it returns at once before any submit
    // has signalled it.
    fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    VkSemaphoreCreateInfo semaphoreInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    bool ok = vkCreateFence(device, &fenceInfo, nullptr, &window.inFlightFence) == VK_SUCCESS;
    // Only the first window makes the staging fence and semaphore, which every window shares.
    // Later windows leave them as they are.
    if (ok && firstWindow) {
        // If the fence succeeds but the semaphore fails, the fence stays in stagingFence and
        // ShutdownDevice destroys it.
        ok = vkCreateFence(device, &fenceInfo, nullptr, &stagingFence) == VK_SUCCESS &&
             vkCreateSemaphore(device, &semaphoreInfo, nullptr, &stagingSemaphore) == VK_SUCCESS;
    }
    if (!ok) LogError("Somehow there was an error creating semaphores and fences.");
    return ok;
}

void ShutdownDevice() {
    if (device) {
        // Waits for the GPU to go idle first, so nothing destroyed below is still in use. Pools,
        // memory, render pass, command objects and staging objects are all made from the device,
        // so they go before vkDestroyDevice.
        vkDeviceWaitIdle(device);
        Graphics::ClearBufferPools();
        ShutdownGpuMemory();
        if (Graphics::mainRenderPass) vkDestroyRenderPass(device, Graphics::mainRenderPass, nullptr);
        DestroyFrameCommands();
        if (stagingFence) vkDestroyFence(device, stagingFence, nullptr);
        if (stagingSemaphore) vkDestroySemaphore(device, stagingSemaphore, nullptr);
        vkDestroyDevice(device, nullptr);
    }
    // The messenger belongs to the instance and is destroyed through its instance-level entry
    // point. It must go before the instance does.
    if (debugMessenger) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy) destroy(instance, debugMessenger, nullptr);
    }
    if (instance) vkDestroyInstance(instance, nullptr);
    // Resets the handles so a later InitVulkan in the same process starts from null.
    // deviceProperties and the function pointers keep their old values.
    Graphics::mainRenderPass = VK_NULL_HANDLE;
    stagingFence = VK_NULL_HANDLE;
    stagingSemaphore = VK_NULL_HANDLE;
    device = VK_NULL_HANDLE;
    debugMessenger = VK_NULL_HANDLE;
    instance = VK_NULL_HANDLE;
    physicalDevice = VK_NULL_HANDLE;
    graphicsQueue = presentQueue = VK_NULL_HANDLE;
    Graphics::deviceInitialised = false;
    Graphics::mainWindow = nullptr;
    // Buffer handles released from now on have no device to queue their release for.
    orv::EngineStatus::SetTerminated(true);
}

}  // namespace vk
