// The debug module's data without a device: watched values and their texts, the overlay's text
// and visibility, the frame statistics from scripted frame times, and stopwatches on a scripted
// clock with their id table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "devtools/Stopwatch.h"
#include "devtools/Watch.h"

namespace {

using orv::Vector3;
namespace Debug = orv::Debug;

// Copies the error history and returns its newest entry, or an empty string when nothing was
// logged.
std::string LastError() {
    const auto history = Debug::CopyErrorHistory();
    return history.Count() ? history.At(history.Count() - 1) : std::string();
}

// The frame time the debug module reads, scripted per test.
double frameTime = 0.0;

// Resets the debug module's shared globals both before and after each test, so no test sees
// watches, stopwatches, overlay state or frame counters left by another.
class WatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();  // prints reach the console history only from the main thread
        Reset();
    }
    void TearDown() override { Reset(); }
    // Each entry's value is released through FreeValue before the vector is emptied, since
    // clearing alone only drops the entries.
    static void Reset() {
        for (Debug::WatchEntry& entry : Debug::watches) entry.FreeValue();
        Debug::watches.clear();
        Debug::overlayShown = true;
        Debug::overlayVisible = false;
        Debug::overlayContent.clear();
        Debug::fpsInterval = 1.0f;
        Debug::frameCount = Debug::presentCount = 0;
        Debug::elapsed = Debug::fps = Debug::presentsPerSecond = 0.0f;
        Debug::stopwatches.clear();
        frameTime = 0.0;
        // Every Update and UpdateFpsStats call then advances by the scripted `frameTime` instead
        // of a real frame time.
        Debug::hooks.deltaTime = [] { return frameTime; };
    }
};

TEST_F(WatchTest, EveryTypeCodeHasItsValueText) {
    // Tracked, so the texts carry no age suffix. Each variable lives through the test.
    float f = 1.5f;
    double d = -2.25;
    int8_t i8 = -8;
    int16_t i16 = -1600;
    int32_t i32 = -320000;
    int64_t i64 = -6400000000LL;
    uint8_t u8 = 200;
    uint16_t u16 = 65535;
    uint32_t u32 = 4000000000u;
    uint64_t u64 = 18000000000000000000ULL;
    bool b = true;
    orv::Vector2 v2(1, 2);
    Vector3 v3(1, 2, 3);
    orv::Vector3d v3d(0.5, 1.5, 2.5);
    orv::Quaternion q(0.5f, 0.25f, -0.5f, 1.0f);  // w, x, y, z
    orv::Matrix4x4 m;
    // With m[i] = i, the expected text prints row r as m[r], m[r+4], m[r+8], m[r+12]; row 1 reads
    // 1, 5, 9, 13.
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);
    std::string s = "hello";

    // The Track calls follow the type codes in order, so each watch's index equals its expected
    // type code, which the loop below checks.
    Debug::Track(&f, "f");
    Debug::Track(&d, "d");
    Debug::Track(&i8, "i8");
    Debug::Track(&i16, "i16");
    Debug::Track(&i32, "i32");
    Debug::Track(&i64, "i64");
    Debug::Track(&u8, "u8");
    Debug::Track(&u16, "u16");
    Debug::Track(&u32, "u32");
    Debug::Track(&u64, "u64");
    Debug::Track(&b, "b");
    Debug::Track(&v2, "v2");
    Debug::Track(&v3, "v3");
    Debug::Track(&v3d, "v3d");
    Debug::Track(&q, "q");
    Debug::Track(&m, "m");
    Debug::Track(&s, "s");
    const std::vector<std::string> expected = {
        "1.500000", "-2.250000", "-8", "-1600", "-320000", "-6400000000", "200", "65535", "4000000000",
        "18000000000000000000", "1", "(1.000000, 2.000000)", "(1.000000, 2.000000, 3.000000)",
        "(0.500000, 1.500000, 2.500000)", "(0.500000 , 0.250000 , -0.500000 , 1.000000)",
        "\n[0.000000][4.000000][8.000000][12.000000]\n[1.000000][5.000000][9.000000][13.000000]"
        "\n[2.000000][6.000000][10.000000][14.000000]\n[3.000000][7.000000][11.000000][15.000000]",
        "hello"};
    ASSERT_EQ(Debug::watches.size(), expected.size());
    for (size_t code = 0; code < expected.size(); ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Debug::watches[code].type, code);
        EXPECT_EQ(Debug::WatchToString(Debug::watches[code]), expected[code]);
    }
    // Tracked values are read afresh.
    f = 2.0f;
    EXPECT_EQ(Debug::WatchToString(Debug::watches[0]), "2.000000");
}

