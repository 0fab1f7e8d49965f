// The GPU harness itself: lavapipe comes up with validation, and a validation error fails the
// test that caused it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/GpuTestHarness.h"

namespace {

TEST(GpuHarness, BringsUpLavapipeWithValidation) {
    orv::test::ValidatedDevice gpu;
    ASSERT_TRUE(gpu.ok());
    EXPECT_NE(gpu.deviceName.find("llvmpipe"), std::string::npos);
}

TEST(GpuHarness, ValidationErrorFailsTheTest) {
    orv::test::ValidatedDevice gpu;
    ASSERT_TRUE(gpu.ok());
    const uint32_t before = orv::test::ValidationErrorCount();

    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter capture(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        // A buffer of size 0 is invalid usage (VUID-VkBufferCreateInfo-size-00912).
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = 0;
        info.usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
        VkBuffer buffer = VK_NULL_HANDLE;
        if (vkCreateBuffer(gpu.device, &info, nullptr, &buffer) == VK_SUCCESS && buffer)
            vkDestroyBuffer(gpu.device, buffer, nullptr);
    }
    EXPECT_GT(orv::test::ValidationErrorCount(), before);
    ASSERT_GE(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).failed());
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("Vulkan validation error"),
              std::string::npos);
}

}  // namespace
