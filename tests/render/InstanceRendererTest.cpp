// The instance renderer without a device: its buffers go to an upload spy. Draw boundaries at
// the per-Draw limit, one contiguous upload range per buffer per Draw, array values, removals,
// bounds, static renderers and the array-buffer errors.
#include <gtest/gtest.h>

#include <map>

#include "core/Color.h"
#include "gpu/VulkanDevice.h"
#include "render/InstanceRenderer.h"
#include "render/Mesh.h"
#include "render/RenderableBinding.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using orv::InstanceRenderer;
using orv::sptr;
using Instance = InstanceRenderer::Instance;

/// What the renderer asked of its buffers.
struct UploadSpy {
    // One call to the write hook: the target buffer, the byte range, and a copy of the bytes, so
    // values can be checked after the renderer's own storage has changed.
    struct Write {
        vk::Buffer* buffer;
        uint32_t offset, size;
        std::vector<uint8_t> bytes;
    };
    // Keyed by the buffer's address, so a buffer created twice keeps only its last size and type.
    static inline std::map<vk::Buffer*, std::pair<uint32_t, uint8_t>> created;  // size, type
    static inline std::vector<Write> writes;
    static inline int frees = 0;

    // Swaps the renderer's three buffer calls for recorders and empties the records, so each test
    // starts with none. Create clears the null flag and stores the size on the resource, which the
    // write check then compares against. Free sets the flag again and only counts, so `created`
    // still holds entries for freed buffers.
    static void Install() {
        created.clear();
        writes.clear();
        frees = 0;
        InstanceRenderer::bufferDevice.create = [](uint32_t size, vk::Buffer* buffer, uint8_t type) {
            buffer->Resource()->flags &= uint8_t(~vk::BufferResource::kNull);
            buffer->Resource()->size = size;
            created[buffer] = {size, type};
        };
        InstanceRenderer::bufferDevice.write = [](vk::Buffer* buffer, uint32_t offset, uint32_t size, const void* data) {
            // The sum is widened to 64 bits so that a large offset plus size cannot wrap in 32
            // bits and slip under the buffer's size.
            ASSERT_LE(uint64_t(offset) + size, buffer->Size()) << "write past the buffer";
            const auto* bytes = static_cast<const uint8_t*>(data);
            writes.push_back({buffer, offset, size, std::vector<uint8_t>(bytes, bytes + size)});
        };
        InstanceRenderer::bufferDevice.free = [](vk::Buffer* buffer) {
            buffer->Resource()->flags |= vk::BufferResource::kNull;
            ++frees;
        };
    }
    // The writes to one buffer, in call order, matched by address; this relies on the Draw's
    // buffer objects staying where they are between the write and the lookup.
    static std::vector<Write> To(const vk::Buffer& buffer) {
        std::vector<Write> out;
        for (const Write& w : writes)
            if (w.buffer == &buffer) out.push_back(w);
        return out;
    }
};

class InstanceRendererTest : public rendertest::MaterialFixture {
protected:
    // The spy goes in before any renderer exists. The uniform range is pinned so that instances
    // per Draw are known. The pipeline and material are built, and the mesh gets a unit size for
    // the bounds test.
    void SetUp() override {
        MaterialFixture::SetUp();
        UploadSpy::Install();
        orv::IRenderable::materialChangedHook = &orv::OnRenderableMaterialChanged;
        orv::IRenderable::releaseHook = &orv::ReleaseRenderable;
        savedLighting = Orv::lightingEnabled;
        Orv::lightingEnabled = false;
        savedRange = vk::deviceProperties.limits.maxUniformBufferRange;
        vk::deviceProperties.limits.maxUniformBufferRange = 65536;  // lavapipe's
        orv::FactoryHub::Init();
        scene = new orv::Scene("instances");
        Orv::SetActiveScene(scene);
        UsePipeline(16384);
        mesh = sptr<orv::Mesh*>(new orv::Mesh());
        mesh->GetBounds().size = {1, 1, 1};
    }
    // The scene goes first, taking its renderers with it, while the spy's hooks are still
    // installed. The buffer hooks are then emptied and the device limit and lighting flag
    // restored.
    void TearDown() override {
        delete scene;
        orv::FactoryHub::Shutdown();
        Orv::SetActiveScene(nullptr);
        material = nullptr;
        pipeline.reset();
        vk::deviceProperties.limits.maxUniformBufferRange = savedRange;
        Orv::lightingEnabled = savedLighting;
        orv::IRenderable::materialChangedHook = nullptr;
        orv::IRenderable::releaseHook = nullptr;
        InstanceRenderer::bufferDevice = {};
        MaterialFixture::TearDown();
    }

