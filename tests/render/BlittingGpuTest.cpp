// Post-process chains on lavapipe: a window camera, or a render-texture camera whose texture a
// window camera shows, draws through its blit passes; each picture
// is read back, saved as PNG, and compared with what the passes must make of the scene (within
// 2 per channel). The test shaders under shaders/tests invert the colour or show the depth.
#include <gtest/gtest.h>

#include "core/Color.h"
#include "gpu/PipelineRegistry.h"
#include "render/Blitting.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "render/RenderTexture.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "scene/Transform2D.h"
#include "tests/render/FrameGpuFixture.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::sptr;
using rendertest::Byte;
using rendertest::Rgb;

const orv::Color kBackground(0.2f, 0.4f, 0.6f, 1.0f);
const orv::Color kTint(0.9f, 0.5f, 0.1f, 1.0f);

Rgb Bytes(const orv::Color& srgb) { return {Byte(srgb.r), Byte(srgb.g), Byte(srgb.b)}; }

// What the invert pass makes of an sRGB colour: 1 - the linear value, stored as sRGB.
orv::Color Inverted(const orv::Color& srgb) {
    const auto flip = [](float c) { return orv::Color::LinearToSrgb(1.0f - orv::Color::SrgbToLinear(c)); };
    return {flip(srgb.r), flip(srgb.g), flip(srgb.b), 1.0f};
}

class BlittingGpuTest : public rendertest::FrameGpuFixture {
protected:
    void SetUp() override {
        FrameGpuFixture::SetUp();
        const orv::PipelineSettings blit = Graphics::GetPipelineSettings("blit_empty");
        Graphics::AddPipeline("tests/blit_invert", "tests/blit_invert", &blit);
        Graphics::AddPipeline("tests/blit_depth_view", "tests/blit_depth_view", &blit);
        Blitting::Init(1, 0, 0);
        Orv::SetActiveScene(scene);
    }
    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        camera = nullptr;
        shown = nullptr;
        Blitting::Shutdown();
        FrameGpuFixture::TearDown();
    }
    // The blitting camera follows the window and uploads its canvas block; the test scene is
    // left as made (its cameras are updated by the tests that need a 3D view).
    void BeforeUploads() override {
        Blitting::scene->Update();
        Blitting::FrameUpdate();
    }

    static sptr<orv::Material*> MaterialOn(const std::string& pipeline) {
        return sptr<orv::Material*>(new orv::Material(pipeline, Graphics::GetPipeline(pipeline)));
    }

    /// The window camera over `kBackground` with a `kTint` sprite covering its centre.
    void MakeSpriteScene() {
        camera = MakeWindowCamera(kBackground);
        sprite = orv::Object2D::CreateSprite({});
        sprite->GetComponent<orv::Renderer2D>()->GetMaterial()->SetPushConstantColor("color", kTint);
        sprite->GetTransform2D().SetUiScale(0.5f, 0.5f);
    }

    /// Two unlit quads in front of a camera at the origin: a small green one at 4 units drawn
    /// first, and a larger red one at 6 units behind it, which the depth test must hide where
    /// the green one is.
    void MakeOverlappingQuads() {
        const auto add = [&](float z, float scale, const orv::Color& colour) {
            sptr<orv::Object3D*> quad = orv::Object3D::Create(0.0f, 0.0f, z, "quad");
            quad->GetTransform3D().SetScale(scale, scale, scale);
            auto renderer = quad->AddComponent<orv::Renderer3D>();
            renderer->SetMesh(orv::Mesh::CreateQuad(true));
            sptr<orv::Material*> unlit = MaterialOn("unlit color");
            unlit->SetPushConstantColor("color", colour);
            renderer->SetMaterial(unlit);
            quads.push_back(quad);
        };
        add(-4.0f, 1.0f, orv::Color(0, 1, 0, 1));
        add(-6.0f, 4.0f, orv::Color(1, 0, 0, 1));
    }

    /// A camera drawing into a new render texture of the window's size (nearest filtering),
    /// cleared to `kBackground`, and the window camera (clear colour black) that shows that
    /// texture over the whole window, texel for pixel. `texture` keeps the texture.
    sptr<orv::Camera*> MakeTextureCameraShownInTheWindow(sptr<orv::Texture*>& texture) {
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        auto* rawTexture = new orv::RenderTexture(uint16_t(extent.width), uint16_t(extent.height), true, true,
                                                  VK_FILTER_NEAREST);
        texture = sptr<orv::Texture*>(rawTexture);
        sptr<orv::Camera*> offscreen = orv::Camera::Create(int32_t(extent.width), int32_t(extent.height), 0);
        offscreen->targetKind = orv::Camera::Target_RenderTexture;
        offscreen->target = rawTexture;
        rawTexture->cameras.push_back(offscreen.Get());
        offscreen->clearColor = kBackground;
        offscreen->SetClearColor(kBackground);

        camera = MakeWindowCamera(orv::Color(0, 0, 0, 1));
        shown = orv::Object2D::CreateSprite({});
        shown->GetComponent<orv::Renderer2D>()->GetMaterial()->SetTexture("mainTex", texture);
        shown->GetTransform2D().SetUiScale(2.0f, 2.0f);
        return offscreen;
    }

    /// Pixels of two pictures of the window that differ by more than 2 in a channel.
    static size_t CountDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        size_t differing = 0;
        for (uint32_t y = 0; y < extent.height; ++y)
            for (uint32_t x = 0; x < extent.width; ++x) differing += Near(PixelAt(a, x, y), PixelAt(b, x, y)) ? 0 : 1;
        return differing;
    }

    /// The centre and the four corners hold `inside` and `outside`.
    void ExpectCentreAndCorners(const std::vector<uint8_t>& frame, Rgb inside, Rgb outside) {
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        ExpectPixel(frame, extent.width / 2, extent.height / 2, inside, "centre");
        for (const auto& [x, y] : {std::pair{1u, 1u}, {extent.width - 2, 1u}, {1u, extent.height - 2},
                                   {extent.width - 2, extent.height - 2}})
            ExpectPixel(frame, x, y, outside, "corner");
    }

    sptr<orv::Camera*> camera;
    sptr<orv::Object2D*> sprite;
    sptr<orv::Object2D*> shown;  ///< the sprite showing a render texture in the window
    std::vector<sptr<orv::Object3D*>> quads;
};

