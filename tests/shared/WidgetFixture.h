#pragma once
// The applications' widgets without a device: a 1280 x 720 main window polled through a
// scripted input source, typed text delivered through the engine's key callback, the canvas
// bound, DejaVu Sans as the default font (atlas recorded, not uploaded), and a frame that polls,
// runs the UI listeners and then the widgets, as the main loop does.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/FrameClock.h"
#include "gpu/WindowList.h"
#include "runtime/Input.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "tests/render/SpriteFixture.h"
#include "tests/runtime/InputFixture.h"
#include "tests/ui/FontTestSupport.h"
#include "ui/Font.h"
#include "ui/FontRenderer.h"
#include "ui/UIEventListener.h"

namespace appui::test {

class WidgetFixture : public rendertest::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        Orv::RegisterMainThread();
        window.id = 0;
        window.handle = reinterpret_cast<GLFWwindow*>(uintptr_t(0x1000));
        window.size = window.pixelSize;
        Graphics::windows.push_back(&window);
        Input::SetSource(&source);
        Orv::frameCount = 0;
        Orv::applicationTime = 0.0;
        // A canvas two units high: the widgets' sizes (0.3 wide, 0.07 high) are a few hundred
        // pixels, as on the viewer's canvas.
        savedUiScale = orv::Canvas::GetUiScale();
        orv::Canvas::SetUiScale(window.size.y / 2.0f / orv::Canvas::kReferenceHeight);
        // The pipelines the widgets ask for by name, described as data.
        Graphics::pipelineRegistry["font"].pipeline.reset(rendertest::MakePipeline(SpriteSpec()).release());
        Graphics::unlitColorTransparentPipeline = spritePipeline.get();

        orv::FontRasterizer::Init();
        savedFactory = orv::Font::atlasFactory;
        orv::Font::atlasFactory = [](uint8_t* rgba, uint32_t width, uint32_t height, const orv::TextureSettings&) {
            delete[] rgba;
            return orv::sptr<orv::Texture*>(new orv::test::CpuTexture(uint16_t(width), uint16_t(height)));
        };
        const std::vector<uint8_t> bytes = orv::test::ReadBytes(orv::test::kDejaVuSans);
        orv::FontRenderer::defaultFont =
            orv::sptr<orv::Font*>(new orv::Font(orv::RasterizeFont(bytes.data(), uint32_t(bytes.size()), 16.0f)));
    }
    void TearDown() override {
        widgets.clear();
        orv::FontRenderer::defaultFont = nullptr;
        orv::Font::atlasFactory = savedFactory;
        Input::SetSource(nullptr);
        Graphics::windows.clear();
        Graphics::unlitColorTransparentPipeline = nullptr;
        // The registry deletes its pipelines plainly: the described one's shared set goes here
        // (the materials on it hold sets of their own).
        orv::Pipeline& font = *Graphics::pipelineRegistry["font"].pipeline;
        for (orv::DescriptorSetHandle& set : font.descriptorSets) vk::FreeDescriptorSet(set);
        font.descriptorSets.clear();
        orv::Canvas::SetUiScale(savedUiScale);
        Orv::frameCount = 0;
        Orv::applicationTime = 0.0;
        SpriteFixture::TearDown();
    }

    /// Keys as the window system delivers them: a press of each GLFW key, in order.
    void Type(std::initializer_list<int> glfwKeys) {
        for (const int key : glfwKeys) Orv::KeyCallback(window.handle, key, 0, GLFW_PRESS, 0);
    }

    /// The cursor at `ndc` (normalised device coordinates, y up).
    void PointAt(orv::Vector2 ndc) {
        source.cursor = {(ndc.x + 1.0f) / 2.0f * window.size.x, (1.0f - ndc.y) / 2.0f * window.size.y};
    }
    /// The point of `object` at fractions (fx, fy) of its size from its centre, in NDC.
    static orv::Vector2 PointIn(const orv::sptr<orv::Object2D*>& object, float fx, float fy) {
        const orv::Vector2 p = object->GetTransform2D().GetNormalizedPosition();
        const orv::Vector2 s = object->GetTransform2D().GetNormalizedScale();
        return {p.x + fx * s.x, p.y + fy * s.y};
    }
    void HoldLeft(bool down) {
        if (down)
            source.heldButtons.insert(GLFW_MOUSE_BUTTON_LEFT);
        else
            source.heldButtons.erase(GLFW_MOUSE_BUTTON_LEFT);
    }
    void HoldKey(int glfwKey, bool down) {
        if (down)
            source.heldKeys.insert(glfwKey);
        else
            source.heldKeys.erase(glfwKey);
    }

    /// One frame: the poll, the UI listeners, each widget's update, then the end of the frame
    /// (typed text emptied, the frame counted).
    void Frame() {
        Input::Update(0, 1.0 / 60.0);
        orv::UIEventListener::UpdateAll();
        for (const auto& update : widgets) update();
        Input::ClearTypedText();
        ++Orv::frameCount;
    }

    orv::test::ScriptedInputSource source;
    std::vector<std::function<void()>> widgets;  ///< updated by Frame, in order

    /// A pipeline with a "color" push constant and a "mainTex" sampler.
    static rendertest::PipelineSpec SpriteSpec() {
        rendertest::PipelineSpec spec;
        spec.sets = {{0, false}};
        spec.samplers = {{1, 0, "mainTex"}};
        spec.pushConstants = {{false, "color", 0, 16}};
        spec.pushConstantSize = 16;
        return spec;
    }

private:
    orv::Font::AtlasFactory savedFactory = nullptr;
    float savedUiScale = 1.0f;
};

}  // namespace appui::test
