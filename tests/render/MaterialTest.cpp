// Materials over pipelines described as data: descriptor-set records, the missing-shader
// fallback, textures and buffers by name and binding, copies, and the push-constant block.
#include <gtest/gtest.h>

#include <stdexcept>

#include "render/Material.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using orv::Material;
using orv::PipelineBlock;
using orv::PipelineSampler;
using orv::sptr;
using rendertest::FakeTexture;
using rendertest::MakePipeline;
using rendertest::PipelineSpec;
using scenetest::CountErrors;

// Sums the live sets over every descriptor pool, so a difference before and after shows how many
// sets a material allocated or freed.
int32_t LiveSets() {
    int32_t live = 0;
    for (const vk::DescriptorPoolEntry& pool : vk::descriptorPools) live += pool.liveSets;
    return live;
}

class MaterialTest : public rendertest::MaterialFixture {};

// Each spec entry pairs a set number with a flag; sets 0 and 3 are allocated per material, set 1
// is the pipeline's own and only borrowed, hence LiveSets rises by 2.
TEST_F(MaterialTest, SetRecordsOwnTheirSetsAndShareEngineSets) {
    // Set 0: the camera set (engine); set 1: ORV_TRANSFORM only (engine); set 3: the material's.
    PipelineSpec spec{{{0, true}, {1, true}, {3, false}}, 0};
    auto pipeline = MakePipeline(spec);
    const int32_t before = LiveSets();
    {
        Material material(pipeline.get());
        ASSERT_EQ(material.sets.size(), 3u);
        const struct {
            uint8_t set, resources, owned;
        } expected[] = {{0, 0, 1}, {1, 0, 0}, {3, 1, 1}};
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(material.sets[i].set, expected[i].set);
            EXPECT_EQ(material.sets[i].materialResources, expected[i].resources);
            EXPECT_EQ(material.sets[i].owned, expected[i].owned);
        }
        EXPECT_EQ(material.sets[1].handle.Get(), pipeline->descriptorSets[1].Get()) << "shares the pipeline's set";
        EXPECT_NE(material.sets[0].handle.Get(), pipeline->descriptorSets[0].Get()) << "camera set is its own";
        EXPECT_EQ(material.cameraSetIndex, 0);
        EXPECT_EQ(material.name, "unnamed");
        EXPECT_EQ(material.resourceKind, orv::resources::EngineResource::kKindMaterial);
        EXPECT_EQ(LiveSets(), before + 2);
    }
    // The material's destructor frees its owned sets 0 and 3, while the pipeline's set 1 stays
    // allocated.
    EXPECT_EQ(LiveSets(), before) << "owned sets freed, the shared one kept";
    EXPECT_FALSE(pipeline->descriptorSets[1].IsEmpty());

    // A pipeline with no sets and no push constants gives a material with no records and no camera
    // set.
    auto bare = MakePipeline({});
    Material empty(bare.get());
    EXPECT_TRUE(empty.sets.empty());
    EXPECT_TRUE(empty.pushConstants.empty());
    EXPECT_EQ(empty.cameraSetIndex, Material::kNoCameraSet);
}

// Sorting compares set numbers as int8_t, so 200 reads as -56 and comes before 2 and 5;
// cameraSetIndex is a position in the sorted list, not a set number.
TEST_F(MaterialTest, RecordsAreSortedBySetNumber) {
    // Set numbers as signed bytes: 200 sorts before 5.
    auto pipeline = MakePipeline({{{5, false}, {200, false}, {2, false}}, 0});
    Material material(pipeline.get());
    ASSERT_EQ(material.sets.size(), 3u);
    EXPECT_EQ(material.sets[0].set, 200);
    EXPECT_EQ(material.sets[1].set, 2);
    EXPECT_EQ(material.sets[2].set, 5);
    EXPECT_EQ(material.cameraSetIndex, 2) << "follows set 5 to its sorted place";
}

// 33 sets exceed the limit of 32: the constructor logs once and then throws.
TEST_F(MaterialTest, MoreThan32SetsIsFatal) {
    PipelineSpec spec;
    for (uint8_t i = 0; i < 33; ++i) spec.sets.push_back({i, false});
    auto pipeline = MakePipeline(spec);
    EXPECT_THROW(Material("big", pipeline.get()), std::runtime_error);
    EXPECT_EQ(CountErrors("Material 'big' created with 33 descripter sets.  Max is 32."), 1u);
}

