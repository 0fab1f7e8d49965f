/*
 * Runs the platform layer against real programs and files. RunProcess must give each argument to
 * the child unchanged, run the child in the requested folder without moving the parent, and report
 * exit codes, deaths by signal and failures to start. RawAppendFile must append across separate
 * openings and refuse a symbolic link. DeleteFile must count an already missing file as deleted,
 * and ExecutableFolder must name the test binary's bin folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/Platform.h"
#include "core/platform/Process.h"
#include "core/platform/RawFile.h"
#include "tests/core/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using orv::test::ReadFile;
using orv::test::TempFolder;

// printf repeats its format for each argument, so every argument comes back in its own brackets.
// If a shell had parsed the list, the command substitution would have created the marker file, and
// the space, quotes, semicolon and star would not have arrived as single arguments.
TEST(ProcessTest, ArgumentsReachTheProgramUntouched) {
    TempFolder folder;
    const std::string marker = (folder / "pwned").string();
    Platform::ProcessResult result = Platform::RunProcess(
        {"printf", "[%s]", "a b", "$(touch " + marker + ")", "-n", "'q\"", ";", "*"}, {}, true);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "[a b][$(touch " + marker + ")][-n]['q\"][;][*]");
    EXPECT_FALSE(fs::exists(marker));
}

TEST(ProcessTest, ChildRunsInTheGivenWorkingFolder) {
    TempFolder folder;
    fs::create_directory(folder / "with space");
    const fs::path before = fs::current_path();
    Platform::ProcessResult result = Platform::RunProcess({"pwd", "-P"}, (folder / "with space").string(), true);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.output, (folder / "with space").string() + "\n");
    EXPECT_EQ(fs::current_path(), before);  // the parent's folder is untouched
}

TEST(ProcessTest, ExitStatusAndStartFailures) {
    struct Case {
        std::vector<std::string> argv;
        bool started;
        int exitCode;
    };
    // A shell that kills itself with SIGTERM, signal 15, is reported as 128 plus the signal
    // number. A missing program and an empty argument list both count as not started, with exit
    // code -1 and a non-empty error.
    const std::vector<Case> cases = {
        {{"true"}, true, 0},
        {{"false"}, true, 1},
        {{"sh", "-c", "kill -TERM $$"}, true, 128 + 15},
        {{"orv-no-such-program"}, false, -1},
        {{}, false, -1},
    };
    for (const Case& c : cases) {
        Platform::ProcessResult result = Platform::RunProcess(c.argv);
        std::string name = c.argv.empty() ? "<empty>" : c.argv[0];
        EXPECT_EQ(result.started, c.started) << name;
        EXPECT_EQ(result.exitCode, c.exitCode) << name;
        EXPECT_EQ(result.error.empty(), c.started) << name;
    }
}

TEST(ProcessTest, MissingWorkingFolderFailsToStart) {
    Platform::ProcessResult result = Platform::RunProcess({"true"}, "/nonexistent/orv-folder");
    EXPECT_FALSE(result.started);
}

TEST(RawAppendFileTest, AppendsPiecesAndRefusesSymbolicLinks) {
    TempFolder folder;
    const fs::path report = folder / "report.txt";
    {
        Platform::RawAppendFile file;
        ASSERT_TRUE(file.Open(report.string()));
        file.Write("one ");
        file.Write("two");
    }
    {
        Platform::RawAppendFile file;
        ASSERT_TRUE(file.Open(report.string()));
        file.Write("|three");
    }
    EXPECT_EQ(ReadFile(report), "one two|three");

    const fs::path link = folder / "link.txt";
    // The link points at the real report, so a refused Open shows the check applies to the link
    // itself, not to its target, and the report's content stays as it was.
    fs::create_symlink(report, link);
    Platform::RawAppendFile file;
    EXPECT_FALSE(file.Open(link.string()));
    file.Write("ignored");  // a closed file writes nothing
    EXPECT_EQ(ReadFile(report), "one two|three");

    // Deleting the link leaves the file it points to in place.
    EXPECT_TRUE(Platform::DeleteFile(link.string()));
    EXPECT_FALSE(fs::exists(link));
    EXPECT_TRUE(fs::exists(report));
    EXPECT_TRUE(Platform::DeleteFile(link.string()));  // already gone counts as deleted
}

TEST(ExecutableFolderTest, IsTheFolderOfTheRunningProgram) {
    // canonical resolves links and dots, so the comparison holds even when the build folder is
    // reached through a link.
    EXPECT_EQ(fs::path(Platform::ExecutableFolder()), fs::canonical(fs::path(ORV_BINARY_DIR) / "bin"));
}

}  // namespace
