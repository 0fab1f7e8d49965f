// Model content as the model loaders read it: "M3R" content goes to the M3R reader, anything
// else to the FBX importer. The input sits a few bytes into the stream, as a resource sits in
// the pack, so the dispatch's seek back to the content start is exercised. Every input must end
// in a model or in one logged refusal, never in a crash or a huge allocation.
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/support/QuietEngine.h"
#include "resources/LoaderParts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzz::QuietEngineOnce();
    if (size > UINT32_MAX) return 0;
    constexpr uint64_t kOffset = 5;
    std::istringstream in(std::string(kOffset, 'P') + std::string(reinterpret_cast<const char*>(data), size));
    const orv::ModelData model = orv::resources::DecodeModel(in, static_cast<uint32_t>(size), kOffset);
    (void)model;
    return 0;
}
