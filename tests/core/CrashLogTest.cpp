#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/Checkpoints.h"
#include "core/CrashLog.h"
#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/FrameClock.h"
#include "core/Log.h"
#include "tests/core/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using orv::test::ReadFile;
using orv::test::TempFolder;

// What the program's entry does around the engine: any standard exception becomes the crash
// log and exit code 1.
[[noreturn]] void RunGuarded(const std::function<void()>& body) {
    try {
        orv::CrashLog::Init();
        body();
    } catch (const std::exception& e) {
        orv::CrashLog::SetFatalMessage(e.what());
        orv::CrashLog::Write();
        orv::EngineStatus::SetTerminated(true);
        std::exit(1);
    }
    std::exit(0);
}

void SetGpuName(const char* name) {
    char field[orv::CrashLog::kBufferSize] = {};  // as the Vulkan device properties hold it
    std::strncpy(field, name, sizeof field - 1);
    orv::CrashLog::SetGpuName(field, sizeof field);
}

// Start-up fails while the resource pack opens, before the main thread is registered: both
// lines are still in the print queue when the guard writes the report.
void FailDuringStartup() {
    Orv::PushCheckpoint(1);
    Orv::PushCheckpoint(27);
    Log("Loading resources");
    FatalError("Could not open resource pack 'resources.grov'");
}

// A frame fails in the component updates, after a worker thread queued an error of its own.
void FailDuringFrame() {
    Orv::RegisterMainThread();
    Log("type 'help' for a list of commands");
    LogWarning("No Frame Update callback set");
    for (uint16_t id : {1, 27, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) Orv::PushCheckpoint(id);
    SetGpuName("llvmpipe (LLVM 15.0.6, 256 bits)");
    Orv::frameCount = 1234;
    Orv::applicationTime = 20.5;
    std::thread([] { LogError("worker: chunk mesh failed"); }).join();
    Orv::ClearCheckpoints();
    for (uint16_t id : {24, 5, 6, 7}) Orv::PushCheckpoint(id);
    FatalError("Thread Unsafe function called on secondary thread. context: 'Graphics::CreateBuffer'");
}

class CrashLogDeathTest : public testing::Test {
protected:
    void SetUp() override { setenv("ORV_HEADLESS", "1", 1); }
};

TEST_F(CrashLogDeathTest, FatalErrorWritesTheGoldenReportAndExitsWithOne) {
    struct Case {
        const char* golden;
        void (*scenario)();
        const char* stderrPattern;  // the popup's text, headless on standard error
    };
    const Case cases[] = {
        {"crash_log_startup.txt", FailDuringStartup, "OrvEngine : Crash: Could not open resource pack"},
        {"crash_log_frame.txt", FailDuringFrame,
         "OrvEngine : Crash: Thread Unsafe function called on secondary thread"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        EXPECT_EXIT(
            {
                fs::current_path(folder.path);
                RunGuarded(c.scenario);
            },
            testing::ExitedWithCode(1), c.stderrPattern);
        EXPECT_EQ(ReadFile(folder / "Crash Log.txt"), ReadFile(fs::path(ORV_FIXTURES_DIR) / "core" / c.golden))
            << c.golden;
    }
}

// Direct calls of the writer, in a temporary working folder.
class CrashLogTest : public testing::Test {
protected:
    void SetUp() override {
        Orv::ResetEngineStateForTests();
        Orv::RegisterMainThread();
        Orv::ClearCheckpoints();
        // The writer's state as at program start, whatever an earlier test left.
        orv::CrashLog::SetFatalMessage("no exception");
        orv::CrashLog::ClearPendingFatalForTests();
        std::memset(orv::CrashLog::gpuName, 0, sizeof orv::CrashLog::gpuName);
    }

    // The report between the line `from` and the line `to`.
    std::string Section(const std::string& from, const std::string& to) {
        std::string report = ReadFile(folder / "Crash Log.txt");
        size_t start = report.find(from);
        size_t end = report.find(to);
        if (start == std::string::npos || end == std::string::npos) return "<missing section>";
        start += from.size();
        return report.substr(start, end - start);
    }

    TempFolder folder{true};
};

TEST_F(CrashLogTest, FatalMessageStartsAsNoExceptionAndKeeps255Characters) {
    EXPECT_STREQ(orv::CrashLog::fatalMessage, "no exception");
    ASSERT_EQ(orv::CrashLog::Write(), 0);
    EXPECT_EQ(Section("Fatal Error: ", "\nFrame #"), "no exception");

    std::string longText(300, 'x');
    longText.replace(0, 5, "start");
    orv::CrashLog::SetFatalMessage(longText.c_str());
    ASSERT_EQ(orv::CrashLog::Write(), 0);
    EXPECT_EQ(Section("Fatal Error: ", "\nFrame #"), longText.substr(0, 255));
}

TEST_F(CrashLogTest, GpuNameWithoutTerminatorIsNotApplicable) {
    char field[orv::CrashLog::kBufferSize];
    std::memset(field, 'G', sizeof field);
    orv::CrashLog::SetGpuName(field, sizeof field);
    ASSERT_EQ(orv::CrashLog::Write(), 0);
    EXPECT_EQ(Section("Gpu: ", "\n\n----- print history"), "N/A");
}

TEST_F(CrashLogTest, PrintHistoryHoldsTheLast128LinesOldestFirst) {
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200; ++i) Log("line " + std::to_string(i));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(orv::CrashLog::Write(), 0);
    std::string expected;
    for (int i = 72; i < 200; ++i) expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(Section("----- print history -----\n\n", "\n----- end print history"), expected);
}

TEST_F(CrashLogTest, ReplacesPreviousReportAndNeverFollowsAPlantedLink) {
    const fs::path victim = folder / "victim.txt";
    orv::test::WriteFile(victim, "precious");
    fs::create_symlink(victim, folder / "Crash Log.txt");

    ASSERT_EQ(orv::CrashLog::Write(), 0);
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(folder / "Crash Log.txt"));
    std::string first = ReadFile(folder / "Crash Log.txt");
    EXPECT_EQ(first.rfind("Fatal Error: no exception\n", 0), 0u);

    ASSERT_EQ(orv::CrashLog::Write(), 0);
    EXPECT_EQ(ReadFile(folder / "Crash Log.txt"), first);  // replaced, not appended
}

TEST_F(CrashLogTest, UncreatableReportReturnsMinusOne) {
    fs::create_directories(folder / "Crash Log.txt" / "occupied");
    EXPECT_EQ(orv::CrashLog::Write(), -1);
    EXPECT_TRUE(fs::is_directory(folder / "Crash Log.txt" / "occupied"));
}

TEST_F(CrashLogTest, PendingFatalIsRaisedOnceAndKeepsTheFirstText) {
    setenv("ORV_HEADLESS", "1", 1);
    orv::CrashLog::RaisePendingFatal();  // nothing pending: returns
    EXPECT_FALSE(orv::CrashLog::HasPendingFatal());

    orv::CrashLog::PostFatal("first");
    orv::CrashLog::PostFatal("second");
    EXPECT_TRUE(orv::CrashLog::HasPendingFatal());
    testing::internal::CaptureStderr();
    try {
        orv::CrashLog::RaisePendingFatal();
        FAIL() << "nothing was raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OrvEngine : Crash: first\n");
}

}  // namespace
