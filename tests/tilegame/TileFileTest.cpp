// Tile files: the bytes written, round trips, run-length runs, pasting, malformed files and
// failed saves.
#include <fstream>
#include <iterator>
#include <memory>

#include "apps/tilegame/TileFile.h"
#include "core/StreamReader.h"
#include "tests/core/TempFolder.h"
#include "tests/tilegame/TileTestSupport.h"

namespace tq::test {
namespace {

// Reads the whole file, as bytes, into a string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Appends each int32 as its 4 in-memory bytes, the layout the header fields are compared against.
std::string Ints(std::initializer_list<int32_t> values) {
    std::string bytes;
    for (int32_t v : values) bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}

class TileFileTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        world = std::make_unique<Dimension>();
        chunk = world->CreateChunk(0, 0);
        chunk->Fill(kFloor);
        // Tiles cycle through ids 0 to 4 (i % 5), so every definition appears and next cells
        // differ.
        for (int i = 0; i < Chunk::kTiles; ++i) chunk->tiles[i] = uint16_t(i % 5);
    }
    void TearDown() override {
        world.reset();
        TileTest::TearDown();
    }
    std::unique_ptr<Dimension> world;
    Chunk* chunk = nullptr;
    orv::test::TempFolder folder;
};

TEST_F(TileFileTest, SavesTheRectangleColumnByColumn) {
    chunk->SetTile(1, 2, 500);  // no definition: saved as its definition's id, tile 0's
    const auto path = folder / "a.tiles";
    // The end corner is exclusive: (0, 0) to (2, 3) saves 2 columns of 3 rows. The header is the
    // magic, then four ints whose last is the compression method, here 0.
    ASSERT_TRUE(TileFile::Save(world.get(), {0, 0}, {2, 3}, path));
    const auto id = [&](int x, int y) { return char(chunk->GetTile(x, y)); };
    // Cells go column by column, each id as two bytes with the low byte first. Tile (1, 2), id
    // 500, comes last as 0, 0.
    const std::string ids = {id(0, 0), 0, id(0, 1), 0, id(0, 2), 0, id(1, 0), 0, id(1, 1), 0, 0, 0};
    EXPECT_EQ(ReadBytes(path), "TileFile" + Ints({0, 2, 3, 0}) + ids);
}

TEST_F(TileFileTest, LoadAndPasteRestoreTheCells) {
    const auto path = folder / "sub" / "dir" / "b.tiles";
    // The sub/dir folders do not exist yet, so Save must make them.
    ASSERT_TRUE(TileFile::Save(world.get(), {10, 20}, {17, 24}, path));
    const std::vector<uint16_t> before(chunk->tiles.get(), chunk->tiles.get() + Chunk::kTiles);
    const TileFile file = TileFile::Load(path);
    ASSERT_EQ(file.width, 7);
    ASSERT_EQ(file.height, 4);
    // Tiles are column-major: index x * height + y, so column 1 row 2 is 1 * 4 + 2 = 6, the cell
    // (11, 22).
    EXPECT_EQ(file.tiles[1 * 4 + 2], chunk->GetTile(11, 22));

    chunk->Fill(kFloor);
    // Clearing the flag first shows that Paste itself marks the chunk for a mesh rebuild.
    chunk->meshDirty = 0;
    TileFile::Paste(&file, world.get(), 10, 20, -1, -1);
    for (int x = 10; x < 17; ++x)
        for (int y = 20; y < 24; ++y) EXPECT_EQ(chunk->GetTile(x, y), before[size_t(x + 64 * y)]);
    EXPECT_EQ(chunk->meshDirty, 1);  // rebuilt
    EXPECT_EQ(chunk->GetTile(9, 20), kFloor);
}

