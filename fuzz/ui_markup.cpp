// UI markup texts: any bytes go through the parser and the property reader of every node.
#include <cstdint>
#include <string>

#include "core/EngineState.h"
#include "core/Log.h"
#include "ui/UI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Orv::RegisterMainThread();
        orv::SetErrorsEnabled(false);
        return true;
    }();
    (void)ready;
    const auto nodes = orv::UI::Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const orv::UI::Node& node : nodes) {
        if (node.parent >= node.index) __builtin_trap();  // parents precede their children
        (void)orv::UI::ReadElement(node);
    }
    return 0;
}