TEST_F(WatchTest, TheOverlayListsEachEntryWithItsIndexNameAndAge) {
    frameTime = 0.016;
    Debug::Watch(5, "n");
    Debug::Watch(1.5f, "");
    Debug::Update();
    EXPECT_TRUE(Debug::overlayVisible);
    // A named entry prints as "[index : name]" and an unnamed one as "[index]", then its value and
    // its age in angle brackets, after one colour tag for the whole overlay.
    EXPECT_EQ(Debug::overlayContent, "<c(.4, 1, .5, .8)>[0 : n] 5<0.0>\n[1] 1.500000<0.0>\n");

    // The age counts displayed seconds, cut to one decimal; a new value restarts it in place.
    frameTime = 0.6;
    Debug::Update();
    Debug::Update();
    // Two updates of 0.6 s add 1.2 s to the first 0.016 s, and the cut to one decimal shows 1.2.
    EXPECT_EQ(Debug::overlayContent, "<c(.4, 1, .5, .8)>[0 : n] 5<1.2>\n[1] 1.500000<1.2>\n");
    Debug::Watch(6, "n");
    Debug::Update();
    // Re-watching "n" keeps index 0 but restarts its age, while entry 1 reaches about 1.816 s and
    // shows 1.8.
    EXPECT_EQ(Debug::overlayContent, "<c(.4, 1, .5, .8)>[0 : n] 6<0.0>\n[1] 1.500000<1.8>\n");
    EXPECT_EQ(Debug::watches.size(), 2u);
}

TEST_F(WatchTest, ANameWatchedWithAnotherTypeTakesTheNewTypeAndValue) {
    Debug::Watch(5, "x");
    // The string is longer than a small-string buffer, so its storage must be handled properly
    // when it replaces the int value in place.
    Debug::Watch(std::string("a string far too long for the small-string buffer"), "x");
    ASSERT_EQ(Debug::watches.size(), 1u);
    // Type 16 is the string code and 12 the Vector3 code, by the order fixed in the first test.
    EXPECT_EQ(Debug::watches[0].type, 16);
    EXPECT_EQ(Debug::WatchToString(Debug::watches[0]), "a string far too long for the small-string buffer<0.0>");
    Debug::Watch(Vector3(1, 2, 3), "x");
    EXPECT_EQ(Debug::watches[0].type, 12);
    EXPECT_EQ(Debug::WatchToString(Debug::watches[0]), "(1.000000, 2.000000, 3.000000)<0.0>");
    // The physics' watch hook lands here too.
    Debug::WatchVector("Velocity", Vector3(0, -1, 0));
    EXPECT_EQ(Debug::watches.back().name, "Velocity");
    EXPECT_EQ(Debug::watches.back().type, 12);
}

// Track ignores a pointer already tracked and a name already in use, whether that name belongs to
// a tracked or a watched entry. An unsupported type logs an error through Track and adds nothing
// through Watch.
TEST_F(WatchTest, TrackIgnoresKnownPointersAndNamesAndShowsTheOverlay) {
    static int a = 1, b = 2;
    struct Unsupported {} u;
    Debug::Watch(3, "owned");
    Debug::Track(&a, "a");
    EXPECT_TRUE(Debug::overlayVisible);
    Debug::Track(&a, "other name");
    Debug::Track(&b, "a");
    Debug::Track(&b, "owned");
    EXPECT_EQ(Debug::watches.size(), 2u);
    Debug::Track(&u, "u");
    EXPECT_EQ(LastError(), "Failed to Track 'u', unsupported type!");
    Debug::Watch(u, "u");
    EXPECT_EQ(Debug::watches.size(), 2u);

    Debug::Watch(4, "owned too");
    // ClearWatches removes only entries added by Watch; the tracked "a" survives.
    Debug::ClearWatches();
    ASSERT_EQ(Debug::watches.size(), 1u);
    EXPECT_EQ(Debug::watches[0].name, "a");
}

