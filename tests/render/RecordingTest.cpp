// Camera recording without a device: the frame renderer records into a recorder that writes the
// command stream down as text, over meshes on fake buffers and pipelines described as data.
// Pass order by clear mode, clear then load, empty window passes left out, the depth pre-pass
// (on the blit image too), front faces, skipped redundant commands and what is sent again after
// a begin, set 0 across materials, the cull override and the frame's counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Config.h"
#include "gpu/CommandRecorder.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "render/RenderableBinding.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "tests/render/FrameTestSupport.h"

namespace {

using orv::Material;
using orv::sptr;
using rendertest::Begin;
using rendertest::Fake;
using rendertest::Id;
using rendertest::kPassBase;

// Every command as one short line; handles as numbers.
class LogRecorder final : public vk::CommandRecorder {
public:
    std::vector<std::string> log;

    void BeginRenderPass(const VkRenderPassBeginInfo& info) override {
        Add("begin " + std::to_string(Id(info.renderPass)));
    }
    void NextSubpass() override { Add("next"); }
    void EndRenderPass() override { Add("end"); }
    void SetViewport(const VkViewport& v) override { Add("viewport " + std::to_string(int(v.y)) + " " + std::to_string(int(v.height))); }
    void SetScissor(const VkRect2D&) override { Add("scissor"); }
    void BindPipeline(VkPipeline pipeline) override { Add("pipeline " + std::to_string(Id(pipeline))); }
    void PushConstants(VkPipelineLayout, uint32_t bytes, const void*) override { Add("push " + std::to_string(bytes)); }
    void SetCullMode(uint32_t mode) override { Add("cull " + std::to_string(mode)); }
    void SetFrontFace(uint32_t face) override { Add("front " + std::to_string(face)); }
    void SetDepthWriteEnable(bool on) override { Add("depthwrite " + std::to_string(on)); }
    void SetDepthCompareOp(uint32_t op) override { Add("compare " + std::to_string(op)); }
    void SetStencilTestEnable(bool on) override { Add("stenciltest " + std::to_string(on)); }
    void SetStencilOp(uint32_t, uint32_t, uint32_t, uint32_t) override { Add("stencilop"); }
    void SetStencilWriteMask(uint32_t) override { Add("writemask"); }
    void SetStencilCompareMask(uint32_t) override { Add("comparemask"); }
    void SetStencilReference(uint32_t) override { Add("reference"); }
    void BindDescriptorSets(VkPipelineLayout, uint32_t first, uint32_t count, const VkDescriptorSet*, uint32_t dynamic,
                            const uint32_t*) override {
        Add("sets " + std::to_string(first) + "+" + std::to_string(count) + " dynamic " + std::to_string(dynamic));
    }
    void BindVertexBuffer(VkBuffer buffer) override { Add("vertices " + std::to_string(Id(buffer))); }
    void BindIndexBuffer(VkBuffer buffer) override { Add("indices " + std::to_string(Id(buffer))); }
    void DrawIndexed(uint32_t count, uint32_t) override { Add("draw " + std::to_string(count)); }
    void CopyBuffer(VkBuffer, VkBuffer, const VkBufferCopy&) override { Add("copy"); }
    void MemoryBarrier(VkPipelineStageFlags, VkAccessFlags, VkPipelineStageFlags, VkAccessFlags) override {
        Add("barrier");
    }

    /// The passes as "begin <pass>", "next", "end" and "draw" lines only.
    std::vector<std::string> Passes() const {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.rfind("begin", 0) == 0 || line == "next" || line == "end" || line.rfind("draw", 0) == 0)
                out.push_back(line.rfind("draw", 0) == 0 ? "draw" : line);
        return out;
    }
    /// How many lines start with `prefix`.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : log) n += line.rfind(prefix, 0) == 0;
        return n;
    }

private:
    void Add(std::string line) { log.push_back(std::move(line)); }
};

class RecordingTest : public rendertest::FrameFixture {
protected:
    /// Prepares the frame and records the camera into a fresh log (a new command buffer).
    LogRecorder Record(bool first = true, bool window = true, bool blits = false) {
        VkRender::PrepareFrame(Orv::cameras, 0.0f);
        LogRecorder recorder;
        VkRender::BeginRecording();
        VkRender::CameraTarget target;
        target.framebuffer = Fake<VkFramebuffer>(0x900);
        target.prepassFramebuffer = Fake<VkFramebuffer>(0x901);
        target.extent = {64, 64};
        target.flip = window;
        VkRender::RecordCamera(recorder, *camera, target, first, 0, blits);
        return recorder;
    }

};

