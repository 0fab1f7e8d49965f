// Finding the Rain World folder: the saved setting, else the folder dialog until the user picks
// a folder with the game's data or cancels.
#include "apps/roomviewer/GameFolder.h"

#include "apps/roomviewer/CommandLine.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "core/Config.h"
#include "core/EngineState.h"
#include "core/platform/FileDialog.h"
#include "core/platform/MessageBox.h"

namespace rain {

namespace {

/// The saved "rainworldPath" with a final "/", or "null" when unset or no longer a folder.
std::string SavedGameFolder() {
    std::string text = Config::Get("rainworldPath");
    if (text == "null" || !IsGameDirectory(text)) return "null";
    EnsureTrailingSlash(text);
    return text;
}

/// Asks until a folder holding the game's data is chosen; "null" when the user cancels.
std::string AskForGameFolder() {
    const std::vector<Platform::FileFilter> filters{{true, "", {}}};
    while (true) {
        std::string chosen = Platform::OpenFileDialog("", kFolderDialogTitle, filters);
        if (chosen.empty()) return "null";
        if (chosen.back() != '/') chosen += '/';
        if (IsGameDirectory(chosen + kWorldFolder)) {
            Config::Set("rainworldPath", chosen);
            return chosen;
        }
        Platform::ShowError(kInvalidFolderMessage, windowTitle);
    }
}

}  // namespace

bool Rain::FindGameFolder() {
    std::string text = SavedGameFolder();
    if (text == "null") text = AskForGameFolder();
    if (text == "null") {
        Orv::Quit();
        return false;
    }
    instance = new vrn::Instance(text + kDataFolder, kOutputFolder);
    gameFolder = text;
    std::string last = Config::Get("lastOpenedFolder");
    if (last == "null" || last.empty()) return true;
    EnsureTrailingSlash(last);
    if (IsGameDirectory(last)) lastOpenedFolder = last;
    return true;
}

}  // namespace rain
