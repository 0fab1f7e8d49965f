// Room display without a device: screen links, screen uv, image paths, tile lookup, void fade,
// room paths and failures, fade sliders, view sizes, and the frame's navigation and UI scale
// through a scripted input source.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/ViewMath.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "tests/core/TempFolder.h"
#include "tests/runtime/InputFixture.h"

namespace {

namespace fs = std::filesystem;
using orv::sptr;

// Creates the parent folders first; binary mode keeps "\r\n" line ends exactly as given, so the
// settings file in RoomLoading really has carriage returns.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A geometry file: `width` x `height` tiles of air (the one at (1, 0) solid), cameras as given.
std::string GeometryText(const std::string& name, int width, int height, const std::string& cameras) {
    // Every tile is "0|" except the one at index `height`; for example, width 2 and height 2 give
    // "0|0|1|0|".
    std::string tiles;
    for (int i = 0; i < width * height; ++i) tiles += i == height ? "1|" : "0|";
    // An empty `cameras` string leaves the cameras line blank, which is how su_nocams becomes a
    // room with no screens.
    return name + "\n" + std::to_string(width) + "*" + std::to_string(height) + "|-1|0\n0*0|0\n" + cameras + "\n" + tiles + "\n";
}

// A viewer whose room has the given cameras, as a load leaves it (no device, no UI).
struct ViewerWithCameras {
    // Builds the room by hand with one screen per camera. LinkCameras runs last because it reads
    // the cameras and fills cameraLinks.
    explicit ViewerWithCameras(std::vector<vrn::RoomCamera> cameras, int width = 140, int height = 80) {
        viewer.room = new vrn::Room();
        viewer.room->geometry.width = width;
        viewer.room->geometry.height = height;
        viewer.room->geometry.cameras = std::move(cameras);
        viewer.room->screenCount = int32_t(viewer.room->geometry.cameras.size());
        viewer.room->geometry.tileCount = width * height;
        // The trailing () value-initialises the array, so every tile reads 0 until a test writes
        // one.
        viewer.room->geometry.tiles.reset(new uint16_t[size_t(width * height)]());
        // Only ScreenImagePath reads this, appending "_<n>.png" to it.
        viewer.roomBasePath = "/rooms/xx_a01";
        viewer.LinkCameras();
    }
    rain::Rain viewer;
};

// Links are camera indices, with -1 for none. The cases show 650 units across still counting as
// beside, 550 across and 300 down counting as below, and 1800 across or 1200 down linking nothing.
TEST(RoomDisplay, CamerasLinkToTheirNeighbours) {
    struct Case {
        const char* label;
        std::vector<vrn::RoomCamera> cameras;
        std::vector<rain::CameraLinks> links;  // left, right, up, down
    } cases[] = {
        {"side by side", {{0, 0}, {1400, 0}}, {{-1, 1, -1, -1}, {0, -1, -1, -1}}},
        {"650 apart is still beside", {{0, 0}, {650, 0}}, {{-1, 1, -1, -1}, {0, -1, -1, -1}}},
        {"550 right, 300 down is below", {{0, 0}, {550, 300}}, {{-1, -1, -1, 1}, {-1, -1, 0, -1}}},
        {"650 right, 500 down is below", {{0, 0}, {650, 500}}, {{-1, -1, -1, 1}, {-1, -1, 0, -1}}},
        {"one above the other", {{0, 0}, {0, 800}}, {{-1, -1, -1, 1}, {-1, -1, 0, -1}}},
        {"too far apart", {{0, 0}, {1800, 0}}, {{-1, -1, -1, -1}, {-1, -1, -1, -1}}},
        {"too far below", {{0, 0}, {0, 1200}}, {{-1, -1, -1, -1}, {-1, -1, -1, -1}}},
        {"the later camera wins a side", {{0, 0}, {1400, 0}, {1400, 100}},
         {{-1, 2, -1, -1}, {0, -1, -1, 2}, {0, -1, 1, -1}}},
        {"the demo room", {{0, 0}, {1400, 0}, {0, 800}},
         {{-1, 1, -1, 2}, {0, -1, -1, -1}, {-1, -1, 0, -1}}},
    };
    // Each case builds a fresh viewer, so no links carry over between cases.
    for (const Case& c : cases) {
        ViewerWithCameras v(c.cameras);
        ASSERT_EQ(v.viewer.cameraLinks.size(), c.links.size()) << c.label;
        for (size_t i = 0; i < c.links.size(); ++i) {
            const rain::CameraLinks& got = v.viewer.cameraLinks[i];
            const rain::CameraLinks& want = c.links[i];
            EXPECT_EQ(got.left, want.left) << c.label << ", camera " << i;
            EXPECT_EQ(got.right, want.right) << c.label << ", camera " << i;
            EXPECT_EQ(got.up, want.up) << c.label << ", camera " << i;
            EXPECT_EQ(got.down, want.down) << c.label << ", camera " << i;
        }
    }
}

// Screen 0 spans tiles -0.5 to 69.5 across and -0.5 to 39.5 down. u runs 0 to 1 left to right, and
// the second coordinate runs 1 at the top to 0 at the bottom.
TEST(RoomDisplay, TilesMapToScreenUvImagePathsClampAndLookupsStayInside) {
    ViewerWithCameras v({{0, 0}, {1400, 0}, {0, 800}});
    rain::Rain& viewer = v.viewer;
    struct Case {
        int screen;
        bool first;
        float x, y, u, w;
    } cases[] = {
        {0, false, -0.5f, -0.5f, 0.0f, 1.0f},   // top-left corner of screen 0
        {0, false, 69.5f, 39.5f, 1.0f, 0.0f},   // bottom-right corner
        {1, false, 69.5f, -0.5f, 0.0f, 1.0f},   // screen 1 starts at tile 70
        {2, false, -0.5f, 39.5f, 0.0f, 1.0f},   // screen 2 starts at tile row 40
        {2, true, -0.5f, 39.5f, 0.0f, 0.0f},    // ... measured on screen 0 it is its bottom
        {1, false, 104.5f, 19.5f, 0.5f, 0.5f},  // the centre of screen 1
    };
    // With `first` set, the uv is measured on screen 0 whatever screenIndex is. Screen 2's top
    // edge at row 39.5 is screen 0's bottom, so it reads 0 there.
    for (const Case& c : cases) {
        viewer.screenIndex = c.screen;
        const orv::Vector2 uv = viewer.TileToScreenUV(c.x, c.y, c.first);
        EXPECT_NEAR(uv.x, c.u, 1e-5f) << c.screen << " " << c.x << ", " << c.y;
        EXPECT_NEAR(uv.y, c.w, 1e-5f) << c.screen << " " << c.x << ", " << c.y;
    }

    // Image numbers start at 1 and the index is clamped to the three screens: -3 gives _1 and 8
    // gives _3.
    EXPECT_EQ(viewer.ScreenImagePath(-3), fs::path("/rooms/xx_a01_1.png"));
    EXPECT_EQ(viewer.ScreenImagePath(1), fs::path("/rooms/xx_a01_2.png"));
    EXPECT_EQ(viewer.ScreenImagePath(3 + 5), fs::path("/rooms/xx_a01_3.png"));

    viewer.room->geometry.tiles[size_t(viewer.room->TileIndex(3, 2))] = 0x1234;
    EXPECT_EQ(viewer.GetTileFlags(3, 2), 0x1234);
    EXPECT_EQ(viewer.GetTileFlags(0, 0), 0);
    // Any tile outside the 140 x 80 room reads 0xFFFF, including x equal to the width or y equal
    // to the height.
    for (const auto& [x, y] : {std::pair{-1, 0}, {140, 0}, {0, 80}, {0, -1}})
        EXPECT_EQ(viewer.GetTileFlags(x, y), 0xFFFF) << x << ", " << y;

    // With no room, both uv components come back 0 rather than reading freed geometry.
    viewer.room = nullptr;
    EXPECT_EQ(viewer.TileToScreenUV(12.0f, 7.0f, false).x, 0.0f);
    EXPECT_EQ(viewer.TileToScreenUV(12.0f, 7.0f, true).y, 0.0f);
}

// Camera 1 lies `belowBy` units under camera 0, or above it when the value is negative. The lower
// screen always fades, and the upper one fades only while the gap is 100 or less.
TEST(RoomDisplay, VoidFadeIsOffAboveAnotherScreen) {
    struct Case {
        int belowBy;
        float lower, upper;
    } cases[] = {{100, 1.0f, 1.0f}, {101, 1.0f, 0.0f}, {800, 1.0f, 0.0f}, {-800, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        const std::vector<vrn::RoomCamera> cameras{{0, 0}, {0, c.belowBy}};
        const size_t lower = c.belowBy > 0 ? 1 : 0;
        EXPECT_EQ(rain::VoidFadeIntensity(cameras, lower), c.lower) << c.belowBy;
        EXPECT_EQ(rain::VoidFadeIntensity(cameras, 1 - lower), c.upper) << c.belowBy;
    }
}

TEST(RoomDisplay, ViewSizesFollowTheWindow) {
    // A 16:9 window gives 68.3; any other shape scales by its aspect times 0.5625. A zero height
    // gives 0 instead of dividing.
    EXPECT_NEAR(rain::ViewWidthFor(1280, 1024), 1280.0f / 1024.0f * 68.3f * 0.5625f, 1e-4f);
    EXPECT_NEAR(rain::ViewWidthFor(1920, 1080), 68.3f, 1e-4f);
    EXPECT_EQ(rain::ViewWidthFor(1280, 0), 0.0f);
    struct Case {
        float w, h;
        bool filter, sized;
        int x, y;
    } cases[] = {{1280, 1024, true, true, 937, 750}, {1280, 1024, false, true, 1280, 1024},
                 {1366.7f, 768.2f, false, true, 1366, 768}, {1280, 0, false, false, 7, 7},
                 {0, 720, true, false, 7, 7}};
    // Size starts at 7 x 7, so the failing cases show that RoomRenderSize leaves it untouched when
    // either side is 0. Without the filter, fractional sizes are truncated (1366.7 gives 1366).
    for (const Case& c : cases) {
        orv::Vector2Int size(7, 7);
        EXPECT_EQ(rain::RoomRenderSize(c.w, c.h, c.filter, size), c.sized) << c.w << " x " << c.h;
        EXPECT_EQ(size.x, c.x) << c.w << " x " << c.h;
        EXPECT_EQ(size.y, c.y) << c.w << " x " << c.h;
    }
    // Each wheel step scales the UI by 1.05, and the result is clamped to the range 0.4 to 3.0. A
    // zero scroll leaves the scale as it was.
    EXPECT_FLOAT_EQ(rain::ScrolledUiScale(1.0f, 1.0f), 1.05f);
    EXPECT_FLOAT_EQ(rain::ScrolledUiScale(2.95f, 10.0f), 3.0f);
    EXPECT_FLOAT_EQ(rain::ScrolledUiScale(0.41f, -10.0f), 0.4f);
    EXPECT_FLOAT_EQ(rain::ScrolledUiScale(1.5f, 0.0f), 1.5f);
}

// A game folder with region "su" (lower-case files) and an opened folder elsewhere.
class RoomLoading : public testing::Test {
protected:
    void SetUp() override {
        setenv("ORV_HEADLESS", "1", 1);  // the failure box only writes to standard error
        // The files are written in lower case while the tests ask in upper case, so a load only
        // succeeds if names are matched without regard to case.
        const fs::path world = root / "world";
        WriteText(world / "su-rooms/su_a02.txt", GeometryText("SU_A02", 140, 80, "0,0|1400,0|0,800|"));
        WriteText(world / "su-rooms/su_a02_settings.txt", "Palette: 5\r\nFadePalette: 2, 0.3, 0.6\r\n");
        WriteText(world / "su/properties.txt", "Name: Test\n");
        WriteText(world / "su-rooms/su_nocams.txt", GeometryText("SU_NOCAMS", 2, 2, ""));
        WriteText(temp.path / "opened/xx_b01.txt", GeometryText("XX_B01", 70, 40, "0,0|"));
        WriteText(world / "gates/gate_su_ds.txt", GeometryText("GATE_SU_DS", 140, 40, "0,0|1400,0|"));
        WriteText(world / "gates/gate_su_ds_settings.txt", "Palette: 4\n");
        rain::ScanContentSources(root.string() + "/");
        viewer.instance = new vrn::Instance(root, temp.path / "out");
    }
    // Rescanning a folder that does not exist drops this test's temporary root from the content
    // sources that later tests would see.
    void TearDown() override { rain::ScanContentSources("/nonexistent-orv-folder/"); }

    // temp must be declared before root, because root is initialised from temp.path in member
    // order.
    orv::test::TempFolder temp;
    fs::path root = temp.path / "StreamingAssets";
    rain::Rain viewer;
};

TEST_F(RoomLoading, RegionAndRoomNamesFindLowerCaseFiles) {
    // The request's upper-case spelling survives in the paths below even though the files on disk
    // are lower case.
    viewer.LoadRoom("SU", "A02", 2, {});
    ASSERT_TRUE(viewer.room);
    EXPECT_EQ(viewer.room->name, "SU_A02");
    EXPECT_EQ(viewer.room->region, "SU");
    EXPECT_EQ(viewer.roomBasePath, fs::path(root.string() + "/world/SU-rooms/SU_A02"));
    EXPECT_EQ(viewer.instance->regionFolder, fs::path(root.string() + "/world/SU"));
    EXPECT_FALSE(viewer.instance->useCustomFolder);
    EXPECT_EQ(viewer.room->screenCount, 3);
    EXPECT_EQ(viewer.screenIndex, 2);
    EXPECT_EQ(viewer.cameraLinks.size(), 3u);
    EXPECT_EQ(viewer.roomRequest.room, "A02");
    // The sliders take the room's fade amounts, 0 for screens without one.
    ASSERT_EQ(viewer.controls.sliders.size(), 3u);
    // FadePalette "2, 0.3, 0.6" fills the first two sliders. The third screen has no value and
    // reads 0, as do the out-of-range indices 3 and -1.
    EXPECT_FLOAT_EQ(viewer.controls.GetSliderValue(0), 0.3f);
    EXPECT_FLOAT_EQ(viewer.controls.GetSliderValue(1), 0.6f);
    EXPECT_FLOAT_EQ(viewer.controls.GetSliderValue(2), 0.0f);
    EXPECT_FLOAT_EQ(viewer.controls.GetSliderValue(3), 0.0f);
    EXPECT_FLOAT_EQ(viewer.controls.GetSliderValue(-1), 0.0f);
    // The palette number is kept where a position belongs when it is not registered.
    EXPECT_EQ(viewer.fadePaletteIndex, 2);
    // The hot reload watches the geometry file and every screen image.
    ASSERT_EQ(viewer.hotReload.screenImages.size(), 3u);
    EXPECT_EQ(viewer.hotReload.screenImages[2].path, fs::path(root.string() + "/world/SU-rooms/SU_A02_3.png"));
    EXPECT_EQ(viewer.hotReload.roomFile.path, fs::path(root.string() + "/world/SU-rooms/SU_A02.txt"));

    const std::string opened = temp.path.string() + "/opened/";
    // A room in a folder outside the game tree uses that folder as its custom folder and as its
    // region folder.
    viewer.LoadRoom("XX", "B01", 0, opened);
    ASSERT_TRUE(viewer.room);
    EXPECT_TRUE(viewer.instance->useCustomFolder);
    EXPECT_EQ(viewer.instance->customFolder, fs::path(opened));
    EXPECT_EQ(viewer.room->regionFolder, fs::path(opened)) << "no sibling region folder";
    EXPECT_EQ(viewer.roomBasePath, fs::path(opened + "XX_B01"));
    // The room name keeps the request's lower-case spelling.
    viewer.LoadRoom("", "xx_b01", 0, opened);
    ASSERT_TRUE(viewer.room);
    EXPECT_TRUE(viewer.instance->regionFolder.empty()) << "no region: the unload emptied it";
    EXPECT_EQ(viewer.room->name, "xx_b01");
}

TEST_F(RoomLoading, GateRoomsComeFromTheGatesFolder) {
    // What the "room" command passes for "gate_su_ds", and the game's own spelling.
    const std::pair<const char*, const char*> requests[] = {{"gate", "su_ds"}, {"GATE", "SU_DS"}};
    // Both spellings land in world/gates. The base path joins the request's own region and name
    // with "_", and the settings come from the file beside the geometry.
    for (const auto& [region, name] : requests) {
        SCOPED_TRACE(region);
        viewer.LoadRoom(region, name, 1, {});
        ASSERT_TRUE(viewer.room);
        const std::string gates = root.string() + "/world/gates/";
        EXPECT_EQ(viewer.room->kind, vrn::RoomKind::Gate);
        EXPECT_EQ(viewer.room->roomFolder, fs::path(gates));
        EXPECT_EQ(viewer.roomBasePath, fs::path(gates + region + "_" + name));
        EXPECT_EQ(viewer.room->screenCount, 2);
        EXPECT_EQ(viewer.screenIndex, 1);
        EXPECT_EQ(viewer.room->settings.palette, 4) << "the settings beside the geometry";
        EXPECT_EQ(viewer.hotReload.roomFile.path, fs::path(gates + region + "_" + name + ".txt"));
    }
}

TEST_F(RoomLoading, FailedLoadsLeaveNoRoom) {
    struct Case {
        const char* label;
        const char* region;
        const char* room;
    } cases[] = {{"missing file", "SU", "A99"}, {"no cameras", "SU", "NOCAMS"}};
    // A good room is loaded first in each case, so the assertions check that the failed load
    // clears the earlier state: the room, links, sliders, watched images and screen index. Only
    // roomRequest keeps the failed name.
    for (const Case& c : cases) {
        viewer.LoadRoom("SU", "A02", 0, {});
        ASSERT_TRUE(viewer.room) << c.label;
        // Under ORV_HEADLESS the failure message goes to standard error, which is captured here so
        // it can be checked.
        testing::internal::CaptureStderr();
        viewer.LoadRoom(c.region, c.room, 0, {});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(viewer.room) << c.label;
        EXPECT_NE(err.find("Failed to load room."), std::string::npos) << c.label;
        EXPECT_TRUE(viewer.cameraLinks.empty()) << c.label;
        EXPECT_TRUE(viewer.controls.sliders.empty()) << c.label;
        EXPECT_TRUE(viewer.hotReload.screenImages.empty()) << c.label;
        EXPECT_EQ(viewer.screenIndex, 0) << c.label;
        EXPECT_EQ(viewer.roomRequest.room, c.room) << c.label;
    }
}

// The frame's navigation and UI scale on a 1280 x 720 main window polled through a scripted
// source, with cameras that need no device.
class ViewerFrame : public orv::test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        AddWindow(0, 1280, 720);
        // The Canvas UI scale is global, so it is saved here and restored in TearDown to keep it
        // from leaking into other tests.
        savedUiScale = orv::Canvas::GetUiScale();
        v.viewer.roomCamera = sptr<orv::Camera*>(new orv::Camera(1280, 720, 0));
        v.viewer.uiCamera = sptr<orv::Camera*>(new orv::Camera(1280, 720, 0));
        for (orv::Camera* camera : {v.viewer.roomCamera.Get(), v.viewer.uiCamera.Get()}) {
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(68.3f, 38.4f, 1000);
        }
        // Puts both cameras at screen 0's home before any frame runs.
        v.viewer.SetScreen(0);
    }
    void TearDown() override {
        v.viewer.roomCamera = nullptr;
        v.viewer.uiCamera = nullptr;
        orv::Canvas::SetUiScale(savedUiScale);
        InputTest::TearDown();
    }
    // Maps normalised coordinates to window pixels with y flipped, so y = 1 is pixel row 0. For
    // example, x = 0.85 gives (1.85 / 2) × 1280 = 1184.
    void PointAt(float x, float y) { source.cursor = {(x + 1.0f) / 2.0f * 1280.0f, (1.0f - y) / 2.0f * 720.0f}; }
    void HoldRight(bool down) {
        if (down) source.heldButtons.insert(GLFW_MOUSE_BUTTON_RIGHT);
        else source.heldButtons.erase(GLFW_MOUSE_BUTTON_RIGHT);
    }
    // Scroll is reset after Update, so each ScrollCallback counts in exactly one frame.
    void Step() {
        Frame();
        v.viewer.Update();
        Input::ResetScroll();
    }

