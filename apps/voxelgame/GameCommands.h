#pragma once
// The voxel game's developer console commands:
//   tp <x> <y> <z>   moves the player to (x, y, z) (doubles)
//   blockinfo <id>   prints what the block registry knows about an id
// Main thread, whenever the console runs them.
#include <string>
#include <vector>

namespace dravmoor {

/// Registers "tp <x> <y> <z>" and "blockinfo <id>" in the global context. Once, at set-up.
void RegisterCommands();
/// Fewer than 3 arguments: "not enough arguments." and nothing moves. Otherwise the player's
/// position becomes the three arguments as doubles (0 for one that does not read as a number,
/// after the reader's message), printed as "Teleported player to (x, y, z)". Needs a player.
void TeleportCommand(std::vector<std::string>& args);
/// No argument: "not enough arguments". Otherwise prints the entry of the id (taken modulo
/// 65536) as name: "<name>"   |   id: <n>   |   model: none|block|unnamed.
void BlockInfoCommand(std::vector<std::string>& args);

}  // namespace dravmoor
