// The batch renderer without a device: meshes merged into the staging arrays (indices rebased,
// positions baked, other layout objects converted), the growth steps, Apply into the batch's
// mesh, and the transform bound for the material at creation.
#include <gtest/gtest.h>

#include "gpu/VertexStructure.h"
#include "render/BatchRenderer.h"
#include "render/RenderableBinding.h"
#include "scene/TransformGpu.h"
#include "tests/render/MeshTestSupport.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using orv::BatchRenderer;
using orv::Mesh;
using orv::sptr;
using orv::test::FakeMeshBuffers;

class BatchRendererTest : public rendertest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        // The saved buffer calls are restored in TearDown. Until then, the fakes log each create,
        // write and free, so no device is needed.
        savedBuffers = Mesh::bufferCalls;
        Mesh::bufferCalls = {&FakeMeshBuffers::Create, &FakeMeshBuffers::Write, &FakeMeshBuffers::Free};
        FakeMeshBuffers::log.clear();
        scenetest::CpuTransformPool::Install();
        orv::TransformGpu::hasTransformBlock = [](orv::Pipeline*) { return true; };
        orv::TransformGpu::allocateSlotSet = [](orv::Pipeline*, int32_t slot) {
            // The set handle is the slot plus 1, so it is non-null even for slot 0. The creation
            // test checks the set is non-null.
            return reinterpret_cast<void*>(intptr_t(slot) + 1);
        };
        orv::TransformGpu::freeSet = [](void*) {};
        orv::IRenderable::materialChangedHook = &orv::OnRenderableMaterialChanged;
        orv::IRenderable::releaseHook = &orv::ReleaseRenderable;
        savedLighting = Orv::lightingEnabled;
        // Lighting is turned off for these tests; the saved value is put back in TearDown.
        Orv::lightingEnabled = false;
        orv::FactoryHub::Init();
        scene = new orv::Scene("batches");
        // The scene is made active before the batch is created; the first test finds the batch
        // registered in this scene.
        Orv::SetActiveScene(scene);
        Mesh::Init();
        quad = Mesh::CreateQuad(true);
        batch = BatchRenderer::Create(0, 0, orv::Material::errorMaterial);
    }
    void TearDown() override {
        // The handles are dropped before the scene is deleted and Mesh is shut down, so anything
        // their release does still finds both.
        batch = nullptr;
        quad = nullptr;
        delete scene;
        Mesh::Shutdown();
        Orv::SetActiveScene(nullptr);
        orv::FactoryHub::Shutdown();
        Orv::lightingEnabled = savedLighting;
        orv::IRenderable::materialChangedHook = nullptr;
        orv::IRenderable::releaseHook = nullptr;
        orv::TransformGpu::hasTransformBlock = nullptr;
        orv::TransformGpu::allocateSlotSet = nullptr;
        orv::TransformGpu::freeSet = nullptr;
        Mesh::bufferCalls = savedBuffers;
        MaterialFixture::TearDown();
    }

    /// The staged vertices as default-layout vertices.
    std::vector<orv::Vertex> Staged() const {
        // The staged bytes are read as default-layout vertices. The count is the byte total
        // divided by sizeof(Vertex).
        const auto* first = reinterpret_cast<const orv::Vertex*>(batch->GetVertexArray());
        return {first, first + batch->GetVertexBytes() / sizeof(orv::Vertex)};
    }
    std::vector<uint32_t> StagedIndices() const {
        return {batch->GetIndexArray(), batch->GetIndexArray() + batch->GetIndexCount()};
    }

    orv::Scene* scene = nullptr;
    sptr<Mesh*> quad;
    sptr<BatchRenderer*> batch;
    Mesh::BufferCalls savedBuffers{};
    bool savedLighting = true;
};

const orv::Vector3 kOrigin{0, 0, 0}, kUnit{1, 1, 1};
// Each conversion through ToVertexStructure logs this text once, so counting it counts
// conversions.
const char* const kConversionWarning =
    "Mesh::ToVertexStructure() is currently very unsafe due to VertexStructure.Stride() being untrustworthy because "
    "padding exists";

TEST_F(BatchRendererTest, TwoQuadsGiveTheirVerticesAndRebasedIndices) {
    batch->AddMesh(quad, kOrigin, kUnit, orv::Quaternion());
    batch->AddMesh(quad, kOrigin, kUnit, orv::Quaternion());
    // Each quad contributes 128 bytes (4 vertices of 32 bytes), so two quads give 256.
    EXPECT_EQ(batch->GetVertexBytes(), 256u);
    // The second quad's indices are the first quad's plus its 4 vertices: 3, 1, 0 becomes 7, 5, 4.
    EXPECT_EQ(StagedIndices(), (std::vector<uint32_t>{3, 1, 0, 2, 1, 3, 7, 5, 4, 6, 5, 7}));
    EXPECT_EQ(scene->batchRenderers.size(), 1u);
    // Adding meshes does not add renderables: the batch counts as one.
    EXPECT_EQ(scene->renderables.size(), 1u);
}

