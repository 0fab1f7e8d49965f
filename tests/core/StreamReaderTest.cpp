// The stream reader over loose files and over pack-entry windows: reads, seeks, clamping at the
// window's edges, files that end inside the window, and files or entries that are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/StreamReader.h"
#include "tests/core/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The console line a read logs when it would pass the end; tests look for it in the newest print
// history line.
constexpr const char* kOutOfBounds = "StreamReader read() out of bounds, returning last valid character.";

// Byte i of every generated file is (i * 7 + 3) mod 256, so any window's contents are known.
uint8_t PatternByte(uint64_t offset) { return static_cast<uint8_t>(offset * 7 + 3); }

// Expected contents of the generated file from byte offset `from`; pack windows use absolute file
// offsets, so an entry at 1000 compares against Pattern(1000, n).
std::vector<uint8_t> Pattern(uint64_t from, uint64_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint64_t i = 0; i < count; ++i) bytes[i] = PatternByte(from + i);
    return bytes;
}

class StreamReaderTest : public ::testing::Test {
protected:
    // Tests overwrite the global pack name and install a static lookup, so SetUp saves the name
    // and TearDown restores it and clears the lookup before the next test.
    void SetUp() override {
        Orv::RegisterMainThread();
        savedPackName = Orv::resourcePackName;
    }
    void TearDown() override {
        orv::StreamReader::SetPackLookup(nullptr);
        Orv::resourcePackName = savedPackName;
    }
    fs::path WritePatternFile(const std::string& name, uint64_t size) {
        std::vector<uint8_t> bytes = Pattern(0, size);
        orv::test::WriteFile(temp / name, std::string(bytes.begin(), bytes.end()));
        return temp / name;
    }
    // A window over a generated 2000-byte file, the way the pack reader hands out an entry.
    orv::StreamReader PackWindow(uint64_t offset, uint64_t size) {
        // Each call rewrites pack.grov, so the window always covers fresh pattern bytes.
        auto pack = std::make_unique<std::ifstream>(WritePatternFile("pack.grov", 2000), std::ios::binary);
        // The entry name given here is what GetPath reports for the window.
        return orv::StreamReader(std::move(pack), offset, size, "Textures/entry.bin");
    }
    // Fills the buffer with the 0xEE sentinel, checks the returned count, then trims to that count
    // so the comparison covers only bytes actually read.
    static std::vector<uint8_t> Read(orv::StreamReader& reader, uint64_t count, uint64_t expectRead) {
        std::vector<uint8_t> bytes(count, 0xEE);
        EXPECT_EQ(reader.read(bytes.data(), count), expectRead);
        bytes.resize(expectRead);
        return bytes;
    }
    // Gives an empty string when nothing has been printed, so checks fail cleanly instead of
    // indexing an empty history.
    static std::string NewestLine() {
        auto& history = orv::CommandConsole::PrintHistory();
        return history.Count() ? history.At(history.Count() - 1) : "";
    }
    static std::string LastError() {
        auto errors = orv::Debug::CopyErrorHistory();
        return errors.Count() ? errors.At(errors.Count() - 1) : "";
    }
    static bool NewestLineHas(const std::string& text) { return NewestLine().find(text) != std::string::npos; }

    orv::test::TempFolder temp;
    std::string savedPackName;
};

// A 100-byte loose file: a read near the end is cut short, and a seek past the end clamps to the
// size.
TEST_F(StreamReaderTest, LooseFileReadsSeeksAndClampsToTheFile) {
    fs::path file = WritePatternFile("loose.bin", 100);
    orv::StreamReader reader(file, std::ios::binary, false);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_FALSE(reader.IsFromPack());
    EXPECT_EQ(reader.GetPath(), file);
    EXPECT_EQ(reader.size(), 100u);

    EXPECT_EQ(Read(reader, 4, 4), Pattern(0, 4));
    EXPECT_EQ(reader.tell(), 4u);

    reader.seek(98);
    EXPECT_EQ(Read(reader, 4, 2), Pattern(98, 2));
    EXPECT_TRUE(NewestLineHas(kOutOfBounds));
    EXPECT_EQ(reader.tell(), 100u);

    reader.seek(5000);
    EXPECT_EQ(reader.tell(), 100u) << "a seek past the end stops at the end";
    // Pushes a fresh newest line so the next check only passes if the empty read logs the
    // out-of-bounds message again.
    Log("marker");
    EXPECT_EQ(Read(reader, 1, 0), std::vector<uint8_t>{});
    EXPECT_TRUE(NewestLineHas(kOutOfBounds));

    reader.seek(10);
    EXPECT_EQ(Read(reader, 3, 3), Pattern(10, 3));
}