    /// Camera in set 0, ORV_TRANSFORM in set 1, two arrays of `arrayBytes` in set 2 and one in set 3.
    void UsePipeline(uint32_t arrayBytes) {
        // The material holds the old pipeline's raw pointer, so it is released before `pipeline`
        // is replaced.
        material = nullptr;
        // Three instanced arrays of `arrayBytes` each, two in set 2 and one in set 3, so the
        // one-set rule can be tested. With the default 16384 bytes and 16 bytes per colour, each
        // array holds 1024 values.
        pipeline = rendertest::MakePipeline({{{0, true}, {1, true}, {2, false}, {3, false}},
                                             0,
                                             -1,
                                             0,
                                             {},
                                             {{0, 2, arrayBytes, "instance_colors", 1},
                                              {1, 2, arrayBytes, "instance_sizes", 1},
                                              {0, 3, arrayBytes, "elsewhere", 1}}});
        pipeline->GetTransformBinding().setIndex = 1;
        material = sptr<orv::Material*>(new orv::Material("instanced", pipeline.get()));
    }

    // Instances along x from `x0`, one unit apart: Row(3) puts them at 0, 1 and 2, which is why
    // the static renderer's bounds centre is (1, 0, 0).
    static std::vector<Instance> Row(size_t n, float x0 = 0) {
        std::vector<Instance> out;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) out.emplace_back(x0 + float(i), 0.0f, 0.0f);
        return out;
    }

    orv::Scene* scene = nullptr;
    rendertest::PipelinePtr pipeline;
    sptr<orv::Material*> material;
    sptr<orv::Mesh*> mesh;
    bool savedLighting = true;
    uint32_t savedRange = 0;
};