TEST_F(BatchRendererTest, ArraysGrowInStepsOfTheirGrowthSize) {
    const std::vector<uint8_t> bytes(100000, 7);
    // 40 bytes round the capacity up to one growth step of 100000 bytes.
    batch->AppendVertices(40, bytes.data());
    EXPECT_EQ(batch->GetVertexCapacity(), 100000u);
    batch->AppendVertices(100000 - 40, bytes.data());
    EXPECT_EQ(batch->GetVertexCapacity(), 100000u) << "exactly full";
    // One byte past 100000 adds a whole step, giving 200000.
    batch->AppendVertices(1, bytes.data());
    EXPECT_EQ(batch->GetVertexCapacity(), 200000u);
    EXPECT_EQ(batch->GetVertexArray()[99999], 7) << "the content moved along";

    const std::vector<uint32_t> indices(25001, 3);
    // The index step is 25000, so 25001 indices round up to 50000.
    batch->AppendIndices(25001, indices.data());
    EXPECT_EQ(batch->GetIndexCapacity(), 50000u);
    batch->ShrinkIndices();
    // ShrinkIndices trims the capacity to the exact count.
    EXPECT_EQ(batch->GetIndexCapacity(), 25001u);
    EXPECT_EQ(batch->GetIndexArray()[25000], 3u);
}

TEST_F(BatchRendererTest, PlacementBakesPositionsOnlyAndTheIdentityCopiesThem) {
    const std::vector<orv::Vertex> source = quad->GetVertices();
    batch->AddMesh(quad, kOrigin, kUnit, orv::Quaternion());
    batch->AddMesh(quad, {1, 0, 0}, kUnit, orv::Quaternion());
    const std::vector<orv::Vertex> staged = Staged();
    ASSERT_EQ(staged.size(), 2 * source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        // With the identity placement, positions are copied bit for bit (tolerance 0).
        scenetest::ExpectNear(staged[i].position, source[i].position, 0, "identity");
        const orv::Vertex& moved = staged[source.size() + i];
        // The offset of (1, 0, 0) is added to positions only; normals and uv stay as they are.
        scenetest::ExpectNear(moved.position, source[i].position + orv::Vector3{1, 0, 0}, 1e-6f, "moved");
        scenetest::ExpectNear(moved.normal, source[i].normal, 0, "normal kept");
        EXPECT_EQ(moved.uv.x, source[i].uv.x);
        EXPECT_EQ(moved.uv.y, source[i].uv.y);
    }
}

// Only the batch's own layout object is copied as it stands: an equal layout held by another
// object goes through the conversion (which, for equal layouts, copies the mesh as it is).
TEST_F(BatchRendererTest, AnEqualLayoutThatIsAnotherObjectGoesThroughTheConversion) {
    // The copy is an equal layout held by a distinct object, which is what sends the mesh through
    // the conversion.
    const orv::VertexStructure copy = *orv::defaultVertexStructure;
    sptr<Mesh*> other(new Mesh());
    const std::vector<orv::Vertex> vertices = quad->GetVertices();
    other->CopyCustomVertices(reinterpret_cast<const uint8_t*>(vertices.data()), uint32_t(vertices.size()), &copy);
    const std::vector<uint32_t> indices = quad->GetIndices();
    other->CopyIndices(indices.data(), uint32_t(indices.size()));
    ASSERT_NE(other->structure, batch->structure);
    // The count is taken before AddMesh, so warnings logged earlier do not matter.
    const size_t conversions = scenetest::CountErrors(kConversionWarning);
    batch->AddMesh(other, kOrigin, kUnit, orv::Quaternion());
    EXPECT_EQ(scenetest::CountErrors(kConversionWarning), conversions + 1);
    // The converted mesh stages the same 128 bytes as one quad.
    EXPECT_EQ(batch->GetVertexBytes(), 128u);
    // As the first mesh, its indices need no rebasing.
    EXPECT_EQ(StagedIndices(), indices);

    batch->AddMesh(quad, kOrigin, kUnit, orv::Quaternion());
    EXPECT_EQ(scenetest::CountErrors(kConversionWarning), conversions + 1) << "the batch's own layout: no conversion";
}

TEST_F(BatchRendererTest, ApplyCopiesWhatChangedAndAfterClearEmptiesTheMesh) {
    batch->AddMesh(quad, kOrigin, kUnit, orv::Quaternion());
    batch->Apply();
    Mesh& drawn = *batch->GetMesh();
    // The index count of 6 is checked through uploadedIndexCount.
    EXPECT_EQ(drawn.vertexCount, 4u);
    EXPECT_EQ(drawn.uploadedIndexCount, 6u);
    EXPECT_FALSE(drawn.IsEmpty());
    const size_t calls = FakeMeshBuffers::log.size();
    // A second Apply with no changes makes no fake buffer calls.
    batch->Apply();
    EXPECT_EQ(FakeMeshBuffers::log.size(), calls) << "nothing dirty: nothing uploaded";

    // Clear followed by Apply leaves the drawn mesh with no vertices and no indices.
    batch->Clear();
    batch->Apply();
    EXPECT_EQ(drawn.vertexCount, 0u);
    EXPECT_EQ(drawn.indexCount, 0u);
    EXPECT_TRUE(drawn.IsEmpty());
}

TEST_F(BatchRendererTest, CreationBindsTheTransformForTheMaterialAndRefusesMeshesWithoutData) {
    ASSERT_NE(batch->transform, nullptr);
    EXPECT_NE(batch->transform->descriptorSet, nullptr) << "the draw reads the batch's own model matrix";
    sptr<Mesh*> dropped = Mesh::CreateQuad(false);
    // A mesh that drops its system-memory data cannot be merged, so AddMesh logs an error and
    // stages nothing.
    dropped->SetKeepMeshData(false);
    batch->AddMesh(dropped, kOrigin, kUnit, orv::Quaternion());
    EXPECT_EQ(batch->GetVertexBytes(), 0u);
    EXPECT_EQ(scenetest::Errors().back(),
              "BatchRenderer->AddMesh() : tried to add a mesh which is marked to not keep data in system memory.");
}

}  // namespace
