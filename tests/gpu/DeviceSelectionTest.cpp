// Device suitability, scoring and the useGpu choice, on descriptions of real desktop GPUs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/DeviceSelection.h"

namespace {

using vk::DeviceDescription;

// Every device built by Gpu lists all four of these; kNoMinmax keeps only the swapchain and
// extended-dynamic-state entries, which is enough to make it unsuitable.
const std::vector<std::string> kAllRequired = {"VK_KHR_swapchain", "VK_EXT_sampler_filter_minmax",
                                               "VK_EXT_extended_dynamic_state", "VK_KHR_maintenance1"};

// Gpu sets every feature, extension, surface-count and queue-family field that the variants below
// take away one at a time, so the named devices differ only in name, type, API version and
// maxUniformBufferRange.
DeviceDescription Gpu(const char* name, VkPhysicalDeviceType type, uint32_t apiVersion, uint64_t maxUniformRange) {
    DeviceDescription d;
    d.name = name;
    d.type = type;
    d.apiVersion = apiVersion;
    d.geometryShader = true;
    d.samplerAnisotropy = true;
    d.extensions = kAllRequired;
    // Non-zero surface format and present mode counts; kNoSurfaceFormat and kNoPresentMode set
    // these to zero.
    d.surfaceFormatCount = 2;
    d.presentModeCount = 4;
    // Graphics and present share family 0; kCannotPresent resets the present family while graphics
    // stays set.
    d.families.graphicsFamily = 0;
    d.families.presentFamily = 0;
    d.maxUniformBufferRange = maxUniformRange;
    return d;
}

// Limits as the drivers report them.
const DeviceDescription kRtx3080 =
    Gpu("NVIDIA GeForce RTX 3080", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, VK_MAKE_API_VERSION(0, 1, 3, 242), 65536);
// The RX 6800 reports the largest 32-bit range, so between two discrete GPUs it scores
// 40,000,000,000 + 4,294,967,295 against the RTX 3080's 40,000,065,536, and it wins the "larger
// range between discrete devices" case.
const DeviceDescription kRx6800 = Gpu("AMD Radeon RX 6800 XT (RADV NAVI21)", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU,
                                      VK_MAKE_API_VERSION(0, 1, 3, 238), 4294967295u);
// The UHD 630's range is larger than the RTX 3080's, yet it loses to it because the discrete bonus
// outweighs any 32-bit range; against llvmpipe (65536) it wins on range alone.
const DeviceDescription kUhd630 = Gpu("Intel(R) UHD Graphics 630 (CFL GT2)", VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU,
                                      VK_MAKE_API_VERSION(0, 1, 3, 238), 134217728);
// llvmpipe is the CPU device with the smallest range; the unsuitable-device cases put it second,
// so an expected index of 1 shows the first device was skipped rather than outscored.
const DeviceDescription kLlvmpipe =
    Gpu("llvmpipe (LLVM 15.0.6, 256 bits)", VK_PHYSICAL_DEVICE_TYPE_CPU, VK_MAKE_API_VERSION(0, 1, 3, 230), 65536);

// With takes the base by value and edits that copy, so kRtx3080 itself keeps every requirement.
template <typename Change>
DeviceDescription With(DeviceDescription d, Change change) {
    change(d);
    return d;
}

// Each variant is the RTX 3080 with exactly one requirement removed, so a nullopt or a switch to
// the other device can only come from that requirement.
const DeviceDescription kNoAnisotropy = With(kRtx3080, [](DeviceDescription& d) { d.samplerAnisotropy = false; });
const DeviceDescription kNoGeometry = With(kRtx3080, [](DeviceDescription& d) { d.geometryShader = false; });
const DeviceDescription kNoMinmax = With(kRtx3080, [](DeviceDescription& d) {
    d.extensions = {"VK_KHR_swapchain", "VK_EXT_extended_dynamic_state"};
});
// Only the API version drops to 1.0; the table expects nullopt, so a 1.0 device is refused even
// when it is the only one.
const DeviceDescription kVulkan10 =
    With(kRtx3080, [](DeviceDescription& d) { d.apiVersion = VK_MAKE_API_VERSION(0, 1, 0, 65); });
const DeviceDescription kNoSurfaceFormat = With(kRtx3080, [](DeviceDescription& d) { d.surfaceFormatCount = 0; });
const DeviceDescription kNoPresentMode = With(kRtx3080, [](DeviceDescription& d) { d.presentModeCount = 0; });
const DeviceDescription kCannotPresent = With(kRtx3080, [](DeviceDescription& d) { d.families.presentFamily.reset(); });

// chosen is the index into devices that SelectDevice must return, or nullopt when no device is
// suitable, including an empty list.
struct SelectionCase {
    const char* what;
    std::vector<DeviceDescription> devices;
    std::optional<size_t> chosen;
};

class DeviceSelection : public testing::TestWithParam<SelectionCase> {
protected:
    void SetUp() override { Orv::RegisterMainThread(); }
};

TEST_P(DeviceSelection, PicksTheBestSuitableDevice) {
    const SelectionCase& c = GetParam();
    // A useGpu of -1 leaves the choice to scoring; the UseGpu tests below pass an index of 0 or
    // more instead.
    EXPECT_EQ(vk::SelectDevice(c.devices, -1), c.chosen) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceSelection,
    testing::Values(
        SelectionCase{"discrete beats integrated with a larger range", {kUhd630, kRtx3080}, 1},
        SelectionCase{"larger range between discrete devices", {kRtx3080, kRx6800}, 1},
        SelectionCase{"equal discrete devices: the first enumerated", {kRtx3080, kRtx3080}, 0},
        SelectionCase{"integrated beats the CPU by range", {kLlvmpipe, kUhd630}, 1},
        SelectionCase{"the software device alone", {kLlvmpipe}, 0},
        SelectionCase{"no anisotropic sampling", {kNoAnisotropy, kLlvmpipe}, 1},
        SelectionCase{"no geometry shaders", {kNoGeometry, kLlvmpipe}, 1},
        SelectionCase{"no sampler min/max extension", {kNoMinmax, kUhd630}, 1},
        SelectionCase{"Vulkan 1.0 only", {kVulkan10}, std::nullopt},
        SelectionCase{"surface without formats", {kNoSurfaceFormat}, std::nullopt},
        SelectionCase{"surface without present modes", {kNoPresentMode}, std::nullopt},
        SelectionCase{"graphics family cannot present", {kCannotPresent, kLlvmpipe}, 1},
        SelectionCase{"no device at all", {}, std::nullopt}));

// Score is 40,000,000,000 for a discrete device plus maxUniformBufferRange: 40,000,000,000 +
// 65,536 = 40,000,065,536, while an integrated device at the largest 32-bit range reaches only
// 4,294,967,295.
TEST(DeviceCandidate, DiscreteBonusOutweighsAnyRange) {
    const vk::DeviceCandidate discrete{VK_NULL_HANDLE, true, 65536};
    const vk::DeviceCandidate integrated{VK_NULL_HANDLE, false, 4294967295u};
    EXPECT_EQ(discrete.Score(), 40'000'065'536ull);
    EXPECT_EQ(integrated.Score(), 4'294'967'295ull);
    EXPECT_TRUE(discrete.IsBetterThan(&integrated));
    EXPECT_FALSE(integrated.IsBetterThan(&discrete));
    EXPECT_FALSE(discrete.IsBetterThan(&discrete));  // ties keep the earlier device
    // A null current best is beaten by any candidate, so the first suitable device always becomes
    // the best.
    EXPECT_TRUE(integrated.IsBetterThan(nullptr));
}

TEST(DeviceSelectionUseGpu, ConfiguredIndexIsUsedWhenSuitable) {
    Orv::RegisterMainThread();
    EXPECT_EQ(vk::SelectDevice({kUhd630, kRtx3080}, 0), 0u);  // the configured index, not the best score
    // The configured choice is announced on the console, and it must be the last line printed.
    const auto& history = orv::CommandConsole::PrintHistory();
    ASSERT_GT(history.Count(), 0u);
    EXPECT_NE(history.At(history.Count() - 1).find("CFG: using gpu 0."), std::string::npos);
}

// Index 1 and 100 are past the end of a one-device list, and index 0 points at kNoMinmax; each
// must throw runtime_error with the UseGpu message and also write that message to stderr.
TEST(DeviceSelectionUseGpu, OutOfRangeOrUnsuitableIndexIsFatal) {
    Orv::RegisterMainThread();
    const struct {
        std::vector<DeviceDescription> devices;
        int useGpu;
    } cases[] = {{{kLlvmpipe}, 1}, {{kNoMinmax, kLlvmpipe}, 0}, {{kLlvmpipe}, 100}};
    for (const auto& c : cases) {
        const std::string expected =
            "within 'config.ini' UseGpu=" + std::to_string(c.useGpu) + " is not a suitable Vulkan device.";
        // Capture starts before the call so the stderr text can be checked whether or not the call
        // throws.
        testing::internal::CaptureStderr();
        try {
            vk::SelectDevice(c.devices, c.useGpu);
            // Reached only if SelectDevice returned instead of throwing.
            ADD_FAILURE() << "useGpu " << c.useGpu << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), expected);
        }
        EXPECT_NE(testing::internal::GetCapturedStderr().find(expected), std::string::npos);
    }
}

TEST(QueueFamilies, OnlyTheFirstGraphicsFamilyIsConsidered) {
    const VkQueueFamilyProperties compute{VK_QUEUE_COMPUTE_BIT, 1, 0, {1, 1, 1}};
    const VkQueueFamilyProperties graphics{VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT, 1, 0, {1, 1, 1}};

    // Family 0 has no graphics bit and is passed over; family 1 is graphics and the predicate
    // accepts it, so both indices come out as 1.
    auto both = vk::FindQueueFamilies({compute, graphics}, [](uint32_t) { return true; });
    EXPECT_EQ(both.graphicsFamily, 1u);
    EXPECT_EQ(both.presentFamily, 1u);
    EXPECT_TRUE(both.IsComplete());

    // Family 1 cannot present; family 2 could, but the walk stops at the first graphics family.
    auto stops = vk::FindQueueFamilies({compute, graphics, graphics}, [](uint32_t family) { return family == 2; });
    EXPECT_EQ(stops.graphicsFamily, 1u);
    EXPECT_FALSE(stops.presentFamily.has_value());
    EXPECT_FALSE(stops.IsComplete());

    // A compute-only list has no graphics family, so the result is incomplete whatever the present
    // predicate says.
    EXPECT_FALSE(vk::FindQueueFamilies({compute}, [](uint32_t) { return true; }).IsComplete());
}

}  // namespace
