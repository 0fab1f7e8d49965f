// The UI button on lavapipe: its renderer and material on the "Zandrel/UI_Button" pipeline, the
// hover value eased frame by frame, the press offset only while held over it, and a hovered
// button drawn brighter than an unhovered one. Pictures are saved as "button-*.png".
#include <gtest/gtest.h>

#include "core/Log.h"
#include "gpu/InputState.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "tests/render/FrameGpuFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Button.h"

namespace orv::test {
namespace {

double ScriptedDelta() { return 0.05; }  // seconds per scripted frame

class ButtonGpuTest : public rendertest::FrameGpuFixture {
protected:
    void SetUp() override {
        FrameGpuFixture::SetUp();
        ResetLogForTests();
        camera = MakeWindowCamera(Color(0, 0, 0, 1));
        ui::Button::deltaTime = &ScriptedDelta;
        object = Object2D::Create("button");
        const Vector2 canvasSize = camera->GetCanvas()->size;
        object->GetTransform2D().SetUiScale(canvasSize.x / 2, canvasSize.y / 2);  // -0.5..0.5
        button = object->AddComponent<ui::Button>();
    }
    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        ui::Button::deltaTime = nullptr;
        Graphics::mainWindow->input = {};
        button = {};
        object = {};
        camera = {};
        FrameGpuFixture::TearDown();
    }
    /// One frame of buttons with the cursor and the left button as given.
    void Frame(Vector2 cursor, bool leftDown) {
        Graphics::mainWindow->input.cursorNdc = cursor;
        Graphics::mainWindow->input.mouseButtons[0] = leftDown ? (KeyState_Down | KeyState_WasDown) : 0;
        ui::Button::UpdateAll();
    }
    Material& material() { return *button->renderer->GetMaterial(); }

    sptr<Camera*> camera;
    sptr<Object2D*> object;
    sptr<ui::Button*> button;
};

TEST_F(ButtonGpuTest, HoverEasesAndTheFacePressesOnlyWhileHeldOverIt) {
    ASSERT_TRUE(button->renderer);
    EXPECT_EQ(button->renderer->GetMaterial()->pipeline, Graphics::GetPipeline("Zandrel/UI_Button"));
    Frame({2.0f, 0.0f}, true);  // held outside
    EXPECT_EQ(material().GetPushConstantFloat("hover"), 0.0f);
    EXPECT_EQ(material().GetPushConstantVector2("posOffset"), Vector2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(button->ubo.data.columnEdges[1].value, 0.25f) << "laid out on the first update";
    Frame({0.0f, 0.0f}, false);
    EXPECT_FLOAT_EQ(material().GetPushConstantFloat("hover"), 0.5f);
    Frame({0.0f, 0.0f}, true);
    EXPECT_FLOAT_EQ(material().GetPushConstantFloat("hover"), 1.0f) << "1 after 0.1 s";
    EXPECT_EQ(material().GetPushConstantVector2("posOffset"), Vector2(0.0f, -0.02f));
    Frame({0.0f, 0.0f}, false);
    EXPECT_EQ(material().GetPushConstantVector2("posOffset"), Vector2(0.0f, 0.0f));
    Frame({0.45f, 0.45f}, false);  // the rectangle's corner, outside the rounded one
    Frame({0.45f, 0.45f}, false);
    EXPECT_EQ(material().GetPushConstantFloat("hover"), 0.0f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ButtonGpuTest, AHoveredButtonIsDrawnBrighter) {
    const uint32_t cx = Graphics::mainWindow->swapchainExtent.width / 2;
    const uint32_t cy = Graphics::mainWindow->swapchainExtent.height / 2;
    Frame({2.0f, 0.0f}, false);
    RunFrame();
    const rendertest::Rgb plain = PixelAt(DrawEngineFrame("button-plain"), cx, cy);
    Frame({0.0f, 0.0f}, false);
    Frame({0.0f, 0.0f}, false);
    const rendertest::Rgb hovered = PixelAt(DrawEngineFrame("button-hovered"), cx, cy);
    EXPECT_GT(plain.r, 100) << "the face is drawn";
    EXPECT_GT(hovered.r + hovered.g + hovered.b, plain.r + plain.g + plain.b + 10);
}

TEST_F(ButtonGpuTest, A3DOwnerIsRefusedAndItsButtonDoesNothing) {
    sptr<Object3D*> solid = Object3D::Create("solid");
    sptr<ui::Button*> refused = solid->AddComponent<ui::Button>();
    EXPECT_FALSE(refused->renderer);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Adding ui::Button component to a 3d object is not allowed."});
    ui::Button::UpdateAll();  // the refused button is listed but does nothing
}

}  // namespace
}  // namespace orv::test
