#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/TextFile.h"
#include "core/platform/PathResolver.h"
#include "tests/core/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(TextFile, ReadDropsOnlyCarriageReturnsBeforeLineFeeds) {
    const orv::test::TempFolder temp;
    const fs::path& folder = temp.path;
    std::ofstream(folder / "a.txt", std::ios::binary) << "one\r\ntwo\rthree\r\r\n\r";
    std::string text;
    ASSERT_TRUE(orv::ReadTextFile(folder / "a.txt", text));
    EXPECT_EQ(text, "one\ntwo\rthree\r\n\r");
    EXPECT_FALSE(orv::ReadTextFile(folder / "missing.txt", text));
    EXPECT_TRUE(text.empty());
}

TEST(TextFile, WriteReplacesWholeFilesAndFailsCleanly) {
    const orv::test::TempFolder temp;
    const fs::path& folder = temp.path;
    const fs::path target = folder / "out.txt";
    std::ofstream(target, std::ios::binary) << "old contents that are longer";
    ASSERT_TRUE(orv::WriteFileReplacing(target, "new\n"));
    std::string text;
    ASSERT_TRUE(orv::ReadTextFile(target, text));
    EXPECT_EQ(text, "new\n");
    EXPECT_FALSE(fs::exists(folder / "out.txt.tmp"));

    // A folder that does not exist: nothing is written and the failure is reported.
    EXPECT_FALSE(orv::WriteFileReplacing(folder / "no" / "such" / "out.txt", "x"));
    // A folder in the way of the target: the rename fails and the temporary file goes away.
    fs::create_directories(folder / "dir.txt" / "inner");
    EXPECT_FALSE(orv::WriteFileReplacing(folder / "dir.txt", "x"));
    EXPECT_FALSE(fs::exists(folder / "dir.txt.tmp"));
}

TEST(PathResolver, MatchesEachComponentIgnoringCase) {
    const orv::test::TempFolder temp;
    const fs::path& folder = temp.path;
    fs::create_directories(folder / "World" / "Su-Rooms");
    std::ofstream(folder / "World" / "Su-Rooms" / "SU_A22.txt") << "x";

    EXPECT_EQ(orv::ResolvePathCase(folder / "world" / "su-rooms" / "su_a22.TXT"),
              folder / "World" / "Su-Rooms" / "SU_A22.txt");
    // The exact path wins when it exists.
    EXPECT_EQ(orv::ResolvePathCase(folder / "World"), folder / "World");
    // Components after the first that matches nothing stay as written.
    EXPECT_EQ(orv::ResolvePathCase(folder / "WORLD" / "new" / "File.txt"), folder / "World" / "new" / "File.txt");
    // A file in the way of a folder component simply matches nothing further.
    EXPECT_EQ(orv::ResolvePathCase(folder / "world" / "su-rooms" / "su_a22.txt" / "x"),
              folder / "World" / "Su-Rooms" / "SU_A22.txt" / "x");
}

}  // namespace