TEST_F(BlittingGpuTest, ChainsOfInvertPassesSkipDisabledPassesAndEndInTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> passes;  // pipeline, enabled
        bool inverted;
        uint64_t drawCalls;  // the sprite, then one quad per enabled pass
    } cases[] = {
        {"blit-one-invert", {{"tests/blit_invert", true}}, true, 2},
        {"blit-invert-disabled-invert", {{"tests/blit_invert", true}, {"tests/blit_invert", false},
                                         {"tests/blit_invert", true}}, false, 3},
        {"blit-invert-then-copy", {{"tests/blit_invert", true}, {"blit_empty", true}}, true, 3},
        // A material without ORV_BLIT is logged and its pass stays in the chain, without sets:
        // the recording skips it.
        {"blit-invert-unsuitable", {{"tests/blit_invert", true}, {"unlit color", true}}, true, 2},
    };
    MakeSpriteScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->blitChain.Clear();
        for (const auto& [pipeline, enabled] : c.passes) {
            camera->blitChain.Add(MaterialOn(pipeline));
            camera->blitChain.Back().enabled = enabled;
        }
        const std::vector<uint8_t> frame = DrawEngineFrame(c.name);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(VkRender::GetRenderStats().drawCalls, c.drawCalls);
        ExpectCentreAndCorners(frame, Bytes(c.inverted ? Inverted(kTint) : kTint),
                               Bytes(c.inverted ? Inverted(kBackground) : kBackground));
    }
}

