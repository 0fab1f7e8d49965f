// The voxel game's console commands.
#include "apps/voxelgame/GameCommands.h"

#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/Game.h"
#include "apps/voxelgame/Player.h"
#include "core/Log.h"
#include "devtools/CommandConsole.h"

namespace dravmoor {

namespace {

// Word printed by blockinfo for a block model; any model other than None and Cube prints
// "unnamed".
const char* ModelWord(uint8_t model) {
    switch (model) {
        case BlockModel_None: return "none";
        case BlockModel_Cube: return "block";
        default: return "unnamed";
    }
}

}  // namespace

void RegisterCommands() {
    orv::CommandConsole::AddCommand("tp <x> <y> <z>", &TeleportCommand, "");
    orv::CommandConsole::AddCommand("blockinfo <id>", &BlockInfoCommand, "");
}

void TeleportCommand(std::vector<std::string>& args) {
    // Only the count is checked; arguments beyond the third are ignored.
    if (args.size() < 3) {
        LogError("not enough arguments.");
        return;
    }
    using orv::commands::Args;
    // Each coordinate falls back to 0.0 when Args::Get cannot read it.
    const orv::Vector3d target(Args::Get<double>(args, 0, 0.0), Args::Get<double>(args, 1, 0.0),
                               Args::Get<double>(args, 2, 0.0));
    player->position = target;
    LogSuccess("Teleported player to " + target.ToString());
}

void BlockInfoCommand(std::vector<std::string>& args) {
    if (args.empty()) {
        LogError("not enough arguments");
        return;
    }
    // The cast to uint16_t wraps: -1 becomes 65535 and 65537 becomes 1.
    const auto id = static_cast<uint16_t>(orv::commands::Args::Get<int>(args, 0, 0));
    const BlockInfo* entry = GetBlockInfo(id);
    Log("name: \"" + entry->GetDisplayName() + "\"   |   id: " + std::to_string(entry->id) + "   |   model: " +
        ModelWord(entry->model));
}

}  // namespace dravmoor
