// Pipelines on lavapipe with validation: every built-in pipeline builds from the bundles the
// build made; a shader with a gap in its set numbers builds, binds at its set numbers and draws;
// the registry's naming, fallback and settings rules; bundles with GLSL and broken stages.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "gpu/DescriptorPool.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/ShaderBundle.h"
#include "gpu/ShaderModules.h"
#include "gpu/WindowList.h"
#include "tests/gpu/ShaderCompile.h"
#include "tests/support/GpuTestContext.h"

namespace {

orv::test::GpuTestContext* activeContext = nullptr;

/// The context's zero buffer and white texture stand in for the engine's.
orv::DescriptorDefaults ProvideDefaults() {
    const VkBuffer buffer = activeContext->ZeroBuffer().buffer;
    const auto size = orv::test::GpuTestContext::kZeroBufferSize;
    return {buffer, size, buffer, size, activeContext->White().sampler, activeContext->White().view};
}

class PipelineGpuTest : public orv::test::GpuWindowContext {
protected:
    void SetUp() override {
        GpuWindowContext::SetUp();
        activeContext = this;
        orv::Pipeline::descriptorDefaults = ProvideDefaults;
        Graphics::SetShaderFolder(std::string(ORV_BINARY_DIR) + "/restree/Shaders");
    }

    /// Loads a bundle made of fixture stages under the resource path "Shaders/<name>.shader".
    void LoadFixtureBundle(const std::string& name) {
        std::vector<orv::ShaderBundleStage> stages(2);
        stages[0].name = "vert";
        stages[0].spirv = orv::test::CompileFixture(name, "vert");
        stages[1].name = "frag";
        stages[1].spirv = orv::test::CompileFixture(name, "frag");
        Graphics::LoadShaderBundleBytes("Shaders/" + name + ".shader", Graphics::WriteShaderBundle(stages));
    }
};

TEST_F(PipelineGpuTest, EveryBuiltInPipelineBuilds) {
    Graphics::LoadShaders();
    Graphics::AddEnginePipelines();
    vk::FlushDescriptorWrites();  // the default writes of every shared set are valid too

    const char* names[] = {"font", "sprite", ".engine/color_sprite", "unlit color transparent", "blit_empty",
                           ".engine/blit_ssaa", ".engine/blit_depth_of_field", "sprite3d", "lit", "errorMat",
                           "Zandrel/UI_Button", "unlit color", ".engine/debugLine", ".engine/debugLine_instanced",
                           ".engine/missing shader"};
    for (const char* name : names) {
        orv::Pipeline* pipeline = Graphics::GetPipeline(name);
        ASSERT_NE(pipeline, nullptr) << name;
        EXPECT_NE(pipeline->pipeline, VK_NULL_HANDLE) << name;
        EXPECT_NE(pipeline->layout, VK_NULL_HANDLE) << name;
        EXPECT_EQ(pipeline->GetCameraBinding().setIndex, 0) << name << " reads ORV_CAMERA";
    }
    EXPECT_EQ(Graphics::pipelineList.size(), std::size(names));
    EXPECT_EQ(Graphics::spritePipeline, Graphics::GetPipeline("sprite"));
    EXPECT_EQ(Graphics::missingShaderPipeline, Graphics::GetPipeline(".engine/missing shader"));

    // What the renderers rely on.
    orv::Pipeline* font = Graphics::GetPipeline("font");
    EXPECT_EQ(font->blending, 1);
    EXPECT_EQ(font->depthCompareOp, uint32_t(VK_COMPARE_OP_ALWAYS));
    ASSERT_EQ(font->samplers.size(), 1u);
    EXPECT_EQ(font->samplers[0].name, "mainTex");
    EXPECT_EQ(Graphics::GetPipeline(".engine/color_sprite")->pushConstantSize, 16);
    orv::Pipeline* button = Graphics::GetPipeline("Zandrel/UI_Button");
    EXPECT_EQ(button->pushConstantSize, 32);
    ASSERT_EQ(button->userBlocks.size(), 1u);
    EXPECT_EQ(button->userBlocks[0].name, "ButtonUBO");
    EXPECT_EQ(button->userBlocks[0].declaredSize, 144u);  // indexed arrays count whole
    orv::Pipeline* lit = Graphics::GetPipeline("lit");
    EXPECT_NE(lit->GetLightingBinding().setIndex, orv::ShaderReflection::kAbsent);
    EXPECT_NE(lit->GetTransformBinding().setIndex, orv::ShaderReflection::kAbsent);
    orv::Pipeline* blit = Graphics::GetPipeline("blit_empty");
    EXPECT_EQ(blit->GetBlitBinding().setIndex, blit->GetBlitSamplerBinding().setIndex);
    EXPECT_EQ(blit->blending, 0);
    orv::Pipeline* instanced = Graphics::GetPipeline(".engine/debugLine_instanced");
    ASSERT_EQ(instanced->userBlocks.size(), 1u);
    EXPECT_EQ(instanced->userBlocks[0].name, "instance_colors");
    EXPECT_NE(Graphics::GetPipeline("errorMat")->GetMiscBinding().setIndex, orv::ShaderReflection::kAbsent);
    EXPECT_EQ(Graphics::GetPipeline(".engine/debugLine")->depthCompareOp, uint32_t(VK_COMPARE_OP_ALWAYS));
}

TEST_F(PipelineGpuTest, AShaderWithAGapInItsSetNumbersBuildsAndBindsAtItsSetNumbers) {
    LoadFixtureBundle("gap");
    orv::PipelineSettings settings;
    settings.depthTest = 0;
    orv::Pipeline* pipeline = Graphics::AddPipeline("gap", "gap", &settings);
    ASSERT_NE(pipeline, nullptr);
    ASSERT_NE(pipeline->pipeline, VK_NULL_HANDLE);
    EXPECT_EQ(pipeline->setNumbers, (std::vector<uint8_t>{0, 2}));
    EXPECT_NE(pipeline->gapLayout, VK_NULL_HANDLE);
    EXPECT_EQ(pipeline->LayoutOfSet(1), VK_NULL_HANDLE);
    EXPECT_EQ(pipeline->setDynamicCounts, (std::vector<uint32_t>{1, 0}));

    // Binding both sets at 0 and 2 (set 1 left alone) against the layout of three slots, with
    // the camera's dynamic offset, is what validation checks here. The full-screen triangle
    // reads its tint (the default buffer, 0.5 everywhere) and the white texture from set 2.
    ZeroBuffer().Fill(0.5f);
    vk::FlushDescriptorWrites();
    VkDescriptorSet sets[2] = {pipeline->descriptorSets[0].Get(), pipeline->descriptorSets[1].Get()};
    const uint32_t cameraOffset = 0;
    const std::vector<orv::test::Bgra> pixels = DrawOnce({1, 0, 0, 1}, [&](VkCommandBuffer cmd) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->pipeline);
        pipeline->BindDescriptorSets(cmd, sets, &cameraOffset);
        SetDrawState(cmd, Graphics::mainWindow->swapchainExtent);
        // The default vertex layout declares a stream the shader never reads.
        const VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(cmd, 0, 1, &ZeroBuffer().buffer, &offset);
        vkCmdDraw(cmd, 3, 1, 0, 0);
    });
    ExpectFilledWith(pixels, {0.5f, 0.5f, 0.5f, 1.0f});
}