    ViewerWithCameras v{{{0, 0}, {1400, 0}, {0, 800}}};
    float savedUiScale = 1.0f;
};

TEST_F(ViewerFrame, PanningNudgesTowardsNeighboursAndSwitchesOncePerExcursion) {
    const orv::Vector3 home = v.viewer.cameraHome;
    // Screen 0's centre in tile units: 70 / 2 - 0.5 across and 40 / 2 - 0.5 down, with y negative
    // downwards.
    EXPECT_FLOAT_EQ(home.x, 34.5f);
    EXPECT_FLOAT_EQ(home.y, -19.5f);

    PointAt(0.85f, 0.0f);
    Step();
    EXPECT_FLOAT_EQ(v.viewer.roomCamera->GetPosition().x, home.x) << "not panning: no nudge";
    HoldRight(true);
    Step();
    EXPECT_TRUE(v.viewer.panning);
    EXPECT_FLOAT_EQ(v.viewer.roomCamera->GetPosition().x, home.x + 0.8f);
    EXPECT_FLOAT_EQ(v.viewer.uiCamera->GetPosition().x, home.x + 0.8f);
    EXPECT_FLOAT_EQ(v.viewer.roomCamera->GetPosition().y, home.y);
    PointAt(-0.85f, 0.0f);
    Step();
    EXPECT_FLOAT_EQ(v.viewer.roomCamera->GetPosition().x, home.x) << "no neighbour on the left";

    // Going past 0.95 switches screens. A further switch needs the pointer to come back inside
    // first, hence the steps at 0.5 below.
    PointAt(0.95f, 0.0f);
    Step();
    EXPECT_EQ(v.viewer.screenIndex, 1);
    Step();
    Step();
    EXPECT_EQ(v.viewer.screenIndex, 1) << "one switch per excursion";
    PointAt(-0.95f, 0.0f);
    Step();
    EXPECT_EQ(v.viewer.screenIndex, 1) << "still latched: the pointer never came back inside";
    PointAt(0.5f, 0.0f);
    Step();
    PointAt(-0.95f, 0.0f);
    Step();
    EXPECT_EQ(v.viewer.screenIndex, 0) << "back inside, then out again: a second switch";
    // Coming back inside at (0.5, 0.5) releases the latch, so the downward excursion can switch to
    // camera 0's lower neighbour. Its home lies 40 rows lower, at -59.5.
    PointAt(0.5f, 0.5f);
    Step();
    PointAt(0.0f, -0.95f);
    Step();
    EXPECT_EQ(v.viewer.screenIndex, 2);
    EXPECT_FLOAT_EQ(v.viewer.cameraHome.y, -59.5f);

    // Releasing the right button ends panning and returns the camera to the current screen's home.
    HoldRight(false);
    Step();
    EXPECT_FALSE(v.viewer.panning);
    EXPECT_FLOAT_EQ(v.viewer.roomCamera->GetPosition().y, v.viewer.cameraHome.y);
}

