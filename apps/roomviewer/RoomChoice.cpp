// Which room opens: a random sample room, the console command "room", the "Open Room" dialog.
#include "apps/roomviewer/RoomChoice.h"

#include "apps/roomviewer/CommandLine.h"
#include "apps/roomviewer/GameFolder.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Viewer.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Split.h"
#include "core/platform/FileDialog.h"
#include "devtools/CommandConsole.h"

namespace rain {

// Each entry has the form "<region>_<room>" and is split by SplitRoomName.
const std::array<const char*, 12> sampleRooms = {
    "ds_a01", "cc_a15", "gw_b01", "gw_b08", "si_a09", "si_d07",
    "si_d01", "sl_ai",  "sl_c06", "sl_c11", "uw_a01", "uw_d01",
};

void PickRandomRoom(std::string& region, std::string& room) {
    // Draws an index with orv::Random bounded by the list size.
    orv::Random random(0, static_cast<int>(sampleRooms.size()));
    SplitRoomName(sampleRooms[static_cast<size_t>(random.NextInt())], region, room);
}

bool SplitRoomName(const std::string& name, std::string& region, std::string& room) {
    // Passing true drops empty pieces, so "a__b" splits like "a_b".
    const std::vector<std::string> pieces = orv::Split(name, '_', true);
    if (pieces.size() < 2) return false;
    region = pieces[0];
    room = pieces[1];
    // Later pieces are rejoined: "sl_c_06" gives region "sl" and room "c_06".
    for (size_t i = 2; i < pieces.size(); ++i) room += "_" + pieces[i];
    return true;
}

void RoomCommand(const std::vector<std::string>& args) {
    if (!orv::CommandConsole::RequireArgs(args, 1)) {
        orv::commands::LogError("please provide a room name such as \"cc_a02\"");
        return;
    }
    std::string region, room;
    // A malformed name or no running app returns without logging anything.
    if (!SplitRoomName(args[0], region, room) || !app) return;
    app->LoadRoom(region, room, 0, {});
}

void Rain::OpenRoomDialog() {
    const std::vector<Platform::FileFilter> filters{{false, "Room Images", {"png", "jpg"}}};
    // Starts in the last folder used, otherwise in the game's world folder.
    const std::filesystem::path start = lastOpenedFolder.empty()
                                            ? (gameFolder / kWorldFolder).lexically_normal()
                                            : lastOpenedFolder;
    const std::filesystem::path chosen = Platform::OpenFileDialog(start.string(), "Open Room", filters);
    // A cancelled dialog yields an empty path and changes nothing.
    if (chosen.empty()) return;
    lastOpenedFolder = chosen.parent_path();
    // The folder is saved before the path is parsed, so even a file that is not a room moves the
    // next dialog's start.
    Config::Set("lastOpenedFolder", lastOpenedFolder.string());
    std::string region, name;
    std::filesystem::path folder;
    int32_t screen = 0;
    ParseRoomImagePath(chosen.lexically_normal(), region, name, folder, screen);
    // Loads only when a room name could be parsed from the path, at the screen the file name gave.
    if (!name.empty()) LoadRoom(region, name, screen, folder);
}

}  // namespace rain