// Each Draw holds the device's uniform range worth of matrices (or the shader's declared array
// length, or 27,000), so no shader reads past what is bound.
TEST_F(InstanceRendererTest, DrawsAreCutAtTheLimitOfTheUniformRangeAndTheDeclaredArrays) {
    // perDraw is the smallest of range / 64 (one matrix), arrayBytes / 16 (one colour) and 27,000.
    // For example 65536 / 64 = 1024 and 16384 / 16 = 1024. In the last case, 27000 * 64 / 64 =
    // 27000 loses to 16384 / 16 = 1024.
    struct Case {
        const char* label;
        uint32_t range, arrayBytes, perDraw;
    } cases[] = {
        {"lavapipe's 64 KiB", 65536, 16384, 1024},
        {"an injected 27,000", 27000 * 64, 27000 * 16, 27000},
        {"the shader's array is shorter than the range", 27000 * 64, 16384, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vk::deviceProperties.limits.maxUniformBufferRange = c.range;
        UsePipeline(c.arrayBytes);
        auto r = InstanceRenderer::Create(mesh, material, true);
        r->AddInstancedArrayBuffer("instance_colors");
        ASSERT_EQ(r->instancesPerDraw, c.perDraw);
        // AddInstance returns the new instance's index, here 0.
        EXPECT_EQ(r->AddInstance(0, 0, 0), 0);
        ASSERT_EQ(r->draws.size(), 1u);
        EXPECT_EQ(r->draws[0]->instanceCount, 1u);
        EXPECT_EQ(UploadSpy::created[&r->draws[0]->transformBuffer].first, c.perDraw * 64);
        EXPECT_EQ(UploadSpy::created[&r->draws[0]->arrayBuffers[0]].first, c.perDraw * 16);

        // With perDraw - 1 more, Draw 0 holds exactly perDraw, and an empty second Draw is opened
        // at once. The next instance lands in it with index and firstInstance equal to perDraw.
        r->AddInstances(Row(c.perDraw - 1));  // exactly one full Draw: the next one is empty
        ASSERT_EQ(r->draws.size(), 2u);
        EXPECT_EQ(r->draws[0]->instanceCount, c.perDraw);
        EXPECT_EQ(r->draws[1]->instanceCount, 0u);
        EXPECT_EQ(r->AddInstance(1, 0, 0), int32_t(c.perDraw));
        EXPECT_EQ(r->draws[1]->instanceCount, 1u);
        EXPECT_EQ(r->draws[1]->firstInstance, c.perDraw);

        r->RemoveInstances(5, 5);
        EXPECT_EQ(r->GetInstanceCount(), c.perDraw + 1) << "(A, A) removes nothing";
        // This takes three instances, 5 through 7, while equal ends take none. With perDraw 1024
        // the count goes from 1025 to 1022.
        r->RemoveInstances(5, 7);
        EXPECT_EQ(r->GetInstanceCount(), c.perDraw - 2);
        // 1022 fits in one Draw, so the second is dropped. Removing every instance still leaves
        // one empty Draw; only Clear drops it.
        EXPECT_EQ(r->draws.size(), 1u) << "back below one Draw";
        r->RemoveInstances(0, r->GetInstanceCount() - 1);
        ASSERT_EQ(r->draws.size(), 1u);
        EXPECT_EQ(r->draws[0]->instanceCount, 0u);
        r->Clear();
        EXPECT_TRUE(r->draws.empty());
    }
}

TEST_F(InstanceRendererTest, EachDrawSendsOneContiguousRangePerBufferAndSetMarksOnlyItsBit) {
    auto r = InstanceRenderer::Create(mesh, material, true);
    r->AddInstancedArrayBuffer("instance_colors");
    r->AddInstancedArrayBuffer("instance_sizes");
    r->AddInstances(Row(10));
    r->PostFrameUpdate();
    const auto& draw = *r->draws[0];
    // A fresh Draw is sent whole in one write per buffer: 10 * 64 bytes of matrices and 10 * 16
    // bytes of each array.
    ASSERT_EQ(UploadSpy::To(draw.transformBuffer).size(), 1u) << "a new Draw sends everything once";
    EXPECT_EQ(UploadSpy::To(draw.transformBuffer)[0].size, 10u * 64);
    EXPECT_EQ(UploadSpy::To(draw.arrayBuffers[1])[0].size, 10u * 16);

    UploadSpy::writes.clear();
    r->PostFrameUpdate();
    EXPECT_TRUE(UploadSpy::writes.empty()) << "a clean Draw sends nothing";

    (*r)[2].SetPosition({5, 5, 5});
    (*r)[5].SetScaleX(3);
    // The changes at instances 2 and 5 merge into one range, 2 through 5, taking the unchanged 3
    // and 4 with them. That gives offset 2 * 64 = 128 and size 4 * 64 = 256, rather than two
    // writes.
    r->PostFrameUpdate();
    ASSERT_EQ(UploadSpy::writes.size(), 1u);
    EXPECT_EQ(UploadSpy::writes[0].buffer, &draw.transformBuffer);
    EXPECT_EQ(UploadSpy::writes[0].offset, 2u * 64);
    EXPECT_EQ(UploadSpy::writes[0].size, 4u * 64) << "instances 2 to 5 in one range";
    float x = 0;
    // The test reads the translation's x at float 12 of the 64-byte matrix.
    std::memcpy(&x, UploadSpy::writes[0].bytes.data() + 12 * 4, 4);
    EXPECT_EQ(x, 5.0f) << "instance 2's translation";

    UploadSpy::writes.clear();
    const orv::Color red{1, 0, 0, 1};
    r->GetInstancedArrayBuffer("instance_sizes").Set(3, red);
    // `dirty` is a bit mask: instance_sizes is array buffer 1 and takes bit 2. The fresh
    // instances' value of 1 in the error test shows bit 0 for the matrix.
    EXPECT_EQ(r->instances[3].dirty, 1u << 2) << "only the second buffer's bit";
    r->PostFrameUpdate();
    EXPECT_TRUE(UploadSpy::To(draw.arrayBuffers[0]).empty());
    ASSERT_EQ(UploadSpy::To(draw.arrayBuffers[1]).size(), 1u);
    EXPECT_EQ(UploadSpy::To(draw.arrayBuffers[1])[0].offset, 3u * 16);
    EXPECT_EQ(UploadSpy::To(draw.arrayBuffers[1])[0].size, 16u);
    EXPECT_EQ(std::memcmp(UploadSpy::To(draw.arrayBuffers[1])[0].bytes.data(), &red, 16), 0);
    ASSERT_EQ(UploadSpy::To(draw.transformBuffer).size(), 1u) << "its flags were not 0: the matrix goes too";
    EXPECT_EQ(UploadSpy::To(draw.transformBuffer)[0].offset, 3u * 64);
}

TEST_F(InstanceRendererTest, ARemovalReuploadsTheFollowingInstancesOfEveryDraw) {
    // With a 256-byte range, 256 / 64 gives 4 instances per Draw.
    vk::deviceProperties.limits.maxUniformBufferRange = 4 * 64;  // Draws of 4: 0-3, 4-7, 8-9
    auto r = InstanceRenderer::Create(mesh, material, true);
    ASSERT_EQ(r->instancesPerDraw, 4u);
    r->AddInstancedArrayBuffer("instance_colors");
    r->AddInstances(Row(10));
    auto colors = r->GetInstancedArrayBuffer("instance_colors");
    for (uint32_t i = 0; i < 10; ++i) colors.Set(i, orv::Color{float(i), 0, 0, 1});
    r->PostFrameUpdate();
    UploadSpy::writes.clear();

    // Removing instance 2 shifts instances 3 to 9 down one slot. Draw 0 re-sends slots 2 and 3,
    // now holding values 3 and 4. Draw 1 re-sends all four slots, starting with value 5. Draw 2
    // keeps one instance, value 9, and is re-sent too.
    r->RemoveInstance(2);
    r->PostFrameUpdate();
    ASSERT_EQ(r->draws.size(), 3u);
    EXPECT_EQ(r->draws[2]->instanceCount, 1u);
    const struct {
        uint32_t offset, count;
        float firstValue;
    } expected[] = {{2, 2, 3.0f}, {0, 4, 5.0f}, {0, 1, 9.0f}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("Draw " + std::to_string(k));
        const auto matrices = UploadSpy::To(r->draws[k]->transformBuffer);
        const auto values = UploadSpy::To(r->draws[k]->arrayBuffers[0]);
        ASSERT_EQ(matrices.size(), 1u);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(matrices[0].offset, expected[k].offset * 64);
        EXPECT_EQ(matrices[0].size, expected[k].count * 64);
        EXPECT_EQ(values[0].offset, expected[k].offset * 16);
        EXPECT_EQ(values[0].size, expected[k].count * 16);
        float value = 0;
        std::memcpy(&value, values[0].bytes.data(), 4);
        EXPECT_EQ(value, expected[k].firstValue) << "the later values moved down";
    }
}

TEST_F(InstanceRendererTest, BoundsCoverEveryInstanceAndAreEmptyWithoutOne) {
    // A captureless lambda cannot capture a counter, so the hook counts into a static that is
    // reset on each run.
    static int cubes = 0;
    cubes = 0;
    InstanceRenderer::outlineHooks.drawCube = [](const orv::Vector3&, const orv::Vector3&) { ++cubes; };
    auto r = InstanceRenderer::Create(mesh, material, true);
    r->PostFrameUpdate();
    scenetest::ExpectNear(r->bounds.size, {0, 0, 0}, 0, "empty");
    scenetest::ExpectNear(r->bounds.centre, {0, 0, 0}, 0, "empty");
    r->DrawBoundsBox();
    EXPECT_EQ(cubes, 0) << "nothing to outline";

    Instance one(10, 0, 0);
    one.SetScale({2, 1, 1});
    r->AddInstance(std::move(one));
    r->PostFrameUpdate();
    // The extent is ±1.21 on every axis around (10, 0, 0), even though x is scaled by 2; the
    // bounds report the sphere kind.
    scenetest::ExpectNear(r->bounds.centre - r->bounds.size * 0.5f, {8.79f, -1.21f, -1.21f}, 1e-4f, "min");
    scenetest::ExpectNear(r->bounds.centre + r->bounds.size * 0.5f, {11.21f, 1.21f, 1.21f}, 1e-4f, "max");
    EXPECT_EQ(r->bounds.kind, orv::Bounds::kSphere);
    r->DrawBoundsBox();
    EXPECT_EQ(cubes, 1);
    // The outline hook is emptied so that no later test calls into this test's counter.
    InstanceRenderer::outlineHooks = {};
}

TEST_F(InstanceRendererTest, AStaticRendererUploadsOnceToDeviceMemoryAndRefusesChanges) {
    // No instances or CPU matrices are kept. The three matrices go once, in one write, to a
    // device-memory uniform buffer, and the bounds are computed here.
    auto r = InstanceRenderer::CreateStatic(mesh, material, Row(3));
    EXPECT_FALSE(r->dynamic);
    EXPECT_EQ(r->GetInstanceCount(), 3u);
    EXPECT_TRUE(r->instances.empty());
    ASSERT_EQ(r->draws.size(), 1u);
    EXPECT_EQ(r->draws[0]->instanceCount, 3u);
    EXPECT_TRUE(r->draws[0]->cpuMatrices.empty());
    EXPECT_EQ(UploadSpy::created[&r->draws[0]->transformBuffer].second, Graphics::BufferType_UniformDevice);
    ASSERT_EQ(UploadSpy::To(r->draws[0]->transformBuffer).size(), 1u);
    EXPECT_EQ(UploadSpy::To(r->draws[0]->transformBuffer)[0].size, 3u * 64);
    scenetest::ExpectNear(r->bounds.centre, {1, 0, 0}, 1e-5f, "bounds computed at creation");

    UploadSpy::writes.clear();
    // On a static renderer, AddInstance refuses with -1 and RemoveInstance leaves the count at 3.
    // The update sends nothing, and indexing throws after logging the error.
    EXPECT_EQ(r->AddInstance(0, 0, 0), -1);
    r->RemoveInstance(0);
    r->PostFrameUpdate();
    EXPECT_EQ(r->GetInstanceCount(), 3u);
    EXPECT_TRUE(UploadSpy::writes.empty());
    EXPECT_THROW((*r)[0], std::runtime_error);
    EXPECT_EQ(scenetest::Errors().back(), "Cannot use [] operator on a static InstanceRenderer");
}

TEST_F(InstanceRendererTest, ArrayBufferErrorsChangeNothing) {
    auto r = InstanceRenderer::Create(mesh, material, true);
    // The name is not among the material's buffers: an error is logged and nothing is added.
    r->AddInstancedArrayBuffer("missing");
    EXPECT_EQ(scenetest::Errors().back(),
              "AddInstancedArrayBuffer() failed, as attached material 'instanced' does not contain buffer 'missing'.");
    r->AddInstancedArrayBuffer("instance_colors");
    // "elsewhere" lives in set 3, but instance_colors already fixed set 2, so it is refused and
    // `arrayBuffers` keeps its one entry.
    r->AddInstancedArrayBuffer("elsewhere");
    EXPECT_EQ(scenetest::Errors().back(),
              "AddInstancedArrayBuffer() failed, an Instanced Array Buffer has already been added which belongs to set "
              "'2'.  All Instanced Array Buffers must belong to the same set.");
    EXPECT_EQ(r->arrayBuffers.size(), 1u);

    // A failed lookup yields a handle with index -1, and setting through it marks no instance.
    auto unknown = r->GetInstancedArrayBuffer("nope");
    EXPECT_EQ(unknown.index, -1);
    EXPECT_EQ(scenetest::Errors().back(), "GetInstancedArrayBuffer() failed, no buffer by name 'nope'.");
    r->AddInstances(Row(2));
    unknown.Set(0, orv::Color{});
    EXPECT_EQ(r->instances[0].dirty, 1u) << "a failed lookup marks nothing";

    // The values are sized to the instance count: a write past it is refused, not made.
    auto colors = r->GetInstancedArrayBuffer("instance_colors");
    // The values are sized to the instance count, 2 * 16 bytes, and Set(2) leaves that size
    // unchanged.
    EXPECT_EQ(r->arrayBuffers[0].bytes.size(), 2u * 16);
    colors.Set(2, orv::Color{1, 1, 1, 1});
    EXPECT_EQ(r->arrayBuffers[0].bytes.size(), 2u * 16);
    EXPECT_EQ(scenetest::Errors().back(),
              "InstancedArrayBufferHandle::Set() failed, instance 2 is past the instance count 2.");
    EXPECT_THROW((*r)[2], std::runtime_error);
    EXPECT_EQ(scenetest::Errors().back(), "Index was out of range.");
}

TEST_F(InstanceRendererTest, DrawsJoinTheSceneAsInstanceBatchesAndTheSceneUploadsThem) {
    Orv::SetActiveScene(scene);
    // With this hook, the scene's PostFrameUpload calls each renderer's PostFrameUpdate.
    orv::Scene::hooks.postFrameInstanceRenderer = [](InstanceRenderer& r) { r.PostFrameUpdate(); };
    {
        auto r = InstanceRenderer::Create(mesh, material, false);
        ASSERT_EQ(scene->instanceRenderers.size(), 1u);
        r->AddInstances(Row(3));
        // After three instances, the scene holds one renderable of the instance-batch kind for the
        // renderer's Draw.
        ASSERT_EQ(scene->renderables.size(), 1u);
        EXPECT_EQ(scene->renderables[0]->kind, orv::IRenderable::kKindInstanceBatch);
        scene->PostFrameUpload();
        EXPECT_EQ(UploadSpy::To(r->draws[0]->transformBuffer).size(), 1u);
        // Destroy takes the renderer and its renderable out of the scene. With no array buffer
        // added, the one Draw's transform buffer is the single buffer freed.
        r.Destroy();
    }
    EXPECT_TRUE(scene->instanceRenderers.empty());
    EXPECT_TRUE(scene->renderables.empty());
    EXPECT_EQ(UploadSpy::frees, 1);
    orv::Scene::hooks.postFrameInstanceRenderer = nullptr;
}

}  // namespace
