#pragma once
// Which room opens: the twelve sample rooms of a start without a room argument, and the console
// command "room <name>".
#include <array>
#include <string>
#include <vector>

namespace rain {

/// The rooms a start without a room argument picks from, "<region>_<room>".
extern const std::array<const char*, 12> sampleRooms;

/// One of `sampleRooms`, uniformly at random, split into region and room.
void PickRandomRoom(std::string& region, std::string& room);

/// Splits "<region>_<room...>" at "_" (empty pieces dropped): region = the first piece, room =
/// the rest joined with "_". False (outputs untouched) for fewer than two pieces.
bool SplitRoomName(const std::string& name, std::string& region, std::string& room);

/// Console command "room <name>": loads that room at screen 0 from the game's world tree.
void RoomCommand(const std::vector<std::string>& args);

}  // namespace rain
