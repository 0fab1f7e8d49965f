#pragma once
// Tile files: a rectangle of tile ids cut out of a dimension, saved and pasted back.
//
// Layout (little-endian, no padding): "TileFile", then int32 reserved (0), width, height and
// compression (0 = raw; 1 = run-length, defined but neither written nor read), then for
// compression 0 the 2 x width x height bytes of unsigned 16-bit ids, column by column (x outer,
// y inner). Readers refuse what does not fit those rules with a logged error and an empty
// result; pasting an empty result writes nothing.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Vector2.h"

namespace orv {
class StreamReader;
class StreamWriter;
}  // namespace orv

namespace tq {

class Dimension;

struct TileFile {
    /// The 16 bytes after the magic.
    struct Header {
        int32_t reserved = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t compression = 0;
    };
    static constexpr size_t kHeaderBytes = 24;  ///< magic and Header

    /// Writes the rectangle [min, max) of `dimension` to `path`: the bytes are built first, then
    /// replace the file in one step, so a failure keeps the old file. Missing parent folders are
    /// created. An empty rectangle is fatal (a caller's error); a failed write is logged and
    /// gives false. Main thread.
    static bool Save(Dimension* dimension, orv::Vector2Int min, orv::Vector2Int max, const std::filesystem::path& path);
    /// Writes header and raw tiles of [min, max) to `writer`; an empty rectangle is fatal. Each
    /// cell is written as its definition's id, so cells in no chunk and ids without a definition
    /// are 0.
    static void Write(Dimension* dimension, orv::Vector2Int min, orv::Vector2Int max, orv::StreamWriter& writer);
    /// The 24 header bytes: magic and the four ints.
    static std::string SerializeHeader(const Header& header);
    /// (run length, id) pairs; runs are at most 65535 long.
    static std::vector<uint16_t> EncodeRLE(const uint16_t* values, size_t count);

    /// Reads the file at `path` from the disk (never the resource pack).
    static TileFile Load(const std::filesystem::path& path);
    /// Reads header and tiles. A wrong magic, a short header, a side below 1, or tiles that do
    /// not fit in the bytes left give an error naming the file and an empty 0 x 0 result; an
    /// unsupported compression gives "Compression method unsupported." and the sizes without
    /// tiles.
    static TileFile Read(orv::StreamReader& reader);
    /// Writes the first `columns` x `rows` (-1 = all; others clamped to the stored size) of
    /// `file` into `dimension` with its top-left at (x, y), then rebuilds the changed chunks. A
    /// file without its width x height ids pastes nothing (logged).
    static void Paste(const TileFile* file, Dimension* dimension, int x, int y, int columns, int rows);

    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> tiles;  ///< column a, row b at a x height + b
};

}  // namespace tq