// Without a pipeline the material falls back to the missing-shader pipeline and its own name;
// texture, buffer and push-constant lookups then log nothing, but SetBuffer and reading a push
// constant still report.
TEST_F(MaterialTest, NullPipelineTakesTheMissingShaderAndStaysQuietAboutTextures) {
    Material material("mine", nullptr);
    EXPECT_EQ(CountErrors("pipeline was nullptr in constructor for Material 'mine'."), 1u);
    EXPECT_EQ(material.pipeline, Graphics::missingShaderPipeline);
    EXPECT_EQ(material.name, "unnamed Materialmissing");

    material.SetTexture("albedo", sptr<orv::Texture*>(new FakeTexture(7)));
    EXPECT_TRUE(material.GetTexture("albedo").IsNull());
    material.SetTexture(3, {});
    material.GetBuffer("Params");
    material.SetPushConstantFloat("level", 1.0f);
    EXPECT_EQ(CountErrors("No texture found by the name of 'albedo'."), 0u);
    EXPECT_EQ(CountErrors("No texture found at binding point 3."), 0u);
    EXPECT_EQ(CountErrors("No buffer by the name of 'Params' attached to material"), 0u);
    EXPECT_EQ(CountErrors("Tried to set value of push constant 'level', which doesn't exist."), 0u);

    material.SetBuffer("Params", nullptr);
    EXPECT_EQ(CountErrors("buffer 'Params' not found."), 1u) << "SetBuffer always reports";
    material.GetPushConstantFloat("level");
    EXPECT_EQ(CountErrors("Tried to retrieve value of push constant 'level', which doesn't exist."), 1u);
}

// Samplers are given as binding, set, name; "albedo" and "mask" share binding 0 in sets 1 and 2,
// so lookups must match on both.
TEST_F(MaterialTest, TexturesByNameAndBindingMatchTheSet) {
    // Two samplers at binding 0 of different sets: each keeps its own texture and descriptor.
    PipelineSpec spec{{{1, false}, {2, false}}};
    spec.samplers = {PipelineSampler{0, 1, "albedo"}, PipelineSampler{0, 2, "mask"}, PipelineSampler{4, 2, "noise"}};
    auto pipeline = MakePipeline(spec);
    Material material(pipeline.get());
    ASSERT_EQ(material.textures.size(), 3u);
    EXPECT_EQ(material.GetTexture("albedo").Get(), orv::Texture::defaultTexture.Get()) << "white at first";
    // Empties the queued descriptor writes so that QueuedImageWrites sees only the writes made
    // below.
    vk::pendingWrites.clear(), vk::pendingImageInfos.clear(), vk::pendingBufferInfos.clear();
    vk::pendingWriteIsBuffer.clear();

    sptr<orv::Texture*> mask(new FakeTexture(50));
    material.SetTexture("mask", mask);
    EXPECT_EQ(material.GetTexture("mask"), mask);
    EXPECT_EQ(material.GetTexture("albedo").Get(), orv::Texture::defaultTexture.Get());
    auto writes = QueuedImageWrites();
    ASSERT_EQ(writes.size(), 1u);
    // Set 2 is the second record after sorting, so its handle is sets[1].
    EXPECT_EQ(writes[0].set, material.sets[1].handle.Get()) << "set 2's descriptor";
    EXPECT_EQ(writes[0].binding, 0u);
    EXPECT_EQ(writes[0].view, mask->view);

    int32_t set = 0, binding = 0;
    material.FindBinding("noise", set, binding);
    EXPECT_EQ(set, 2);
    EXPECT_EQ(binding, 4);
    // An unknown name leaves both outputs at -1.
    material.FindBinding("nothing", set, binding);
    EXPECT_EQ(set, -1);
    EXPECT_EQ(binding, -1);

    sptr<orv::Texture*> noise(new FakeTexture(60));
    // The false argument selects the UNORM view instead of the sRGB one for the queued write.
    material.SetTexture(4, noise, false);
    EXPECT_EQ(material.GetTexture(4), noise);
    EXPECT_EQ(QueuedImageWrites().back().view, noise->viewUnorm) << "UNORM view without sRGB";

    // An empty texture reads back as null, yet the descriptor is written with the default white
    // texture so the set never points at nothing.
    material.SetTexture("mask", {});
    EXPECT_TRUE(material.GetTexture("mask").IsNull()) << "emptied";
    EXPECT_EQ(QueuedImageWrites().back().view, orv::Texture::defaultTexture->view) << "while white is shown";

    material.SetTexture("none", noise);
    material.GetTexture(9);
    EXPECT_EQ(CountErrors("No texture found by the name of 'none'."), 1u);
    EXPECT_EQ(CountErrors("No texture found at binding point 9."), 1u);
}