TEST_F(StreamReaderTest, PackEntryWindowKeepsReadsInsideTheEntry) {
    // An entry of 10 bytes at offset 1000 of the pack.
    orv::StreamReader reader = PackWindow(1000, 10);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.IsFromPack());
    EXPECT_EQ(reader.GetPath(), "Textures/entry.bin");
    EXPECT_EQ(reader.tell(), 0u);
    EXPECT_EQ(reader.size(), 10u);

    // Offsets are relative to the entry: reading 4 from position 0 yields file bytes 1000 to 1003.
    EXPECT_EQ(Read(reader, 4, 4), Pattern(1000, 4));
    EXPECT_EQ(reader.tell(), 4u);

    // Asking for one byte past the entry, and for two: the two bytes left, nothing after them.
    for (uint64_t count : {3u, 4u}) {
        SCOPED_TRACE(count);
        reader.seek(8);
        std::vector<uint8_t> buffer(4, 0xEE);
        EXPECT_EQ(reader.read(buffer.data(), count), 2u);
        EXPECT_TRUE(NewestLineHas(kOutOfBounds));
        EXPECT_EQ(buffer, (std::vector<uint8_t>{PatternByte(1008), PatternByte(1009), 0xEE, 0xEE}))
            << "bytes past the window are not read, and not written";
        EXPECT_EQ(reader.tell(), 10u);
    }
}

// From position 6, 6 plus the maximum uint64 count wraps to 5, so a plain sum would look in range;
// the reader must still cut the count to the 4 bytes left.
TEST_F(StreamReaderTest, HugeCountsAreCutWithoutWrapping) {
    orv::StreamReader reader = PackWindow(1000, 10);
    reader.seek(6);
    uint8_t buffer[4];
    // current + count would wrap past zero; the request must still be cut to the window.
    EXPECT_EQ(reader.read(buffer, std::numeric_limits<uint64_t>::max()), 4u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), Pattern(1006, 4));
    EXPECT_EQ(reader.tell(), 10u);
}

// The window covers 1990 to 2040 of a 2000-byte file: 20 requested bytes give 10 real ones, the
// rest are zeroed rather than left at 0xEE, and tell moves by 10.
TEST_F(StreamReaderTest, FileEndingInsideTheWindowGivesAShortZeroFilledRead) {
    // The entry claims 50 bytes but the file ends 10 bytes in (a truncated pack).
    orv::StreamReader reader = PackWindow(1990, 50);
    std::vector<uint8_t> buffer(20, 0xEE);
    EXPECT_EQ(reader.read(buffer.data(), 20), 10u);
    const std::vector<uint8_t> read = Pattern(1990, 10);
    std::vector<uint8_t> expected(20, 0);  // the 10 bytes of the file, then zeros
    std::copy(read.begin(), read.end(), expected.begin());
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(reader.tell(), 10u) << "the position counts only the bytes read";

    // The stream stays usable.
    reader.seek(2);
    // After the short read, seeking and reading again still returns the right bytes.
    EXPECT_EQ(Read(reader, 3, 3), Pattern(1992, 3));
}

// After close, tell is 0, read returns 0 without writing, and seek has no effect.
TEST_F(StreamReaderTest, CloseRewindsAndStopsReading) {
    orv::StreamReader reader = PackWindow(1000, 10);
    Read(reader, 4, 4);
    reader.close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.tell(), 0u);
    std::vector<uint8_t> buffer(4, 0xEE);
    EXPECT_EQ(reader.read(buffer.data(), 4), 0u);
    EXPECT_EQ(buffer, std::vector<uint8_t>(4, 0xEE)) << "a reader with no stream leaves the buffer untouched";
    reader.seek(3);
    EXPECT_EQ(reader.tell(), 0u);
}

