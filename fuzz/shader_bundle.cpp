// Shader bundle parser: arbitrary bytes either parse or take the read-error path. That path is
// the fatal one, whose popup text goes to standard error for every refused input: ./fuzz.sh
// has libFuzzer close the target's standard error (-close_fd_mask=2), which keeps libFuzzer's
// own lines and the sanitizers' reports.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fuzz/support/QuietEngine.h"
#include "gpu/ShaderBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzz::QuietEngineOnce();
    try {
        Graphics::ParseShaderBundle(std::vector<uint8_t>(data, data + size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