// Blocks are binding, set, size, name; an unset slot holds vk::zeroBuffer, which GetBuffer reports
// as nullptr.
TEST_F(MaterialTest, BuffersByName) {
    PipelineSpec spec{{{1, false}}};
    spec.blocks = {PipelineBlock{0, 1, 16, "Params"}, PipelineBlock{1, 1, 16, "Wave"}};
    auto pipeline = MakePipeline(spec);
    Material material(pipeline.get());
    EXPECT_EQ(material.GetBuffer("Params"), nullptr) << "the zero buffer reads as none";

    vk::Buffer mine;
    material.SetBuffer("Wave", &mine);
    EXPECT_EQ(material.GetBuffer("Wave"), &mine);
    EXPECT_EQ(material.GetBuffer("Params"), nullptr);
    // Setting nullptr stores the zero buffer rather than a null pointer.
    material.SetBuffer("Wave", nullptr);
    EXPECT_EQ(material.GetBuffer("Wave"), nullptr);
    EXPECT_EQ(material.buffers[1], &vk::zeroBuffer);

    material.GetBuffer("Other");
    EXPECT_EQ(CountErrors("No buffer by the name of 'Other' attached to material"), 1u);
}

// A copy keeps the name and pipeline but starts from defaults: white textures, no buffers, zeroed
// push constants and freshly allocated sets.
TEST_F(MaterialTest, CopyStartsFresh) {
    PipelineSpec spec{{{1, false}}};
    spec.samplers = {PipelineSampler{0, 1, "albedo"}};
    spec.blocks = {PipelineBlock{1, 1, 16, "Params"}};
    spec.pushConstants = {{false, "level", 0, 4}};
    spec.pushConstantSize = 4;
    auto pipeline = MakePipeline(spec);
    Material source("water", pipeline.get());
    vk::Buffer buffer;
    source.SetTexture("albedo", sptr<orv::Texture*>(new FakeTexture(9))).SetBuffer("Params", &buffer);
    source.SetPushConstantFloat("level", 2.0f);

    Material copy(source);
    EXPECT_EQ(copy.name, "water");
    EXPECT_EQ(copy.pipeline, pipeline.get());
    EXPECT_EQ(copy.GetTexture("albedo").Get(), orv::Texture::defaultTexture.Get());
    EXPECT_EQ(copy.GetBuffer("Params"), nullptr);
    EXPECT_EQ(copy.GetPushConstantFloat("level"), 0.0f);
    EXPECT_NE(copy.sets[0].handle.Get(), source.sets[0].handle.Get());
}

// A 16-byte block: an int at 0, a float at 4 and a float at 12 (the last four bytes), a vec2 at
// 4, a colour and a vec4 at 0, a vec3 at 0; "both" is declared by both stages.
class PushConstantTest : public rendertest::MaterialFixture {
protected:
    // Push constants are given as a flag, name, offset and size; members overlap, so "tint", "dir"
    // and "count" share bytes 0 to 3.
    void SetUp() override {
        MaterialFixture::SetUp();
        PipelineSpec spec;
        spec.pushConstants = {{true, "count", 0, 4},  {true, "both", 4, 4},     {false, "both", 4, 4},
                              {false, "tail", 12, 4}, {false, "offset", 4, 8}, {false, "tint", 0, 16},
                              {false, "dir", 0, 12}};
        spec.pushConstantSize = 16;
        pipeline = MakePipeline(spec);
        material = std::make_unique<Material>(pipeline.get());
    }
    rendertest::PipelinePtr pipeline;
    std::unique_ptr<Material> material;
};

