#pragma once
// The ordered steps of bringing Vulkan up for a window, as data, so the order, the first-window
// rule and the failure messages are tested without a device.
#include <functional>
#include <vector>

namespace vk {

/// One step of the bring-up.
struct BringUpStep {
    /// Shown as "Vulkan Init error: <text>" when the step fails; null for a silent failure.
    const char* failureText = nullptr;
    /// Run by the first window only; later windows skip it as successful.
    bool firstWindowOnly = false;
    std::function<bool()> run;
};

/// Runs the steps in order until one fails. A failing step with a text shows the error popup
/// "Vulkan Init error: <text>" titled "OrvEngine". Returns whether every step succeeded.
bool RunBringUpSteps(const std::vector<BringUpStep>& steps, bool secondary);

}  // namespace vk
