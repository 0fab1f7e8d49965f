/*
 * Reads a region's map text into room and connection lists and its image text into named
 * rectangles, flips all three left to right, and writes them back. Parse sends each line to
 * ParseConnection or ParseRoom. Mirror looks up ParseImage's rectangles by name to learn each
 * room's width, and refuses a map not fully read (mapValid). Without ReadImage, imageWidth stays 0
 * and every room takes the 48 by 35 default. Parse and ParseImage append, so parsing twice doubles
 * the lists.
 */
#include "apps/roomviewer/rwdata/MapFile.h"

#include <algorithm>
#include <cstdint>

#include "apps/roomviewer/rwdata/Text.h"
#include "core/Split.h"

namespace vrn {

namespace {

constexpr std::string_view kConnection = "Connection:";
constexpr orv::Vector2Int kDefaultRoomSize{48, 35};

// A piece that is not an integer counts as 0 after a notice, so one bad value never stops a line.
int32_t ReadMapInt(std::string_view piece) {
    int32_t value;
    if (ReadInt(piece, value)) return value;
    Notice("Failed to parse map data to int, defaulting to 0");
    return 0;
}

MapFile::Connection ParseConnection(std::string_view line) {
    MapFile::Connection c;
    // Twelve characters are "Connection:" and the space after it; a line with nothing beyond them
    // yields a connection with empty names and all numbers 0.
    const std::string_view values = line.size() > 12 ? line.substr(12) : std::string_view();
    int32_t* numbers[] = {&c.tileAx, &c.tileAy, &c.tileBx, &c.tileBy, &c.dirA, &c.dirB};
    const std::vector<std::string> pieces = orv::Split(values, ',', true);
    // Pieces 2 to 7 fill the six numbers in member order: "Connection:
    // SU_A01,SU_A02,10,5,0,20,2,0" gives tiles (10,5) and (0,20) and directions 2 and 0. Pieces
    // past the eighth are still read, possibly with a notice, then dropped.
    for (size_t j = 0; j < pieces.size(); ++j) {
        if (j == 0) c.roomA = pieces[j];
        else if (j == 1) c.roomB = pieces[j];
        else if (const int32_t value = ReadMapInt(pieces[j]); j < 8) *numbers[j - 2] = value;
    }
    return c;
}

// Older map files separate a room's values with commas: "AB_A01: -4000.5,520.25,...,1,1".
bool IsCommaRoomLine(std::string_view values) {
    return values.find("><") == std::string_view::npos && std::ranges::count(values, ',') >= 5;
}

MapFile::Room ParseRoom(std::string_view line, size_t colon) {
    MapFile::Room room;
    room.name = line.substr(0, colon);
    const std::string_view values = line.substr(colon + 1);
    const bool commas = IsCommaRoomLine(values);
    orv::SplitCursor pieces(values, commas ? ',' : '>');
    std::string_view piece;
    // An empty piece is skipped, but k still advances, so later values keep their slots; index 5
    // is the label, kept as text, and pieces past it are parsed and dropped.
    for (size_t k = 0; pieces.Next(piece); ++k) {
        // Splitting " 10><20><...><lbl" on '>' leaves a '<' in front of every piece after the
        // first, which is cut here.
        if (!commas && !piece.empty() && piece.front() == '<') piece.remove_prefix(1);
        if (piece.empty()) continue;
        if (k == 5) {
            room.label = piece;
            continue;
        }
        float value;
        if (!ReadFloat(piece, value)) {
            Notice("Failed to parse map data { " + std::string(piece) + " } to float, defaulting to 0");
            value = 0;
        }
        switch (k) {
            case 0: room.posA.x = value; break;
            case 1: room.posA.y = value; break;
            case 2: room.posB.x = value; break;
            case 3: room.posB.y = value; break;
            case 4: room.number = TruncateToInt(value); break;
            default: break;
        }
    }
    return room;
}

// Size of a room's rectangle in the map image, or the default size (with a notice unless the
// room is a gate, which has no rectangle of its own).
orv::Vector2Int RoomSize(const MapFile& map, const std::string& name, const char* notice) {
    if (const MapFile::ImageRect* rect = map.FindImageRect(name)) return rect->size;
    if (name.rfind("GATE", 0) != 0) Notice(notice);
    return kDefaultRoomSize;
}

// a - b - c without int32 overflow (the values come from files), clamped to int32.
int32_t MirrorSpan(int64_t a, int64_t b, int64_t c) {
    // A room 48 tiles wide with tileAx 10 gives 48 - 10 - 1 = 37; an image 1000 wide with a
    // rectangle at x 100 that is 50 wide gives 850, so its right edge lands where the left edge
    // was.
    return static_cast<int32_t>(std::clamp<int64_t>(a - b - c, INT32_MIN, INT32_MAX));
}

int32_t MirrorDirection(int32_t dir) {
    // Left and right swap; up and down stay. Directions outside 0-3 are kept as they are.
    if (dir == 0) return 2;
    if (dir == 2) return 0;
    return dir;
}

}  // namespace

void MapFile::Read(const std::filesystem::path& path) {
    std::string text;
    if (!ReadGameFile(path, false, text)) return;
    Parse(text);
}

void MapFile::Parse(std::string_view text) {
    orv::SplitCursor lines(text, '\n');
    std::string_view line;
    while (lines.Next(line)) {
        // Map editors leave "//" notes (e.g. "//Editor;ROOM|xx_cave05|merge") among the lines.
        if (line.empty() || line.starts_with("//")) continue;
        // Connection lines are tested first because they also contain a colon and would otherwise
        // be read as a room named "Connection".
        if (line.substr(0, kConnection.size()) == kConnection) {
            connections.push_back(ParseConnection(line));
            continue;
        }
        const size_t colon = line.find(':');
        // A line with no colon ends the parse: rooms and connections read so far stay, and
        // mapValid is left as it was, so after a first read Write and Mirror refuse the map.
        if (colon == std::string_view::npos) {
            Notice("Failed to parse room entry in map_<region>.txt");
            return;
        }
        rooms.push_back(ParseRoom(line, colon));
    }
    mapValid = true;
}

void MapFile::ReadImage(const std::filesystem::path& path, int32_t width, int32_t height) {
    // The size is stored before the read, so it holds even when the image text is missing.
    imageWidth = width;
    imageHeight = height;
    std::string text;
    if (!ReadGameFile(path, false, text)) return;
    ParseImage(text);
}

void MapFile::ParseImage(std::string_view text) {
    orv::SplitCursor lines(text, '\n');
    std::string_view line;
    while (lines.Next(line)) {
        const size_t colon = line.find(':');
        // Unlike Parse, a line without a colon is only skipped, and imageValid is set at the end
        // whatever the lines held.
        if (colon == std::string_view::npos) continue;
        ImageRect rect;
        rect.name = line.substr(0, colon);
        int32_t* fields[] = {&rect.pos.x, &rect.pos.y, &rect.size.x, &rect.size.y};
        orv::SplitCursor pieces(line.substr(colon + 1), ',');
        std::string_view piece;
        for (size_t i = 0; pieces.Next(piece); ++i)
            if (const int32_t value = ReadMapInt(piece); i < 4) *fields[i] = value;
        imageRects.push_back(std::move(rect));
    }
    imageValid = true;
}

void MapFile::Mirror() {
    if (!mapValid) {
        Notice("Could not mirror map data.  map data is marked as invalid");
        return;
    }
    for (Room& room : rooms) {
        const std::string notice = "No corresponding room dimension data for " + room.name;
        const orv::Vector2Int size = RoomSize(*this, room.name, notice.c_str());
        room.posA.x = -room.posA.x;
        // imageWidth / 2 is integer division: imageWidth 1000, posB.x 100 and a room 48 wide give
        // 500 - 100 + 48 = 448, while posA.x only changes sign.
        room.posB.x = static_cast<float>(imageWidth / 2) - room.posB.x + static_cast<float>(size.x);
    }
    constexpr const char* kMissing = "A room was not found.  Proud owner of 'most helpful error message' award.";
    for (Connection& c : connections) {
        const orv::Vector2Int sizeA = RoomSize(*this, c.roomA, kMissing);
        const orv::Vector2Int sizeB = RoomSize(*this, c.roomB, kMissing);
        c.tileAx = MirrorSpan(sizeA.x, c.tileAx, 1);
        c.tileBx = MirrorSpan(sizeB.x, c.tileBx, 1);
        c.dirA = MirrorDirection(c.dirA);
        c.dirB = MirrorDirection(c.dirB);
    }
    for (ImageRect& rect : imageRects) rect.pos.x = MirrorSpan(imageWidth, rect.pos.x, rect.size.x);
}

// Comment lines of the file that was read are not kept, so a rewrite drops them; room lines
// read in the older comma form come back in the "><" form.
std::string MapFile::ToText() const {
    std::string text;
    for (const Room& r : rooms)
        text += r.name + ": " + FormatFloat(r.posA.x) + "><" + FormatFloat(r.posA.y) + "><" + FormatFloat(r.posB.x) +
                "><" + FormatFloat(r.posB.y) + "><" + std::to_string(r.number) + "><" + r.label + "\n";
    for (const Connection& c : connections) {
        text += "Connection: " + c.roomA + "," + c.roomB;
        // The six numbers go out in the order ParseConnection reads them, so a parsed connection's
        // values come back unchanged.
        for (int32_t value : {c.tileAx, c.tileAy, c.tileBx, c.tileBy, c.dirA, c.dirB})
            text += "," + std::to_string(value);
        text += "\n";
    }
    return text;
}

std::string MapFile::ImageToText() const {
    std::string text;
    for (const ImageRect& r : imageRects)
        text += r.name + ": " + std::to_string(r.pos.x) + "," + std::to_string(r.pos.y) + "," +
                std::to_string(r.size.x) + "," + std::to_string(r.size.y) + "\n";
    return text;
}

void MapFile::Write(const std::filesystem::path& path) const {
    // A map whose parse stopped at a bad line or never ran is not written.
    if (mapValid) WriteGameFile(path, ToText());
}

void MapFile::WriteImage(const std::filesystem::path& path) const {
    if (imageValid) WriteGameFile(path, ImageToText());
}

const MapFile::ImageRect* MapFile::FindImageRect(const std::string& name) const {
    for (const ImageRect& rect : imageRects)
        if (rect.name == name) return &rect;
    return nullptr;
}

}  // namespace vrn
