#pragma once
// controllers.txt: one line per controller name with a button list and an axis list, e.g.
//   "Microsoft X-Box 360 pad" [0,1,2,3,4,5,6,7,14,8,9,10,11,12,13] [0,1,2,3,4,5]
// Entry i of a list is the engine button (0..15) or axis (0..5) that raw button or axis i
// becomes. The local copy in the data folder is searched before the built-in one, so its line
// for a name wins.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Gamepad.h"

namespace orv {

/// Outcome of looking a device name up in a controllers.txt text.
enum class MappingLookup : uint8_t {
    Found,     ///< a line names the device; the maps were filled
    NotFound,  ///< no line names the device
    Invalid,   ///< the first line naming the device lacks a bracket ("controller entry invalid.")
};

/// The name of a controllers.txt line: the text before the first '[' without surrounding
/// blanks and then without one leading and one trailing double quote.
std::string_view ControllerLineName(std::string_view line);

/// The button map a controllers.txt line fills: engine button (0..15) of every raw button.
using RawButtonMap = std::array<uint8_t, Gamepad::kRawButtonLimit>;
/// The axis map a controllers.txt line fills: engine axis (0..5) of every raw axis.
using RawAxisMap = std::array<uint8_t, Gamepad::kAxisCount>;

/// Searches `text` line by line for the first line whose name equals `deviceName` and reads its
/// lists into the maps: entries for raw indices below `buttonCount` / `axisCount` (at most 32 and
/// 6); the other entries are the identity (Gamepad::kIdentityButtonMap, kIdentityAxisMap). A missing, unreadable or
/// out-of-range entry keeps the identity with a warning, and then "[Controller config
/// suboptimal]" is logged once.
MappingLookup FindControllerMapping(std::string_view text, std::string_view deviceName, int buttonCount,
                                    int axisCount, RawButtonMap& buttonMap, RawAxisMap& axisMap);

}  // namespace orv

namespace Input {

/// Resource path of the built-in mapping file.
constexpr const char* kBuiltInControllersPath = ".engine/hardware/controllers.txt";
/// Local files of this many bytes or more are ignored.
constexpr uint64_t kLocalControllersLimit = 1000000;

/// Reads the built-in mapping text; empty when it is missing.
using ControllerTextReader = std::string (*)();
/// Replaces the reader of the built-in text (tests); null restores the engine's.
void SetBuiltInControllerReader(ControllerTextReader reader);
/// The built-in mapping text, from the resources (pack, or override folder when it is on).
std::string ReadBuiltInControllers();
/// The text of "controllers.txt" in the data folder; empty when it is missing, not a regular
/// file, unreadable, or 1,000,000 bytes or more (with a warning).
std::string ReadLocalControllers();

/// Reads both mapping texts and applies the first line naming `name` to the gamepad's maps, for
/// its reported button and axis counts. False when no line names it or that line is invalid.
bool LoadControllerMapping(orv::Gamepad& gamepad, const std::string& name);

}  // namespace Input
