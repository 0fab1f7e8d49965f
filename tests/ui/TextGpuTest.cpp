// Text drawn by the frame renderer on lavapipe: a font renderer on a 2D object, rebuilt in each
// horizontal alignment, and one on a 3D object seen by an orthographic camera. Each text is two
// lines of bars, the first tagged red and the second green; the picture read back has red ink
// above green ink, aligned as asked, and the clear colour everywhere else. Pictures are saved as
// "text-*.png" under the build tree's picture folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "scene/Transform2D.h"
#include "tests/render/RenderGpuFixture.h"
#include "tests/ui/FontTestSupport.h"
#include "ui/FontRenderer.h"

namespace orv::test {
namespace {

const char* kText = "<c(1, 0, 0)>III\n<c(0,1,0)>III";
const Color kBackground(0.1f, 0.1f, 0.3f, 1.0f);  // sRGB

/// Where ink of one colour lies in a picture (pixel columns and rows, rows from the top).
struct InkBox {
    int count = 0;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    void Add(int x, int y) {
        ++count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

/// A read-back picture sorted into background, red ink and green ink.
struct Ink {
    InkBox red, green;
    int other = 0;  ///< pixels that are none of the three
};

class TextGpuTest : public rendertest::RenderGpuTest {
protected:
    void SetUp() override {
        RenderGpuTest::SetUp();
        FontRasterizer::Init();
        FactoryHub::Init();
        Mesh::Init();
        Graphics::CreateGlobalsBuffer();
        VkRender::Init();
        scene = new Scene("text");
        Orv::SetActiveScene(scene);
        const std::vector<uint8_t> bytes = ReadBytes(kDejaVuSans);
        font = sptr<Font*>(new Font(RasterizeFont(bytes.data(), uint32_t(bytes.size()), 140.0f)));
        const Window& window = *Graphics::mainWindow;
        camera = Camera::Create(int(window.swapchainExtent.width), int(window.swapchainExtent.height), 0);
        camera->SetRenderTargetWindow(0);
        camera->clearColor = kBackground;
        camera->SetClearColor(kBackground);
        Orv::mainCamera = camera;
        Orv::BindCanvas(camera->GetCanvas());
    }
    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        font = {};
        camera = {};
        VkRender::Shutdown();
        Orv::boundCanvas = nullptr;
        Orv::mainCamera = nullptr;
        delete scene;
        Orv::SetActiveScene(nullptr);
        Graphics::FreeGlobalsBuffer();
        Mesh::Shutdown();
        FactoryHub::Shutdown();
        RenderGpuTest::TearDown();
    }

    /// A font renderer on `object` showing kText in `font`.
    template <class O>
    sptr<FontRenderer*> AddText(O& object, uint8_t horizontal) {
        sptr<FontRenderer*> text = object->template AddComponent<FontRenderer>();
        text->SetFont(font);
        text->text = kText;
        text->SetAlignment(horizontal, 2);
        text->Rebuild();
        return text;
    }

    /// One engine frame, read back (RGBA, rows from the top) and saved as "<name>.png".
    std::vector<uint8_t> DrawFrame(const std::string& name) {
        scene->Update();  // cameras follow their transforms: view, projection, frustum
        scene->PostFrameUpload();
        VkRender::PrepareFrame(Orv::cameras, 0.0f);
        VkRender::RenderFrame();
        VkRender::Present();
        return ReadPresentedPicture(name);
    }

    /// Sorts every pixel: the clear colour (within 3), red ink (red over the background at any
    /// coverage: red up, green not), green ink likewise, or other.
    Ink Classify(const std::vector<uint8_t>& rgba) const {
        const int bg[3] = {SrgbByte(Color::SrgbToLinear(kBackground.r)), SrgbByte(Color::SrgbToLinear(kBackground.g)),
                           SrgbByte(Color::SrgbToLinear(kBackground.b))};
        Ink ink;
        for (int y = 0; y < int(Height()); ++y)
            for (int x = 0; x < int(Width()); ++x) {
                const uint8_t* p = &rgba[(size_t(y) * Width() + x) * 4];
                const int dr = p[0] - bg[0], dg = p[1] - bg[1], db = p[2] - bg[2];
                if (std::abs(dr) <= 3 && std::abs(dg) <= 3 && std::abs(db) <= 3) continue;
                if (dr > 3 && dg <= 3 && db <= 3) {
                    ink.red.Add(x, y);
                } else if (dg > 3 && dr <= 3 && db <= 3) {
                    ink.green.Add(x, y);
                } else {
                    ++ink.other;
                }
            }
        return ink;
    }

    /// Red ink above green ink, nothing else drawn.
    static void ExpectTwoColouredLines(const Ink& ink, const std::string& what) {
        EXPECT_GT(ink.red.count, 40) << what;
        EXPECT_GT(ink.green.count, 40) << what;
        EXPECT_EQ(ink.other, 0) << what << ": pixels neither background nor tagged ink";
        EXPECT_LT(ink.red.bottom, ink.green.top) << what << ": the red line lies above the green one";
        EXPECT_NEAR(ink.red.left, ink.green.left, 1) << what << ": both lines align alike";
    }

    uint32_t Width() const { return Graphics::mainWindow->swapchainExtent.width; }
    uint32_t Height() const { return Graphics::mainWindow->swapchainExtent.height; }

    Scene* scene = nullptr;
    sptr<Camera*> camera;
    sptr<Font*> font;
};

TEST_F(TextGpuTest, TaggedLinesOnA2DObjectInEachAlignment) {
    sptr<Object2D*> object = Object2D::Create("label");
    object->GetTransform2D().SetUiScale(0.07f, 0.07f);  // lines about a third of the window high
    object->GetTransform2D().SetNormalizedPosition(0.0f, 0.5f);  // origin a quarter down, at the centre column
    const int originRow = int(Height()) / 4;
    sptr<FontRenderer*> text = AddText(object, 0);
    const int centre = int(Width()) / 2;
    struct Case {
        uint8_t horizontal;
        const char* name;
    };
    for (const Case& c : {Case{0, "text-left"}, Case{1, "text-centre"}, Case{2, "text-right"}}) {
        text->SetAlignment(c.horizontal, 2);
        text->Rebuild();
        const Ink ink = Classify(DrawFrame(c.name));
        ExpectTwoColouredLines(ink, c.name);
        const InkBox& red = ink.red;
        if (c.horizontal == 0) {
            EXPECT_GE(red.left, centre - 1) << "left-aligned text starts at the origin";
        } else if (c.horizontal == 1) {
            EXPECT_NEAR(red.left + red.right, 2 * centre, 4) << "centred text straddles it";
        } else {
            EXPECT_LE(red.right, centre + 1) << "right-aligned text ends there";
        }
        EXPECT_LE(std::abs(red.top - originRow), int(Height()) / 8) << c.name << ": the first line hangs from the origin";
    }
}

TEST_F(TextGpuTest, TaggedLinesOnA3DObject) {
    camera->SetOrthographic(true);  // looking down -z from the origin
    camera->SetOrthographicSize(4.0f * float(Width()) / float(Height()), 4.0f, 100.0f);
    sptr<Object3D*> object = Object3D::Create(0.0f, 0.5f, -5.0f, "label");
    sptr<FontRenderer*> text = AddText(object, 1);
    ASSERT_NE(dynamic_cast<Renderer3D*>(text->renderer), nullptr);
    const Ink ink = Classify(DrawFrame("text-3d"));
    EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 1u);
    ExpectTwoColouredLines(ink, "3D text");
    EXPECT_NEAR(ink.red.left + ink.red.right, int(Width()), 4) << "centred on the camera's axis";
}

TEST_F(TextGpuTest, AttachingAndDetachingManagesTheRenderer) {
    sptr<Object2D*> object = Object2D::Create("label");
    FontRenderer::defaultFont = font;
    sptr<FontRenderer*> text = object->AddComponent<FontRenderer>();
    EXPECT_EQ(text->font, font) << "the default font";
    ASSERT_NE(text->renderer, nullptr);
    EXPECT_EQ(text->renderer->GetMaterial()->GetTexture("mainTex"), font->atlas);
    EXPECT_EQ(FontRenderer::instances.Count(), 1u);
    EXPECT_FALSE(text->renderer->GetMesh()) << "no mesh until the first rebuild";
    text->Rebuild();
    ASSERT_TRUE(text->renderer->GetMesh());
    EXPECT_EQ(text->renderer->GetMesh()->vertexCount, 1u) << "empty text";
    object->RemoveComponent(text);
    EXPECT_EQ(FontRenderer::instances.Count(), 0u);
    EXPECT_FALSE(object->GetComponent<Renderer2D>()) << "the renderer left with the text";
    FontRenderer::defaultFont = {};
}

}  // namespace
}  // namespace orv::test
