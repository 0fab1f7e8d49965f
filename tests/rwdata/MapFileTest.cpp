/*
 * Checks how vrn::MapFile parses region map text, reports unreadable values on standard output,
 * mirrors the map left to right and writes it back. Each case parses a line or a file, captures
 * what StdoutOf collects, and compares the rooms, connections and image rectangles with expected
 * values. Mirror and Write depend on mapValid, which a line without a colon clears, so they are
 * checked after a parse. Round trips read the written files again and compare ToText and
 * ImageToText with the text on disk.
 */
#include <gtest/gtest.h>

#include "apps/roomviewer/rwdata/MapFile.h"
#include "tests/rwdata/RwTestSupport.h"

namespace {

using rwtest::StdoutOf;

// A connection line holds two room names and six integers after "Connection:". Empty comma pieces
// are skipped rather than counted, so "A,,B,1" still gives rooms A and B and first value 1. An
// unreadable value becomes 0 and prints one notice. Values past the sixth are ignored, but an
// unreadable one still prints a notice. Reading starts two characters after the colon, so with no
// space ",B,1,..." is read and everything shifts left: rooms B and 1, numbers 2 to 6.
TEST(MapFile, ConnectionLines) {
    struct Case {
        const char* line;
        const char* roomA;
        const char* roomB;
        int32_t numbers[6];
        int notices;
    } cases[] = {
        {"Connection: A,B,1,2,3,4,5,6", "A", "B", {1, 2, 3, 4, 5, 6}, 0},
        {"Connection: A,,B,1", "A", "B", {1, 0, 0, 0, 0, 0}, 0},
        {"Connection: A,B,x,2", "A", "B", {0, 2, 0, 0, 0, 0}, 1},
        {"Connection:A,B,1,2,3,4,5,6", "B", "1", {2, 3, 4, 5, 6, 0}, 0},
        {"Connection: A,B,1,2,3,4,5,6,7,y", "A", "B", {1, 2, 3, 4, 5, 6}, 1},
        {"Connection:", "", "", {0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        vrn::MapFile map;
        const std::string out = StdoutOf([&] { map.Parse(c.line); });
        // ASSERT stops the case before index 0 is read from an empty list; "Connection:" alone
        // still yields one connection, with empty names and zeros.
        ASSERT_EQ(map.connections.size(), 1u) << c.line;
        const auto& k = map.connections[0];
        EXPECT_EQ(k.roomA, c.roomA) << c.line;
        EXPECT_EQ(k.roomB, c.roomB) << c.line;
        const int32_t got[6] = {k.tileAx, k.tileAy, k.tileBx, k.tileBy, k.dirA, k.dirB};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.numbers[i]) << c.line << " value " << i;
        std::string expected;
        // The notice carries no value, so the expected output is that one line repeated once per
        // unreadable number.
        for (int i = 0; i < c.notices; ++i) expected += "[ Failed to parse map data to int, defaulting to 0 ]\n";
        EXPECT_EQ(out, expected);
        EXPECT_TRUE(map.mapValid);
    }
}

// Room lines are "name: v1><v2><v3><v4><number><label" separated by "\n". Unlike connections, an
// empty piece still takes its slot, and missing trailing values stay 0 with an empty label. The
// name keeps any space before the colon. The room number is an integer, so "7.9" gives 7.
TEST(MapFile, RoomLines) {
    vrn::MapFile map;
    const std::string out = StdoutOf([&] {
        map.Parse("ROOM: 1.5><2.5><3><4><7.9><Sub\nR2: 1><2\nAB_C01 : 1><2><3><4><1><A\nR3: q><><5\n");
    });
    ASSERT_EQ(map.rooms.size(), 4u);
    const auto& r = map.rooms[0];
    EXPECT_EQ(r.name, "ROOM");
    EXPECT_EQ(r.posA.x, 1.5f);
    EXPECT_EQ(r.posA.y, 2.5f);
    EXPECT_EQ(r.posB.x, 3);
    EXPECT_EQ(r.posB.y, 4);
    EXPECT_EQ(r.number, 7);
    EXPECT_EQ(r.label, "Sub");
    EXPECT_EQ(map.rooms[1].posB.x, 0);
    EXPECT_EQ(map.rooms[1].label, "");
    EXPECT_EQ(map.rooms[2].name, "AB_C01 ");
    // An empty piece uses up its number: "5" is the third value, posB.x.
    EXPECT_EQ(map.rooms[3].posA.x, 0);
    EXPECT_EQ(map.rooms[3].posB.x, 5);
    // The notice quotes the piece as it was read, including the space that follows the colon.
    EXPECT_EQ(out, "[ Failed to parse map data {  q } to float, defaulting to 0 ]\n");
    EXPECT_TRUE(map.mapValid);
}

// Older map files separate a room's six values with commas.
TEST(MapFile, CommaRoomLines) {
    // A case holds the four positions, the room number, the label and the whole expected output.
    // The second case shows a seventh comma value leaving no trace, with "L" as the label.
    struct Case {
        const char* line;
        float values[4];  // posA.x, posA.y, posB.x, posB.y
        int32_t number;
        const char* label;
        const char* notice;
    } cases[] = {
        {"AB_A01: -4000.5,520.25,-2800.75,410.5,1,1", {-4000.5f, 520.25f, -2800.75f, 410.5f}, 1, "1", ""},
        {"AB_A02: 1,x,3,4,5,L,9", {1, 0, 3, 4}, 5, "L",
         "[ Failed to parse map data { x } to float, defaulting to 0 ]\n"},
        // Fewer than five commas: still the "><" form, whose first value stops at the comma.
        {"AB_A03: 1,2,3,4,5", {1, 0, 0, 0}, 0, "", ""},
        // A "><" line whose label holds commas stays in that form.
        {"AB_A04: 1><2><3><4><5><a,b,c,d,e", {1, 2, 3, 4}, 5, "a,b,c,d,e", ""},
    };
    for (const Case& c : cases) {
        vrn::MapFile map;
        const std::string out = StdoutOf([&] { map.Parse(c.line); });
        ASSERT_EQ(map.rooms.size(), 1u) << c.line;
        const auto& r = map.rooms[0];
        const float got[4] = {r.posA.x, r.posA.y, r.posB.x, r.posB.y};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.values[i]) << c.line << " value " << i;
        EXPECT_EQ(r.number, c.number) << c.line;
        EXPECT_EQ(r.label, c.label) << c.line;
        EXPECT_EQ(out, c.notice) << c.line;
        EXPECT_TRUE(map.mapValid);
    }
}

// Map editors leave "//" lines between the rooms and the connections; the connections after
// them must still be read, and the rewrite leaves the comments out.
TEST(MapFile, CommentLinesAreSkipped) {
    vrn::MapFile map;
    const std::string out = StdoutOf([&] {
        // Two rooms, two "//Editor" lines and a bare "//" come before the connections. None of
        // these lines may print a notice or clear mapValid, and the second connection names a room
        // that has no room line.
        map.Parse("XX_A: 1><2><3><4><1><0\n//Editor;ROOM|xx_a|merge\nXX_B: 5><6><7><8><1><0\n"
                  "//Editor;ROOM|xx_b|merge\n//\nConnection: XX_A,XX_B,1,2,3,4,0,2\n"
                  "Connection: XX_B,GATE_XX_YY,5,6,7,8,1,3");
    });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(map.mapValid);
    EXPECT_EQ(map.rooms.size(), 2u);
    ASSERT_EQ(map.connections.size(), 2u);
    EXPECT_EQ(map.connections[1].roomB, "GATE_XX_YY");
    EXPECT_EQ(map.connections[1].dirB, 3);
    // ToText rebuilds the text as rooms and then connections, with every line ending in "\n", even
    // the last connection, which had none in the input.
    EXPECT_EQ(map.ToText(),
              "XX_A: 1><2><3><4><1><0\nXX_B: 5><6><7><8><1><0\n"
              "Connection: XX_A,XX_B,1,2,3,4,0,2\nConnection: XX_B,GATE_XX_YY,5,6,7,8,1,3\n");
}

// Parsing stops at the first line without a colon, so room B is never read and mapValid turns
// false. Mirror then only prints its refusal, and Write creates no file.
TEST(MapFile, LineWithoutColonStopsReading) {
    vrn::MapFile map;
    const std::string out = StdoutOf([&] { map.Parse("A: 1><2\nROOMWITHOUTCOLON\nB: 3><4\n"); });
    EXPECT_EQ(map.rooms.size(), 1u);
    EXPECT_FALSE(map.mapValid);
    EXPECT_EQ(out, "[ Failed to parse room entry in map_<region>.txt ]\n");
    EXPECT_EQ(StdoutOf([&] { map.Mirror(); }), "[ Could not mirror map data.  map data is marked as invalid ]\n");
    orv::test::TempFolder temp;
    map.Write(temp.path / "map.txt");
    EXPECT_FALSE(std::filesystem::exists(temp.path / "map.txt"));
}

// The fixture map and image files are read with a 1001 x 500 image size. The expected image text
// shows that rectangles are written as "name: x,y,width,height". XX_A01's rectangle is at 100,64
// and is 48 wide, and the gate room has none.
TEST(MapFile, ReadMirrorWriteRoundTrip) {
    const auto dir = rwtest::Fixtures() / "regions";
    vrn::MapFile map;
    StdoutOf([&] {
        map.Read(dir / "MAP_XX.txt");
        map.ReadImage(dir / "map_image_xx.txt", 1001, 500);
    });
    ASSERT_TRUE(map.mapValid);
    ASSERT_TRUE(map.imageValid);
    EXPECT_EQ(map.imageWidth, 1001);
    EXPECT_EQ(map.imageHeight, 500);
    ASSERT_EQ(map.rooms.size(), 2u);
    ASSERT_EQ(map.connections.size(), 1u);
    ASSERT_EQ(map.imageRects.size(), 2u);
    EXPECT_EQ(map.imageRects[0].pos.x, 100);
    EXPECT_EQ(map.imageRects[0].size.y, 35);
    // FindImageRect matches names case sensitively and returns null when nothing matches.
    ASSERT_NE(map.FindImageRect("XX_A02"), nullptr);
    EXPECT_EQ(map.FindImageRect("xx_a02"), nullptr);

    orv::test::TempFolder temp;
    map.Write(temp.path / "map.txt");
    map.WriteImage(temp.path / "image.txt");
    EXPECT_EQ(orv::test::ReadFile(temp.path / "map.txt"),
              "XX_A01: 1.5><-2><40><7.25><1><North\nGATE_XX_YY: 0><0><10><10><0><\n"
              "Connection: XX_A01,GATE_XX_YY,0,5,47,3,0,2\n");
    EXPECT_EQ(orv::test::ReadFile(temp.path / "image.txt"), "XX_A01: 100,64,48,35\nXX_A02: 10,10,20,20\n");

    // A gate without a rectangle takes the default size silently.
    const std::string out = StdoutOf([&] { map.Mirror(); });
    EXPECT_EQ(out, "");
    // Mirror negates posA.x, so 1.5 becomes -1.5. posB.x becomes 500 - posB.x + the rectangle
    // width: 500 - 40 + 48 = 508. The gate, which has no rectangle, also uses 48.
    EXPECT_EQ(map.rooms[0].posA.x, -1.5f);
    EXPECT_EQ(map.rooms[0].posB.x, 500 - 40 + 48);
    EXPECT_EQ(map.rooms[1].posB.x, 500 - 10 + 48);
    // The x tiles come out as 47 and 0 from 0 and 47, the y tiles stay, and directions 0 and 2
    // trade places.
    const auto& c = map.connections[0];
    EXPECT_EQ(c.tileAx, 47);
    EXPECT_EQ(c.tileBx, 0);
    EXPECT_EQ(c.tileAy, 5);
    EXPECT_EQ(c.dirA, 2);
    EXPECT_EQ(c.dirB, 0);
    // The rectangle's x becomes imageWidth - x - width: 1001 - 100 - 48 = 853.
    EXPECT_EQ(map.imageRects[0].pos.x, 853);

    // Reading the written files into a fresh map and rendering them again must reproduce the files
    // byte for byte.
    vrn::MapFile back;
    StdoutOf([&] {
        back.Read(temp.path / "map.txt");
        back.ReadImage(temp.path / "image.txt", 1001, 500);
    });
    EXPECT_EQ(back.ToText(), orv::test::ReadFile(temp.path / "map.txt"));
    EXPECT_EQ(back.ImageToText(), orv::test::ReadFile(temp.path / "image.txt"));
}

// GAT has no image rectangle and GATE_A_B has no room line, so Mirror prints one notice for each.
// It still updates GAT with default width 48: 500 - 100 + 48 = 448. imageWidth is set by hand
// because no image file is read.
TEST(MapFile, MirrorNoticesRoomsWithoutRectangles) {
    vrn::MapFile map;
    StdoutOf([&] { map.Parse("GAT: 0><0><100><0\nConnection: GAT,GATE_A_B,0,0,0,0,1,7\n"); });
    map.imageWidth = 1001;
    const std::string out = StdoutOf([&] { map.Mirror(); });
    EXPECT_EQ(out,
              "[ No corresponding room dimension data for GAT ]\n"
              "[ A room was not found.  Proud owner of 'most helpful error message' award. ]\n");
    EXPECT_EQ(map.rooms[0].posB.x, 448);
    // Up and down stay; directions outside 0-3 are kept.
    EXPECT_EQ(map.connections[0].dirA, 1);
    EXPECT_EQ(map.connections[0].dirB, 7);
}

}  // namespace
