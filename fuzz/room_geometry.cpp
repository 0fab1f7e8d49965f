// Fuzzes the room geometry reader on arbitrary file text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/roomviewer/rwdata/Room.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vrn::Room room;
    room.name = "FUZZ";
    room.ParseGeometry(std::string_view(reinterpret_cast<const char*>(data), size));
    if (room.geometry.tiles) room.AsciiDump();
    return 0;
}
