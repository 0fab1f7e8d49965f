// Key-value texts: any bytes go through the parser.
#include <cstdint>
#include <string>

#include "core/EngineState.h"
#include "core/Log.h"
#include "resources/KeyValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once: a registered main thread prints log lines at once instead of queuing them.
    static const bool ready = [] {
        Orv::RegisterMainThread();
        orv::SetErrorsEnabled(false);
        return true;
    }();
    (void)ready;
    // The parse result is dropped; only crashes matter.
    orv::ParseKeyValues(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
