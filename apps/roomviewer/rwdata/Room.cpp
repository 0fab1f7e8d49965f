#include "apps/roomviewer/rwdata/Room.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Text.h"
#include "core/Split.h"

namespace vrn {

std::string RoomKindFolder(RoomKind kind, const std::string& region) {
    switch (kind) {
        case RoomKind::Normal: return region + "-rooms/";
        case RoomKind::Gate: return "gates/";
        default: return "gate shelters/";
    }
}

void RoomGeometry::Clear() {
    tiles.reset();
    tileCount = 0;
    cameras.clear();
    keptLines.clear();
    loaded = false;
}

Room::Room() : settings(this) {}

Room::~Room() {
    geometry.Clear();
    DeleteScreens();
    ClearSettings();
}

std::filesystem::path Room::GeometryPath(const Instance& job) const {
    if (job.useCustomFolder) return job.customFolder.string() + "/" + name + ".txt";
    return job.inputRoot.string() + "world/" + RoomKindFolder(kind, region) + name + ".txt";
}

bool Room::LoadGeometry(const Instance& job) {
    std::string text;
    if (!ReadGameFile(GeometryPath(job), false, text)) return false;
    geometry.loaded = true;
    return ParseGeometry(text);
}

namespace {

constexpr size_t kHeaderLines = 5;  // name, size, sunlight, cameras, first candidate tile line

void ReadSunlight(std::string_view line, orv::Vector2& sunlight) {
    // "x*y|...": x before the first '*', y from there to the first '|' (or the end).
    const size_t star = line.find('*');
    const std::string_view xText = line.substr(0, star);
    std::string_view yText;
    if (star != std::string_view::npos) {
        yText = line.substr(star + 1);
        yText = yText.substr(0, yText.find('|'));
    }
    if (!ReadFloat(xText, sunlight.x)) {
        Notice("Failed to parse sunlight direction to float");
        sunlight.x = 0;
    }
    if (!ReadFloat(yText, sunlight.y)) {
        Notice("Failed to parse sunlight direction to float");
        sunlight.y = 0;
    }
}

// Size line "w*h|water|inFront"; false when it has no size piece at all.
bool ReadSize(std::string_view line, RoomGeometry& g) {
    const std::vector<std::string> pieces = orv::Split(line, '|', true);
    if (pieces.empty()) return false;
    const std::string_view size = pieces[0];
    const size_t star = size.find('*');
    const std::string_view heightText = star == std::string_view::npos ? std::string_view() : size.substr(star + 1);
    if (!ReadInt(size.substr(0, star), g.width)) {
        g.width = 0;
        PrintLine("failed to parse Width");
    }
    if (!ReadInt(heightText, g.height)) {
        g.height = 0;
        PrintLine("failed to parse Height");
    }
    PrintLine("dim: " + std::to_string(g.width) + " x " + std::to_string(g.height));

    int32_t water = -1, inFront = 0;
    if (pieces.size() > 1 && !ReadInt(pieces[1], water)) PrintLine("failed to parse Water Height");
    if (pieces.size() > 2 && !ReadInt(pieces[2], inFront)) PrintLine("failed to parse WaterRenderInFront");
    g.waterLevel = water;
    g.waterInFront = inFront != 0;
    return true;
}

// Camera line "x,y|x,y|": every number that reads, taken in pairs.
void ReadCameras(std::string_view line, std::vector<RoomCamera>& cameras) {
    std::vector<int32_t> values;
    orv::SplitCursor pairs(line, '|');
    std::string_view pair, number;
    while (pairs.Next(pair)) {
        orv::SplitCursor numbers(pair, ',');
        int32_t value;
        while (numbers.Next(number))
            if (ReadInt(number, value)) values.push_back(value);
    }
    cameras.resize(values.size() / 2);
    for (size_t k = 0; k < cameras.size(); ++k)
        cameras[k] = RoomCamera{values[2 * k], values[2 * k + 1], static_cast<int32_t>(k)};
}

// Number of '|' in a line. Counted in blocks with a byte-wide counter, which the compiler
// vectorises; the search runs over every line of a file up to the tile line.
int64_t CountBars(std::string_view line) {
    int64_t bars = 0;
    for (size_t block = 0; block < line.size(); block += 255) {
        const size_t blockEnd = std::min(line.size(), block + 255);
        uint8_t inBlock = 0;
        for (size_t i = block; i < blockEnd; ++i) inBlock = static_cast<uint8_t>(inBlock + (line[i] == '|'));
        bars += inBlock;
    }
    return bars;
}

// Cells of the tile line, column by column; throws "too many values on tile". This is the bulk
// of a geometry file, so it is one pass over the characters, and the common value (one to nine
// plain digits) is converted while scanned and folded into the cell's flags without branching
// on the cell's length. Values by the line-reader rule: a value before ',' always counts, the
// last one before '|' only when it is not empty.
void ReadTiles(std::string_view line, uint16_t* tiles, int32_t tileCount) {
    // The line holds at least tileCount '|' and reading stops after the tileCount-th, so every
    // scan below meets a '|' before the end of the line: no end checks are needed.
    const char* p = line.data();
    uint16_t flags = 0;
    uint8_t count = 0;
    int32_t m = 0;
    while (m < tileCount) {
        const char* start = p;
        uint32_t digits = 0;
        while (static_cast<unsigned>(*p - '0') <= 9) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        int32_t value = static_cast<int32_t>(digits);
        // Bitwise rather than short-circuit tests: which delimiter follows varies from value to
        // value, and a branch on it would mispredict.
        const bool usual = (static_cast<size_t>(p - start) - 1 < 9) & ((*p == '|') | (*p == ','));
        if (!usual) {
            while (*p != '|' && *p != ',') ++p;
            if (p == start && *p == '|') {
                tiles[m++] = flags;
                flags = 0;
                count = 0;
                ++p;
                continue;
            }
            if (!ReadInt(std::string_view(start, static_cast<size_t>(p - start)), value)) {
                PrintLine("Failed to parse tile (" + std::to_string(m) + ")");
                value = 0;
            }
        }
        const bool cellEnd = *p++ == '|';
        if (count == kMaxTileValues) ThrowTooManyTileValues();
        flags |= TileValueFlag(count, static_cast<uint8_t>(value));
        tiles[m] = flags;
        // At a cell's end start the next one: masks, since a branch here would mispredict.
        const unsigned keep = cellEnd ? 0u : ~0u;
        m += cellEnd;
        flags = static_cast<uint16_t>(flags & keep);
        count = static_cast<uint8_t>((count + 1u) & keep);
    }
}

}  // namespace

bool Room::ParseGeometry(std::string_view text) {
    RoomGeometry& g = geometry;
    std::vector<std::string_view> lines;
    orv::SplitCursor lineCursor(text, '\n');
    for (std::string_view line; lines.size() < kHeaderLines && lineCursor.Next(line);) lines.push_back(line);
    if (lines.size() < kHeaderLines) {
        Notice("Geometry file of (" + name + ") has fewer than " + std::to_string(kHeaderLines) + " lines");
        return false;
    }

    for (std::string_view line : lines) g.keptLines.push_back(std::string(line) + "\n");
    for (const char* kept : {"\n", "\n", "\n", "\n", "0", "\n", "\n"}) g.keptLines.emplace_back(kept);
    PrintLine("name: " + std::string(lines[0]));

    ReadSunlight(lines[2], g.sunlight);
    if (!ReadSize(lines[1], g)) {
        Notice("Geometry file of (" + name + ") has no room size");
        return false;
    }

    // Sizes below 1 or a cell count beyond int32 would make a tile array that does not match
    // TileIndex, so such a room has no tiles.
    const int64_t count = int64_t{g.width} * int64_t{g.height};
    const bool sizeValid = g.width >= 1 && g.height >= 1 && count <= std::numeric_limits<int32_t>::max();

    std::string_view tileLine;
    bool found = false;
    for (std::string_view line = lines[4]; sizeValid;) {
        if (CountBars(line) == count) {
            tileLine = line;
            found = true;
            break;
        }
        if (!lineCursor.Next(line)) break;
    }

    ReadCameras(lines[3], g.cameras);

    if (!sizeValid) {
        Notice("Room size of (" + name + ") is out of range: " + std::to_string(g.width) + " x " +
               std::to_string(g.height));
        return false;
    }
    if (!found) {
        PrintLine("Failed to find tile data for (" + name + ")");
        return false;
    }

    g.tileCount = static_cast<int32_t>(count);
    // ReadTiles writes every entry before it returns, so the array is not cleared first.
    g.tiles = std::make_unique_for_overwrite<uint16_t[]>(static_cast<size_t>(count));
    try {
        ReadTiles(tileLine, g.tiles.get(), g.tileCount);
    } catch (const std::runtime_error& error) {
        // One bad cell must not end the program (or a hot reload): the room has no tiles.
        Notice("Failed to read tiles of (" + name + "): " + error.what());
        g.tiles.reset();
        g.tileCount = 0;
        return false;
    }
    return true;
}

std::string Room::AsciiDump() const {
    const RoomGeometry& g = geometry;
    std::string grid;
    if (!g.tiles || g.height <= 0) return grid;
    const int columns = g.tileCount / g.height;
    grid.reserve(static_cast<size_t>(columns + 1) * g.height);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < columns; ++x) {
            const uint16_t f = g.tiles[TileIndex(x, y)];
            char c = ' ';
            if (f & TileFlags::RoomExit) c = 'D';
            else if (f & TileFlags::Den) c = 'E';
            else if (f & TileFlags::ShortcutEntrance) c = '<';
            else if ((f & TileFlags::HorizontalPole) && (f & TileFlags::VerticalPole)) c = '+';
            else if (f & TileFlags::HorizontalPole) c = '-';
            else if (f & TileFlags::VerticalPole) c = '|';
            else if ((f & TileFlags::Shortcut) && (f & TileFlags::Solid)) c = '@';
            else if (f & TileFlags::Shortcut) c = '.';
            else if (f & TileFlags::Solid) c = '#';
            grid.push_back(c);
        }
        grid.push_back('\n');
    }
    return grid;
}

void Room::Print() const {
    PrintLine("\nPrintingRoom (" + name + ")");
    const std::string grid = AsciiDump();
    std::fwrite(grid.data(), 1, grid.size(), stdout);
}

void Room::ClearSettings() {
    settings.header.clear();
    settings.placedObjects.clear();
    settings.ambientSounds.clear();
    settings.triggers.clear();
    settings.trailer.clear();
    settings.loaded = false;
}

}  // namespace vrn