TEST_F(RecordingTest, PassesFollowTheClearModeAndTheFirstCameraClearsItsTarget) {
    sptr<orv::Object3D*> cube = MakeCube();
    sptr<orv::Object2D*> sprite = orv::Object2D::CreateSprite({});
    using Lines = std::vector<std::string>;
    const struct {
        uint8_t clearMode;
        bool first;
        Lines passes;
    } cases[] = {
        {0, true, {Begin(3), "draw", "end", Begin(5), "draw", "end"}},
        {1, true, {Begin(3), "draw", "end", Begin(5), "draw", "end"}},
        {2, true, {Begin(3), "draw", "end"}},
        {3, true, {Begin(3), "draw", "end"}},
        {0, false, {Begin(4), "draw", "end", Begin(5), "draw", "end"}},
        {4, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("clear mode " + std::to_string(c.clearMode) + (c.first ? ", first" : ", later"));
        camera->clearMode = c.clearMode;
        camera->renderPassesClearMode = c.clearMode;
        const LogRecorder recorder = Record(c.first);
        EXPECT_EQ(recorder.Passes(), c.passes);
        // 3D before 2D in mode 0, after it in mode 1: the cube's 36 indices against the quad's 6.
        if (c.clearMode <= 1) {
            std::vector<std::string> draws;
            for (const std::string& line : recorder.log)
                if (line.rfind("draw", 0) == 0) draws.push_back(line);
            const Lines expected = c.clearMode == 0 ? Lines{"draw 36", "draw 6"} : Lines{"draw 6", "draw 36"};
            EXPECT_EQ(draws, expected);
        }
    }
}

// A pass that would only load a window's colour and clear its depth is left out; a clearing
// pass and every pass into a render texture stay, drawn or not.
TEST_F(RecordingTest, AWindowPassThatLoadsAndDrawsNothingIsLeftOut) {
    using Lines = std::vector<std::string>;
    const struct {
        uint8_t clearMode;
        bool first, window, cube, sprite;
        Lines passes;
    } cases[] = {
        {0, true, true, true, false, {Begin(3), "draw", "end"}},
        {0, true, true, false, false, {Begin(3), "end"}},
        {1, true, true, true, false, {Begin(3), "end", Begin(5), "draw", "end"}},
        {1, true, true, false, true, {Begin(3), "draw", "end"}},
        {0, false, true, false, true, {Begin(5), "draw", "end"}},
        {2, false, true, false, false, {}},
        {3, false, true, false, false, {}},
        {0, true, false, false, false, {Begin(3), "end", Begin(5), "end"}},
        {0, false, false, false, false, {Begin(4), "end", Begin(5), "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("clear mode " + std::to_string(c.clearMode) + (c.first ? ", first" : ", later") +
                     (c.window ? ", window" : ", render texture") + (c.cube ? ", cube" : "") +
                     (c.sprite ? ", sprite" : ""));
        sptr<orv::Object3D*> cube = c.cube ? MakeCube() : sptr<orv::Object3D*>{};
        sptr<orv::Object2D*> sprite = c.sprite ? orv::Object2D::CreateSprite({}) : sptr<orv::Object2D*>{};
        camera->clearMode = c.clearMode;
        camera->renderPassesClearMode = c.clearMode;
        EXPECT_EQ(Record(c.first, c.window).Passes(), c.passes);
        cube.Destroy();  // the scene holds its objects: they go before the next case
        sprite.Destroy();
    }
}

TEST_F(RecordingTest, RenderModeOneDrawsTheListsTwiceThenWithEqualDepth) {
    sptr<orv::Object3D*> cube = MakeCube();
    camera->clearMode = 2;
    camera->renderMode = 1;
    camera->renderPassesClearMode = 2;
    // With blits the camera draws into its blit image, on the blit passes: two subpasses there too.
    EXPECT_EQ(Record(true, true, true).Passes(), (std::vector<std::string>{Begin(0), "draw", "next", "draw", "end"}));
    const LogRecorder recorder = Record();
    EXPECT_EQ(recorder.Passes(), (std::vector<std::string>{Begin(3), "draw", "next", "draw", "end"}));
    const auto at = [&](const std::string& line) {
        return std::find(recorder.log.begin(), recorder.log.end(), line) - recorder.log.begin();
    };
    const auto next = at("next");
    EXPECT_LT(at("pipeline " + std::to_string(0x11)), next) << "the depth-only variant first";
    EXPECT_GT(at("pipeline " + std::to_string(0x12)), next) << "the colour variant after";
    EXPECT_GT(at("compare " + std::to_string(VK_COMPARE_OP_EQUAL)), next);
    EXPECT_EQ(recorder.Count("pipeline " + std::to_string(0x10)), 0) << "never the main pipeline";
}

TEST_F(RecordingTest, FrontFaceByTargetAndMirroring) {
    sptr<orv::Object3D*> cube = MakeCube();
    camera->clearMode = 2;
    camera->renderPassesClearMode = 2;
    const struct {
        bool window, mirrored;
        uint32_t front;
    } cases[] = {
        {true, false, VK_FRONT_FACE_COUNTER_CLOCKWISE},
        {true, true, VK_FRONT_FACE_CLOCKWISE},
        {false, false, VK_FRONT_FACE_CLOCKWISE},
        {false, true, VK_FRONT_FACE_COUNTER_CLOCKWISE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window ? "window" : "render texture") + (c.mirrored ? ", mirrored" : ""));
        cube->GetTransform3D().SetScale(orv::Vector3(c.mirrored ? -1.0f : 1.0f, 1.0f, 1.0f));
        const LogRecorder recorder = Record(true, c.window);
        EXPECT_EQ(recorder.Count("front " + std::to_string(c.front)), 1);
        EXPECT_EQ(recorder.Count("viewport 64 -64"), c.window ? 1 : 0) << "windows flip the viewport";
    }
}

TEST_F(RecordingTest, RedundantCommandsAreSkippedAndAllAreSentAgainAfterABegin) {
    sptr<Material*> shared(new Material(opaque.get()));
    sptr<orv::Object3D*> a = MakeCube(shared), b = MakeCube(shared);
    camera->clearMode = 2;
    camera->renderPassesClearMode = 2;
    const LogRecorder first = Record();
    EXPECT_EQ(first.Count("draw"), 2);
    for (const char* once : {"pipeline ", "push ", "cull ", "front ", "depthwrite ", "compare ", "stenciltest ",
                             "stencilop", "vertices ", "indices ", "sets "})
        EXPECT_EQ(first.Count(once), 1) << once << ": the second cube repeats nothing";
    EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 2u);
    EXPECT_EQ(VkRender::GetRenderStats().vertices, 2u * orv::Mesh::GetCube()->uploadedVertexCount);
    EXPECT_EQ(VkRender::GetRenderStats().indexBufferBinds, 1u);

    const LogRecorder again = Record();  // a new command buffer: its caches say nothing
    EXPECT_EQ(again.Count("pipeline"), 1);
    EXPECT_EQ(again.Count("vertices"), 1);
    EXPECT_EQ(again.Count("push"), 1);
}