// The moved-from reader reports no stream, size 0, position 0 and an empty path, while the target
// keeps the position 3 it had reached.
TEST_F(StreamReaderTest, MoveLeavesTheSourceEmpty) {
    orv::StreamReader source = PackWindow(1000, 10);
    Read(source, 3, 3);
    orv::StreamReader target;
    target = std::move(source);

    EXPECT_FALSE(source.IsOpen());
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.tell(), 0u);
    EXPECT_TRUE(source.GetPath().empty());

    EXPECT_EQ(target.GetPath(), "Textures/entry.bin");
    EXPECT_EQ(target.tell(), 3u);
    EXPECT_EQ(Read(target, 2, 2), Pattern(1003, 2));
}

TEST_F(StreamReaderTest, PackModeFindsTheEntryThroughTheInstalledLookup) {
    Orv::resourcePackName = WritePatternFile("resources.grov", 2000).string();
    // In pack mode the reader opens the file named by Orv::resourcePackName and asks the installed
    // lookup for the entry; a default PackEntry means the entry is not there.
    orv::StreamReader::SetPackLookup([](const fs::path& name) {
        return name == "Shaders/a.shader" ? orv::StreamReader::PackEntry{1000, 10} : orv::StreamReader::PackEntry{};
    });

    orv::StreamReader reader("Shaders/a.shader", std::ios::binary, true);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.IsFromPack());
    EXPECT_EQ(reader.size(), 10u);
    EXPECT_EQ(Read(reader, 10, 10), Pattern(1000, 10));
}

// One way opening can fail: the path, whether it is read from the pack, and whether a lookup is
// installed.
struct OpenFailure {
    const char* name;
    bool fromPack;
    bool lookupInstalled;
};

TEST_F(StreamReaderTest, WhatCannotBeOpenedIsLoggedAndLeavesNoStream) {
    Orv::resourcePackName = WritePatternFile("resources.grov", 2000).string();
    const OpenFailure cases[] = {
        {"missing.bin", false, false},           // loose file that is not there
        {"", false, false},                      // a directory, not a file
        {"Shaders/missing.shader", true, true},  // entry the pack does not hold
        {"Shaders/a.shader", true, false},       // no pack reader installed yet
    };
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // A lookup that finds no entry for any name, as opposed to having no lookup at all.
        orv::StreamReader::PackLookup findsNothing = [](const fs::path&) { return orv::StreamReader::PackEntry{}; };
        orv::StreamReader::SetPackLookup(c.lookupInstalled ? findsNothing : nullptr);
        // Pack names stay relative, while loose names sit under the temp folder, so "" opens the
        // folder itself.
        fs::path path = c.fromPack ? fs::path(c.name) : temp / c.name;
        orv::StreamReader reader(path, std::ios::binary, c.fromPack);
        EXPECT_FALSE(reader.IsOpen());
        // Every failure logs the same text with the requested path, and GetPath still returns that
        // path.
        EXPECT_EQ(LastError(), "Could not open file: '" + path.string() + "'.");
        EXPECT_EQ(reader.size(), 0u);
        uint8_t byte = 0xEE;
        EXPECT_EQ(reader.read(&byte, 1), 0u);
        EXPECT_EQ(reader.GetPath(), path);
    }
}

TEST_F(StreamReaderTest, WindowsBeyondFileOffsetsAreRefused) {
    auto stream = std::make_unique<std::ifstream>(WritePatternFile("pack.grov", 16), std::ios::binary);
    // An offset 4 below the uint64 maximum plus a size of 8 cannot be a file position, so the
    // window is refused and logged with its entry name.
    orv::StreamReader reader(std::move(stream), std::numeric_limits<uint64_t>::max() - 4, 8, "huge");
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(LastError(), "Could not open file: 'huge'.");
}

}  // namespace
