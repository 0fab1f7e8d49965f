// Tile chunks on lavapipe: a meshed chunk drawn by the engine's frame shows the floor, a wall
// top and the clear colour where their world points project, with validation silent; and a
// program run that never starts the game frees the chunk light block before the device goes.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/ChunkMesher.h"
#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Tile.h"
#include "core/EngineState.h"
#include "core/Quaternion.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowList.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include "render/VkRender.h"
#include "resources/Resources.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "scene/Camera.h"
#include "scene/FactoryHub.h"
#include "scene/Scene.h"
#include "tests/support/BuiltPack.h"
#include "tests/render/FrameGpuFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpuTestHarness.h"

namespace {

using orv::sptr;
using rendertest::Rgb;

class ChunkGpuTest : public rendertest::FrameGpuFixture {
protected:
    void SetUp() override {
        FrameGpuFixture::SetUp();
        // The build's pack, so the atlas comes through the game's own loader.
        savedPackName = orv::test::OpenBuiltPack();
        if (tq::Tile::tileList.empty()) tq::Tile::Init();
        tq::Chunk::Init();
    }
    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        world.reset();
        tq::Chunk::ReleaseShared();
        orv::test::CloseBuiltPack(savedPackName);
        FrameGpuFixture::TearDown();
    }

    // The scene's update writes the camera's block (view and projection): without it a 3D draw
    // is recorded but projects nowhere.
    void BeforeUploads() override { scene->Update(); }

    // The presented pixel where world point `p` projects. A window camera's viewport is flipped
    // (normalised y = 1 is the top row), and the picture is read top row first.
    static Rgb ProjectedPixel(const std::vector<uint8_t>& rgba, orv::Camera& camera, orv::Vector3 p) {
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        const orv::Vector4 ndc = camera.WorldToScreenPoint(p);
        EXPECT_GT(ndc.w, 0.0f);
        EXPECT_LT(std::abs(ndc.x), 1.0f);
        EXPECT_LT(std::abs(ndc.y), 1.0f);
        const auto x = uint32_t((ndc.x * 0.5f + 0.5f) * float(extent.width));
        const auto y = uint32_t((0.5f - ndc.y * 0.5f) * float(extent.height));
        return PixelAt(rgba, std::min(x, extent.width - 1), std::min(y, extent.height - 1));
    }

    std::unique_ptr<tq::Dimension> world;
    std::string savedPackName;
};

TEST_F(ChunkGpuTest, ADrawnChunkShowsFloorWallTopAndClearColour) {
    ASSERT_TRUE(tq::Chunk::atlasTexture);
    world = std::make_unique<tq::Dimension>();
    tq::Chunk* chunk = world->CreateChunk(0, 0);
    chunk->Fill(1);
    for (int x = 4; x < 7; ++x)
        for (int y = 4; y < 7; ++y) chunk->SetTile(x, y, 2);
    std::fill(chunk->light.begin(), chunk->light.end(), 1.0f);
    chunk->UploadLight();
    auto record = std::make_unique<tq::Chunk::task_GenMesh>();
    record->CopyFrom(*chunk);
    tq::Chunk::MeshLists lists;
    tq::Chunk::GenMesh(*record, lists);
    chunk->TakeMesh(lists);

    const orv::Window& window = *Graphics::mainWindow;
    sptr<orv::Camera*> camera =
        orv::Camera::Create(int(window.swapchainExtent.width), int(window.swapchainExtent.height), 0);
    camera->SetRenderTargetWindow(0);
    const orv::Color clear(0.0f, 13.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    camera->clearColor = clear;
    camera->SetClearColor(clear);
    // High above tile (3, 3), looking straight down: the chunk's north-west corner and the
    // empty world beyond it are in view.
    camera->SetPosition({3.0f, 14.0f, 3.0f});
    camera->SetRotation(orv::Quaternion::Euler(-90.0f, 0.0f, 0.0f));
    Orv::mainCamera = camera;

    const std::vector<uint8_t> frame = DrawEngineFrame("tilegame-chunk");
    ASSERT_FALSE(frame.empty());
    // Wall top of the walled-in centre wall (mask 15): atlas cell (1, 7), painted (150, 150, 150).
    const Rgb top = ProjectedPixel(frame, *camera, {5.0f, 1.0f, 5.0f});
    EXPECT_NEAR(top.r, 150, 3);
    EXPECT_NEAR(top.g, 150, 3);
    EXPECT_NEAR(top.b, 150, 3);
    // Floor: the green cells.
    const Rgb floor = ProjectedPixel(frame, *camera, {1.0f, 0.0f, 1.0f});
    EXPECT_GT(floor.g, 170);
    EXPECT_LT(floor.r, 90);
    // Outside the chunk: the clear colour.
    const Rgb outside = ProjectedPixel(frame, *camera, {-4.0f, 0.0f, -4.0f});
    EXPECT_NEAR(outside.r, 0, 2);
    EXPECT_NEAR(outside.g, 13, 2);
    EXPECT_NEAR(outside.b, 26, 2);
}

// ---- A program run that never starts the game ----------------------------------------------

int frames = 0;
void QuitAtFrameTwo() {
    if (++frames == 2) Orv::Quit();
    if (frames == 1)
        std::fprintf(stderr, "light block created %d\n", int(!tq::Chunk::lightUniform.GetBuffer()->IsNull()));
}

int RunProgram(const std::string&) {
    orv::test::ReportChildValidationErrors();
    Orv::SetCallback_FrameUpdate(QuitAtFrameTwo);
    OrvEngineStartInfo info;
    info.appName = "tile game light block";
    info.splashStyle = 0;  // no splash: the run starts with the application
    const int result = EngineMain::RunProgram(info);
    std::fprintf(stderr, "light block freed %d\n", int(tq::Chunk::lightUniform.GetBuffer()->IsNull()));
    return result;
}

const bool registered = orv::test::RegisterChildEntry("tilegame-run", RunProgram);

TEST(ChunkLightBlockRun, AProgramRunFreesTheLightBlockBeforeTheDeviceGoes) {
    orv::test::BuildTreeFolder folder;
    std::filesystem::copy_file(orv::test::BuiltPackPath(),
                               folder / "resources.grov");
    std::FILE* config = std::fopen((folder / "config.ini").c_str(), "w");
    std::fputs("vulkanValidationLayers = 1\nwindowRes_X = 320\nwindowRes_Y = 240\n", config);
    std::fclose(config);
    const orv::test::ChildResult result = orv::test::RunChild(folder.path, "tilegame-run", "");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.err.find("light block created 1"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("light block freed 1"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("validation errors: 0"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("You forgot to delete a buffer"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Bye! <3"), std::string::npos) << result.out;
}

}  // namespace
