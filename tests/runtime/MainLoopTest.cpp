// The main loop on a scripted clock, without a window: frame pacing, delta, application and
// shader time, the time scale, minimised windows, the end conditions, the stage checkpoints,
// the rebuild-delay countdown and the one config.ini save per frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/Checkpoints.h"
#include "core/Config.h"
#include "core/EngineState.h"
#include "core/FrameClock.h"
#include "gpu/WindowList.h"
#include "runtime/AppCallbacks.h"
#include "runtime/FramePacing.h"
#include "runtime/Input.h"
#include "runtime/MainLoop.h"
#include "scene/Scene.h"
#include "tests/core/TempFolder.h"
#include "tests/runtime/InputFixture.h"

namespace {

/// A window system whose clock moves only when events are polled.
class ScriptedHost final : public EngineMain::LoopHost {
public:
    double time = 10.0;         ///< seconds
    double pollStep = 0.001;    ///< seconds each poll takes
    double drawableFrom = 0.0;  ///< the main window has no drawable area before this time
    int polls = 0;
    int quitAtPoll = -1;        ///< a close request recorded by this poll (as the close callback does)

    double Now() override { return time; }
    void PollEvents() override {
        time += pollStep;
        if (++polls == quitAtPoll) Orv::Quit();
    }
    bool MainWindowHasArea() override { return time >= drawableFrom; }
    bool MainWindowShouldClose() override { return false; }
};

// The running test's frame behaviour (callbacks are plain function pointers).
std::function<void()> onFrame;
ScriptedHost* host = nullptr;

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::ResetEngineStateForTests();
        Orv::RegisterMainThread();
        Orv::ResetFrameClocksForTests();
        Orv::ClearCheckpoints();
        Config::ResetForTests();
        host = &scripted;
        Orv::SetCallback_FrameUpdate([] { onFrame(); });
        Input::SetSource(&input);  // window records here have no system window to poll
    }
    void TearDown() override {
        Input::SetSource(nullptr);
        Orv::SetCallback_FrameUpdate(nullptr);
        onFrame = nullptr;
        for (orv::Window* window : Graphics::windows) delete window;
        Graphics::windows.clear();
        Orv::ResetEngineStateForTests();
        Orv::ResetFrameClocksForTests();
        Config::ResetForTests();
    }

    /// Runs the loop; `frame` is called from every frame with the frame number (1-based) and
    /// ends the loop by returning false.
    void Run(const std::function<bool(int)>& frame) {
        int number = 0;
        bool stop = false;
        onFrame = [&] { stop = !frame(++number); };
        EngineMain::RunMainLoop(scripted, stop);
    }

    ScriptedHost scripted;
    orv::test::ScriptedInputSource input;
};

TEST_F(MainLoop, FramesStartAFullIntervalApartStartingOneIntervalAfterEntry) {
    Orv::SetFrameRateCap(60);
    const double entered = scripted.time;
    std::vector<double> starts;
    Run([&](int n) {
        starts.push_back(host->time);
        return n < 10;
    });
    ASSERT_EQ(starts.size(), 10u);
    EXPECT_GE(starts[0] - entered, 1.0 / 60);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 1.0 / 60) << "frame " << i;
        // Polling never sleeps: a frame starts at the first poll past the interval.
        EXPECT_LT(starts[i] - starts[i - 1], 1.0 / 60 + 2 * scripted.pollStep) << "frame " << i;
    }
}

TEST_F(MainLoop, FrameRateCapTable) {
    const struct {
        uint32_t fps;
        double interval;
    } cases[] = {{0, 1.0 / 1500}, {5000, 1.0 / 1500}, {1501, 1.0 / 1500}, {1500, 1.0 / 1500}, {30, 1.0 / 30}, {1, 1.0}};
    for (const auto& c : cases) {
        Orv::SetFrameRateCap(c.fps);
        EXPECT_DOUBLE_EQ(Orv::frameInterval, c.interval) << c.fps << " fps";
    }
}

TEST_F(MainLoop, DeltaIsTheScaledTimeSinceTheLastMeasurementAndSumsIntoApplicationTime) {
    Orv::frameInterval = 0.0;  // a frame after every poll
    scripted.pollStep = 0.02;
    Orv::timeScale = 0.5f;
    std::vector<double> deltas;
    Run([&](int n) {
        deltas.push_back(Orv::GetDeltaTime());
        return n < 4;
    });
    for (double delta : deltas) EXPECT_NEAR(delta, 0.01, 1e-9);
    EXPECT_NEAR(Orv::GetApplicationTime(), 0.04, 1e-9);
    EXPECT_NEAR(Orv::shaderTime, 0.04f, 1e-6f);
    EXPECT_EQ(Orv::GetFrameCount(), 4);
}

TEST_F(MainLoop, ShaderTimeWrapsPast65536WhileApplicationTimeKeepsCounting) {
    Orv::shaderTimeExact = 65535.99;
    Orv::applicationTime = 65535.99;
    Orv::deltaTime = 0.02;
    Orv::AdvanceFrameClocks();
    EXPECT_EQ(Orv::shaderTime, 0.0f);
    EXPECT_EQ(Orv::shaderTimeExact, 0.0);
    EXPECT_NEAR(Orv::GetApplicationTime(), 65536.01, 1e-6);
}

