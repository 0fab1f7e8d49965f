// The bring-up step runner and the validation message routing, without a device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"

namespace {

// Fixture for the step runner. Every test gets an empty `ran` and can wrap the real steps with
// `Steps`, so it can see which steps ran and in what order.
class BringUpSteps : public testing::Test {
protected:
    // Registers the test thread as the main thread before each test calls into the engine.
    void SetUp() override { Orv::RegisterMainThread(); }

    /// Steps named 0..n-1 that record their runs; step `failing` fails.
    std::vector<vk::BringUpStep> Steps(const std::vector<vk::BringUpStep>& shape, size_t failing) {
        // Copying the real steps keeps each step's other fields, such as its failure text. Only
        // `run` is replaced below.
        std::vector<vk::BringUpStep> steps = shape;
        for (size_t i = 0; i < steps.size(); ++i)
            steps[i].run = [this, i, failing] {
                ran.push_back(i);
                // The step reports failure only when it is the chosen one, so the runner should
                // stop right after it.
                return i != failing;
            };
        return steps;
    }
    // Indices of the steps that ran, in call order.
    std::vector<size_t> ran;
};

TEST_F(BringUpSteps, FirstFailureShowsItsTextAndStopsTheRest) {
    orv::Window window;
    // Passing false builds the steps for the first window. That is the full list of nine, one per
    // entry in `texts`.
    const std::vector<vk::BringUpStep> real = vk::MakeBringUpSteps(window, false);
    // Entry 0 has no text. A failure of that step shows no popup, as the else branch below checks.
    const std::vector<const char*> texts = {nullptr,
                                            "Failed to create surface.",
                                            "Gpu does not support Vulkan with necessary extensions",
                                            "Failed to create logical device.",
                                            "Failed to create swapchain.",
                                            "Failed to create image views.",
                                            "Failed to create semaphores and fences.",
                                            "Failed to create descriptor pool.",
                                            "Failed to create depth buffer."};
    // The loop below pairs each step index with its text, so the two lists must be the same
    // length.
    ASSERT_EQ(real.size(), texts.size());
    for (size_t failing = 0; failing < real.size(); ++failing) {
        if (texts[failing]) {
            ASSERT_NE(real[failing].failureText, nullptr);
            EXPECT_STREQ(real[failing].failureText, texts[failing]);
        } else {
            EXPECT_EQ(real[failing].failureText, nullptr);
        }
        // One fixture serves every loop pass, so indices from the previous pass must go.
        ran.clear();
        // The popup text is read from stderr, so it is captured around the run.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(vk::RunBringUpSteps(Steps(real, failing), false));
        const std::string popup = testing::internal::GetCapturedStderr();
        // A failure at index k means steps 0 to k ran and nothing after. For example, failing = 3
        // gives ran = {0, 1, 2, 3}.
        EXPECT_EQ(ran.size(), failing + 1);
        if (texts[failing]) {
            // The popup names the engine and prefixes the step's text with "Vulkan Init error: ".
            EXPECT_NE(popup.find("OrvEngine"), std::string::npos);
            EXPECT_NE(popup.find(std::string("Vulkan Init error: ") + texts[failing]), std::string::npos) << popup;
        } else {
            EXPECT_EQ(popup, "") << "an instance failure shows no popup";
        }
    }
}

TEST_F(BringUpSteps, LaterWindowsSkipTheDeviceSteps) {
    orv::Window window;
    const std::vector<vk::BringUpStep> real = vk::MakeBringUpSteps(window, true);
    // Index 99 matches no step, so every step that runs succeeds and the runner returns true.
    EXPECT_TRUE(vk::RunBringUpSteps(Steps(real, 99), true));
    // Instance, physical device, logical device and the first descriptor pool are the first
    // window's alone.
    EXPECT_EQ(ran, (std::vector<size_t>{1, 4, 5, 6, 8}));
}

TEST(ValidationMessages, ErrorsAndWarningsAreLoggedAndHandedToTheHook) {
    Orv::RegisterMainThread();
    // The hook must be a captureless lambda to convert to a callback pointer, so its record lives
    // in a static.
    static std::vector<VkDebugUtilsMessageSeverityFlagBitsEXT> hooked;
    vk::SetValidationMessageHook([](VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT,
                                    const VkDebugUtilsMessengerCallbackDataEXT*, void*) -> VkBool32 {
        hooked.push_back(severity);
        // VK_FALSE is the value a debug messenger callback returns to let the reported call go on.
        return VK_FALSE;
    });
    // Only the message text changes between sends. The rest of the callback data stays as built
    // here.
    VkDebugUtilsMessengerCallbackDataEXT data{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT};
    const auto send = [&](VkDebugUtilsMessageSeverityFlagBitsEXT severity, const char* text) {
        data.pMessage = text;
        return vk::DebugCallback(severity, VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT, &data, nullptr);
    };
    // The print history is counted before sending, so the checks look only at lines added by this
    // test.
    const auto& history = orv::CommandConsole::PrintHistory();
    const uint32_t before = history.Count();

    EXPECT_EQ(send(VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT, "chatter"), VK_FALSE);
    EXPECT_EQ(send(VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, "info"), VK_FALSE);
    // Verbose and info messages add no line to the print history.
    EXPECT_EQ(history.Count(), before);  // dropped
    EXPECT_EQ(send(VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, "careful"), VK_FALSE);
    EXPECT_NE(history.At(history.Count() - 1).find("careful"), std::string::npos);
    EXPECT_EQ(send(VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, "broken"), VK_FALSE);
    const auto errors = orv::Debug::CopyErrorHistory();
    // An error lands in the error history, prefixed with "Validation Layer:" on its own line.
    EXPECT_EQ(errors.At(errors.Count() - 1), "Validation Layer:\nbroken");
    // The hook saw all four messages, the dropped verbose and info ones included.
    EXPECT_EQ(hooked.size(), 4u);
    // The hook is cleared so later callbacks do not write into this test's static vector.
    vk::SetValidationMessageHook(nullptr);
}

}  // namespace