TEST_F(ViewerFrame, TheWheelScalesTheUiOnlyWithLeftControl) {
    Step();
    EXPECT_FLOAT_EQ(v.viewer.uiScale, 1.0f);
    // The Canvas scale is uiScale × 720 / 1200 on this window.
    EXPECT_NEAR(orv::Canvas::GetUiScale(), 720.0f / 1200.0f, 1e-5f);
    Orv::ScrollCallback(Graphics::windows[0]->handle, 0.0, 1.0);
    Step();
    EXPECT_FLOAT_EQ(v.viewer.uiScale, 1.0f) << "without left control the wheel does nothing";
    source.heldKeys.insert(GLFW_KEY_LEFT_CONTROL);
    Orv::ScrollCallback(Graphics::windows[0]->handle, 0.0, 1.0);
    Step();
    EXPECT_FLOAT_EQ(v.viewer.uiScale, 1.05f);
    EXPECT_NEAR(orv::Canvas::GetUiScale(), 1.05f * 720.0f / 1200.0f, 1e-5f);
    // Sixty steps of 3 would far exceed the top of the range, so this shows the clamp at 3.0.
    for (int i = 0; i < 60; ++i) {
        Orv::ScrollCallback(Graphics::windows[0]->handle, 0.0, 3.0);
        Step();
    }
    EXPECT_FLOAT_EQ(v.viewer.uiScale, 3.0f);
}

}  // namespace
