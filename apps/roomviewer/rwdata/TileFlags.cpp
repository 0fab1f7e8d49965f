/*
 * Out-of-line error paths of tile cells: too many values, and reading past the set ones.
 */
#include "apps/roomviewer/rwdata/TileFlags.h"

#include <stdexcept>

namespace vrn {

void ThrowTooManyTileValues() { throw std::runtime_error("too many values on tile"); }

uint8_t TileValues::Get(uint8_t i) const {
    if (i >= 5 || i >= count) throw "value out of range";
    return values[i];
}

}  // namespace vrn
