#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/EngineState.h"
#include "core/ErrorPopup.h"
#include "core/Fatal.h"
#include "core/Log.h"

namespace {

using orv::RingBuffer;

RingBuffer<std::string> Ring(const std::vector<std::string>& items, uint32_t capacity = 10) {
    RingBuffer<std::string> ring(capacity);
    for (const std::string& item : items) ring.Push(item);
    return ring;
}

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) items.push_back(std::string("e").append(std::to_string(i)));
    return items;
}

TEST(FormatErrorHistoryTest, StylesAndOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> items;
        uint8_t style;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty ring", {}, 1, ""},
        {"empty ring, story", {}, 2, ""},
        {"one, plain", {"e"}, 0, "e"},
        {"one, bullets", {"e"}, 1, "- e"},
        {"one, story", {"e"}, 2, "> be me\n> tfw e"},
        {"unknown style is plain", {"a", "b"}, 7, "a\nb"},
        {"three, plain", {"a", "b", "c"}, 0, "a\nb\nc"},
        {"three, bullets", {"a", "b", "c"}, 1, "- a\n- b\n- c"},
        {"three, story", {"a", "b", "c"}, 2, "> be me\n> a\n> b\n> tfw c"},
        {"full ring", Numbered(10), 1, "- e1\n- e2\n- e3\n- e4\n- e5\n- e6\n- e7\n- e8\n- e9\n- e10"},
        {"wrapped ring keeps the last ten, oldest first", Numbered(13), 1,
         "- e4\n- e5\n- e6\n- e7\n- e8\n- e9\n- e10\n- e11\n- e12\n- e13"},
        {"wrapped ring, story", Numbered(12), 2,
         "> be me\n> e3\n> e4\n> e5\n> e6\n> e7\n> e8\n> e9\n> e10\n> e11\n> tfw e12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orv::Debug::FormatErrorHistory(Ring(c.items), c.style), c.expected) << c.what;
    }
}

// The popup, the fatal path and the forwarders, on the real error history and console.
class ErrorPathTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("ORV_HEADLESS", "1", 1);  // never a real dialog from a test
        Orv::ResetEngineStateForTests();
        Orv::RegisterMainThread();
        orv::SetErrorsEnabled(true);
        orv::Debug::optionalCrashes = false;
        auto lock = orv::Debug::LockErrorHistory();
        orv::Debug::errorHistory = RingBuffer<std::string>(10);
    }

    static std::string LastConsoleLine() {
        RingBuffer<std::string>& history = orv::CommandConsole::PrintHistory();
        return history.Count() == 0 ? "" : history.At(history.Count() - 1);
    }
};

TEST_F(ErrorPathTest, PopupShowsMessageAloneWithoutHistory) {
    testing::internal::CaptureStderr();
    orv::Debug::ErrorPopup("m", "OrvEngine");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OrvEngine: m\n");
}

TEST_F(ErrorPathTest, PopupListsLoggedErrorsAfterSeparator) {
    for (const char* e : {"e1", "e2", "e3"}) LogError(e);
    testing::internal::CaptureStderr();
    orv::Debug::ErrorPopup("m", "OrvEngine");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OrvEngine: m\n---------- error history ----------\n- e1\n- e2\n- e3\n");
}

TEST_F(ErrorPathTest, PopupShowsOnlyTheLastTenOfElevenErrors) {
    for (const std::string& e : Numbered(11)) LogError(e);
    testing::internal::CaptureStderr();
    orv::Debug::ErrorPopup("m", "T");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "T: m\n---------- error history ----------\n"
              "- e2\n- e3\n- e4\n- e5\n- e6\n- e7\n- e8\n- e9\n- e10\n- e11\n");
}

TEST_F(ErrorPathTest, FatalErrorLogsShowsItselfAsNewestAndThrows) {
    LogError("earlier");
    testing::internal::CaptureStderr();
    try {
        FatalError("boom");
        FAIL() << "FatalError returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OrvEngine : Crash: boom\n---------- error history ----------\n- earlier\n- boom\n");
    EXPECT_EQ(LastConsoleLine(), "<c(1, .5, .5)>boom<c(1, 1, 1)>");
}

TEST_F(ErrorPathTest, SilencedFatalErrorStillShowsAndThrows) {
    orv::SetErrorsEnabled(false);
    testing::internal::CaptureStderr();
    EXPECT_THROW(FatalError("quiet"), std::runtime_error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OrvEngine : Crash: quiet\n");
    EXPECT_EQ(orv::Debug::CopyErrorHistory().Count(), 0u);
}

TEST_F(ErrorPathTest, ForwardersReachTheirLevels) {
    struct Case {
        std::function<void(const std::string&)> forward;
        std::string consoleLine;
    };
    const std::vector<Case> cases = {
        {orv::Debug::Log, "plain"},
        {orv::Debug::Success, "<c(0, 1, .5)>plain<c(1, 1, 1)>"},
        {orv::Debug::Warning, "<c(1, 1, .3)>plain<c(1, 1, 1)>"},
        {orv::Debug::Error, "<c(1, .5, .5)>plain<c(1, 1, 1)>"},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        c.forward("plain");
        EXPECT_EQ(LastConsoleLine(), c.consoleLine);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(orv::Debug::CopyErrorHistory().Count(), 1u);  // only Debug::Error is an error

    testing::internal::CaptureStderr();
    EXPECT_THROW(orv::Debug::Crash("Value was nullptr"), std::runtime_error);
    testing::internal::GetCapturedStderr();
}

TEST_F(ErrorPathTest, OptionalCrashPrintsAndContinuesWhenSwitchedOff) {
    orv::SetErrorsEnabled(false);  // the optional crash bypasses the error gate
    testing::internal::CaptureStdout();
    orv::Debug::OptionalCrash("odd state");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\x1b[31modd state [set 'Debug::optionalCrashes = true' to cause this to crash and show "
                       "you where the problem occurs!]\x1b[0m\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(LastConsoleLine(), "<c(1, .5, .5)>odd state<c(1, 1, 1)>");
    EXPECT_EQ(orv::Debug::CopyErrorHistory().Count(), 0u);
}

TEST_F(ErrorPathTest, OptionalCrashThrowsWhenSwitchedOn) {
    orv::Debug::optionalCrashes = true;
    testing::internal::CaptureStdout();
    EXPECT_THROW(orv::Debug::OptionalCrash("odd state"), std::runtime_error);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("odd state [set 'Debug::optionalCrashes = false' to stop this message from causing a crash!]"),
              std::string::npos)
        << out;
}

}  // namespace
