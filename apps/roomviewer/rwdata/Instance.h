#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vrn {

class Room;

/// The region job: the folders the readers read from and the writers write into. The viewer
/// keeps one for as long as it runs and sets the custom and region folders per opened room.
class Instance {
public:
    /// Both roots get a '/' appended when they do not end in one. Throws the C string
    /// "input had length 0." or "output had length 0." for an empty argument (input first).
    Instance(const std::filesystem::path& input, const std::filesystem::path& output);

    std::filesystem::path inputRoot;      ///< the game's data folder, ending in '/'
    std::filesystem::path outputRoot;     ///< the folder writers of a job write into, ending in '/'
    bool useCustomFolder = false;         ///< read room files from customFolder instead
    std::filesystem::path customFolder;   ///< folder of room files outside the game's world tree
    std::filesystem::path regionFolder;   ///< folder of the region's "properties.txt"
    std::vector<std::string> nameListA;   ///< a name list; nothing fills it
    std::vector<std::string> nameListB;   ///< a second name list; nothing fills it

    /// Whether nameListA holds `name`.
    bool ListAContains(const std::string& name) const;
    /// Whether nameListB holds `name`.
    bool ListBContains(const std::string& name) const;
};

/// Index of the first room whose name equals `name`; -1 when none.
int FindRoomIndex(const std::vector<Room*>& rooms, const std::string& name);

}  // namespace vrn
