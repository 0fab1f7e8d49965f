#pragma once
// The viewer's command line and the small path helpers the room loader and hot reload share.
//
//     roomviewer <room image> [-w=1280] [-h=720] [-pal=N] [-fpal=N] [-rwpath=<folder>/] [-volatile]
//
// The first argument, when it names an existing file, is the room's screen image; every other
// argument is an option "-key=value" (keys in any case). A relative room image or "-rwpath"
// counts from the folder the program was started in (Platform::LaunchFolder), not from the
// working folder start-up sets.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/Vector2.h"

namespace rain {

class Rain;

/// What the command line asked for. "-volatile", "-w" and "-h" act at once and leave no trace.
struct CommandLineOptions {
    bool gameFolderSet = false;      ///< "-rwpath" named an existing folder
    std::filesystem::path roomFile;  ///< first argument, when it names an existing regular file
    int32_t palette = -1;            ///< "-pal"; -1 when not given
    int32_t fadePalette = -1;        ///< "-fpal"; -1 when not given
    int32_t effectA = -1;            ///< no option sets it
    int32_t effectB = -1;            ///< no option sets it
    float fadeFactor = -1.0f;        ///< no option sets it
};

/// The fixed folder handed to `vrn::Instance` as its output root; nothing in the viewer writes there.
extern const char* const kOutputFolder;

/// Reads `rain::arguments` from index 1. May set `viewer`'s `volatileMode`, `instance` and
/// `gameFolder` and resize the main window ("-w", "-h": below 1 counts as not given, above
/// the device's largest image side is clamped).
CommandLineOptions ParseCommandLine(Rain& viewer);

/// "-key=value" into key and value; "-key" sets the key and leaves `value` as it was. False for
/// an empty text or one not starting with "-".
bool SplitOption(const std::string& text, std::string& key, std::string& value);

/// The leading whole number of `text` (after blanks), or -1 when none can be read.
int32_t ReadOptionInt(const std::string& text);

/// Splits a screen-image path "<folder>/<region>_<room>_<n>.png" into its parts. Sets the
/// outputs only for a ".png" whose name holds a "_"; `screen` becomes n - 1 (0 when n is not a
/// number). One "_": no region ("a02_3.png"). When the name ends in "_" and digits, the room is
/// everything between the first and that last "_" ("GATE_SU_DS_1.png": region "GATE", room
/// "SU_DS"); otherwise the second piece ("blv_wall02R_1_bkg.png": room "wall02R", n read from
/// "1_bkg"). ".txt" gives a warning, other extensions an error; both set nothing.
void ParseRoomImagePath(const std::filesystem::path& path, std::string& region, std::string& room,
                        std::filesystem::path& folder, int32_t& screen);

/// The window size the "-w" and "-h" options ask for (-1: not given): a side below 1 counts as not
/// given and keeps `current`'s; a side above `maxSide` (when not 0) is clamped. False when
/// neither side was given (the window keeps its size).
bool OptionWindowSize(int32_t width, int32_t height, orv::Vector2 current, uint32_t maxSide, int32_t& outWidth,
                      int32_t& outHeight);

/// Appends "/" unless `text` is empty or already ends with "/" or "\".
void EnsureTrailingSlash(std::string& text);

/// Whether `path` names a regular file holding at least one byte. A file that cannot be opened
/// counts as empty.
bool FileIsNonEmpty(const std::string& path);

/// Whether `path` names an existing directory, matched case-insensitively as the game expects;
/// file-system errors count as no.
bool IsGameDirectory(const std::filesystem::path& path);

}  // namespace rain
