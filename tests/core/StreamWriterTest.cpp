// The stream writer in memory mode (growth, gaps, Reserve) and in stream mode (lengths counted
// from where the writer started, its own file), and moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/StreamWriter.h"
#include "tests/core/TempFolder.h"

namespace {

std::vector<uint8_t> Bytes(const orv::StreamWriter& writer) {
    return std::vector<uint8_t>(writer.data(), writer.data() + writer.length());
}

void WriteText(orv::StreamWriter& writer, const std::string& text) { writer.write(text.data(), text.size()); }

class StreamWriterTest : public ::testing::Test {
protected:
    void SetUp() override { Orv::RegisterMainThread(); }
};

TEST_F(StreamWriterTest, MemoryWriterGrowsWithHeadroom) {
    orv::StreamWriter writer(0);
    EXPECT_FALSE(writer.IsStream());
    WriteText(writer, "abcde");
    EXPECT_EQ(writer.capacity(), 10005u);
    EXPECT_EQ(writer.length(), 5);
    EXPECT_EQ(writer.tell(), 5u);
    EXPECT_EQ(Bytes(writer), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));

    // Many small writes keep every byte in order across growths.
    std::vector<uint8_t> expected = Bytes(writer);
    for (int i = 0; i < 30000; ++i) {
        uint8_t byte = static_cast<uint8_t>(i);
        writer.write(&byte, 1);
        expected.push_back(byte);
    }
    EXPECT_EQ(Bytes(writer), expected);
    EXPECT_GE(writer.capacity(), expected.size());
}

TEST_F(StreamWriterTest, SeekingPastTheEndLeavesAZeroGap) {
    orv::StreamWriter writer(4);
    writer.write("\x01\x02\x03", 3);
    writer.seek(8);
    writer.write("\x09\x0a", 2);
    EXPECT_EQ(writer.length(), 10);
    EXPECT_EQ(Bytes(writer), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 9, 10}));

    // Overwriting inside what was written keeps the high-water mark.
    writer.seek(1);
    writer.write("\x07", 1);
    EXPECT_EQ(writer.length(), 10);
    EXPECT_EQ(writer.tell(), 2u);
    EXPECT_EQ(Bytes(writer)[1], 7);
}

TEST_F(StreamWriterTest, ReserveNeverDropsWrittenBytes) {
    struct Case {
        uint64_t capacity;
        uint64_t expectedCapacity;
    };
    const Case cases[] = {{4, 20}, {0, 20}, {20, 20}, {100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        orv::StreamWriter writer(0);
        WriteText(writer, "twenty bytes of text");
        writer.Reserve(c.capacity);
        EXPECT_EQ(writer.capacity(), c.expectedCapacity);
        EXPECT_EQ(writer.length(), 20);
        EXPECT_EQ(std::string(writer.data(), writer.data() + 20), "twenty bytes of text");
        WriteText(writer, "!");
        EXPECT_EQ(writer.length(), 21);
    }
}

TEST_F(StreamWriterTest, StreamLengthCountsFromWhereTheWriterStarted) {
    std::ostringstream target;
    target << std::string(100, 'x');
    orv::StreamWriter writer(target);
    EXPECT_TRUE(writer.IsStream());
    EXPECT_EQ(writer.length(), 0) << "nothing written yet";

    WriteText(writer, std::string(20, 'y'));
    EXPECT_EQ(writer.length(), 20);
    EXPECT_EQ(writer.tell(), 120u);

    // Going back to write below the highest position does not lower the length.
    writer.seek(105);
    WriteText(writer, "zz");
    EXPECT_EQ(writer.length(), 20);
    EXPECT_EQ(target.str().substr(100, 20), "yyyyyzz" + std::string(13, 'y'));

    // The highest position sought counts too.
    writer.seek(150);
    EXPECT_EQ(writer.length(), 50);

    // Seeking before the start moves the start back.
    writer.seek(40);
    EXPECT_EQ(writer.length(), 110);
}

TEST_F(StreamWriterTest, OwnFileIsWrittenAndClosed) {
    orv::test::TempFolder temp;
    {
        orv::StreamWriter writer(temp / "tiles.bin", std::ios::binary);
        WriteText(writer, "TileFile");
        EXPECT_EQ(writer.length(), 8);
    }
    EXPECT_EQ(orv::test::ReadFile(temp / "tiles.bin"), "TileFile");

    // A file that cannot be created is reported; the writes go nowhere, without harm.
    orv::StreamWriter lost(temp.path / "no such folder" / "x.bin", std::ios::binary);
    WriteText(lost, "abc");
    EXPECT_EQ(lost.length(), 0);
}

TEST_F(StreamWriterTest, MoveLeavesTheSourceAnEmptyMemoryWriter) {
    std::ostringstream target;
    orv::StreamWriter streamWriter(target);
    orv::StreamWriter memoryWriter(0);
    WriteText(memoryWriter, "abc");

    orv::StreamWriter moved(std::move(memoryWriter));
    EXPECT_EQ(Bytes(moved), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_FALSE(memoryWriter.IsStream());
    EXPECT_EQ(memoryWriter.data(), nullptr);
    EXPECT_EQ(memoryWriter.length(), 0);
    EXPECT_EQ(memoryWriter.capacity(), 0u);

    moved = std::move(streamWriter);
    EXPECT_TRUE(moved.IsStream());
    WriteText(moved, "de");
    EXPECT_EQ(target.str(), "de");
    EXPECT_FALSE(streamWriter.IsStream());
    EXPECT_EQ(streamWriter.tell(), 0u);
}

}  // namespace
