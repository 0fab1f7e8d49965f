// Fuzzes the world-file reader and writer on arbitrary file text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/roomviewer/rwdata/WorldFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vrn::WorldFile world;
    world.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    world.ToText();
    return 0;
}
