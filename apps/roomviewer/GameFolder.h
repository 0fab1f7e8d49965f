#pragma once
// Where the game's data live below the Rain World folder (the one holding the executable).

namespace rain {

/// The game data root below the Rain World folder (the input root of the readers).
inline constexpr const char* kDataFolder = "RainWorld_Data/StreamingAssets/";
/// What a folder must hold to be taken as the Rain World folder.
inline constexpr const char* kWorldFolder = "RainWorld_Data/StreamingAssets/world/";
/// Title of the folder dialog.
inline constexpr const char* kFolderDialogTitle = "Select Rain World .exe folder";
/// The error box shown for a chosen folder without the game's data.
inline constexpr const char* kInvalidFolderMessage =
    "Invalid Rain World Path.  Make sure it's the folder with Rain World's executable, and most "
    "importantly /RainWorld_Data/";

}  // namespace rain
