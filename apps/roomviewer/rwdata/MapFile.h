#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Vector2.h"

namespace vrn {

/// A region's map file "map_<region>.txt" (room places and connections) together with the
/// companion text of its map image (room rectangles in the image), read, mirrored and written.
class MapFile {
public:
    /// A room line: "name: posA.x><posA.y><posB.x><posB.y><number><label"; older files
    /// separate the same six values with ',' instead.
    struct Room {
        std::string name;    ///< room name (not trimmed)
        orv::Vector2 posA;   ///< first position
        orv::Vector2 posB;   ///< second position
        int32_t number = 0;  ///< the fifth value, cut toward zero
        std::string label;   ///< the sixth value as text
    };
    /// A connection line: "Connection: A,B,tileAx,tileAy,tileBx,tileBy,dirA,dirB".
    struct Connection {
        std::string roomA;   ///< first room
        std::string roomB;   ///< second room
        int32_t tileAx = 0;  ///< tile of room A, x
        int32_t tileAy = 0;  ///< tile of room A, y
        int32_t tileBx = 0;  ///< tile of room B, x
        int32_t tileBy = 0;  ///< tile of room B, y
        int32_t dirA = 0;    ///< direction 0-3 at room A
        int32_t dirB = 0;    ///< direction 0-3 at room B
    };
    /// A line of the map image text: "name: x,y,w,h" in image pixels.
    struct ImageRect {
        std::string name;      ///< room name
        orv::Vector2Int pos;   ///< left and top edge in pixels
        orv::Vector2Int size;  ///< width and height in pixels
    };

    int32_t imageWidth = 0;               ///< width of the map image in pixels
    int32_t imageHeight = 0;              ///< height of the map image in pixels
    std::vector<Room> rooms;              ///< room lines, in file order
    std::vector<Connection> connections;  ///< connection lines, in file order
    std::vector<ImageRect> imageRects;    ///< rectangles of the map image text, in file order
    bool mapValid = false;                ///< the map file was read to its end
    bool imageValid = false;              ///< the map image text was read to its end

    /// Appends the map file's rooms and connections; sets mapValid when it read to the end.
    /// Lines starting with "//" are comments and skipped.
    void Read(const std::filesystem::path& path);
    /// Appends the rooms and connections of map-file text (carriage returns dropped).
    void Parse(std::string_view text);
    /// Stores the image size, then appends the rectangles of the map image text.
    void ReadImage(const std::filesystem::path& path, int32_t width, int32_t height);
    /// Appends the rectangles of map-image text; sets imageValid.
    void ParseImage(std::string_view text);
    /// Mirrors rooms, connections and rectangles left to right.
    void Mirror();
    /// Writes the map file when mapValid; comment lines of the file read are not written back.
    void Write(const std::filesystem::path& path) const;
    /// Writes the map image text when imageValid.
    void WriteImage(const std::filesystem::path& path) const;
    /// The text Write writes: all rooms, then all connections.
    std::string ToText() const;
    /// The text WriteImage writes.
    std::string ImageToText() const;
    /// The first rectangle named exactly `name`, or null.
    const ImageRect* FindImageRect(const std::string& name) const;
};

}  // namespace vrn
