// UI markup built on lavapipe: a textured panel (a two-colour picture), a panel nested in it and
// a text, drawn by the frame renderer and read back; the names, the canvas binding and the
// elements the build drops or leaves where they are.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "tests/core/TempFolder.h"
#include "tests/render/FrameGpuFixture.h"
#include "tests/ui/FontTestSupport.h"
#include "ui/Font.h"
#include "ui/FontRasterizer.h"
#include "ui/FontRenderer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UI.h"

namespace orv::test {
namespace {

const Color kBackground(0, 0, 0, 1);
const rendertest::Rgb kLeft{255, 0, 0}, kRight{0, 0, 255};

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(ORV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A 2 x 1 picture, opaque red on the left and opaque blue on the right, as PNG bytes.
std::string TwoColourPng() {
    auto* pixels = new uint8_t[8]{255, 0, 0, 255, 0, 0, 255, 255};
    const RawImage image(2, 1, true, pixels);
    const std::vector<uint8_t> bytes = Png::Encode(image, true);
    return std::string(bytes.begin(), bytes.end());
}

class UiMarkupGpuTest : public rendertest::FrameGpuFixture {
protected:
    void SetUp() override {
        FrameGpuFixture::SetUp();  // in the source folder: the shaders load from there
        temp.emplace(true);
        ResetLogForTests();
        std::filesystem::create_directories("packed");
        std::filesystem::create_directories("resources/ui");
        std::ofstream("resources/ui/two.png", std::ios::binary) << TwoColourPng();
        ASSERT_TRUE(GrovPack::PackFolder("packed", "resources.grov"));
        Resources::Init(true);
        FontRasterizer::Init();
        const std::vector<uint8_t> bytes = ReadBytes(kDejaVuSans);
        FontRenderer::defaultFont = sptr<Font*>(new Font(RasterizeFont(bytes.data(), uint32_t(bytes.size()), 64.0f)));
        // A canvas of 2 x 2 units, so the fixture's positions and sizes read as half-canvas units.
        savedUiScale = Canvas::GetUiScale();
        Canvas::SetUiScale(float(Graphics::mainWindow->swapchainExtent.height) / 2.0f / Canvas::kReferenceHeight);
        camera = MakeWindowCamera(kBackground);
    }
    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        camera = {};
        ui = {};
        FontRenderer::defaultFont = {};
        Resources::Shutdown();
        temp.reset();
        Canvas::SetUiScale(savedUiScale);
        FrameGpuFixture::TearDown();
    }

    /// The pixel (column, row from the top) under a point in half-canvas units.
    static std::pair<uint32_t, uint32_t> PixelOf(Vector2 ndc) {
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        return {uint32_t((ndc.x + 1.0f) / 2.0f * float(extent.width)),
                uint32_t((1.0f - ndc.y) / 2.0f * float(extent.height))};
    }
    /// The pixel under the point of `object` at fractions (fx, fy) of its size from its centre.
    static rendertest::Rgb PixelIn(const std::vector<uint8_t>& rgba, const sptr<Object2D*>& object, float fx, float fy) {
        const Vector2 p = object->GetTransform2D().GetNormalizedPosition();
        const Vector2 s = object->GetTransform2D().GetNormalizedScale();
        const auto [x, y] = PixelOf({p.x + fx * s.x, p.y + fy * s.y});
        return PixelAt(rgba, x, y);
    }

    std::optional<TempFolder> temp;  ///< the working folder while a test runs
    sptr<Camera*> camera;
    float savedUiScale = 1.0f;
    sptr<UI*> ui{new UI()};
};

TEST_F(UiMarkupGpuTest, PanelsAndTextsAreDrawnWhereTheMarkupPutsThem) {
    ui->LoadFromString(ReadFixture("ui/markup/ui.txt"), nullptr);
    for (const char* name : {"frame", "inner", "label"}) EXPECT_TRUE(ui->GetElement(name)) << name;
    EXPECT_FALSE(ui->GetElement("nothing"));
    EXPECT_EQ(Orv::GetBoundCanvas(), camera->GetCanvas()) << "the binding before the load is back";
    RunFrame();  // the texture's upload
    const std::vector<uint8_t> frame = DrawEngineFrame("ui-markup");
    ASSERT_FALSE(frame.empty());
    const sptr<Object2D*> panel = ui->GetElement("frame");
    const sptr<Object2D*> inner = ui->GetElement("inner");
    EXPECT_EQ(inner->GetTransform2D().GetParent(), &panel->GetTransform2D()) << "nested under its parent";
    EXPECT_TRUE(Near(PixelIn(frame, panel, -0.3f, -0.3f), kLeft)) << "the picture's left half";
    EXPECT_TRUE(Near(PixelIn(frame, panel, 0.3f, -0.3f), kRight)) << "the picture's right half";
    EXPECT_TRUE(Near(PixelIn(frame, panel, 0.0f, 0.7f), {0, 0, 0})) << "above the panel";
    EXPECT_TRUE(Near(PixelIn(frame, panel, -0.08f, -0.3f), kLeft)) << "point filtering: no blend near the middle";
    // The nested panel (white: no image) sits at its local position inside the frame.
    const Vector2 innerCentre = inner->GetTransform2D().GetNormalizedPosition();
    EXPECT_NEAR(innerCentre.x, -0.4f + 0.2f * 1.2f, 1e-4f);
    EXPECT_NEAR(innerCentre.y, 0.2f * 0.8f, 1e-4f);
    EXPECT_TRUE(Near(PixelIn(frame, inner, 0.0f, 0.0f), {255, 255, 255})) << "the nested panel";
    // Text ink inside the text's box (0.35..0.65 by -0.15..0.15), none right of it.
    int ink = 0, stray = 0;
    for (uint32_t y = 0; y < Graphics::mainWindow->swapchainExtent.height; ++y)
        for (uint32_t x = 0; x < Graphics::mainWindow->swapchainExtent.width; ++x) {
            const rendertest::Rgb p = PixelAt(frame, x, y);
            if (p.r + p.g + p.b < 100) continue;
            const auto [left, top] = PixelOf({0.3f, 0.2f});
            const auto [right, bottom] = PixelOf({0.7f, -0.2f});
            const auto [frameRight, unused] = PixelOf({0.25f, 0.0f});
            if (x >= left && x <= right && y >= top && y <= bottom) ++ink;
            else if (x > frameRight) ++stray;
        }
    EXPECT_GT(ink, 0) << "text pixels inside the text's box";
    EXPECT_EQ(stray, 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UiMarkupGpuTest, BuildKeepsFirstNamesAndLeavesOrphansOnTheCanvas) {
    ui->LoadFromString("[panel: twin]{\nscale: 0.1, 0.1\n}\n[panel: twin]{\n}\n"
                       "[panel: ]{\n}\n[text: ]{\n}\n"
                       "[panel: dropped]{\npos: 1\n[panel: orphan]{\n}\n}\n"
                       "[canvas: sub]{\n[text: under canvas]{\n}\n}\n"
                       "[panel: sibling]{\n}\n",
                       nullptr);
    const std::vector<std::string> errors = Errors();
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "UI Parse Failure: panel name 'twin' is duplicate.",
                          "UI Parse Failure: panel name '' is duplicate.",
                          "UI Parse Failure at value 'pos' not enough params. 1 given, 2 needed.",
                          "no canvas parser yet!!"}));
    ASSERT_TRUE(ui->GetElement("twin"));
    EXPECT_FLOAT_EQ(ui->GetElement("twin")->GetTransform2D().GetUiScale().x, 0.1f) << "the first keeps the name";
    EXPECT_TRUE(ui->GetElement("")) << "the first unnamed element";
    EXPECT_FALSE(ui->GetElement("dropped"));
    EXPECT_TRUE(ui->GetElement("sibling"));
    for (const char* name : {"orphan", "under canvas"}) {
        SCOPED_TRACE(name);
        const sptr<Object2D*> orphan = ui->GetElement(name);
        ASSERT_TRUE(orphan) << "built where it was created";
        EXPECT_EQ(orphan->GetTransform2D().canvas, camera->GetCanvas().Get());
        EXPECT_EQ(orphan->GetTransform2D().GetParent(), nullptr);
    }
    // A second load into the same record adds its elements.
    ui->LoadFromString("[panel: later]{\n}", nullptr);
    EXPECT_TRUE(ui->GetElement("later"));
    EXPECT_TRUE(ui->GetElement("sibling"));
}

TEST_F(UiMarkupGpuTest, SyntaxErrorsBuildNothingAndNoCanvasMeansNoLoad) {
    const size_t before = camera->GetCanvas()->GetObjects().size();
    ui->LoadFromString("[panel: a]{\n}\n[panel: b]{\ntext: a: b\n}", nullptr);
    EXPECT_FALSE(ui->GetElement("a"));
    EXPECT_EQ(camera->GetCanvas()->GetObjects().size(), before);
    Orv::mainCamera = nullptr;
    Orv::boundCanvas = nullptr;
    ResetLogForTests();
    ui->LoadFromString("[panel: a]{\n}", nullptr);
    EXPECT_FALSE(ui->GetElement("a"));
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "UI::LoadFromString() failed due to parentCanvas being nullptr and Orv::mainCamera being "
                            "nullptr, no parent canvas could be selected."});
}

}  // namespace
}  // namespace orv::test
