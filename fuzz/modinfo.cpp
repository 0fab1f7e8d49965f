// Fuzzes the mods' "modinfo.json" reader on arbitrary file text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "apps/roomviewer/ContentSources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string id, name;
    rain::ParseModInfo(std::string_view(reinterpret_cast<const char*>(data), size), id, name);
    return 0;
}
