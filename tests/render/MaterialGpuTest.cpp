// Materials and render textures on lavapipe with validation: a material on every built-in
// pipeline with its textures and buffers written and flushed; render textures of each
// attachment kind rendered into through their own pass; a material that samples a render
// texture follows it across swaps.
#include <gtest/gtest.h>

#include "gpu/SingleTimeCommands.h"
#include "render/RenderTexture.h"
#include "tests/render/RenderGpuFixture.h"

namespace {

using orv::Material;
using orv::RenderTexture;
using orv::sptr;

class MaterialGpuTest : public rendertest::RenderGpuTest {
protected:
    /// Records one pass of the render texture into its `other` set, cleared to `colour`, then
    /// the swap, and runs it.
    static void RenderAndSwap(RenderTexture& target, const VkClearColorValue& colour) {
        VkCommandBuffer cmd = vk::BeginSingleTimeCommands();
        VkClearValue clears[2]{};
        uint32_t count = 0;
        if (target.hasColour) clears[count++].color = colour;
        if (target.hasDepth) clears[count++].depthStencil = {1.0f, 0};
        VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
        begin.renderPass = target.renderPass;
        begin.framebuffer = target.attachments[target.otherIndex].framebuffer;
        begin.renderArea.extent = {target.width, target.height};
        begin.clearValueCount = count;
        begin.pClearValues = clears;
        vkCmdBeginRenderPass(cmd, &begin, VK_SUBPASS_CONTENTS_INLINE);
        vkCmdEndRenderPass(cmd);
        target.Swap(cmd);
        vk::EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
    }
};

TEST_F(MaterialGpuTest, AMaterialOnEveryBuiltInPipeline) {
    ASSERT_EQ(Graphics::pipelineList.size(), 15u);
    uint8_t* pixels = new uint8_t[16]{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    sptr<orv::Texture*> texture(new orv::Texture(pixels, 2, 2, nullptr, nullptr, nullptr));
    vk::Buffer block;
    Graphics::CreateBuffer(256, &block, Graphics::BufferType_UniformHost);
    std::vector<sptr<Material*>> materials;
    for (orv::Pipeline* pipeline : Graphics::pipelineList) {
        sptr<Material*> material(new Material(pipeline));
        for (const orv::PipelineSampler& sampler : pipeline->samplers) material->SetTexture(sampler.name, texture);
        for (const orv::PipelineBlock& user : pipeline->userBlocks)
            if (user.uniform && user.declaredSize <= block.Size()) material->SetBuffer(user.name, &block);
        EXPECT_EQ(material->pushConstants.size(), pipeline->pushConstantSize);
        materials.push_back(material);
    }
    RunFrame();
    vk::FlushDescriptorWrites();
    materials.clear();
    vk::FlushDescriptorWrites();
    Graphics::FreeBuffer(&block);
    RunFrame();
}

TEST_F(MaterialGpuTest, RenderTexturesOfEachAttachmentKind) {
    const struct {
        bool colour, depth;
    } kinds[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(std::to_string(kind.colour) + std::to_string(kind.depth));
        RenderTexture target(32, 16, kind.colour, kind.depth, VK_FILTER_NEAREST);
        EXPECT_TRUE(target.IsRenderTexture());
        EXPECT_EQ(target.minFilter, VK_FILTER_NEAREST) << "255 takes the magnification filter";
        EXPECT_EQ(target.GetSize(), orv::Vector2Int(32, 16));
        ASSERT_NE(target.renderPass, VK_NULL_HANDLE);
        RenderAndSwap(target, {{0, 0, 0, 1}});
        EXPECT_EQ(target.currentIndex, 0);
        EXPECT_TRUE(target.attachments[0].colourWritten);
        RenderAndSwap(target, {{0, 0, 0, 1}});
        EXPECT_EQ(target.currentIndex, 1);
    }
    RunFrame();
}

TEST_F(MaterialGpuTest, AMaterialSamplesTheCurrentSetAfterEachSwap) {
    auto* raw = new RenderTexture(8, 8, true, true, VK_FILTER_LINEAR);
    sptr<orv::Texture*> target(raw);
    sptr<Material*> material(new Material(Graphics::GetPipeline("sprite")));
    material->SetTexture("mainTex", target);
    ASSERT_EQ(raw->descriptorUsers.size(), 1u);
    EXPECT_EQ(raw->descriptorUsers[0].material, material.Get());
    vk::FlushDescriptorWrites();  // white until the first swap

    // Red into set 0, which becomes current; then green into set 1.
    const struct {
        VkClearColorValue clear;
        uint8_t bgra[4];
    } frames[] = {{{{1, 0, 0, 1}}, {0, 0, 255, 255}}, {{{0, 1, 0, 1}}, {0, 255, 0, 255}}};
    for (const auto& frame : frames) {
        RenderAndSwap(*raw, frame.clear);
        raw->UpdateDescriptorSets();
        const auto& current = raw->attachments[raw->currentIndex];
        EXPECT_EQ(raw->view, current.colourView) << "the texture's view follows the current set";
        const std::vector<uint8_t> bytes = ReadImageLevel(current.colourImage.image, 0, 8, 8);
        ASSERT_EQ(bytes.size(), 256u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], frame.bgra[i]) << "byte " << i;
    }

    // Replacing the render texture, and destroying the material, end the registrations.
    material->SetTexture("mainTex", {});
    EXPECT_TRUE(raw->descriptorUsers.empty());
    material->SetTexture("mainTex", target);
    material = nullptr;
    EXPECT_TRUE(raw->descriptorUsers.empty()) << "a destroyed material no longer samples it";
    raw->UpdateDescriptorSets();  // must not write into the freed set
    vk::FlushDescriptorWrites();
    target = nullptr;
    RunFrame();
}

}  // namespace
