/*
 * Checks Room::ParseGeometry and LoadGeometry, which read a room geometry text. The text has a
 * name line, a "width*height|water|inFront" size line, a sunlight line, a camera line, and a tile
 * line of width*height cells each closed by "|". The parse prints the name and its notices and
 * stores each cell as a set of TileFlags bits. A refused file returns false and leaves no tiles.
 * GeometryPath chooses the file from the room kind and the Instance settings.
 */
#include <gtest/gtest.h>

#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "tests/rwdata/RwTestSupport.h"

namespace {

using rwtest::StdoutOf;
using namespace vrn::TileFlags;

// A geometry text from its four header lines and the lines after them.
std::string Geometry(const std::string& size, const std::string& sun, const std::string& cams,
                     const std::string& rest) {
    // The tile line is not built here: rest supplies it, usually after a leading "\n" that closes
    // the camera line.
    return "ROOM\n" + size + "\n" + sun + "\n" + cams + "\n" + rest;
}

struct Parsed {
    bool ok;
    std::string out;
};

// Returns both ParseGeometry's result and everything it printed.
Parsed Parse(vrn::Room& room, const std::string& text) {
    Parsed p{};
    p.out = StdoutOf([&] { p.ok = room.ParseGeometry(text); });
    return p;
}

// The water level is -1 when the size line has no "|" part and 0 when its value is unreadable. In
// these cases waterInFront is true only for "1". Sunlight reads "x*y" before any "|", and an
// unreadable coordinate becomes 0.
TEST(RoomGeometry, SizeWaterAndSunlightLines) {
    struct Case {
        const char* size;
        const char* sun;
        int32_t width, height, water;
        bool inFront;
        float sunX, sunY;
        const char* notice;  // expected in the output, "" for none
    } cases[] = {
        {"3*2", "0.25*-1|x", 3, 2, -1, false, 0.25f, -1.0f, ""},
        {"3*2|abc|1", "1*2|", 3, 2, 0, true, 1.0f, 2.0f, "failed to parse Water Height\n"},
        {"3*2|7|0", "a*2|", 3, 2, 7, false, 0.0f, 2.0f, "[ Failed to parse sunlight direction to float ]\n"},
        {"3*2|7|z", "1*25", 3, 2, 7, false, 1.0f, 25.0f, "failed to parse WaterRenderInFront\n"},
        {"x*2", "1*2|", 0, 2, -1, false, 1.0f, 2.0f, "failed to parse Width\n"},
    };
    for (const Case& c : cases) {
        vrn::Room room;
        const Parsed p = Parse(room, Geometry(c.size, c.sun, "", "\n"));
        const vrn::RoomGeometry& g = room.geometry;
        EXPECT_EQ(g.width, c.width) << c.size;
        EXPECT_EQ(g.height, c.height) << c.size;
        EXPECT_EQ(g.waterLevel, c.water) << c.size;
        EXPECT_EQ(g.waterInFront, c.inFront) << c.size;
        EXPECT_EQ(g.sunlight.x, c.sunX) << c.sun;
        EXPECT_EQ(g.sunlight.y, c.sunY) << c.sun;
        // An empty notice is found at position 0, so the first case checks for no particular
        // message.
        EXPECT_NE(p.out.find(c.notice), std::string::npos) << p.out;
        EXPECT_NE(p.out.find("name: ROOM\n"), std::string::npos);
    }
}

// Camera numbers are taken two at a time. The unreadable "x" is passed over, so 30 and 40 form the
// second camera, the lone 50 makes none, and index counts cameras from 0.
TEST(RoomGeometry, CamerasTakeNumbersInPairs) {
    vrn::Room room;
    Parse(room, Geometry("1*1", "0*0", "10,20|30,x,40|50", "|\n"));
    ASSERT_EQ(room.geometry.cameras.size(), 2u);
    EXPECT_EQ(room.geometry.cameras[0].x, 10);
    EXPECT_EQ(room.geometry.cameras[0].y, 20);
    EXPECT_EQ(room.geometry.cameras[1].x, 30);
    EXPECT_EQ(room.geometry.cameras[1].y, 40);
    EXPECT_EQ(room.geometry.cameras[1].index, 1);
}

// The first value of a cell picks the terrain: 1 Solid, 2 Slope, 3 Floor, 4 ShortcutEntrance, and
// none for the others. Each later value adds a feature bit: 1 VerticalPole through 5 Den, 9 and 10
// each their own bit, and nothing for 6, 7, 8 and 11. "257" gives the same Solid as "1", and
// "99999999999" gives no flags.
TEST(RoomGeometry, TileCellsBecomeFlags) {
    struct Case {
        const char* cell;
        uint16_t flags;
    } cases[] = {
        {"", 0},          {"0", 0},           {"1", Solid},       {"2", Slope},         {"3", Floor},
        {"4", ShortcutEntrance}, {"7", 0},    {"0,1", VerticalPole}, {"0,2", HorizontalPole},
        {"0,3", Shortcut}, {"0,4", RoomExit}, {"0,5", Den},       {"0,6,7,8,11", 0},    {"2,3", 0x0420},
        {"4,4,5", 0x0046}, {"0,9,10", 0x0180}, {"257", Solid},     {"1,x", Solid},
        // Feature values 9 and 10 apart, by their bits: only together they cannot tell a swap.
        {"0,9", 0x0100},  {"0,10", 0x0080},
        // Values by the line-reader rule and stream reading: an empty value before ',' reads
        // as 0, a trailing ',' adds nothing, the longest numeric prefix counts.
        {"0,,1", VerticalPole}, {",1", VerticalPole}, {"1,", Solid}, {"0000000001", Solid},
        {" 1", Solid},    {"1x,2", Solid | HorizontalPole}, {"+3", Floor}, {"99999999999", 0},
    };
    for (const Case& c : cases) {
        vrn::Room room;
        // Each cell is placed in a 1*1 room as the whole tile line, closed by one "|".
        const Parsed p = Parse(room, Geometry("1*1", "0*0", "", std::string("\n").append(c.cell).append("|")));
        ASSERT_TRUE(p.ok) << c.cell;
        ASSERT_EQ(room.geometry.tileCount, 1);
        EXPECT_EQ(room.geometry.tiles[0], c.flags) << c.cell;
    }
}

// Cells 1 and 2 each print a notice naming their index, yet the parse succeeds. The values that
// did read are kept, so "1,x" stays Solid and ",1" stays VerticalPole. Text after the last bar is
// ignored.
TEST(RoomGeometry, BadTileValueNamesTheCell) {
    vrn::Room room;
    const Parsed p = Parse(room, Geometry("3*1", "0*0", "", "\n0|1,x|,1|junk after the last bar"));
    EXPECT_TRUE(p.ok);
    EXPECT_NE(p.out.find("Failed to parse tile (1)\nFailed to parse tile (2)\n"), std::string::npos) << p.out;
    EXPECT_EQ(room.geometry.tiles[1], Solid);
    EXPECT_EQ(room.geometry.tiles[2], VerticalPole);
}

// With four cells expected, the five-bar line is passed over and the first four-bar line becomes
// the tile line; the later four-bar line is not read as tiles. Cells fill columns first, so the
// second cell lands at (0,1). keptLines is pinned at twelve entries.
TEST(RoomGeometry, TileLineIsTheFirstWithExactlyWidthTimesHeightBars) {
    vrn::Room room;
    // Line 4 has five bars, line 5 has four (the tile line), line 6 has four too.
    const Parsed p = Parse(room, Geometry("2*2", "0*0", "", "1|1|1|1|1|\na|0,1|2|3|\n1|1|1|1|\n"));
    ASSERT_TRUE(p.ok);
    const vrn::RoomGeometry& g = room.geometry;
    EXPECT_EQ(g.tileCount, 4);
    // Cells run column by column: a, b, c, d land at (0,0), (0,1), (1,0), (1,1).
    EXPECT_EQ(g.tiles[room.TileIndex(0, 0)], 0);
    EXPECT_EQ(g.tiles[room.TileIndex(0, 1)], VerticalPole);
    EXPECT_EQ(g.tiles[room.TileIndex(1, 0)], Slope);
    EXPECT_EQ(g.tiles[room.TileIndex(1, 1)], Floor);
    EXPECT_EQ(g.keptLines.size(), 12u);
    EXPECT_EQ(g.keptLines[4], "1|1|1|1|1|\n");
    EXPECT_EQ(g.keptLines[9], "0");
}

// Each refusal prints a notice naming the room and leaves tiles null and tileCount 0. The refusals
// are: no line with width*height bars, fewer than five lines, an unreadable size, and a width or
// height that is zero, negative or 65536. The last is a cell with six values, more than TileValues
// holds. "-2*-3" is given six bars so that only the range check can refuse it.
TEST(RoomGeometry, RefusedFilesReturnFalseWithANotice) {
    struct Case {
        const char* text;
        const char* notice;
    } cases[] = {
        {"ROOM\n2*2\n0*0\n\n|||\n", "Failed to find tile data for (R1)\n"},
        {"ROOM\n3*2\n", "[ Geometry file of (R1) has fewer than 5 lines ]\n"},
        {"", "[ Geometry file of (R1) has fewer than 5 lines ]\n"},
        {"ROOM\n|\n0*0\n\n\n", "[ Geometry file of (R1) has no room size ]\n"},
        {"ROOM\n0*5\n0*0\n\n\n", "[ Room size of (R1) is out of range: 0 x 5 ]\n"},
        {"ROOM\n-2*-3\n0*0\n\n||||||\n", "[ Room size of (R1) is out of range: -2 x -3 ]\n"},
        {"ROOM\n65536*65536\n0*0\n\n\n", "[ Room size of (R1) is out of range: 65536 x 65536 ]\n"},
        {"ROOM\n1*1\n0*0\n\n1,1,1,1,1,1|\n", "[ Failed to read tiles of (R1): too many values on tile ]\n"},
    };
    for (const Case& c : cases) {
        vrn::Room room;
        room.name = "R1";
        const Parsed p = Parse(room, c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_NE(p.out.find(c.notice), std::string::npos) << p.out;
        EXPECT_EQ(room.geometry.tiles, nullptr) << c.text;
        EXPECT_EQ(room.geometry.tileCount, 0) << c.text;
    }
}

// The fixture's folder names differ in letter case from the region, and its lines end in CRLF.
// Loading still finds the file and parses it, printing only the name and size. Print then draws
// one character per tile, one text line per row.
TEST(RoomGeometry, LoadsFromAMixedCaseFolderWithCrlfLines) {
    const vrn::Instance job(rwtest::Fixtures() / "game", "out");
    vrn::Room room;
    room.region = "XX";
    room.name = "XX_A01";
    bool ok = false;
    const std::string out = StdoutOf([&] { ok = room.LoadGeometry(job); });
    ASSERT_TRUE(ok) << out;
    const vrn::RoomGeometry& g = room.geometry;
    EXPECT_TRUE(g.loaded);
    EXPECT_EQ(g.width, 3);
    EXPECT_EQ(g.height, 2);
    EXPECT_EQ(g.waterLevel, 4);
    EXPECT_TRUE(g.waterInFront);
    EXPECT_EQ(g.sunlight.x, -0.5f);
    EXPECT_EQ(g.sunlight.y, 0.25f);
    ASSERT_EQ(g.cameras.size(), 2u);
    const uint16_t expected[] = {Solid, 0, Slope | Shortcut, Solid | VerticalPole | HorizontalPole,
                                 ShortcutEntrance | RoomExit | Den, Feature9 | Feature10};
    ASSERT_EQ(g.tileCount, 6);
    for (int m = 0; m < 6; ++m) EXPECT_EQ(g.tiles[m], expected[m]) << m;
    EXPECT_EQ(out, "name: XX_A01\ndim: 3 x 2\n");

    const std::string dump = StdoutOf([&] { room.Print(); });
    EXPECT_EQ(dump, "\nPrintingRoom (XX_A01)\n#.D\n + \n");
}

// Normal rooms live in "world/<region>-rooms", gates in "world/gates", and kind value 7 in
// "world/gate shelters". With useCustomFolder set, the custom folder replaces the whole folder
// part of the path. A missing file prints its path, returns false and leaves loaded false.
TEST(RoomGeometry, PathsFollowTheRoomKindAndCustomFolder) {
    vrn::Instance job("data", "out");
    vrn::Room room;
    room.region = "SU";
    room.name = "SU_A22";
    EXPECT_EQ(room.GeometryPath(job).string(), "data/world/SU-rooms/SU_A22.txt");
    room.kind = vrn::RoomKind::Gate;
    EXPECT_EQ(room.GeometryPath(job).string(), "data/world/gates/SU_A22.txt");
    room.kind = static_cast<vrn::RoomKind>(7);
    EXPECT_EQ(room.GeometryPath(job).string(), "data/world/gate shelters/SU_A22.txt");
    job.useCustomFolder = true;
    job.customFolder = "mine";
    EXPECT_EQ(room.GeometryPath(job).string(), "mine/SU_A22.txt");

    bool ok = true;
    const std::string out = StdoutOf([&] { ok = room.LoadGeometry(job); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(room.geometry.loaded);
    EXPECT_EQ(out, "[ \"mine/SU_A22.txt\" not found. ]\n");
}

// Clear drops tiles, cameras and kept lines and resets loaded, while width and water level keep
// their parsed values.
TEST(RoomGeometry, ClearKeepsSizeAndDropsTiles) {
    vrn::Room room;
    Parse(room, Geometry("1*1|3", "0*0", "1,2", "\n1|"));
    room.geometry.Clear();
    EXPECT_EQ(room.geometry.tiles, nullptr);
    EXPECT_EQ(room.geometry.tileCount, 0);
    EXPECT_TRUE(room.geometry.cameras.empty());
    EXPECT_TRUE(room.geometry.keptLines.empty());
    EXPECT_FALSE(room.geometry.loaded);
    EXPECT_EQ(room.geometry.width, 1);
    EXPECT_EQ(room.geometry.waterLevel, 3);
}

// TileValues holds five values. A sixth Add throws std::runtime_error, and Get past the count
// throws a const char*.
TEST(TileValues, GetAndAddGuardTheirBounds) {
    vrn::TileValues values;
    for (uint8_t i = 0; i < 5; ++i) values.Add(i);
    EXPECT_EQ(values.Get(4), 4);
    EXPECT_THROW(values.Add(1), std::runtime_error);
    vrn::TileValues two;
    two.Add(1);
    EXPECT_THROW(two.Get(1), const char*);
}

}  // namespace
