#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

/// A region's world file: the room section (rooms and their connections) and the creature
/// section (den lines and lineage lines), read into lists a tool can change and written back.
class WorldFile {
public:
    /// A line of the room section: "name : conn, conn : attribute".
    struct Room {
        std::string name;                      ///< room name, blanks removed
        std::string attribute;                 ///< text after the second ':', its leading blank kept
        std::vector<std::string> connections;  ///< connected rooms, blanks removed, empty ones kept
    };
    /// A den line ("room : 2-Fly, 3-Bat") or a lineage line ("LINEAGE : room : 3 : Fly-0.5").
    struct CreatureLine {
        /// One creature of a line.
        struct Entry {
            int32_t den = -1;      ///< den number; -1 when none was given
            std::string creature;  ///< the creature text
        };
        std::string name;            ///< the room of the line
        int32_t denIndex = -1;       ///< a lineage line's den number
        std::string prefix;          ///< the text written before the line's content
        std::vector<Entry> entries;  ///< the line's creatures, in order
    };

    bool valid = false;                   ///< the file was read to its end
    std::vector<Room> rooms;              ///< the room section, in file order
    std::string trailer;                  ///< the text after the creature section, unchanged
    std::vector<CreatureLine> dens;       ///< creature lines that are not lineages
    std::vector<CreatureLine> lineages;   ///< lineage lines

    /// Appends the file's rooms, den lines and lineage lines; sets trailer and valid.
    void Read(const std::filesystem::path& path);
    /// The same from the text of a world file (carriage returns dropped).
    void Parse(std::string_view text);
    /// Writes the file when valid; otherwise prints "FAILED TO WRITE WORLD FILE".
    void Write(const std::filesystem::path& path) const;
    /// The text Write writes.
    std::string ToText() const;
};

}  // namespace vrn