TEST_F(PushConstantTest, EachTypeRoundTrips) {
    Material& m = *material;
    m.SetPushConstantInt("count", -7);
    EXPECT_EQ(m.GetPushConstantInt("count"), -7);
    m.SetPushConstantFloat("tail", 2.5f);
    EXPECT_EQ(m.GetPushConstantFloat("tail"), 2.5f);
    m.SetPushConstantVector2("offset", {1.5f, -3.0f});
    EXPECT_EQ(m.GetPushConstantVector2("offset"), orv::Vector2(1.5f, -3.0f));
    m.SetPushConstantVector3("dir", {1, 2, 3});
    EXPECT_EQ(m.GetPushConstantVector3("dir"), orv::Vector3(1, 2, 3));
    m.SetPushConstantVector4("tint", {4, 5, 6, 7});
    const orv::Vector4 v = m.GetPushConstantVector4("tint");
    EXPECT_EQ(v.x, 4);
    EXPECT_EQ(v.w, 7);
    // "both" appears twice in the spec; the name resolves to the first entry for both the set and
    // the get.
    m.SetPushConstantFloat("both", 9.0f);
    EXPECT_EQ(m.GetPushConstantFloat("both"), 9.0f) << "the first declaration is written and read";
}

// Names are compared as C strings, so anything after the first NUL is ignored in both directions;
// "coun" matches no member and reads as 0.
TEST_F(PushConstantTest, NamesEndAtTheirFirstZeroForWritersAndReadersAlike) {
    Material& m = *material;
    const std::string withTail("count\0tail", 10);  // as a C string: "count"
    m.SetPushConstantInt(withTail, 11);
    EXPECT_EQ(m.GetPushConstantInt("count"), 11);
    m.SetPushConstantInt("count", 12);
    EXPECT_EQ(m.GetPushConstantInt(withTail), 12);
    EXPECT_TRUE(scenetest::Errors().empty()) << scenetest::Errors().front();
    EXPECT_EQ(m.GetPushConstantInt(std::string("coun\0t", 6)), 0) << "a shorter name is another member";
}

// SetPushConstantColor converts r, g and b from sRGB to linear and keeps alpha as given;
// GetPushConstantColor converts back, so 0.5 is stored as about 0.214 yet reads as 0.5.
TEST_F(PushConstantTest, ColoursAreStoredLinear) {
    const struct {
        orv::Color in;
        float stored[4];
    } cases[] = {{{0.5f, 0.5f, 0.5f, 1.0f}, {0.214f, 0.214f, 0.214f, 1.0f}}, {{1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}}};
    for (const auto& c : cases) {
        material->SetPushConstantColor("tint", c.in);
        const orv::Vector4 raw = material->GetPushConstantVector4("tint");
        EXPECT_NEAR(raw.x, c.stored[0], 1e-3f);
        EXPECT_NEAR(raw.y, c.stored[1], 1e-3f);
        EXPECT_NEAR(raw.z, c.stored[2], 1e-3f);
        EXPECT_EQ(raw.w, c.stored[3]);
        const orv::Color back = material->GetPushConstantColor("tint");
        EXPECT_NEAR(back.r, c.in.r, 1e-4f);
        EXPECT_EQ(back.a, c.in.a);
    }
}

// "tail" covers bytes 12 to 15 of the 16-byte block; a Vector2 there would need bytes 12 to 19, so
// the write is refused outright and the earlier 3.0 survives.
TEST_F(PushConstantTest, WritesPastTheBlockAreRefusedWholeAndReadsGiveZero) {
    Material& m = *material;
    m.SetPushConstantFloat("tail", 3.0f);
    m.SetPushConstantVector2("tail", {8, 8});
    EXPECT_EQ(CountErrors("out of bounds write attempt to push constant 'tail'"), 1u);
    EXPECT_EQ(m.GetPushConstantFloat("tail"), 3.0f) << "nothing written";

    // A member read with a wider type than fits before the block's end.
    EXPECT_EQ(m.GetPushConstantVector4("tail").x, 0.0f);
    EXPECT_EQ(m.GetPushConstantVector2("tail"), orv::Vector2(0, 0));

    // An unknown member is reported once on set and once on get, and the get returns zero.
    m.SetPushConstantInt("missing", 1);
    EXPECT_EQ(CountErrors("Tried to set value of push constant 'missing', which doesn't exist."), 1u);
    EXPECT_EQ(m.GetPushConstantInt("missing"), 0);
    EXPECT_EQ(CountErrors("Tried to retrieve value of push constant 'missing', which doesn't exist."), 1u);
    // A colour read of an unknown member comes back as all four channels zero, alpha included.
    const orv::Color none = m.GetPushConstantColor("missing");
    EXPECT_EQ(none, orv::Color(0, 0, 0, 0));
}

}  // namespace
