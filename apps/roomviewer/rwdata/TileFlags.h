#pragma once
#include <cstdint>

namespace vrn {

/// The 16-bit word stored per tile of a room. Bits 0x0800-0x8000 are never set, so callers may
/// use 0xFFFF as a marker for positions outside the room.
namespace TileFlags {
constexpr uint16_t Solid = 0x0001;             ///< terrain value 1
constexpr uint16_t RoomExit = 0x0002;          ///< feature value 4
constexpr uint16_t Den = 0x0004;               ///< feature value 5
constexpr uint16_t HorizontalPole = 0x0008;    ///< feature value 2
constexpr uint16_t VerticalPole = 0x0010;      ///< feature value 1
constexpr uint16_t Shortcut = 0x0020;          ///< feature value 3
constexpr uint16_t ShortcutEntrance = 0x0040;  ///< terrain value 4
constexpr uint16_t Feature10 = 0x0080;         ///< feature value 10
constexpr uint16_t Feature9 = 0x0100;          ///< feature value 9
constexpr uint16_t Floor = 0x0200;             ///< terrain value 3
constexpr uint16_t Slope = 0x0400;             ///< terrain value 2
}  // namespace TileFlags

namespace detail {
// Flag of each byte value, as terrain (first value of a cell) and as feature (later values).
// Tables instead of switches: cells vary from one to the next, so branches would mispredict.
struct FlagTables {
    uint16_t byValue[2][256] = {};  // [0]: terrain, [1]: feature
    constexpr FlagTables() {
        byValue[0][1] = TileFlags::Solid;
        byValue[0][2] = TileFlags::Slope;
        byValue[0][3] = TileFlags::Floor;
        byValue[0][4] = TileFlags::ShortcutEntrance;
        byValue[1][1] = TileFlags::VerticalPole;
        byValue[1][2] = TileFlags::HorizontalPole;
        byValue[1][3] = TileFlags::Shortcut;
        byValue[1][4] = TileFlags::RoomExit;
        byValue[1][5] = TileFlags::Den;
        byValue[1][9] = TileFlags::Feature9;
        byValue[1][10] = TileFlags::Feature10;
    }
};
inline constexpr FlagTables kFlagTables;
}  // namespace detail

/// A cell holds at most this many values.
constexpr uint8_t kMaxTileValues = 5;

/// The flag that value number `position` (0 = terrain) of a cell sets.
inline uint16_t TileValueFlag(uint8_t position, uint8_t value) {
    return detail::kFlagTables.byValue[position != 0][value];
}

/// Throws std::runtime_error("too many values on tile"): a cell got a sixth value.
[[noreturn]] void ThrowTooManyTileValues();

/// The numbers of one tile cell while it is read: the first is the terrain value, later ones
/// are feature values. A cell holds at most five.
struct TileValues {
    uint8_t values[kMaxTileValues] = {};  ///< the cell's values in file order
    uint8_t count = 0;       ///< how many of `values` are set

    /// Appends a value; a sixth throws std::runtime_error("too many values on tile").
    void Add(uint8_t value) {
        if (count >= kMaxTileValues) ThrowTooManyTileValues();
        values[count++] = value;
    }
    /// Value i; i >= 5 or i >= count throws the C string "value out of range".
    uint8_t Get(uint8_t i) const;
    /// The TileFlags word of the cell (0 for a cell without values).
    uint16_t ToFlags() const {
        uint16_t flags = 0;
        for (uint8_t i = 0; i < count; ++i) flags |= TileValueFlag(i, values[i]);
        return flags;
    }
};

}  // namespace vrn