TEST_F(WatchTest, TheOverlayStaysHiddenWithoutEntriesOrWhenTurnedOff) {
    // Asking for the overlay is not enough: Update shows it only while entries exist and
    // `overlayShown` is set.
    Debug::SetOverlayVisible(true);
    Debug::Update();
    EXPECT_FALSE(Debug::overlayVisible);
    Debug::Watch(1, "one");
    Debug::overlayShown = false;
    Debug::Update();
    EXPECT_FALSE(Debug::overlayVisible);
    Debug::overlayShown = true;
    Debug::Update();
    EXPECT_TRUE(Debug::overlayVisible);
}

TEST_F(WatchTest, FramesPerSecondAreFramesOverTheElapsedTimeOfEachInterval) {
    struct Case {
        float interval;
        double frame;
        int frames;
        float fps;
    };
    // With 0.25 s frames and a 0.5 s interval, one frame leaves the interval open (FPS 0), and a
    // second closes it at 2 / 0.5 = 4. Frames of 0.7 s overshoot a 1 s interval, giving 2 / 1.4 ≈
    // 1.43.
    const Case cases[] = {
        {0.5f, 0.25, 1, 0.0f},      // the interval is not complete yet
        {0.5f, 0.25, 2, 4.0f},      // 2 frames in 0.5 s
        {1.0f, 0.7, 2, 2.0f / 1.4f},  // long frames overshoot the interval: 2 frames in 1.4 s
        {1.0f, 0.1, 25, 10.0f},     // the second interval replaces the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Reset();
        Debug::SetFpsInterval(c.interval);
        frameTime = c.frame;
        for (int i = 0; i < c.frames; ++i) Debug::UpdateFpsStats();
        EXPECT_NEAR(Debug::GetFPS(), c.fps, 1e-3f);
    }
    // Zero, negative and NaN intervals are each refused with an error, keeping the previous 0.25
    // s.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Debug::SetFpsInterval(0.25f);
        Debug::SetFpsInterval(bad);
        EXPECT_EQ(Debug::fpsInterval, 0.25f);
        EXPECT_EQ(LastError().rfind("Debug::SetFpsInterval() needs an interval above 0 seconds", 0), 0u);
    }
}

TEST_F(WatchTest, LogSettingsSetTheGatesFromTheConfiguration) {
    struct Case {
        const char* warnings;
        const char* errors;
        bool warningsOn, errorsOn;
    };
    // A silence value of "0" leaves the gate open, and "1" or "7" closes it. An unset
    // silenceWarnings leaves warnings on.
    const Case cases[] = {{"0", "1", true, false}, {"1", "0", false, true}, {"null", "7", true, false}};
    for (const Case& c : cases) {
        Config::ResetForTests();
        if (std::string(c.warnings) != "null") Config::Set("silenceWarnings", c.warnings);
        Config::Set("silenceErrors", c.errors);
        Debug::ApplyLogSettings();
        EXPECT_EQ(orv::AreWarningsEnabled(), c.warningsOn) << c.warnings;
        EXPECT_EQ(orv::AreErrorsEnabled(), c.errorsOn) << c.errors;
    }
    // The configuration, the debug module and the log gates are all reset so later tests start
    // with the default gates.
    Config::ResetForTests();
    Debug::Shutdown();
    orv::ResetLogForTests();
}

// A clock that moves only when told, in milliseconds.
Debug::Stopwatch::Clock::time_point scriptedNow{};
// Only `Advance` moves the shared scripted time, so each stopwatch reading is exact.
void Advance(int ms) { scriptedNow += std::chrono::milliseconds(ms); }

