/*
 * Saves a rectangle of a dimension's tile ids to a file and reads and pastes it back. Write
 * gathers the ids column by column behind the bytes from SerializeHeader. Save builds those bytes
 * in memory before it touches the disk. Read checks the magic, the sizes and the remaining length
 * before copying the ids raw into a TileFile. Paste walks the same column-major order, so a file
 * written and read back lands cell for cell where it came from; neither path calls EncodeRLE.
 */
#include "apps/tilegame/TileFile.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Tile.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "core/StreamReader.h"
#include "core/StreamWriter.h"
#include "core/TextFile.h"

namespace tq {

namespace {

constexpr char kMagic[8] = {'T', 'i', 'l', 'e', 'F', 'i', 'l', 'e'};

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::string TileFile::SerializeHeader(const Header& header) {
    std::string bytes(kMagic, sizeof(kMagic));
    const int32_t fields[4] = {header.reserved, header.width, header.height, header.compression};
    // The four ints go out in Header's field order, so Read can fill a Header with one 16-byte
    // read.
    bytes.append(reinterpret_cast<const char*>(fields), sizeof(fields));  // little-endian host
    return bytes;
}

std::vector<uint16_t> TileFile::EncodeRLE(const uint16_t* values, size_t count) {
    std::vector<uint16_t> runs;
    runs.reserve(count);
    // A length of 0 means no run is open yet, so the starting value never reaches the output, and
    // a first id of 65535 simply opens a run. For example {5, 5, 7} gives {2, 5, 1, 7}, and an
    // empty input gives nothing.
    uint16_t length = 0, value = 65535;
    const auto emit = [&] {
        if (length == 0) return;
        runs.push_back(length);
        runs.push_back(value);
    };
    for (size_t i = 0; i < count; ++i) {
        // A run closes at 65535 so its length fits a uint16: 70000 equal ids become {65535, v,
        // 4465, v}.
        if (values[i] == value && length < 65535) {
            ++length;
            continue;
        }
        emit();
        length = 1;
        value = values[i];
    }
    // Flushes the run still open after the last value.
    emit();
    return runs;
}

void TileFile::Write(Dimension* dimension, orv::Vector2Int min, orv::Vector2Int max, orv::StreamWriter& writer) {
    if (!(min.x < max.x && min.y < max.y)) FatalError("orv_assertion failed (min.x < max.x && min.y < max.y)");
    const int32_t width = max.x - min.x, height = max.y - min.y;
    std::vector<uint16_t> ids;
    // The product is taken in size_t so a large rectangle cannot overflow int.
    ids.reserve(size_t(width) * size_t(height));
    // Here x is the outer loop and y the inner one, the order Paste indexes as a x height + b.
    for (int32_t a = 0; a < width; ++a)
        for (int32_t b = 0; b < height; ++b) ids.push_back(dimension->GetTile(min.x + a, min.y + b)->id);
    const std::string header = SerializeHeader({0, width, height, 0});
    writer.write(header.data(), header.size());
    writer.write(ids.data(), ids.size() * sizeof(uint16_t));
}

bool TileFile::Save(Dimension* dimension, orv::Vector2Int min, orv::Vector2Int max, const std::filesystem::path& path) {
    orv::StreamWriter bytes{uint64_t{kHeaderBytes}};
    Write(dimension, min, max, bytes);  // fatal on an empty rectangle, before the file is touched

    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        // The error_code overload reports the failure here instead of throwing.
        if (error) {
            LogError("Could not create the folder of tile file '" + path.string() + "': " + error.message());
            return false;
        }
    }
    orv::FileWriteError error;
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.length()));
    if (!orv::WriteFileReplacing(path, data, &error)) {
        // An empty reason leaves the colon out of the message.
        LogError("Could not save tile file '" + path.string() + "'" + (error.reason.empty() ? "" : ": " + error.reason) +
                 "; the old file is kept.");
        return false;
    }
    return true;
}

TileFile TileFile::Load(const std::filesystem::path& path) {
    orv::StreamReader reader(path, std::ios::binary, false);
    TileFile file = Read(reader);
    reader.close();
    return file;
}

TileFile TileFile::Read(orv::StreamReader& reader) {
    const std::string name = reader.GetPath().string();
    // This is checked before any read, so a file shorter than magic plus header is refused without
    // reading past its end.
    if (reader.size() - reader.tell() < kHeaderBytes) {
        LogError(name + " invalid.");
        return {};
    }
    char magic[8] = {};
    reader.read(magic, sizeof(magic));
    if (std::memcmp(magic, kMagic, sizeof(magic)) != 0) {
        LogError(name + " invalid.");
        return {};
    }
    Header header;
    // Reads straight into Header, so the file's byte order must match the host's.
    reader.read(&header, sizeof(header));
    if (header.width < 1 || header.height < 1) {
        LogError(name + " invalid: a tile rectangle of " + SizeText(header.width, header.height) + ".");
        return {};
    }
    TileFile file;
    file.width = header.width;
    file.height = header.height;
    if (header.compression != 0) {
        LogError("Compression method unsupported.");
        // Returns the sizes without tiles, so Paste finds tiles.size() != width x height and
        // pastes nothing.
        return file;
    }
    // Computed in uint64 so two int32 maxima cannot overflow; for example 1000 x 1000 tiles need
    // 2,000,000 bytes.
    const uint64_t bytes = 2 * uint64_t(header.width) * uint64_t(header.height);
    const uint64_t left = reader.size() - reader.tell();
    if (bytes > left) {
        LogError(name + " invalid: " + SizeText(header.width, header.height) + " tiles need " + std::to_string(bytes) +
                 " bytes, the file holds " + std::to_string(left) + ".");
        return {};
    }
    file.tiles.resize(size_t(header.width) * size_t(header.height));
    reader.read(file.tiles.data(), bytes);
    return file;
}

void TileFile::Paste(const TileFile* file, Dimension* dimension, int x, int y, int columns, int rows) {
    if (file->width < 1 || file->height < 1) return;
    if (file->tiles.size() != size_t(file->width) * size_t(file->height)) {
        LogError("Tile file of " + SizeText(file->width, file->height) + " holds no tiles; nothing pasted.");
        return;
    }
    // A value of -1 takes the stored size, and any other value is clamped to [0, width]. So 15 on
    // a 10-wide file gives 10, and -5 gives 0, which pastes nothing.
    const int w = columns == -1 ? file->width : std::clamp(columns, 0, file->width);
    const int h = rows == -1 ? file->height : std::clamp(rows, 0, file->height);
    for (int a = 0; a < w; ++a)
        for (int b = 0; b < h; ++b) dimension->SetTile(x + a, y + b, file->tiles[size_t(a) * file->height + b]);
    // Runs once after all the SetTile calls, even when w or h is 0.
    dimension->RebuildDirtyChunks();
}

}  // namespace tq
