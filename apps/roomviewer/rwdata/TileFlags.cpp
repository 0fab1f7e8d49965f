#include "apps/roomviewer/rwdata/TileFlags.h"

#include <stdexcept>

namespace vrn {

void TileValues::Add(uint8_t value) {
    if (count >= 5) throw std::runtime_error("too many values on tile");
    values[count++] = value;
}

uint8_t TileValues::Get(uint8_t i) const {
    if (i >= 5 || i >= count) throw "value out of range";
    return values[i];
}

namespace {

uint16_t TerrainFlag(uint8_t value) {
    switch (value) {
        case 1: return TileFlags::Solid;
        case 2: return TileFlags::Slope;
        case 3: return TileFlags::Floor;
        case 4: return TileFlags::ShortcutEntrance;
        default: return 0;
    }
}

uint16_t FeatureFlag(uint8_t value) {
    switch (value) {
        case 1: return TileFlags::VerticalPole;
        case 2: return TileFlags::HorizontalPole;
        case 3: return TileFlags::Shortcut;
        case 4: return TileFlags::RoomExit;
        case 5: return TileFlags::Den;
        case 9: return TileFlags::Feature9;
        case 10: return TileFlags::Feature10;
        default: return 0;
    }
}

}  // namespace

uint16_t TileValues::ToFlags() const {
    if (count == 0) return 0;
    uint16_t flags = TerrainFlag(values[0]);
    for (uint8_t i = 1; i < count; ++i) flags |= FeatureFlag(values[i]);
    return flags;
}

}  // namespace vrn