TEST_F(TileFileTest, PasteTakesTheTopLeftPart) {
    // Column-major 3 x 2: column 0 holds 11 and 12, column 1 holds 21 and 22, column 2 holds 31
    // and 32.
    TileFile file{3, 2, {11, 12, 21, 22, 31, 32}};
    struct Case {
        int columns, rows;
        int written;  // cells changed from floor
    };
    // Sizes clamp to the file: 9 x -1 writes all 3 x 2 = 6 cells, -1 standing for every row, and a
    // zero width writes none.
    for (const Case& c : {Case{1, 1, 1}, Case{9, -1, 6}, Case{2, 1, 2}, Case{0, 5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        chunk->Fill(kFloor);
        TileFile::Paste(&file, world.get(), 30, 30, c.columns, c.rows);
        EXPECT_EQ(Chunk::kTiles - std::count(chunk->tiles.get(), chunk->tiles.get() + Chunk::kTiles, kFloor),
                  c.written);
        if (c.written) { EXPECT_EQ(chunk->GetTile(30, 30), 11); }
        if (c.written == 6) { EXPECT_EQ(chunk->GetTile(32, 31), 32); }  // column 2, row 1
    }
}

TEST_F(TileFileTest, RunLengthRunsStopAt65535) {
    const std::vector<uint16_t> short_ = {1, 1, 1, 2};
    // Output is (count, value) pairs. 70000 equal values split into 65535 plus 70000 - 65535 =
    // 4465, and the value 65535 itself encodes as usual.
    EXPECT_EQ(TileFile::EncodeRLE(short_.data(), short_.size()), (std::vector<uint16_t>{3, 1, 1, 2}));
    EXPECT_TRUE(TileFile::EncodeRLE(nullptr, 0).empty());
    const std::vector<uint16_t> many(70000, 9);
    EXPECT_EQ(TileFile::EncodeRLE(many.data(), many.size()), (std::vector<uint16_t>{65535, 9, 4465, 9}));
    const std::vector<uint16_t> top = {65535, 65535};
    EXPECT_EQ(TileFile::EncodeRLE(top.data(), top.size()), (std::vector<uint16_t>{2, 65535}));
}

TEST_F(TileFileTest, MalformedFilesAreRefusedAndPasteNothing) {
    const std::string magic = "TileFile";
    struct Case {
        const char* label;
        std::string bytes;
        std::string error;  // part of the logged error
    };
    const std::vector<Case> cases = {
        {"wrong magic", "TileFilf" + Ints({0, 1, 1, 0}) + "ab", "invalid."},
        {"short header", magic + Ints({0, 1}), "invalid."},
        {"empty", "", "invalid."},
        {"truncated tiles", magic + Ints({0, 2, 2, 0}) + "abcdef", "2 x 2 tiles need 8 bytes, the file holds 6"},
        {"zero width", magic + Ints({0, 0, 5, 0}), "0 x 5"},
        {"negative height", magic + Ints({0, 3, -2, 0}) + "ab", "3 x -2"},
        {"huge", magic + Ints({0, 2147483647, 2147483647, 0}) + "abcd", "need 9223372028264841218 bytes"},
        {"compression 1, runs past the end", magic + Ints({0, 2, 2, 1}) + Ints({400}) + "ab",
         "Compression method unsupported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Errors are cleared so LastError reports only this case.
        ClearErrors();
        const auto path = folder / "bad.tiles";
        WriteBytes(path, c.bytes);
        const TileFile file = TileFile::Load(path);
        EXPECT_NE(LastError().find(c.error), std::string::npos) << LastError();
        EXPECT_TRUE(file.tiles.empty());
        chunk->Fill(kFloor);
        // A refused file has no tiles, so pasting it must leave every cell as floor.
        TileFile::Paste(&file, world.get(), 0, 0, -1, -1);
        EXPECT_EQ(std::count(chunk->tiles.get(), chunk->tiles.get() + Chunk::kTiles, kFloor), Chunk::kTiles);
    }
}

TEST_F(TileFileTest, FailedSaveKeepsTheOldFile) {
    const auto path = folder / "keep.tiles";
    WriteBytes(path, "old");
    // The temporary file's place is taken by a folder: the write fails before the rename.
    std::filesystem::create_directory(folder / "keep.tiles.tmp");
    EXPECT_FALSE(TileFile::Save(world.get(), {0, 0}, {4, 4}, path));
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_NE(LastError().find("the old file is kept"), std::string::npos);

    // A bare file name needs no folder.
    orv::test::TempFolder here(true);
    EXPECT_TRUE(TileFile::Save(world.get(), {0, 0}, {1, 1}, "bare.tiles"));
    // A 1 x 1 save is the header plus one two-byte cell, written in the folder the bare name
    // resolves against.
    EXPECT_EQ(ReadBytes(here / "bare.tiles").size(), TileFile::kHeaderBytes + 2);
}

}  // namespace
}  // namespace tq::test
