// The viewer's whole start and end on the engine, each run in a child process started from a
// folder of its own (the engine's working folder) under Xvfb on lavapipe: start on the demo game
// folder (also named relative to the folder the run was started in), the UI scale setting written
// only when it changed, "-volatile" focus loss, a cancelled folder dialog. Validation errors in the child are counted on its standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/TextInput.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Split.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "scene/Camera.h"
#include "scene/Object3D.h"
#include "tests/support/BuiltPack.h"
#include "tests/core/TempFolder.h"
#include "tests/support/GpuTestHarness.h"
#include "tests/support/ChildProcess.h"
#include "ui/FontRenderer.h"

namespace {

namespace fs = std::filesystem;

// ---- The child: the viewer as the program's entry starts it ------------------------------------

std::string scenario;
int frames = 0;
std::vector<std::string> argumentTexts;
std::vector<char*> argumentPointers;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

/// What the viewer built, one "name=0/1" word each.
void ReportBuilt() {
    const rain::Rain& v = *rain::app.Get();
    const std::pair<const char*, bool> parts[] = {
        {"roomCamera", bool(v.roomCamera)}, {"uiCamera", bool(v.uiCamera)}, {"mainCamera", Orv::mainCamera == v.roomCamera},
        {"roomPlane", bool(v.roomPlane)},   {"iconAtlas", bool(v.iconAtlas)}, {"iconMaterial", bool(v.iconMaterial)},
        {"uiCanvas", bool(v.uiCanvas)},     {"ui", bool(v.ui)},             {"panIcon", bool(v.panIcon)},
        {"labels", v.paletteLabel && v.fadePaletteLabel && v.effectALabel && v.effectBLabel},
        {"boxes", v.controls.paletteInput && v.controls.fadePaletteInput && v.controls.effectAInput &&
                      v.controls.effectBInput},
        {"instance", bool(v.instance)},
    };
    std::string line = "built:";
    for (const auto& [name, ok] : parts) line += std::string(" ") + name + "=" + (ok ? "1" : "0");
    Report(line);
    if (v.instance) Report("inputRoot: " + v.instance->inputRoot.string());
    if (v.room) Report("room: " + v.room->name);
    if (v.controls.effectAInput) Report("effect box max length: " + std::to_string(v.controls.effectAInput->maxLength));
    Report("uiCamera mask " + std::to_string(v.uiCamera->GetLayerMask()) + " order " +
           std::to_string(v.uiCamera->renderOrder) + "; panIcon mask " + std::to_string(v.panIcon->layerMask));
}

void FrameUpdate() {
    rain::FrameUpdate();
    ++frames;
    if (frames == 1) ReportBuilt();
    if (scenario == "focus" && frames == 2) rain::OnWindowFocus(false);
    if (scenario == "scale" && frames == 2) rain::app->uiScale = 2.0f;
    if (frames == 5) Orv::Quit();
}

void Exit() {
    Report("frames: " + std::to_string(frames));
    rain::OnExit();
    Report("app after exit: " + std::to_string(bool(rain::app)));
}

/// `argument`: the scenario, then the viewer's arguments, separated by "|".
int RunViewer(const std::string& argument) {
    argumentTexts = orv::Split(argument, '|', false);
    scenario = argumentTexts.front();
    argumentTexts.front() = "roomviewer";
    for (std::string& text : argumentTexts) argumentPointers.push_back(text.data());
    argumentPointers.push_back(nullptr);
    Orv::argc = int(argumentTexts.size());
    Orv::argv = argumentPointers.data();
    orv::test::ReportChildValidationErrors();
    Orv::SetCallback_FocusChanged(rain::OnWindowFocus);
    Orv::SetCallback_BeforeFirstFrame(rain::BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(FrameUpdate);
    Orv::SetCallback_Exit(Exit);
    OrvEngineStartInfo info;
    info.appName = rain::windowTitle;
    info.splashStyle = 0;  // no splash: the run starts with the viewer
    return EngineMain::RunProgram(info);
}

const bool registered = orv::test::RegisterChildEntry("viewer", RunViewer);

// ---- The tests ---------------------------------------------------------------------------------

const fs::path kDemo = fs::path(ORV_BINARY_DIR) / "demo-game";

class ViewerStartGpuTest : public ::testing::Test {
protected:
    /// Runs the viewer in a fresh folder with the built resource pack and `config`.
    orv::test::ChildResult Run(const std::string& what, const std::string& config = "") {
        fs::copy_file(orv::test::BuiltPackPath(), folder / "resources.grov",
                      fs::copy_options::overwrite_existing);
        orv::test::WriteFile(folder / "config.ini",
                             "vulkanValidationLayers = 1\nwindowRes_X = 320\nwindowRes_Y = 240\nsplashScreen = 0\n" + config);
        return orv::test::RunChild(folder.path, "viewer", what);
    }

    static std::string DemoArgs() {
        return "|" + (kDemo / "RainWorld_Data/StreamingAssets/world/ds-rooms/ds_a01_1.png").string() + "|-rwpath=" +
               kDemo.string() + "/";
    }

    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    static void ExpectCleanEnd(const orv::test::ChildResult& result) {
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_TRUE(Contains(result.err, "validation errors: 0")) << result.err;
        EXPECT_TRUE(Contains(result.err, "app after exit: 0")) << result.err;
    }

    orv::test::BuildTreeFolder folder;
};

TEST_F(ViewerStartGpuTest, StartsOnTheDemoFolderAndShutsDown) {
    const auto result = Run("start" + DemoArgs());
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err,
                         "built: roomCamera=1 uiCamera=1 mainCamera=1 roomPlane=1 iconAtlas=1 iconMaterial=1 "
                         "uiCanvas=1 ui=1 panIcon=1 labels=1 boxes=1 instance=1\n"))
        << result.err << result.out;
    EXPECT_TRUE(Contains(result.err, "inputRoot: " + kDemo.string() + "/RainWorld_Data/StreamingAssets/\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "effect box max length: 4\n")) << result.err;
    // After a frame the pan icon is hidden: nobody holds a panning button.
    EXPECT_TRUE(Contains(result.err, "uiCamera mask 4 order 1.000000; panIcon mask 0\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "frames: 5\n")) << result.err;
    EXPECT_FALSE(Contains(result.out, "Coudl not find noise texture")) << result.out;
    EXPECT_FALSE(Contains(result.out, "ui.txt has no element")) << result.out;
}

TEST_F(ViewerStartGpuTest, PathsRelativeToTheFolderItWasStartedInOpenTheirRoom) {
    // The child starts in this process's working folder, and start-up moves it to the program's
    // folder (`folder`) before it reads the command line; the paths still count from where it
    // was started, as a shell user's do.
    const fs::path launch = fs::current_path();
    const fs::path demo = fs::relative(kDemo, launch);
    ASSERT_TRUE(demo.is_relative()) << demo;
    const auto result =
        Run("start|" + (demo / "RainWorld_Data/StreamingAssets/world/ds-rooms/ds_b_a01_1.png").string() + "|-rwpath=" +
            demo.string() + "/");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err, "room: ds_b_a01\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "inputRoot: " + (launch / demo).string() + "/RainWorld_Data/StreamingAssets/\n"))
        << result.err;
    EXPECT_TRUE(Contains(result.err, "frames: 5\n")) << result.err;
}

TEST_F(ViewerStartGpuTest, UiScaleIsWrittenOnlyWhenChanged) {
    auto result = Run("start" + DemoArgs(), "rainViewerUiScale = 1.5\n");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(orv::test::ReadFile(folder / "config.ini"), "rainViewerUiScale = 1.5\n"));
    result = Run("scale" + DemoArgs(), "rainViewerUiScale = 1.5\n");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(orv::test::ReadFile(folder / "config.ini"), "rainViewerUiScale = 2.000000\n"));
}

TEST_F(ViewerStartGpuTest, FocusLossQuitsOnlyWhenVolatile) {
    auto result = Run("focus" + DemoArgs());
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err, "frames: 5\n")) << "without -volatile focus loss does nothing";
    result = Run("focus" + DemoArgs() + "|-volatile");
    ExpectCleanEnd(result);
    // The loss at frame 2 quits at the latest; windows of other tests on the same display may
    // take the focus earlier, which quits as well.
    const size_t at = result.err.find("frames: ");
    ASSERT_NE(at, std::string::npos) << result.err;
    EXPECT_LE(std::stoi(result.err.substr(at + 8)), 2) << result.err;
}

TEST_F(ViewerStartGpuTest, CancelledFolderDialogExitsCleanly) {
    // No "rwpath", no saved folder: headless, the folder dialog answers "cancelled".
    setenv("ORV_HEADLESS", "1", 1);
    const auto result = Run("cancel");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err, "frames: 0\n")) << result.err;
    EXPECT_FALSE(Contains(orv::test::ReadFile(folder / "config.ini"), "rainworldPath")) << "nothing saved";
}

}  // namespace