TEST_F(PipelineGpuTest, RegistryRefusesTakenNamesAndFallsBackForMissingStages) {
    Graphics::LoadShaders();
    EXPECT_EQ(Graphics::AddPipeline(".engine/missing shader", "x", nullptr) != nullptr, true);
    EXPECT_EQ(Graphics::AddPipeline(".engine/missing shader", "x", nullptr), nullptr);  // taken
    // The once-form answers a taken name with its pipeline, logging nothing.
    orv::ResetLogForTests();
    EXPECT_EQ(Graphics::AddPipelineOnce(".engine/unlit color", "x", nullptr), Graphics::GetPipeline("x"));
    EXPECT_EQ(orv::Debug::CopyErrorHistory().Count(), 0u);
    // Before the fallback exists a shader without stages gives null; afterwards the fallback.
    EXPECT_EQ(Graphics::AddPipeline("no such shader", "broken", nullptr), nullptr);
    orv::Pipeline* fallback = Graphics::AddPipeline(".engine/missing shader", ".engine/missing shader", nullptr);
    EXPECT_EQ(Graphics::AddPipeline("no such shader", "broken", nullptr), fallback);
    EXPECT_EQ(Graphics::GetPipeline("broken"), nullptr);

    orv::PipelineSettings lines;
    lines.primitiveMode = 1;
    lines.depthTest = 0;
    lines.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    orv::Pipeline* pipeline = Graphics::AddPipeline(".engine/unlit color", "lines", &lines);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->depthCompareOp, uint32_t(VK_COMPARE_OP_ALWAYS));
    EXPECT_EQ(Graphics::GetPipelineSettings("lines").primitiveMode, 1);
    EXPECT_EQ(Graphics::GetPipelineSettings("lines").vertexModule, nullptr);  // stored as given
    EXPECT_EQ(Graphics::GetPipelineSettings("x").depthTest, 1);               // none given: defaults
    EXPECT_EQ(Graphics::GetPipelineSettings("unknown").cullMode, uint32_t(VK_CULL_MODE_BACK_BIT));
}

TEST_F(PipelineGpuTest, BundlesYieldModulesForSpirvStagesOnly) {
    std::vector<orv::ShaderBundleStage> stages(4);
    stages[0].name = "vert";
    stages[0].spirv = orv::test::CompileFixture("gap", "vert");
    stages[1].name = "frag";
    stages[1].spirv = orv::test::CompileFixture("gap", "frag");
    stages[2].name = "frag_gl";
    stages[2].isGlsl = true;
    stages[2].glsl = "void main() {}";
    stages[3].name = "frag_fwd_light";
    stages[3].spirv = {0xDEADBEEFu, 1, 2, 3, 4, 5};  // not SPIR-V: skipped, never handed to the driver
    Graphics::LoadShaderBundleBytes("Shaders/ui/button.shader", Graphics::WriteShaderBundle(stages));
    EXPECT_EQ(Graphics::shaderModules.size(), 2u);
    ASSERT_TRUE(Graphics::shaderModules.count("ui/button\\vert"));
    EXPECT_NE(Graphics::shaderModules["ui/button\\vert"]->module, VK_NULL_HANDLE);
    EXPECT_TRUE(Graphics::shaderModules.count("ui/button\\frag"));
    EXPECT_FALSE(Graphics::shaderModules.count("ui/button\\frag_fwd_light"));

    // A second bundle under the same name keeps the first entry.
    orv::ShaderModule* first = Graphics::shaderModules["ui/button\\vert"];
    Graphics::LoadShaderBundleBytes("Shaders/ui/button.shader", Graphics::WriteShaderBundle(stages));
    EXPECT_EQ(Graphics::shaderModules["ui/button\\vert"], first);
}

}  // namespace