// A pass given another material draws with it from the next frame on. Its sets stay when they
// fit the new material's ORV_BLIT set (copy and invert declare the same one) and are made again
// when not (the depth view adds ORV_BLIT_DEPTH); an unsuitable material is logged and its pass,
// left without sets, is skipped. Each row starts from a fresh chain of one pass.
TEST_F(BlittingGpuTest, SetMaterialSwitchesAPassToTheNewMaterialsPicture) {
    enum class Picture { Plain, Inverted, Depth };
    enum class Sets { Kept, Remade, None };
    struct Case {
        const char* name;
        const char* from;  // pipeline of the pass's first material
        Picture before;
        const char* to;    // pipeline of the new material; null: an empty handle
        Picture after;
        Sets sets;
        uint64_t drawCalls;  // the sprite, then the pass's quad when it is drawn
    } cases[] = {
        {"blit-set-copy-to-invert", "blit_empty", Picture::Plain, "tests/blit_invert", Picture::Inverted,
         Sets::Kept, 2},
        {"blit-set-invert-to-empty", "tests/blit_invert", Picture::Inverted, nullptr, Picture::Plain, Sets::Kept,
         2},
        {"blit-set-copy-to-depth-view", "blit_empty", Picture::Plain, "tests/blit_depth_view", Picture::Depth,
         Sets::Remade, 2},
        {"blit-set-copy-to-unsuitable", "blit_empty", Picture::Plain, "unlit color", Picture::Plain, Sets::None, 1},
    };
    const auto expectPicture = [&](const std::vector<uint8_t>& frame, Picture picture) {
        switch (picture) {
            case Picture::Plain: return ExpectCentreAndCorners(frame, Bytes(kTint), Bytes(kBackground));
            case Picture::Inverted:
                return ExpectCentreAndCorners(frame, Bytes(Inverted(kTint)), Bytes(Inverted(kBackground)));
            case Picture::Depth:  // the 2D draws leave the cleared depth 1 everywhere
                return ExpectCentreAndCorners(frame, {255, 255, 255}, {255, 255, 255});
        }
    };
    MakeSpriteScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->blitChain.Clear();
        camera->blitChain.Add(MaterialOn(c.from));
        expectPicture(DrawEngineFrame(std::string(c.name) + "-before"), c.before);
        orv::BlitPass& pass = camera->blitChain.At(0);
        const VkDescriptorSet setBefore = pass.sets[0].Get();
        ASSERT_NE(setBefore, VkDescriptorSet(VK_NULL_HANDLE));

        pass.SetMaterial(c.to != nullptr ? MaterialOn(c.to) : sptr<orv::Material*>());
        EXPECT_EQ(pass.material->pipeline, Graphics::GetPipeline(c.to != nullptr ? c.to : "blit_empty"));
        switch (c.sets) {
            case Sets::Kept: EXPECT_EQ(pass.sets[0].Get(), setBefore); break;
            case Sets::Remade:
                EXPECT_TRUE(pass.HasSets());
                EXPECT_NE(pass.sets[0].Get(), setBefore);
                break;
            case Sets::None:
                EXPECT_FALSE(pass.HasSets());
                EXPECT_EQ(scenetest::Errors().back(), "Camera Blit Material '" + std::string(c.to) +
                                                          "' is not a suitable blit material.  It lacks the "
                                                          "ORV_BLIT buffer.");
                break;
        }
        const std::vector<uint8_t> frame = DrawEngineFrame(c.name);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(VkRender::GetRenderStats().drawCalls, c.drawCalls);
        expectPicture(frame, c.after);
    }
}

// A pass made for a camera alone is a plain copy.
TEST_F(BlittingGpuTest, APassMadeWithOnlyACameraCopiesOnBlitEmpty) {
    camera = MakeWindowCamera(kBackground);
    const orv::BlitPass pass(camera.Get());
    ASSERT_FALSE(pass.material.IsNull());
    EXPECT_EQ(pass.material->pipeline, Graphics::GetPipeline("blit_empty"));
    EXPECT_EQ(pass.camera, camera.Get());
}

