// controllers.txt lookup: arbitrary text, looked up for the names of its first lines and for a
// name no line has. Every lookup must end in maps that name only engine buttons and axes, with
// the identity past the pad's raw counts, and only warnings for bad text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/EngineState.h"
#include "runtime/ControllerMapping.h"

namespace {

void CheckMaps(const orv::RawButtonMap& buttons, const orv::RawAxisMap& axes, int buttonCount, int axisCount) {
    for (int i = 0; i < orv::Gamepad::kRawButtonLimit; ++i) {
        const bool engineButton = buttons[i] < orv::Gamepad::kButtonCount;
        if (!engineButton && buttons[i] != orv::Gamepad::kUnmapped) std::abort();
        if (i >= buttonCount && buttons[i] != orv::Gamepad::kIdentityButtonMap[i]) std::abort();
    }
    for (int i = 0; i < orv::Gamepad::kAxisCount; ++i) {
        if (axes[i] >= orv::Gamepad::kAxisCount) std::abort();
        if (i >= axisCount && axes[i] != i) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Orv::RegisterMainThread();
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    if (size == 0) return 0;
    // The first byte picks the pad's raw counts; the rest is the file.
    const int buttonCount = data[0] % (orv::Gamepad::kRawButtonLimit + 1);
    const int axisCount = (data[0] / (orv::Gamepad::kRawButtonLimit + 1)) % (orv::Gamepad::kAxisCount + 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string names[4] = {"no such pad"};
    size_t lineStart = 0;
    for (int n = 1; n < 4 && lineStart < text.size(); ++n) {
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        names[n] = std::string(orv::ControllerLineName(text.substr(lineStart, lineEnd - lineStart)));
        lineStart = lineEnd + 1;
    }
    for (const std::string& name : names) {
        orv::RawButtonMap buttons{};
        orv::RawAxisMap axes{};
        if (orv::FindControllerMapping(text, name, buttonCount, axisCount, buttons, axes) == orv::MappingLookup::Found)
            CheckMaps(buttons, axes, buttonCount, axisCount);
    }
    return 0;
}
