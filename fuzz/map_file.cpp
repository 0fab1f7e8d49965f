// Fuzzes the map-file and map-image readers, the mirror and the writers. A form feed in the
// input, when there is one, separates the map text from the image text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/roomviewer/rwdata/MapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\f');
    vrn::MapFile map;
    map.imageWidth = 1001;
    map.Parse(input.substr(0, split));
    if (split != std::string_view::npos) map.ParseImage(input.substr(split + 1));
    map.Mirror();
    map.ToText();
    map.ImageToText();
    return 0;
}
