// Log lines: time stamp, level colours on standard output, console tags, gates, the queue for
// prints made before the main thread is known, and the error history.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "core/EngineState.h"
#include "core/Log.h"

namespace {

// The newest console line, or an empty string when the history holds nothing.
std::string LastConsoleLine() {
    auto& h = orv::CommandConsole::PrintHistory();
    return h.Count() ? h.At(h.Count() - 1) : std::string();
}

class LogTest : public testing::Test {
protected:
    // Each test starts from reset engine state with the main thread registered; the gates are
    // global, so both SetUp and TearDown turn them back on.
    void SetUp() override {
        Orv::ResetEngineStateForTests();
        Orv::RegisterMainThread();
        orv::SetErrorsEnabled(true);
        orv::SetWarningsEnabled(true);
    }
    void TearDown() override {
        orv::SetErrorsEnabled(true);
        orv::SetWarningsEnabled(true);
    }
};

// Hours are taken mod 12 with 0 shown as 12, with no zero padding and a trailing space; 15:07:05
// becomes "[3:7:5] ".
TEST(Timestamp, TwelveHourClockWithoutPadding) {
    struct Case {
        int h, m, s;
        const char* expected;
    } cases[] = {
        {0, 0, 0, "[12:0:0] "}, {15, 7, 5, "[3:7:5] "}, {12, 30, 59, "[12:30:59] "},
        {1, 2, 3, "[1:2:3] "},  {23, 59, 9, "[11:59:9] "},
    };
    for (const Case& c : cases) EXPECT_EQ(orv::FormatTimestamp(c.h, c.m, c.s), c.expected);
}

// Error, success and warning wrap standard output in an ANSI colour and reset, and wrap the
// console copy in colour tags ending in white; plain Log adds neither.
TEST_F(LogTest, LevelsColourStandardOutputAndTagTheConsole) {
    struct Case {
        void (*print)(const std::string&);
        const char* ansi;
        const char* console;
    } cases[] = {
        {Log, "", "plain text"},
        {LogError, "\x1b[31mplain text\x1b[0m", "<c(1, .5, .5)>plain text<c(1, 1, 1)>"},
        {LogSuccess, "\x1b[32mplain text\x1b[0m", "<c(0, 1, .5)>plain text<c(1, 1, 1)>"},
        {LogWarning, "\x1b[33mplain text\x1b[0m", "<c(1, 1, .3)>plain text<c(1, 1, 1)>"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        c.print("plain text");
        const std::string out = testing::internal::GetCapturedStdout();
        // An empty ansi field means the expected body is the bare text.
        const std::string body = *c.ansi ? c.ansi : "plain text";
        // The body's square brackets are escaped, so the ANSI text is matched literally after the
        // time-stamp pattern.
        EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[\d{1,2}:\d{1,2}:\d{1,2}\] )" +
                                                     std::regex_replace(body, std::regex(R"([\[\]])"), R"(\$&)") +
                                                     "\n")))
            << out;
        EXPECT_EQ(LastConsoleLine(), c.console);
    }
}

// With both gates off, errors and warnings from the main thread or a worker are not printed,
// queued, added to the error history or sent to the console.
TEST_F(LogTest, GatesSilenceErrorsAndWarningsCompletely) {
    const auto errorsBefore = orv::Debug::CopyErrorHistory().Count();
    const auto linesBefore = orv::CommandConsole::PrintHistory().Count();
    orv::SetErrorsEnabled(false);
    orv::SetWarningsEnabled(false);
    testing::internal::CaptureStdout();
    LogError("hidden error");
    LogWarning("hidden warning");
    std::thread([] { LogError("hidden worker error"); }).join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(orv::PrintQueueSize(), 0u);
    EXPECT_EQ(orv::Debug::CopyErrorHistory().Count(), errorsBefore);
    EXPECT_EQ(orv::CommandConsole::PrintHistory().Count(), linesBefore);
}

// Eleven errors go into a ten-slot history: e0 is dropped, and At(0) is the oldest kept, e1.
TEST_F(LogTest, ErrorHistoryKeepsTheLastTenOldestFirst) {
    for (int i = 0; i < 11; ++i) LogError(std::string("e").append(std::to_string(i)));
    const orv::RingBuffer<std::string> history = orv::Debug::CopyErrorHistory();
    ASSERT_EQ(history.Count(), 10u);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(history.At(i), std::string("e").append(std::to_string(i + 1)));
}

// A worker's lines are only queued, but its error enters the error history right away, before any
// flush.
TEST_F(LogTest, WorkerPrintsWaitForTheFlushAndErrorsEnterHistoryAtOnce) {
    testing::internal::CaptureStdout();
    std::thread([] {
        LogWarning("worker warning");
        LogError("worker error");
    }).join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing is written off the main thread";
    const auto history = orv::Debug::CopyErrorHistory();
    ASSERT_GE(history.Count(), 1u);
    EXPECT_EQ(history.At(history.Count() - 1), "worker error");
    // Both the warning and the error wait in the queue.
    EXPECT_EQ(orv::PrintQueueSize(), 2u);

    testing::internal::CaptureStdout();
    FlushPrintQueue();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\x1b[33mworker warning\x1b[0m\n"), std::string::npos);
    EXPECT_LT(out.find("worker warning"), out.find("worker error"));
    EXPECT_EQ(orv::PrintQueueSize(), 0u);
    EXPECT_EQ(LastConsoleLine(), "<c(1, .5, .5)>worker error<c(1, 1, 1)>");
    // Writing a queued error at flush time does not add it to the history a second time.
    EXPECT_EQ(orv::Debug::CopyErrorHistory().Count(), history.Count()) << "the flush does not push errors again";
}

// Before any thread is registered as main, even this thread's print is queued; once it is
// registered, a flush writes it.
TEST(LogBeforeRegistration, MainThreadPrintsAreQueuedUntilTheFlush) {
    Orv::ResetEngineStateForTests();
    testing::internal::CaptureStdout();
    Log("early line");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(orv::PrintQueueSize(), 1u);
    Orv::RegisterMainThread();
    testing::internal::CaptureStdout();
    FlushPrintQueue();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("early line\n"), std::string::npos);
}

// The commands-namespace LogError ends in the same red console line as the global one.
TEST_F(LogTest, CommandsLogErrorForwards) {
    orv::commands::LogError("from a command");
    EXPECT_EQ(LastConsoleLine(), "<c(1, .5, .5)>from a command<c(1, 1, 1)>");
}

}  // namespace
