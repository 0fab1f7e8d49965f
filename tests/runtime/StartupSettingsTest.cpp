// Start-up decisions read from config.ini: the main window's size and mode, the splash style,
// and the open-file limit.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "core/Config.h"
#include "core/EngineState.h"
#include "runtime/EngineMain.h"
#include "runtime/StartupSettings.h"

namespace {

// Each test starts from a reset Config, and TearDown resets it again so keys a test sets cannot
// reach later tests in the same process.
class StartupSettings : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        Config::ResetForTests();
    }
    void TearDown() override { Config::ResetForTests(); }
};

TEST_F(StartupSettings, MainWindowSizeIsClampedAndUnreadableValuesTakeDefaults) {
    // A null field leaves that key unset. Traced rows: width "5" rises to 10 and height "200000"
    // falls to 100000, so both are clamped; "letters" cannot be read and takes the 1920 default;
    // height "-3" is clamped up to 10; fullscreen "7" reads as true and "0" as false.
    const struct {
        const char* width;
        const char* height;
        const char* fullscreen;
        int expectedWidth, expectedHeight;
        bool expectedFullscreen;
    } cases[] = {
        {nullptr, nullptr, nullptr, 1920, 1080, false},
        {"5", "200000", "1", 10, 100000, true},
        {"letters", "720", "7", 1920, 720, true},
        {"1280", "-3", "0", 1280, 10, false},
    };
    for (const auto& c : cases) {
        // Reset per row so keys set by the previous row do not carry over.
        Config::ResetForTests();
        if (c.width) Config::Set("windowRes_X", c.width);
        if (c.height) Config::Set("windowRes_Y", c.height);
        if (c.fullscreen) Config::Set("fullscreen", c.fullscreen);
        const EngineMain::MainWindowSettings settings = EngineMain::ReadMainWindowSettings();
        EXPECT_EQ(settings.width, c.expectedWidth) << (c.width ? c.width : "missing");
        EXPECT_EQ(settings.height, c.expectedHeight) << (c.height ? c.height : "missing");
        EXPECT_EQ(settings.fullscreen, c.expectedFullscreen) << (c.fullscreen ? c.fullscreen : "missing");
    }
}

TEST_F(StartupSettings, SplashScreenKeyReplacesTheRequestedStyle) {
    const struct {
        const char* key;
        uint8_t requested;
        uint8_t expected;
    } cases[] = {
        {nullptr, 3, 3}, {"-1", 2, 2}, {"0", 3, 0}, {"1", 0, 3}, {"2", 3, 2},
        {"3", 3, 4},     {"4", 3, 1},  {"9", 3, 1}, {"nope", 2, 2},
    };
    for (const auto& c : cases) {
        Config::ResetForTests();
        if (c.key) Config::Set("splashScreen", c.key);
        EXPECT_EQ(EngineMain::ChooseSplashStyle(c.requested), c.expected) << (c.key ? c.key : "missing");
    }
}

TEST_F(StartupSettings, OpenFileLimitIsRaisedButNeverLowered) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    // The soft limit is first lowered to 256 so that raising it can be observed.
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // The raise stops at the hard limit: with a hard limit of 512 the result is 512; with 4096 or
    // an unlimited hard limit it is 1024.
    const uint64_t expected = before.rlim_max == RLIM_INFINITY ? 1024 : std::min<uint64_t>(1024, before.rlim_max);
    EXPECT_EQ(EngineMain::RaiseOpenFileLimit(1024), expected);
    EXPECT_EQ(EngineMain::RaiseOpenFileLimit(16), expected);  // already higher: unchanged
    // Restores the original limits so later tests are not left at 256 or 1024.
    setrlimit(RLIMIT_NOFILE, &before);
}

TEST(StartInfo, DefaultsAreTheEnginesOwn) {
    const OrvEngineStartInfo info;
    EXPECT_EQ(info.splashStyle, 3);
    EXPECT_EQ(info.appName, "OrvApp");
    EXPECT_FALSE(info.physics);
    EXPECT_TRUE(info.lightingEnabled);
    EXPECT_FALSE(info.resourceOverride);
}

}  // namespace
