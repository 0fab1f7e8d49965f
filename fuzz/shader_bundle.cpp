// Shader bundle parser: arbitrary bytes either parse or take the read-error path.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/EngineState.h"
#include "gpu/ShaderBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Orv::RegisterMainThread();
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        return true;
    }();
    (void)quiet;
    try {
        Graphics::ParseShaderBundle(std::vector<uint8_t>(data, data + size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
