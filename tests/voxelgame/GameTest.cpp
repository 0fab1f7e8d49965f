// The game's key-4 listing of its own pack: the entry of "blep.fbx", and a pack that does not
// open is logged and skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/voxelgame/Game.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "devtools/CommandConsole.h"
#include "resources/GrovPack.h"
#include "tests/core/TempFolder.h"

namespace {

class PackEntryTest : public ::testing::Test {
protected:
    // Registers the main thread and resets the log, and saves the pack name, because the tests
    // overwrite that global.
    void SetUp() override {
        Orv::RegisterMainThread();
        orv::ResetLogForTests();
        savedPack = Orv::resourcePackName;
    }
    // Restores the pack name so later tests see the original value.
    void TearDown() override { Orv::resourcePackName = savedPack; }

    // Whether a line printed since `mark` contains `text`.
    static bool PrintedSince(size_t mark, const std::string& text) {
        const auto& history = orv::CommandConsole::PrintHistory();
        for (size_t i = mark; i < history.Count(); ++i)
            if (history.At(i).find(text) != std::string::npos) return true;
        return false;
    }

    std::string savedPack;
    orv::test::TempFolder temp;
};

TEST_F(PackEntryTest, KeyFourPrintsTheModelsPathOffsetAndSize) {
    std::filesystem::create_directories(temp / "res");
    orv::test::WriteFile(temp / "res/blep.fbx", "M3R and some bytes");
    orv::test::WriteFile(temp / "res/other.png", "x");
    // other.png is packed as well, so the listing can be seen to name only blep.fbx.
    ASSERT_TRUE(orv::GrovPack::PackFolder((temp / "res").string(), (temp / "game.grov").string()));
    uint32_t size = 0;
    // The offset and size come from the pack's own lookup, so the printed numbers are checked
    // against the pack itself.
    const int64_t offset = orv::GrovPack::Open(temp / "game.grov")->FindFile("blep.fbx", size);
    ASSERT_GE(offset, 0);

    Orv::resourcePackName = (temp / "game.grov").string();
    // The mark is taken after the pack is set, so only the lines from PrintModelPackEntry are
    // searched.
    const size_t mark = orv::CommandConsole::PrintHistory().Count();
    dravmoor::PrintModelPackEntry();
    EXPECT_TRUE(PrintedSince(mark, "blep.fbx"));
    EXPECT_TRUE(PrintedSince(mark, std::to_string(offset)));
    EXPECT_TRUE(PrintedSince(mark, std::to_string(size)));
    EXPECT_FALSE(PrintedSince(mark, "other.png"));
}

TEST_F(PackEntryTest, APackThatDoesNotOpenIsLoggedAndSkipped) {
    // The empty content writes no file, so the first round names a pack that does not exist and
    // the second round names a file that is not a pack.
    for (const char* content : {"", "not a pack at all"}) {
        if (*content) orv::test::WriteFile(temp / "bad.grov", content);
        Orv::resourcePackName = (temp / "bad.grov").string();
        const size_t mark = orv::CommandConsole::PrintHistory().Count();
        dravmoor::PrintModelPackEntry();
        EXPECT_TRUE(PrintedSince(mark, "Could not open the resource pack")) << '"' << content << '"';
    }
}

}  // namespace