TEST_F(MainLoop, ShaderTimeKeepsAdvancingAtTheDefaultCapHoursIntoARun) {
    // Five hours in: a single-precision sum no longer grows by a 1/1500 s frame (its step there
    // is about 0.002 s); the double sum does.
    Orv::shaderTimeExact = 5 * 3600.0;
    Orv::deltaTime = 1.0 / 1500;
    for (int frame = 0; frame < 1500; ++frame) Orv::AdvanceFrameClocks();
    EXPECT_NEAR(Orv::shaderTime, 5 * 3600.0f + 1.0f, 0.01f);
}

TEST_F(MainLoop, AMinimisedMainWindowRunsNoFramesUntilRestored) {
    Orv::frameInterval = 0.0;
    scripted.drawableFrom = scripted.time + 0.5;
    std::vector<double> starts;
    Run([&](int n) {
        starts.push_back(host->time);
        return n < 3;
    });
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_GE(starts[0], scripted.drawableFrom);
    EXPECT_GE(scripted.polls, 500);  // it kept polling meanwhile
    EXPECT_EQ(Orv::GetFrameCount(), 3);
}

TEST_F(MainLoop, ARequestEndsTheLoopWhileTheMainWindowIsMinimised) {
    scripted.drawableFrom = 1e9;  // never restored
    scripted.quitAtPoll = 50;
    Run([](int) { return true; });
    EXPECT_EQ(scripted.polls, 50);
    EXPECT_EQ(Orv::GetFrameCount(), 0);
}

TEST_F(MainLoop, QuitOrStopEndsTheLoopAfterTheFramesEndSteps) {
    Orv::frameInterval = 0.0;
    for (bool useQuit : {false, true}) {
        SCOPED_TRACE(useQuit ? "quit" : "stop");
        Orv::quitRequested = false;
        Orv::frameCount = 0;
        Run([&](int n) {
            if (useQuit && n == 2) Orv::Quit();
            return useQuit || n < 2;
        });
        EXPECT_EQ(Orv::GetFrameCount(), 2);
    }
    // A quit request stays: the loop runs no frame again.
    Run([](int) { return true; });
    EXPECT_EQ(Orv::GetFrameCount(), 2);
}

TEST_F(MainLoop, EveryFrameRecordsItsStagesInOrderFromAnEmptyList) {
    Orv::frameInterval = 0.0;
    ASSERT_EQ(Orv::scenes.size(), 1u);  // the default scene
    orv::Scene second("second");
    Orv::PushCheckpoint(1);  // left from start-up
    std::vector<uint16_t> seenInUpdate;
    Run([&](int n) {
        seenInUpdate.assign(Orv::checkpoints, Orv::checkpoints + Orv::checkpointCount);
        return n < 2;
    });
    EXPECT_EQ(seenInUpdate, (std::vector<uint16_t>{24, 5}));
    // flBeginFrame, fl_update, fl_commandConsole, fl_componentUpdates, fl_sceneUpdate once per
    // scene, flPostFrameTransform3D, flBlittingFrameUpdate, vkRenderPrep_Begin, vkRender_Begin,
    // vkRenderPresent_Begin.
    EXPECT_EQ(std::vector<uint16_t>(Orv::checkpoints, Orv::checkpoints + Orv::checkpointCount),
              (std::vector<uint16_t>{24, 5, 6, 7, 8, 8, 25, 26, 2, 3, 4}));
}

TEST_F(MainLoop, RebuildDelayCountsDownByTheFrameTimeAndStopsAtZero) {
    Orv::frameInterval = 0.0;
    scripted.pollStep = 0.03;
    auto* window = new orv::Window();
    window->rebuildDelay = 0.1f;
    window->changedThisFrame = true;
    Graphics::windows.push_back(window);
    std::vector<float> delays;
    Run([&](int n) {
        delays.push_back(window->rebuildDelay);
        EXPECT_FALSE(window->changedThisFrame);
        return n < 5;
    });
    ASSERT_EQ(delays.size(), 5u);
    EXPECT_NEAR(delays[2], 0.01f, 1e-5f);
    EXPECT_EQ(delays[3], 0.0f);
    EXPECT_EQ(delays[4], 0.0f);
}

TEST_F(MainLoop, SettingsChangedInAFrameReachConfigIniOnceAtItsEnd) {
    orv::test::TempFolder folder;
    Orv::dataFolder = folder.path.string() + "/";
    const auto path = folder / "config.ini";
    const auto inode = [&] {
        struct stat info{};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    Orv::frameInterval = 0.0;
    ino_t afterSave = 0;
    Run([&](int n) {
        if (n == 1) {
            for (const char* value : {"1", "2", "3"}) Config::Set("volume", value);
            EXPECT_FALSE(std::filesystem::exists(path));  // not written during the frame
        }
        if (n == 2) {
            EXPECT_EQ(orv::test::ReadFile(path), "volume = 3\n");
            afterSave = inode();
        }
        if (n == 3) { EXPECT_EQ(inode(), afterSave); }  // nothing changed, nothing written
        return n < 3;
    });
    EXPECT_FALSE(Config::IsDirty());
}

}  // namespace
