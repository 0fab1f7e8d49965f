// Pipelines on lavapipe with validation: every built-in pipeline builds from the bundles the
// build made; a shader with a gap in its set numbers builds, binds at its set numbers and draws;
// the registry's naming, fallback and settings rules; bundles with GLSL and broken stages.
#include <gtest/gtest.h>

#include "gpu/DedicatedImage.h"
#include "gpu/DescriptorPool.h"
#include "gpu/GpuMemory.h"
#include "gpu/RenderPass.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/ShaderBundle.h"
#include "tests/gpu/EngineWindowFixture.h"
#include "tests/gpu/ShaderCompile.h"

namespace {


/// Stand-ins for the engine's zero buffer and white texture: a zeroed host-visible buffer and
/// a 1x1 image the test clears to white before it is sampled.
struct Defaults {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory bufferMemory = VK_NULL_HANDLE;
    vk::DedicatedImage image;
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
    static constexpr VkDeviceSize kBufferSize = 65536;

    void Create() {
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = kBufferSize;
        info.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                     VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
        ASSERT_EQ(vkCreateBuffer(vk::device, &info, nullptr, &buffer), VK_SUCCESS);
        VkMemoryRequirements requirements;
        vkGetBufferMemoryRequirements(vk::device, buffer, &requirements);
        VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        allocation.allocationSize = requirements.size;
        allocation.memoryTypeIndex = static_cast<uint32_t>(vk::FindMemoryType(
            requirements.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT));
        ASSERT_EQ(vkAllocateMemory(vk::device, &allocation, nullptr, &bufferMemory), VK_SUCCESS);
        vkBindBufferMemory(vk::device, buffer, bufferMemory, 0);
        Fill(0.0f);

        ASSERT_TRUE(vk::CreateDedicatedImage(1, 1, VK_FORMAT_R8G8B8A8_UNORM,
                                             VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                             VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, image));
        view = vk::CreateImageView(image.image, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_ASPECT_COLOR_BIT, 1);
        VkSamplerCreateInfo samplerInfo{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
        ASSERT_EQ(vkCreateSampler(vk::device, &samplerInfo, nullptr, &sampler), VK_SUCCESS);
    }

    /// Every float of the buffer set to `value`.
    void Fill(float value) {
        void* mapped = nullptr;
        vkMapMemory(vk::device, bufferMemory, 0, kBufferSize, 0, &mapped);
        std::fill_n(static_cast<float*>(mapped), kBufferSize / 4, value);
        vkUnmapMemory(vk::device, bufferMemory);
    }

    /// Records the white clear of the image and its move to shader-read layout.
    void RecordWhite(VkCommandBuffer cmd) const {
        VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = image.image;
        barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                             nullptr, 1, &barrier);
        const VkClearColorValue white{{1.0f, 1.0f, 1.0f, 1.0f}};
        vkCmdClearColorImage(cmd, image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &white, 1,
                             &barrier.subresourceRange);
        barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        barrier.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr,
                             0, nullptr, 1, &barrier);
    }

    void Destroy() {
        vkDestroySampler(vk::device, sampler, nullptr);
        vkDestroyImageView(vk::device, view, nullptr);
        vk::DestroyDedicatedImage(image);
        vkDestroyBuffer(vk::device, buffer, nullptr);
        vkFreeMemory(vk::device, bufferMemory, nullptr);
    }
};

Defaults* activeDefaults = nullptr;

/// Every dynamic state a pipeline declares, for a draw over the whole `extent` without culling,
/// depth or stencil.
void SetDrawState(VkCommandBuffer cmd, VkExtent2D extent) {
    const VkViewport viewport{0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
    const VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    vk::pfnCmdSetFrontFace(cmd, VK_FRONT_FACE_COUNTER_CLOCKWISE);
    vk::pfnCmdSetCullMode(cmd, VK_CULL_MODE_NONE);
    vk::pfnCmdSetDepthCompareOp(cmd, VK_COMPARE_OP_ALWAYS);
    vk::pfnCmdSetDepthWriteEnable(cmd, VK_FALSE);
    vk::pfnCmdSetStencilOp(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP,
                           VK_STENCIL_OP_KEEP, VK_COMPARE_OP_ALWAYS);
    vk::pfnCmdSetStencilWriteMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
    vk::pfnCmdSetStencilCompareMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
    vk::pfnCmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
    vk::pfnCmdSetStencilTestEnable(cmd, VK_FALSE);
}

orv::DescriptorDefaults ProvideDefaults() {
    return {activeDefaults->buffer, Defaults::kBufferSize, activeDefaults->buffer, Defaults::kBufferSize,
            activeDefaults->sampler, activeDefaults->view};
}

class PipelineGpuTest : public orv::test::EngineWindowTest {
protected:
    void SetUp() override {
        EngineWindowTest::SetUp();
        OpenMainWindow(64, 64);
        ASSERT_TRUE(vk::CreateDescriptorPool());
        defaults.Create();
        activeDefaults = &defaults;
        orv::Pipeline::descriptorDefaults = ProvideDefaults;
        Graphics::SetShaderFolder(std::string(ORV_BINARY_DIR) + "/restree/Shaders");
    }

    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        Graphics::ClearPipelines();
        Graphics::DestroyShaderModules();
        vk::FlushDescriptorWrites();  // writes still queued for the destroyed pipelines' sets are dropped
        vk::DestroyDescriptorPools();
        defaults.Destroy();
        orv::Pipeline::descriptorDefaults = nullptr;
        EngineWindowTest::TearDown();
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

    Defaults defaults;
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
    defaults.Fill(0.5f);
    vk::FlushDescriptorWrites();
    VkDescriptorSet sets[2] = {pipeline->descriptorSets[0].Get(), pipeline->descriptorSets[1].Get()};
    const uint32_t cameraOffset = 0;
    std::vector<orv::test::Bgra> pixels;
    ASSERT_TRUE(DrawFrame({1, 0, 0, 1}, &pixels, 0.0f, [&](VkCommandBuffer cmd) { defaults.RecordWhite(cmd); },
                          [&](VkCommandBuffer cmd) {
                              vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->pipeline);
                              pipeline->BindDescriptorSets(cmd, sets, &cameraOffset);
                              SetDrawState(cmd, Graphics::mainWindow->swapchainExtent);
                              // The default vertex layout declares a stream the shader never reads.
                              const VkDeviceSize offset = 0;
                              vkCmdBindVertexBuffers(cmd, 0, 1, &defaults.buffer, &offset);
                              vkCmdDraw(cmd, 3, 1, 0, 0);
                          }));
    ASSERT_FALSE(pixels.empty());
    for (size_t at : {size_t(0), pixels.size() / 2, pixels.size() - 1}) {
        EXPECT_NEAR(pixels[at].r, orv::test::SrgbByte(0.5f), 2) << "pixel " << at;
        EXPECT_NEAR(pixels[at].g, orv::test::SrgbByte(0.5f), 2) << "pixel " << at;
        EXPECT_NEAR(pixels[at].b, orv::test::SrgbByte(0.5f), 2) << "pixel " << at;
    }
}

TEST_F(PipelineGpuTest, RegistryRefusesTakenNamesAndFallsBackForMissingStages) {
    Graphics::LoadShaders();
    EXPECT_EQ(Graphics::AddPipeline(".engine/missing shader", "x", nullptr) != nullptr, true);
    EXPECT_EQ(Graphics::AddPipeline(".engine/missing shader", "x", nullptr), nullptr);  // taken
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