// A copy pass changes nothing, pixel for pixel: no flip, no offset, no scale.
TEST_F(BlittingGpuTest, ACopyPassReproducesThePictureDrawnWithoutBlits) {
    MakeSpriteScene();
    sprite->GetTransform2D().SetPosition(0.3f, 0.2f);  // off centre, so a flip would show
    const std::vector<uint8_t> direct = DrawEngineFrame("blit-none");
    camera->blitChain.Add({});  // an empty material: a copy on "blit_empty"
    const std::vector<uint8_t> copied = DrawEngineFrame("blit-copy");
    ASSERT_EQ(direct.size(), copied.size());
    size_t differing = 0;
    for (size_t i = 0; i < direct.size(); ++i) differing += std::abs(int(direct[i]) - int(copied[i])) > 2 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

// The camera's depth reaches the passes as ORV_BLIT_DEPTH: the depth view shows the near quad
// darker than the cleared far plane; depth of field runs on the same depth.
TEST_F(BlittingGpuTest, PassesReadTheCamerasDepthThroughOrvBlitDepth) {
    camera = MakeWindowCamera(kBackground);
    camera->clearMode = 2;  // 3D only: the depth the 3D pass wrote is what the passes read
    camera->SetNearPlane(1.0f);
    camera->SetFarPlane(10.0f);
    auto quad = orv::Object3D::Create(0.0f, 0.0f, -4.0f, "near quad");
    auto renderer = quad->AddComponent<orv::Renderer3D>();
    renderer->SetMesh(orv::Mesh::CreateQuad(true));
    sptr<orv::Material*> unlit = MaterialOn("unlit color");
    unlit->SetPushConstantColor("color", orv::Color(0, 1, 0, 1));
    renderer->SetMaterial(unlit);

    camera->Update();  // the 3D view and projection
    camera->blitChain.Add(MaterialOn("tests/blit_depth_view"));
    const std::vector<uint8_t> depth = DrawEngineFrame("blit-depth-view");
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const Rgb centre = PixelAt(depth, extent.width / 2, extent.height / 2);
    EXPECT_LT(centre.r, 240) << "the quad's depth, nearer than the far plane";
    EXPECT_EQ(centre.r, centre.g);
    ExpectPixel(depth, 1, 1, {255, 255, 255}, "nothing drawn: the cleared depth 1");

    camera->blitChain.At(0).enabled = false;
    camera->blitChain.Add(MaterialOn(".engine/blit_depth_of_field"));
    const std::vector<uint8_t> focused = DrawEngineFrame("blit-depth-of-field");
    ExpectPixel(focused, extent.width / 2, extent.height / 2, {0, 255, 0}, "in focus at the centre");
}

TEST_F(BlittingGpuTest, WithoutAnInstanceChainsAreNotDrawnAndTheFrameUpdateDoesNothing) {
    Blitting::Shutdown();
    Blitting::Init(2, 0, 0);
    EXPECT_EQ(scenetest::Errors().back(), "Blitting::Init(): 2+ instances not supported yet.");
    EXPECT_EQ(Blitting::instance, nullptr);
    MakeSpriteScene();
    camera->blitChain.Add(MaterialOn("tests/blit_invert"));
    const std::vector<uint8_t> frame = DrawEngineFrame("blit-no-instance");  // runs FrameUpdate
    ExpectCentreAndCorners(frame, Bytes(kTint), Bytes(kBackground));
}

TEST_F(BlittingGpuTest, ACameraLargerThanAnyBeforeGrowsTheImagesAndRebuildsEveryCommand) {
    MakeSpriteScene();
    camera->blitChain.Add(MaterialOn("tests/blit_invert"));
    DrawEngineFrame("blit-before-growth");
    Blitting& blitting = *Blitting::instance;
    const VkImage before = blitting.targetA.colour.image;
    const VkFramebuffer cameraFramebuffer = camera->blitCommand.framebufferA;
    const VkFramebuffer blitCameraFramebuffer = Blitting::BlitCamera()->blitCommand.framebufferA;
    const uint32_t width = orv::BlitState::width, height = orv::BlitState::height;

    sptr<orv::Camera*> large = orv::Camera::Create(int32_t(width) + 100, int32_t(height) + 50, 0);
    EXPECT_EQ(orv::BlitState::width, width + 100);
    EXPECT_EQ(orv::BlitState::height, height + 50);
    const std::vector<uint8_t> frame = DrawEngineFrame("blit-after-growth");
    EXPECT_NE(blitting.targetA.colour.image, before) << "new images at the new size";
    EXPECT_NE(camera->blitCommand.framebufferA, cameraFramebuffer);
    EXPECT_NE(Blitting::BlitCamera()->blitCommand.framebufferA, blitCameraFramebuffer);
    EXPECT_NE(large->blitCommand.framebufferA, VkFramebuffer(VK_NULL_HANDLE));
    ExpectCentreAndCorners(frame, Bytes(Inverted(kTint)), Bytes(Inverted(kBackground)));
}

// A render-texture camera's chain ends in its texture, which a window camera shows over the whole
// window (texel for pixel): copies change nothing, inversions invert, whatever the chain's length.
TEST_F(BlittingGpuTest, AChainOnARenderTextureCameraEndsInItsTextureThatAWindowCameraSamples) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    sptr<orv::Texture*> texture;
    sptr<orv::Camera*> offscreen = MakeTextureCameraShownInTheWindow(texture);
    Orv::BindCanvas(offscreen->GetCanvas());
    sptr<orv::Object2D*> tinted = orv::Object2D::CreateSprite({});
    tinted->GetComponent<orv::Renderer2D>()->GetMaterial()->SetPushConstantColor("color", kTint);
    tinted->GetTransform2D().SetUiScale(0.5f, 0.5f);
    tinted->GetTransform2D().SetPosition(0.3f, 0.2f);  // off centre, so a flip would show

    const std::vector<uint8_t> direct = DrawEngineFrame("blit-texture-none");
    ASSERT_FALSE(direct.empty());
    ExpectPixel(direct, 1, 1, Bytes(kBackground), "the texture's clear colour");
    struct Case {
        const char* name;
        std::vector<const char*> passes;
        bool inverted;
    } cases[] = {
        {"blit-texture-copy", {"blit_empty"}, false},
        {"blit-texture-invert", {"tests/blit_invert"}, true},
        {"blit-texture-invert-copy", {"tests/blit_invert", "blit_empty"}, true},
        {"blit-texture-invert-invert", {"tests/blit_invert", "tests/blit_invert"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offscreen->blitChain.Clear();
        for (const char* pipeline : c.passes) offscreen->blitChain.Add(MaterialOn(pipeline));
        const std::vector<uint8_t> frame = DrawEngineFrame(c.name);
        ASSERT_EQ(frame.size(), direct.size());
        size_t differing = 0;
        for (uint32_t y = 0; y < extent.height; ++y)
            for (uint32_t x = 0; x < extent.width; ++x) {
                const Rgb want = PixelAt(direct, x, y);
                const orv::Color srgb(want.r / 255.0f, want.g / 255.0f, want.b / 255.0f, 1.0f);
                differing += Near(PixelAt(frame, x, y), c.inverted ? Bytes(Inverted(srgb)) : want) ? 0 : 1;
            }
        EXPECT_EQ(differing, 0u);
        ExpectPixel(frame, 1, 1, Bytes(c.inverted ? Inverted(kBackground) : kBackground), "corner");
    }
    offscreen = nullptr;
}

// Render mode 1 draws the 3D lists twice, depth first, then colour where the depth is equal; on
// a camera with blits that happens on the blit image, and the picture is the one mode 0 draws,
// whichever pass (first or second) holds the 3D draws. The chain has an intermediate pass.
TEST_F(BlittingGpuTest, RenderModeOneThroughAChainDrawsWhatModeZeroDraws) {
    camera = MakeWindowCamera(kBackground);
    camera->Update();  // the 3D view and projection
    MakeOverlappingQuads();
    // 2D over (clear mode 0) or under (1) the far quad's corner; the updated camera's canvas
    // measures 64 / 540 units across.
    sprite = orv::Object2D::CreateSprite({});
    sprite->GetComponent<orv::Renderer2D>()->GetMaterial()->SetPushConstantColor("color", kTint);
    sprite->GetTransform2D().SetUiScale(0.02f, 0.02f);
    sprite->GetTransform2D().SetPosition(0.025f, 0.025f);
    camera->blitChain.Add(MaterialOn("tests/blit_invert"));
    camera->blitChain.Add({});  // a copy: the invert pass becomes an intermediate one
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    for (const uint8_t clearMode : {0, 1, 2}) {
        SCOPED_TRACE("clear mode " + std::to_string(clearMode));
        camera->clearMode = clearMode;
        const std::string name = "blit-render-mode-clear-" + std::to_string(clearMode);
        camera->SetRenderMode(0);
        const std::vector<uint8_t> normal = DrawEngineFrame(name + "-mode0");
        camera->SetRenderMode(1);
        const std::vector<uint8_t> prepass = DrawEngineFrame(name + "-mode1");
        ASSERT_EQ(prepass.size(), normal.size());
        EXPECT_EQ(CountDiffering(prepass, normal), 0u);
        ExpectPixel(prepass, extent.width / 2, extent.height / 2, Bytes(Inverted(orv::Color(0, 1, 0, 1))),
                    "the near quad, inverted");
        ExpectPixel(prepass, extent.width / 2, extent.height * 35 / 100, Bytes(Inverted(orv::Color(1, 0, 0, 1))),
                    "the far quad above it, inverted");
    }
}

// The same on a render-texture camera whose chain ends in its texture, shown by a window camera.
TEST_F(BlittingGpuTest, RenderModeOneThroughARenderTextureCamerasChainDrawsWhatModeZeroDraws) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    sptr<orv::Texture*> texture;
    sptr<orv::Camera*> offscreen = MakeTextureCameraShownInTheWindow(texture);
    offscreen->clearMode = 2;  // 3D only
    camera->clearMode = 3;     // only the texture, not the quads
    MakeOverlappingQuads();
    offscreen->Update();
    offscreen->blitChain.Add(MaterialOn("tests/blit_invert"));
    offscreen->blitChain.Add({});

    offscreen->SetRenderMode(0);
    const std::vector<uint8_t> normal = DrawEngineFrame("blit-texture-render-mode-0");
    offscreen->SetRenderMode(1);
    const std::vector<uint8_t> prepass = DrawEngineFrame("blit-texture-render-mode-1");
    ASSERT_EQ(prepass.size(), normal.size());
    EXPECT_EQ(CountDiffering(prepass, normal), 0u);
    ExpectPixel(prepass, extent.width / 2, extent.height / 2, Bytes(Inverted(orv::Color(0, 1, 0, 1))),
                "the near quad, inverted");
    ExpectPixel(prepass, 1, 1, Bytes(Inverted(kBackground)), "the texture's clear colour, inverted");
    offscreen = nullptr;
}

}  // namespace
