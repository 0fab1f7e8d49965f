/*
 * A first-window-only step counts as success for a secondary window. The first step that returns
 * false ends the run, with a popup only when the step has failure text.
 */
#include "gpu/BringUpSteps.h"

#include <string>

#include "core/Fatal.h"

namespace vk {

bool RunBringUpSteps(const std::vector<BringUpStep>& steps, bool secondary) {
    for (const BringUpStep& step : steps) {
        if (secondary && step.firstWindowOnly) continue;
        if (step.run()) continue;
        if (step.failureText) orv::Debug::ErrorPopup(std::string("Vulkan Init error: ") + step.failureText, "OrvEngine");
        return false;
    }
    return true;
}

}  // namespace vk