TEST_F(RecordingTest, ASecondMaterialOfOnePipelineKeepsSetZero) {
    sptr<orv::Object3D*> a = MakeCube(), b = MakeCube();  // one material each
    camera->clearMode = 2;
    camera->renderPassesClearMode = 2;
    const LogRecorder recorder = Record();
    std::vector<std::string> binds;
    for (const std::string& line : recorder.log)
        if (line.rfind("sets", 0) == 0) binds.push_back(line);
    EXPECT_EQ(binds, (std::vector<std::string>{"sets 0+3 dynamic 1", "sets 1+2 dynamic 0"}));
    EXPECT_EQ(recorder.Count("push"), 2) << "each material's constants";
    EXPECT_EQ(recorder.Count("pipeline"), 1);
}

// The override is the recording's own state, which the runtime's Orv::SetFaceCullOverride
// writes (its tests drive it through the facade and the console): while set, every draw takes
// its cull mode; once cleared, the pipeline's cull mode comes back.
TEST_F(RecordingTest, TheCullOverrideReplacesEveryPipelinesCullModeUntilCleared) {
    sptr<orv::Object3D*> cube = MakeCube();
    camera->clearMode = 2;
    camera->renderPassesClearMode = 2;
    const struct {
        bool on;
        uint32_t value;
        uint32_t sent;  // the one cull mode the recording sends
    } steps[] = {
        {false, VK_CULL_MODE_FRONT_BIT, VK_CULL_MODE_BACK_BIT},  // the pipeline's
        {true, VK_CULL_MODE_FRONT_BIT, VK_CULL_MODE_FRONT_BIT},
        {true, VK_CULL_MODE_NONE, VK_CULL_MODE_NONE},
        {true, VK_CULL_MODE_FRONT_AND_BACK, VK_CULL_MODE_FRONT_AND_BACK},
        {false, VK_CULL_MODE_FRONT_AND_BACK, VK_CULL_MODE_BACK_BIT},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.on) + " " + std::to_string(step.value));
        VkRender::cullModeOverride = step.on;
        VkRender::cullModeOverrideValue = step.value;
        const LogRecorder recorder = Record();  // a new command buffer: the cull mode is sent once
        EXPECT_EQ(recorder.Count("cull "), 1);
        EXPECT_EQ(recorder.Count("cull " + std::to_string(step.sent)), 1);
    }
}

}  // namespace