class StopwatchTest : public WatchTest {
protected:
    // The scripted clock is installed after the base setup and the real one restored before the
    // base teardown, so later tests time with the saved clock.
    void SetUp() override {
        WatchTest::SetUp();
        saved = Debug::Stopwatch::now;
        Debug::Stopwatch::now = [] { return scriptedNow; };
    }
    void TearDown() override {
        Debug::Stopwatch::now = saved;
        WatchTest::TearDown();
    }
    Debug::Stopwatch::Clock::time_point (*saved)() = nullptr;
};

// The laps total 5 ms: 2 ms for the first lap, then 3 ms for the second, measured from its first
// start. The refused second Start does not move that start, giving 5000000 ns or 0.005 s.
TEST_F(StopwatchTest, LapsAddUpAndReadingsWaitForTheStop) {
    Debug::Stopwatch watch;
    EXPECT_EQ(watch.GetNanoseconds(), 0);
    watch.Stop();  // idle: no lap
    watch.Start();
    Advance(2);
    watch.Stop();
    watch.Start();
    Advance(1);
    watch.Start();  // refused: the lap keeps its first start
    EXPECT_EQ(LastError(), "Stopwatch already recording. (this debug message is going to add a ton of time)");
    Advance(2);
    // Reading a stopwatch while it records returns 0 and logs an error instead of the time.
    EXPECT_EQ(watch.GetMilliseconds(), 0.0);
    EXPECT_EQ(LastError(),
              "Please stop recording a stopwatch before requesting time. (this debug message is going to add a ton of "
              "time)");
    watch.Stop();
    EXPECT_EQ(watch.laps.size(), 2u);
    EXPECT_DOUBLE_EQ(watch.GetMilliseconds(), 5.0);
    EXPECT_EQ(watch.GetNanoseconds(), 5000000);
    EXPECT_DOUBLE_EQ(watch.GetSeconds(), 0.005);
    watch.Reset();
    EXPECT_EQ(watch.GetNanoseconds(), 0);
}

TEST_F(StopwatchTest, TheTableGrowsByIdAndRefusesUnknownIds) {
    // The table grows to hold ids 0 through 3.
    Debug::CreateStopwatch(3);
    ASSERT_EQ(Debug::stopwatches.size(), 4u);
    for (uint32_t id : {1u, 2u}) {
        Debug::StartStopwatch(id);
        Advance(1);
        Debug::StopStopwatch(id);
    }
    // Creating an existing id neither shrinks the table nor keeps that watch's time: id 1 drops to
    // 0 while id 2 keeps its 1 ms.
    Debug::CreateStopwatch(1);
    EXPECT_EQ(Debug::stopwatches.size(), 4u);
    EXPECT_EQ(Debug::GetStopwatch(1).GetNanoseconds(), 0);
    EXPECT_EQ(Debug::GetStopwatch(2).GetNanoseconds(), 1000000);

    Debug::PrintStopwatchNanoseconds(2);
    Debug::PrintStopwatchMilliseconds(2);
    Debug::PrintStopwatchSeconds(2);
    const auto& printed = orv::CommandConsole::PrintHistory();
    ASSERT_GE(printed.Count(), 3u);
    // Nanoseconds print with an "ns: " prefix, milliseconds bare with six decimals, and seconds
    // with an "s: " prefix.
    EXPECT_EQ(printed.At(printed.Count() - 3), "ns: 1000000");
    EXPECT_EQ(printed.At(printed.Count() - 2), "1.000000");
    EXPECT_EQ(printed.At(printed.Count() - 1), "s: 0.001000");

    // Id 4 lies past the table's end, so Start only logs an error and GetStopwatch throws.
    Debug::StartStopwatch(4);
    EXPECT_EQ(LastError(), "No stopwatch with ID: 4");
    EXPECT_THROW(Debug::GetStopwatch(4), std::runtime_error);
}

}  // namespace
