// Instanced drawing on lavapipe: 5,000 wire cubes through one instance renderer on the built-in
// instanced line shader, coloured per instance through "instance_colors", drawn over several
// Draws (lavapipe's uniform range holds 1,024 matrices); the picture is read back.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Color.h"
#include "gpu/PipelineRegistry.h"
#include "render/InstanceRenderer.h"
#include "tests/render/FrameGpuFixture.h"

namespace {

using orv::sptr;
using rendertest::Rgb;

using InstancingGpuTest = rendertest::FrameGpuFixture;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

TEST_F(InstancingGpuTest, FiveThousandWireCubesTakeOneDrawCallPerDrawInTheirOwnColours) {
    sptr<orv::Camera*> camera = MakeWindowCamera(orv::Color(0, 0, 0, 1));
    sptr<orv::Material*> material(
        new orv::Material("cubes", Graphics::GetPipeline(".engine/debugLine_instanced")));
    auto cubes = orv::InstanceRenderer::Create(orv::Mesh::CreateWireCube(), material, true);
    cubes->AddInstancedArrayBuffer("instance_colors");
    ASSERT_EQ(cubes->instancesPerDraw, 1024u);
    // A 100 x 50 wall 60 units in front of the camera: red on the left half, green on the right.
    std::vector<orv::InstanceRenderer::Instance> wall;
    for (int row = 0; row < 50; ++row)
        for (int column = 0; column < 100; ++column) wall.emplace_back(float(column) - 49.5f, float(row) - 24.5f, -60.0f);
    cubes->AddInstances(std::move(wall));
    auto colors = cubes->GetInstancedArrayBuffer("instance_colors");
    for (uint32_t i = 0; i < cubes->GetInstanceCount(); ++i)
        colors.Set(i, i % 100 < 50 ? orv::Color(1, 0, 0, 1) : orv::Color(0, 1, 0, 1));
    ASSERT_EQ(cubes->draws.size(), 5u);

    scene->Update();  // the camera's view and projection
    const std::vector<uint8_t> frame = DrawEngineFrame("instanced-cubes");
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 5u) << "one instanced draw per Draw";
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    size_t red[2] = {0, 0}, green[2] = {0, 0}, other = 0;
    uint32_t top = extent.height, bottom = 0;
    for (uint32_t y = 0; y < extent.height; ++y)
        for (uint32_t x = 0; x < extent.width; ++x) {
            const Rgb pixel = PixelAt(frame, x, y);
            const int half = x < extent.width / 2 ? 0 : 1;
            if (Near(pixel, kRed)) ++red[half];
            else if (Near(pixel, kGreen)) ++green[half];
            else if (!Near(pixel, kBlack)) ++other;
            if (!Near(pixel, kBlack)) top = std::min(top, y), bottom = std::max(bottom, y);
        }
    const size_t quarter = size_t(extent.width) * extent.height / 4;
    EXPECT_EQ(other, 0u) << "every drawn pixel is one of the two instance colours";
    EXPECT_GT(red[0], quarter / 2) << "the left half is red";
    EXPECT_GT(green[1], quarter / 2) << "the right half is green";
    EXPECT_LT(red[1] + green[0], red[0] / 10) << "colours stay on their side (only the seam mixes)";
    // The wall spans the middle half of the picture: its first row (Draw 0) and its last row
    // (Draw 4) are both drawn in place.
    EXPECT_LE(top, extent.height * 27 / 100);
    EXPECT_GE(bottom, extent.height * 73 / 100);
    EXPECT_GE(top, extent.height * 20 / 100) << "nothing above the wall";
}

}  // namespace
