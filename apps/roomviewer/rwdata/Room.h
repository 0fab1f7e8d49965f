#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/roomviewer/rwdata/RoomSettings.h"
#include "apps/roomviewer/rwdata/TileFlags.h"
#include "core/Vector2.h"

namespace orv {
class RawImage;
}

namespace vrn {

class Instance;

/// Which world folder holds a room.
enum class RoomKind : uint8_t {
    Normal = 0,       ///< "world/" + region + "-rooms/"
    Gate = 1,         ///< "world/gates/"
    GateShelter = 2,  ///< "world/gate shelters/"; every value other than 0 and 1 counts as this
};

/// The folder of a room kind below the game's "world/" folder, ending in '/'.
std::string RoomKindFolder(RoomKind kind, const std::string& region);

/// One camera screen of a room: the file's numbers as they stand (pixel positions of screens).
struct RoomCamera {
    int32_t x = 0;
    int32_t y = 0;
    int32_t index = 0;  ///< position in the file's camera list, from 0
};

/// The geometry part of a room: size, water, sunlight, cameras and the tile grid.
struct RoomGeometry {
    std::vector<std::string> keptLines;  ///< lines kept for a later rewrite; nothing reads them
    int32_t width = 0;                   ///< width in tiles
    int32_t height = 0;                  ///< height in tiles
    int32_t waterLevel = -1;             ///< water level in tiles; -1 when the file gives none
    bool waterInFront = false;           ///< the water is drawn in front of the room
    orv::Vector2 sunlight;               ///< sunlight direction from the file
    bool loaded = false;                 ///< set as soon as the geometry file is found
    std::unique_ptr<uint16_t[]> tiles;   ///< tileCount TileFlags words, column by column
    int32_t tileCount = 0;               ///< width * height once tile data is read
    std::vector<RoomCamera> cameras;     ///< the room's camera screens

    /// Frees the tiles and empties cameras and kept lines; `loaded` false. Size, water and
    /// sunlight keep their values.
    void Clear();
};

/// A room: its geometry, settings, names, folders and screen images.
class Room {
public:
    Room();
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    RoomGeometry geometry;                ///< the geometry part
    RoomSettings settings;                ///< the settings part; points back at this room
    std::string region;                   ///< region code, e.g. "SU"
    std::string name;                     ///< room name, the geometry file's name without ".txt"
    std::filesystem::path roomFolder;     ///< folder of the room's files
    std::filesystem::path regionFolder;   ///< folder of the region's template settings files
    int32_t screenCount = 1;              ///< number of screen images name_1.png ...
    std::vector<orv::RawImage*> screens;  ///< screen images, owned by the room
    RoomKind kind = RoomKind::Normal;     ///< which world folder holds the room

    /// Index of tile (x, y): y + x * height. Callers check the bounds.
    int TileIndex(int x, int y) const { return y + x * geometry.height; }

    /// Path of the geometry file: the job's custom folder, or its data folder and the room's
    /// world folder, then name + ".txt".
    std::filesystem::path GeometryPath(const Instance& job) const;
    /// Reads the geometry file; true when tile data was found and read.
    bool LoadGeometry(const Instance& job);
    /// Reads geometry from the text of a geometry file (carriage returns already dropped);
    /// true when tile data was found and read. Bad input prints notices, never throws.
    bool ParseGeometry(std::string_view text);

    /// Reads the room's settings file from roomFolder (Room settings), then marks them loaded.
    void LoadSettings(const Instance& job);
    /// Writes the settings file below `root` (the game's "world/" folder) when loaded.
    void WriteSettings(const std::filesystem::path& root) const;
    /// Empties the settings' header, entry lists and trailer and clears their loaded flag.
    void ClearSettings();

    /// Loads the screen images name + "_" + i + ".png" (i from 1 to screenCount) from the
    /// room's world folder below `root` (the game's data folder); missing ones are skipped
    /// with the CheckFile notice.
    void LoadScreens(const std::filesystem::path& root, const std::string& name);
    /// Destroys every screen image and empties `screens`.
    void DeleteScreens();

    /// The tile grid as ASCII text, a row per line (what Print writes).
    std::string AsciiDump() const;
    /// Prints the tile grid as ASCII to standard output.
    void Print() const;
};

}  // namespace vrn
