// Transform and lighting uploads on lavapipe: the scene's post-frame pass writes the model
// matrices of 3D objects and of a canvas's 2D objects into their transform slots, and a lit
// renderable's ORV_LIGHTING set is written with its lighting slot's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/EngineState.h"
#include "core/Matrix4x4.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "tests/render/RenderGpuFixture.h"

namespace {

using orv::sptr;

// Adds factories, meshes and a fresh active scene to the GPU fixture.
class UploadGpuTest : public rendertest::RenderGpuTest {
protected:
    void SetUp() override {
        RenderGpuTest::SetUp();
        orv::FactoryHub::Init();
        orv::Mesh::Init();
        scene = new orv::Scene("uploads");
        Orv::SetActiveScene(scene);
    }
    void TearDown() override {
        // The globals are cleared before the scene is deleted, so none still points at its camera
        // or canvas.
        Orv::boundCanvas = nullptr;
        Orv::mainCamera = nullptr;
        delete scene;  // its objects, cameras, canvases and renderers
        Orv::SetActiveScene(nullptr);
        orv::Mesh::Shutdown();
        orv::FactoryHub::Shutdown();
        RenderGpuTest::TearDown();
    }

    /// The 16 floats of a transform slot as the GPU holds them, after the queued uploads ran.
    std::vector<float> SlotMatrix(int32_t slot) {
        // Reads back the slot's pooled buffer; see the comment on SlotMatrix for when the bytes
        // are current.
        const std::vector<uint8_t> bytes = ReadPooled(Graphics::transformPool.GetEntry(slot)->buffer);
        std::vector<float> values(16);
        // A short read yields an empty vector, so the comparison fails instead of copying past the
        // end.
        if (bytes.size() < sizeof(float) * 16) return {};
        std::memcpy(values.data(), bytes.data(), sizeof(float) * 16);
        return values;
    }
    // Copies the matrix's 16 floats in their stored order, the layout compared against the slot.
    static std::vector<float> Floats(const orv::Matrix4x4& m) { return std::vector<float>(m.m, m.m + 16); }

    orv::Scene* scene = nullptr;
};

TEST_F(UploadGpuTest, ThePostFramePassWritesModelMatricesIntoTheirSlots) {
    // Position, scale and rotation are all set so the model matrix cannot be identity.
    sptr<orv::Object3D*> object = orv::Object3D::Create(1, 2, 3, "mover");
    object->SetScale(2, 3, 4);
    object->SetRotation(0, 90, 0);
    orv::Transform3D& placed = object->GetTransform3D();
    ASSERT_NE(placed.bufferSlot, -1);

    sptr<orv::Camera*> camera = orv::Camera::Create(64, 64, 0);
    Orv::mainCamera = camera;
    Orv::BindCanvas(nullptr);  // the main camera's canvas
    // The sprite joins the bound canvas, so its matrix comes from the canvas layout.
    sptr<orv::Object2D*> sprite = orv::Object2D::CreateSprite({});
    sprite->GetTransform2D().SetUiPosition(0.25f, -0.5f);
    sprite->GetTransform2D().SetUiScale(0.5f, 0.75f);
    const orv::Transform2D& laidOut = sprite->GetTransform2D();
    ASSERT_NE(laidOut.bufferSlot, -1);
    ASSERT_NE(laidOut.descriptorSet, nullptr) << "the sprite's pipeline reads ORV_TRANSFORM";

    EXPECT_EQ(SlotMatrix(placed.bufferSlot), Floats(orv::Matrix4x4::identity))
        << "nothing is uploaded before the pass";
    // The pass writes each object's model or world matrix into its slot.
    scene->PostFrameUpload();
    EXPECT_EQ(SlotMatrix(placed.bufferSlot), Floats(placed.GetModelMatrix()));
    EXPECT_EQ(SlotMatrix(laidOut.bufferSlot), Floats(laidOut.GetWorldMatrix()));
    // Guards against both sides matching only because nothing moved from identity.
    EXPECT_NE(SlotMatrix(laidOut.bufferSlot), Floats(orv::Matrix4x4::identity));
}

TEST_F(UploadGpuTest, ALitRenderablesSetIsWrittenWithItsLightingSlotsBuffer) {
    ASSERT_TRUE(Orv::GetLightingEnabled());
    sptr<orv::Object3D*> object = orv::Object3D::Create("lit");
    sptr<orv::Renderer3D*> renderer = object->AddComponent<orv::Renderer3D>();
    orv::Pipeline* lit = Graphics::litPipeline;
    ASSERT_NE(lit, nullptr);
    // Flushing first leaves only the writes that SetMaterial queues.
    vk::FlushDescriptorWrites();
    // A lit pipeline makes SetMaterial take a lighting slot and allocate the set.
    renderer->SetMaterial(sptr<orv::Material*>(new orv::Material(lit)));
    ASSERT_NE(renderer->lightingSlot, -1);
    ASSERT_NE(renderer->lightingSet, nullptr);

    const VkBuffer slotBuffer =
        Graphics::lightingPool.GetEntry(static_cast<uint32_t>(renderer->lightingSlot))->buffer.Handle();
    int writes = 0;
    size_t bufferInfo = 0;
    // Buffer infos are stored only for buffer writes, so bufferInfo advances for each buffer write
    // before the set filter; skipping it for other sets would pair writes with the wrong infos.
    for (size_t i = 0; i < vk::pendingWrites.size(); ++i) {
        if (!vk::pendingWriteIsBuffer[i]) continue;
        const VkDescriptorBufferInfo& info = vk::pendingBufferInfos[bufferInfo++];
        if (vk::pendingWrites[i].dstSet != renderer->lightingSet->set) continue;
        ++writes;
        EXPECT_EQ(vk::pendingWrites[i].dstBinding, lit->GetLightingBinding().binding);
        EXPECT_EQ(info.buffer, slotBuffer);
    }
    // Exactly one write targets the lighting set, at the pipeline's lighting binding.
    EXPECT_EQ(writes, 1);
    vk::FlushDescriptorWrites();  // the layer checks the write against the set's layout
}

}  // namespace
