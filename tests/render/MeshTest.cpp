// Meshes without a device (buffer calls faked): filling and flags, keep-data rules, copies,
// bounds, the built-in quad and cube, attribute read-back, layout conversion and welding, and
// every refusal of data that would be read outside its arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "render/Mesh.h"
#include "tests/render/MeshTestSupport.h"

namespace {

using orv::Mesh;
using orv::sptr;
using orv::Vector2;
using orv::Vector3;
using orv::Vector4;
using orv::Vertex;
using orv::VertexStructure;
using orv::test::FakeMeshBuffers;
using orv::test::MeshTest;
using orv::test::NewBytes;
using orv::test::NewIndices;

// A quiet NaN, which never compares equal to itself as a float, though two copies of it have the
// same bytes.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A quad of four default-layout vertices, two triangles.
std::vector<Vertex> QuadVertices() {
    // The third normal points along -z, which lets tests check that per-vertex reads pick the
    // right vertex. Every z is 0, so the quad is flat.
    return {{{-1, 1, 0}, {0, 1}, {0, 0, 1}},
            {{1, 1, 0}, {1, 1}, {0, 0, 1}},
            {{1, -1, 0}, {1, 0}, {0, 0, -1}},
            {{-1, -1, 0}, {0, 0}, {1, 0, 0}}};
}
// Two triangles that share vertices 0 and 2.
const std::vector<uint32_t> kQuadIndices = {0, 1, 2, 0, 2, 3};

// A mesh of QuadVertices with stride `stride` bytes per vertex (the first 32 as a Vertex).
sptr<Mesh*> QuadMesh(uint16_t stride = 32, const std::vector<uint32_t>& indices = kQuadIndices) {
    // Each vertex keeps its first min(stride, 32) bytes. A stride of 24 keeps the position, the uv
    // and normal.x; a stride of 8 keeps only position x and y; a stride above 32 leaves zeroed
    // padding.
    std::vector<uint8_t> bytes(4 * size_t(stride));
    const std::vector<Vertex> vertices = QuadVertices();
    for (size_t v = 0; v < 4; ++v) std::memcpy(&bytes[v * stride], &vertices[v], std::min<size_t>(stride, 32));
    sptr<Mesh*> mesh(new Mesh());
    // The NewBytes and NewIndices arrays go to the mesh through the Set calls and are not freed
    // here.
    mesh->SetVertices(NewBytes(bytes), 4, stride, nullptr);
    mesh->SetIndices(NewIndices(indices), uint32_t(indices.size()));
    return mesh;
}

// An absolute tolerance of 1e-6 on each component.
bool Near(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f;
}

// ---- Filling, flags, upload -------------------------------------------------------------------

TEST_F(MeshTest, ANewMeshIsEmptyAndApplyingItCreatesNoBuffer) {
    // A default mesh reports the default layout, a stride of 0 and the kEmpty flag. It keeps its
    // data and has sphere bounds.
    Mesh mesh;
    EXPECT_TRUE(mesh.IsEmpty());
    EXPECT_EQ(mesh.flags, Mesh::kEmpty);
    EXPECT_EQ(mesh.structure, orv::defaultVertexStructure);
    EXPECT_EQ(mesh.stride, 0);
    EXPECT_TRUE(mesh.KeepsMeshData());
    EXPECT_TRUE(mesh.dataPresent);
    EXPECT_EQ(mesh.GetBounds().kind, orv::Bounds::kSphere);
    mesh.Apply(true);
    EXPECT_TRUE(mesh.IsEmpty());
    EXPECT_TRUE(mesh.vertexBuffer.IsNull());
    EXPECT_TRUE(mesh.indexBuffer.IsNull());
    // FakeMeshBuffers::log records each faked buffer call; applying an empty mesh records none.
    EXPECT_TRUE(FakeMeshBuffers::log.empty());
}

TEST_F(MeshTest, FillingSetsCountsAndChangedFlagsAndApplyUploadsOnlyWhatChanged) {
    Mesh mesh;
    mesh.SetVertices(nullptr, 5, 32, nullptr);  // a null array ignores the count
    EXPECT_EQ(mesh.vertexCount, 0u);
    // Even the ignored call marks the vertices as changed.
    EXPECT_TRUE(mesh.VerticesChanged());

    const std::vector<Vertex> vertices = QuadVertices();
    mesh.CopyVertices(vertices.data(), 4);
    mesh.Apply(false);  // 4 vertices, no indices: vertex buffer only, still empty
    // In these logs 0 marks the vertex buffer and 1 the index buffer; 128 is 4 × 32 bytes.
    EXPECT_EQ(FakeMeshBuffers::log, (std::vector<std::string>{"create 0 128", "write 128"}));
    EXPECT_TRUE(mesh.IsEmpty());
    EXPECT_FALSE(mesh.VerticesChanged());
    EXPECT_EQ(mesh.uploadedVertexCount, 4u);

    FakeMeshBuffers::log.clear();
    mesh.CopyIndices(kQuadIndices.data(), 6);
    // 24 bytes is 6 indices × 4.
    mesh.Apply(false);  // only the index buffer is built
    EXPECT_EQ(FakeMeshBuffers::log, (std::vector<std::string>{"create 1 24", "write 24"}));
    EXPECT_FALSE(mesh.IsEmpty());
    EXPECT_EQ(mesh.uploadedIndexCount, 6u);

    FakeMeshBuffers::log.clear();
    // MoveIndices takes the array and nulls the caller's pointer.
    uint32_t* moved = NewIndices({2, 1, 0});
    mesh.MoveIndices(moved, 3);
    EXPECT_EQ(moved, nullptr);
    mesh.Apply(false);  // the old index buffer goes first
    // 12 bytes is 3 indices × 4.
    EXPECT_EQ(FakeMeshBuffers::log, (std::vector<std::string>{"free", "create 1 12", "write 12"}));
    EXPECT_EQ(mesh.GetIndices(), (std::vector<uint32_t>{2, 1, 0}));

    FakeMeshBuffers::log.clear();
    mesh.Clear();
    // Clear frees the vertex and index buffers, then zeroes both counts.
    EXPECT_EQ(FakeMeshBuffers::log, (std::vector<std::string>{"free", "free"}));
    EXPECT_TRUE(mesh.IsEmpty());
    EXPECT_EQ(mesh.vertexCount + mesh.indexCount, 0u);
}

TEST_F(MeshTest, CustomVerticesSetTheLayoutAndTheCustomFlag) {
    // 28 bytes is a 12-byte position plus a 16-byte colour.
    const VertexStructure lines(28, {orv::POSITION_0, orv::COLOR_0});
    // 2 vertices × 7 floats, 56 bytes.
    const std::vector<float> data(2 * 7, 1.0f);
    Mesh mesh;
    mesh.CopyCustomVertices(reinterpret_cast<const uint8_t*>(data.data()), 2, &lines);
    EXPECT_TRUE(mesh.GetCustomFlag());
    EXPECT_TRUE(mesh.HasCustomStructure());
    EXPECT_NE(mesh.structure, &lines);  // a copy of its own
    EXPECT_EQ(*mesh.structure, lines);
    EXPECT_EQ(mesh.stride, 28);
    // Passing the mesh's own structure pointer must survive the mesh replacing its layout copy.
    mesh.CopyCustomVertices(reinterpret_cast<const uint8_t*>(data.data()), 2, mesh.structure);  // its own layout
    EXPECT_EQ(*mesh.structure, lines);

    mesh.CopyCustomVertices(nullptr, 0, &lines);  // back to an empty default layout
    EXPECT_FALSE(mesh.GetCustomFlag());
    EXPECT_FALSE(mesh.HasCustomStructure());
    EXPECT_EQ(mesh.vertexCount, 0u);

    mesh.CopyCustomVertices(reinterpret_cast<const uint8_t*>(data.data()), 1, nullptr);  // default: no flag
    EXPECT_FALSE(mesh.GetCustomFlag());
    // The Copy call with a nullptr layout set no flag, but handing over data with the default
    // layout through Set does set it.
    mesh.SetCustomVertices(NewBytes(data), 1, orv::defaultVertexStructure);  // taken over: flag set
    EXPECT_TRUE(mesh.GetCustomFlag());
    // After being forced non-empty, null data with no count makes the mesh empty again.
    mesh.SetEmpty(false);
    mesh.SetCustomVertices(nullptr, 0, &lines);
    EXPECT_TRUE(mesh.IsEmpty());
}

// Each call ends the program the way an uncaught fatal error does, with its text.
TEST_F(MeshTest, ProgrammingErrorsAreFatal) {
    // The threadsafe style re-runs the test binary for each death assertion, so each case starts
    // in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* text;
        std::function<void()> call;
    } cases[] = {
        {"Vertices count of 0 not acceptable.", [] { Mesh().SetVertices(new uint8_t[32], 0, 32, nullptr); }},
        {"Indices count of 0 not acceptable.", [] { Mesh().SetIndices(new uint32_t[3], 0); }},
        {"Vertices count of 0 while vertex data is not nullptr not acceptable.",
         [] {
             uint8_t bytes[12] = {};
             Mesh().CopyCustomVertices(bytes, 0, nullptr);
         }},
        {"tried to Mesh.GetVertices\\(\\) customVert -> defVert",
         [] {
             const VertexStructure lines(28, {orv::POSITION_0, orv::COLOR_0});
             uint8_t bytes[28] = {};
             Mesh mesh;
             mesh.CopyCustomVertices(bytes, 1, &lines);
             // Reading a custom layout back as default Vertex values is fatal.
             mesh.GetVertices();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Inside a noexcept lambda, an exception that escapes calls std::terminate, so a thrown
        // error also ends the process and the message can be matched.
        EXPECT_DEATH([&]() noexcept { c.call(); }(), c.text);
    }
}

// ---- Keeping data -------------------------------------------------------------------------------

TEST_F(MeshTest, WithoutKeptDataTheCountsStayAndEveryReaderRefusesWithItsMessage) {
    sptr<Mesh*> mesh = QuadMesh();
    mesh->SetKeepMeshData(false);
    // With keeping off, Apply uploads the data and then drops the CPU arrays, but the counts stay.
    mesh->Apply(true);
    EXPECT_FALSE(mesh->dataPresent);
    EXPECT_TRUE(mesh->vertices.IsNull());
    EXPECT_EQ(mesh->vertexCount, 4u);
    EXPECT_EQ(mesh->indexCount, 6u);
    EXPECT_FALSE(mesh->IsEmpty());  // it still draws

    const Mesh& m = *mesh;
    const struct {
        const char* text;
        std::function<size_t()> call;  // the size of the result
    } cases[] = {
        {"Could not retrieve Vertex Data Array from mesh. not stored in system memory.",
         [&] { return m.GetVertices().size(); }},
        {"Could not retrieve Vertex Data Array from mesh. not stored in system memory.",
         [&] { return m.GetIndices().size(); }},
        {"Could not GetPositions from mesh that doesn't keep data in system memory.",
         [&] { return m.GetPositions(true, 0).size(); }},
        {"Could not GetUvs from mesh that doesn't keep data in system memory.", [&] { return m.GetUvs(true, 0).size(); }},
        {"Could not GetNormals from mesh that doesn't keep data in system memory.",
         [&] { return m.GetNormals(false, 0).size(); }},
        {"Cannot extract vertex attribute.  Mesh doesn't keep data in system memory.",
         [&] { return m.ExtractUvs(0).size(); }},
        {"Could not Mesh::ToVertexStructure, target mesh does not keep data in system memory.",
         [&] { return size_t(m.ToVertexStructure(nullptr) ? 1 : 0); }},
        {"Could not calculate bounds on mesh that doesn't keep data in system memory.  Call this before Mesh.Apply()",
         [&] {
             // CalculateBounds returns nothing, so only its message is checked.
             mesh->CalculateBounds();
             return size_t(0);
         }},
        {"Could not use copy constructor with mesh that doesn't keep mesh data in system memory.",
         [&] {
             // The copy constructor refuses and builds an empty mesh.
             Mesh copy(m, true);
             EXPECT_TRUE(copy.IsEmpty());
             return size_t(copy.vertexCount);
         }},
        {"Could not use operator= with mesh that doesn't keep data in system memory.",
         [&] {
             sptr<Mesh*> target = QuadMesh();
             *target = m;
             EXPECT_TRUE(target->IsEmpty());
             EXPECT_TRUE(target->vertices.IsNull());
             return size_t(target->indices ? 1 : 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Errors are cleared for each case so LastError reflects only that call.
        ClearErrors();
        EXPECT_EQ(c.call(), 0u);
        EXPECT_EQ(LastError(), c.text);
    }
    // Keeping data again does not bring the dropped arrays back.
    mesh->SetKeepMeshData(true);
    // The arrays are still null, so the readers return empty results.
    EXPECT_TRUE(mesh->GetPositions(true, 0).empty());
    EXPECT_TRUE(mesh->ExtractPositions(0).empty());
}

// ---- Copies --------------------------------------------------------------------------------------

TEST_F(MeshTest, CopiesOwnTheirArraysAndLayoutAndKeepOrRecomputeTheBounds) {
    // 40 bytes of layout for 12 + 12 + 8 bytes of attributes, leaving 8 trailing bytes of padding.
    const VertexStructure padded(40, {orv::POSITION_0, orv::NORMAL_0, orv::UV_0});
    std::vector<uint8_t> bytes(3 * 40, 0);
    for (int v = 0; v < 3; ++v) {
        // The positions are (0,0,0), (1,2,0) and (2,4,0). Their box spans (0,0,0) to (2,4,0), with
        // centre (1,2,0) and radius √(1² + 2²) = √5.
        const Vector3 p(float(v), float(2 * v), 0);
        std::memcpy(&bytes[size_t(v) * 40], &p, sizeof p);
    }
    Mesh source;
    source.CopyCustomVertices(bytes.data(), 3, &padded);
    // Only the first triangle's three indices are copied.
    source.CopyIndices(kQuadIndices.data(), 3);
    // No bounds of these positions give a radius of 99, so seeing 99 in the copy proves the bounds
    // were copied, not recomputed.
    source.GetBounds().radius = 99;  // what a copy takes as it stands

    for (bool apply : {false, true}) {
        SCOPED_TRACE(apply);
        FakeMeshBuffers::log.clear();
        Mesh copy(source, apply);
        EXPECT_NE(copy.vertices.Get(), source.vertices.Get());
        EXPECT_EQ(std::memcmp(copy.vertices.Get(), source.vertices.Get(), bytes.size()), 0);
        EXPECT_NE(copy.structure, source.structure);
        EXPECT_EQ(*copy.structure, padded);
        // The copy keeps the custom layout but not the custom flag.
        EXPECT_FALSE(copy.GetCustomFlag());  // the copy does not carry the flag
        EXPECT_TRUE(copy.HasCustomStructure());
        EXPECT_EQ(copy.stride, 40);
        EXPECT_EQ(copy.GetBounds().radius, 99);
        EXPECT_EQ(copy.GetIndices(), (std::vector<uint32_t>{0, 1, 2}));
        // An applied copy logs a create and a write for each of its two buffers.
        EXPECT_EQ(FakeMeshBuffers::log.size(), apply ? 4u : 0u);
        EXPECT_EQ(copy.IsEmpty(), false);
    }

    sptr<Mesh*> target = QuadMesh();
    *target = source;  // applied with bounds: (0,0,0)..(2,4,0)
    EXPECT_EQ(*target->structure, padded);
    EXPECT_EQ(target->vertexCount, 3u);
    // Unlike the copy constructor, assignment recomputes the bounds, so the 99 radius is gone.
    EXPECT_TRUE(Near(target->GetBounds().size, Vector3(2, 4, 0)));
    EXPECT_TRUE(Near(target->GetBounds().centre, Vector3(1, 2, 0)));
    // Half the box diagonal: √(2² + 4²) / 2 = √5.
    EXPECT_FLOAT_EQ(target->GetBounds().radius, std::sqrt(5.0f));

    Mesh withoutIndices;
    withoutIndices.CopyVertices(QuadVertices().data(), 4);
    *target = withoutIndices;  // a source without indices leaves none behind
    EXPECT_EQ(target->indexCount, 0u);
    // With no indices the target counts as empty, and it is back on the default layout.
    EXPECT_TRUE(target->IsEmpty());
    EXPECT_FALSE(target->HasCustomStructure());
}

// ---- Built-in meshes ----------------------------------------------------------------------------

TEST_F(MeshTest, BuiltInQuadAndCubeHoldTheirTablesAndBounds) {
    // Init builds the shared built-in meshes; Shutdown at the end destroys them.
    Mesh::Init();
    const struct {
        const char* label;
        sptr<Mesh*> mesh;
        std::vector<Vector3> positions;
        std::vector<Vector2> uvs;
        std::vector<uint32_t> indices;
        Vector3 size;
        // The quad spans ±0.5 in x and y, so its radius is √(0.25 + 0.25) = √0.5. The cube spans
        // ±0.5 on all three axes, so its radius is √0.75.
        float radius;
    } cases[] = {
        {"quad",
         Mesh::GetQuad(),
         {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}},
         {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
         {3, 1, 0, 2, 1, 3},
         {1, 1, 0},
         std::sqrt(0.5f)},
        {"cube",
         Mesh::GetCube(),
         {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f},
          {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
          {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}},
         {{1, 1}, {0, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {1, 0}, {0, 0}, {1, 1}, {0, 1}},
         {3, 0, 1, 3, 2, 0, 2, 6, 0, 6, 4, 0, 3, 1, 5, 7, 3, 5, 8, 1, 0, 8, 9, 1, 2, 3, 10, 10, 3, 11, 6, 5, 4, 7, 5, 6},
         {1, 1, 1},
         std::sqrt(0.75f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Stops this case if Init left the built-in handle empty.
        ASSERT_TRUE(c.mesh);
        const std::vector<Vertex> vertices = c.mesh->GetVertices();
        ASSERT_EQ(vertices.size(), c.positions.size());
        for (size_t v = 0; v < vertices.size(); ++v) {
            EXPECT_TRUE(Near(vertices[v].position, c.positions[v])) << v;
            EXPECT_EQ(vertices[v].uv.x, c.uvs[v].x) << v;
            EXPECT_EQ(vertices[v].uv.y, c.uvs[v].y) << v;
            // Every built-in vertex, the cube's included, is expected to carry the normal (0,0,1).
            EXPECT_TRUE(Near(vertices[v].normal, Vector3(0, 0, 1))) << v;
        }
        EXPECT_EQ(c.mesh->GetIndices(), c.indices);
        EXPECT_EQ(c.mesh->stride, 32);
        EXPECT_FALSE(c.mesh->IsEmpty());
        EXPECT_FALSE(c.mesh->vertexBuffer.IsNull());
        EXPECT_TRUE(Near(c.mesh->GetBounds().size, c.size));
        EXPECT_TRUE(Near(c.mesh->GetBounds().centre, Vector3()));
        EXPECT_FLOAT_EQ(c.mesh->GetBounds().radius, c.radius);
        EXPECT_EQ(c.mesh->GetBounds().kind, orv::Bounds::kSphere);
    }
    Mesh::Shutdown();
}

TEST_F(MeshTest, CreateQuadCopiesTheQuadWhileGetQuadSharesItAndShutdownEmptiesTheHandles) {
    Mesh::Init();
    sptr<Mesh*> shared = Mesh::GetQuad();
    // GetQuad hands out the same shared mesh each time.
    EXPECT_EQ(shared.Get(), Mesh::GetQuad().Get());
    sptr<Mesh*> copy = Mesh::CreateQuad(true);
    ASSERT_NE(copy.Get(), shared.Get());
    EXPECT_FALSE(copy->vertexBuffer.IsNull());
    // The copy has a vertex buffer of its own, with the same vertex bytes.
    EXPECT_NE(copy->vertexBuffer, shared->vertexBuffer);
    EXPECT_EQ(std::memcmp(copy->vertices.Get(), shared->vertices.Get(), 4 * 32), 0);
    EXPECT_FLOAT_EQ(copy->GetBounds().radius, std::sqrt(0.5f));

    reinterpret_cast<Vertex*>(copy->vertices.Get())[0].position.x = 7;  // the built-in quad stays
    EXPECT_EQ(Mesh::GetQuad()->GetVertices()[0].position.x, -0.5f);
    // CreateQuad(false) builds the copy without applying it, so no buffer exists.
    EXPECT_TRUE(Mesh::CreateQuad(false)->vertexBuffer.IsNull());

    Mesh::Shutdown();
    EXPECT_TRUE(Mesh::GetQuad().IsNull());
    EXPECT_TRUE(Mesh::GetCube().IsNull());
    EXPECT_TRUE(shared.IsNull());  // destroyed although shared
    EXPECT_TRUE(copy);             // copies are their own
}

// ---- Attribute read-back and conversion ---------------------------------------------------------

TEST_F(MeshTest, AttributesReadPerVertexOrPerIndex) {
    sptr<Mesh*> mesh = QuadMesh();
    const std::vector<Vertex> vertices = QuadVertices();

    // Extract calls read one value per vertex in array order, while Get calls with perVertex false
    // read one value per index.
    const std::vector<Vector2> uvs = mesh->ExtractUvs(0);
    ASSERT_EQ(uvs.size(), 4u);
    for (size_t v = 0; v < 4; ++v) EXPECT_EQ(uvs[v].x, vertices[v].uv.x) << v;
    EXPECT_TRUE(mesh->ExtractColors(0).empty());  // the custom flag is clear
    EXPECT_TRUE(mesh->ExtractUvs(1).empty());     // no second channel
    EXPECT_EQ(mesh->ExtractPositions(0).size(), 4u);
    // Vertex 2 is the quad vertex whose normal points along -z.
    EXPECT_EQ(mesh->ExtractNormals(0)[2].z, -1.0f);

    const std::vector<Vector3> normals = mesh->GetNormals(false, 0);
    ASSERT_EQ(normals.size(), 6u);
    // Entry k holds the normal of vertex kQuadIndices[k].
    for (size_t k = 0; k < 6; ++k) EXPECT_TRUE(Near(normals[k], vertices[kQuadIndices[k]].normal)) << k;
    EXPECT_EQ(mesh->GetNormals(true, 0).size(), 4u);
    const std::vector<Vector3> positions = mesh->GetPositions(false, 0);
    ASSERT_EQ(positions.size(), 6u);
    // The last index is 3, so the sixth position is vertex 3's.
    EXPECT_TRUE(Near(positions[5], vertices[3].position));
    EXPECT_EQ(mesh->GetUvs(true, 12).size(), 4u);  // a channel past 9 means 0

    // Colours of a custom layout.
    const VertexStructure coloured(28, {orv::POSITION_0, orv::COLOR_0});
    // Each vertex is 7 floats: a position xyz, then a colour rgba.
    const std::vector<float> data = {0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 1, 1, 1, 0.5f, 0.6f, 0.7f, 0.8f};
    Mesh lines;
    lines.CopyCustomVertices(reinterpret_cast<const uint8_t*>(data.data()), 2, &coloured);
    const std::vector<Vector4> colours = lines.ExtractColors(0);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[1], Vector4(0.5f, 0.6f, 0.7f, 0.8f));
}

TEST_F(MeshTest, ConversionUnindexesTheTrianglesAndZeroesMissingAttributes) {
    sptr<Mesh*> mesh = QuadMesh();
    const VertexStructure target(28, {orv::POSITION_0, orv::COLOR_0});
    // Converting unindexes the triangles: the 6 indices become 6 vertices, numbered 0 to 5 in
    // order, with vertex n taken from vertex kQuadIndices[n].
    sptr<Mesh*> converted = mesh->ToVertexStructure(&target);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->vertexCount, 6u);
    EXPECT_EQ(converted->GetIndices(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(converted->GetCustomFlag());
    EXPECT_EQ(*converted->structure, target);
    EXPECT_EQ(converted->stride, 28);
    EXPECT_TRUE(converted->IndicesChanged());
    EXPECT_TRUE(converted->vertexBuffer.IsNull());  // not applied
    const std::vector<Vertex> vertices = QuadVertices();
    const auto* out = reinterpret_cast<const float*>(converted->vertices.Get());
    // Position floats sit at n × 7. The four colour floats are zero because the default layout has
    // no colour.
    for (size_t n = 0; n < 6; ++n) {
        const Vector3& p = vertices[kQuadIndices[n]].position;
        EXPECT_EQ(out[n * 7 + 0], p.x) << n;
        EXPECT_EQ(out[n * 7 + 1], p.y) << n;
        for (size_t c = 3; c < 7; ++c) EXPECT_EQ(out[n * 7 + c], 0.0f) << n;
    }
    // This message is expected in LastError even though the conversion succeeded.
    EXPECT_EQ(LastError(), "Mesh::ToVertexStructure() is currently very unsafe due to VertexStructure.Stride() being "
                           "untrustworthy because padding exists");

    // A target declaring more bytes than its attributes take: the upload reads whole strides,
    // all inside the converted array.
    const VertexStructure padded(40, {orv::POSITION_0, orv::COLOR_0});
    sptr<Mesh*> spacious = mesh->ToVertexStructure(&padded);
    ASSERT_TRUE(spacious);
    EXPECT_EQ(spacious->stride, 40);
    spacious->Apply(false);
    // written holds the last write: 6 indices × 4 = 24 bytes.
    EXPECT_EQ(FakeMeshBuffers::written.size(), 24u);  // the index buffer's write came last
    EXPECT_EQ(FakeMeshBuffers::log[0], "create 0 240");

    // The same layout: an applied copy. No triangles: the layout only.
    sptr<Mesh*> same = mesh->ToVertexStructure(nullptr);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->vertexCount, 4u);
    EXPECT_FALSE(same->vertexBuffer.IsNull());
    Mesh none;
    // An empty source still yields a mesh carrying the target layout and stride.
    sptr<Mesh*> layoutOnly = none.ToVertexStructure(&target);
    ASSERT_TRUE(layoutOnly);
    EXPECT_EQ(*layoutOnly->structure, target);
    EXPECT_EQ(layoutOnly->stride, 28);
    EXPECT_EQ(layoutOnly->vertexCount, 0u);
}

// ---- Welding --------------------------------------------------------------------------------------

struct Welded {
    // The welded vertex bytes, outputVertexCount × stride long.
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
    uint32_t vertexCount = 0;
};

// Runs CalcIndices and copies its new[] output arrays into vectors before freeing them. A nullptr
// layout means the default 32-byte stride.
Welded Weld(const void* bytes, uint32_t count, const VertexStructure* layout, const std::vector<uint32_t>* indices = nullptr) {
    uint8_t* outVertices = nullptr;
    uint32_t* outIndices = nullptr;
    uint32_t outVertexCount = 0, outIndexCount = 0;
    Mesh::CalcIndices(static_cast<const uint8_t*>(bytes), count, indices ? indices->data() : nullptr,
                      indices ? uint32_t(indices->size()) : 0, layout, outVertices, outVertexCount, outIndices,
                      outIndexCount);
    Welded w;
    w.vertexCount = outVertexCount;
    const uint32_t stride = orv::StructureOrDefault(layout).stride;
    // The product is taken as 64-bit so count × stride cannot wrap.
    if (outVertices) w.vertices.assign(outVertices, outVertices + uint64_t(outVertexCount) * stride);
    if (outIndices) w.indices.assign(outIndices, outIndices + outIndexCount);
    delete[] outVertices;
    delete[] outIndices;
    return w;
}

TEST_F(MeshTest, WeldingJoinsOnlyVerticesEqualInEveryByte) {
    std::vector<Vertex> quad = QuadVertices();
    // Giving every vertex the same normal makes repeated vertices equal byte for byte.
    for (Vertex& v : quad) v.normal = Vector3(0, 0, 1);
    // 6 unindexed vertices with quad[0] and quad[2] repeated, which weld to 4 vertices indexed 0,
    // 1, 2, 0, 2, 3.
    const std::vector<Vertex> triangles = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    Welded w = Weld(triangles.data(), 6, nullptr);
    EXPECT_EQ(w.vertexCount, 4u);
    EXPECT_EQ(w.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(std::memcmp(w.vertices.data(), quad.data(), 4 * 32), 0);

    std::vector<Vertex> differing = triangles;
    differing[3].normal.z = -1;  // same position, another normal
    differing[4].uv.x += 0.5f;   // same position, another uv
    // No vertex matches another in every byte, so none are joined.
    EXPECT_EQ(Weld(differing.data(), 6, nullptr).vertexCount, 6u);

    // With an index array: one output index per index.
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5, 0};
    // Input indices 3, 4 and 5 name copies of quad[0], quad[2] and quad[3], so they map to 0, 2
    // and 3.
    w = Weld(triangles.data(), 6, nullptr, &indices);
    EXPECT_EQ(w.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0}));

    // POSITION_0 second: positions are read after the leading attribute. Read from byte 0
    // they would hold the uv's NaN, and such vertices are never joined.
    const VertexStructure layout(20, {orv::UV_0, orv::POSITION_0});
    // 5 floats per vertex: a uv, then a position. Vertex 2 repeats vertex 0 byte for byte, NaN
    // included, and joins it. Vertex 1 shares vertex 0's position but not its uv, so it stays
    // separate. Vertex 3 becomes 2.
    const std::vector<float> data = {kNan, 0, 1, 2, 3,  9, 9, 1, 2, 3,  kNan, 0, 1, 2, 3,  0, 0, 4, 5, 6};
    w = Weld(data.data(), 4, &layout);
    EXPECT_EQ(w.indices, (std::vector<uint32_t>{0, 1, 0, 2}));

    // No input, no output arrays.
    w = Weld(nullptr, 0, nullptr);
    EXPECT_EQ(w.vertexCount, 0u);
    EXPECT_TRUE(w.indices.empty());

    // Non-finite positions have no place in the octree: each stays a vertex of its own.
    std::vector<Vertex> odd = {quad[0], quad[0], quad[0]};
    // Vertices 0 and 1 carry the same NaN bytes yet stay apart, and no error is reported.
    odd[0].position.x = odd[1].position.x = kNan;
    ClearErrors();
    w = Weld(odd.data(), 3, nullptr);
    EXPECT_EQ(w.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(LastError(), "");
}

// ---- Refusals ---------------------------------------------------------------------------------------

TEST_F(MeshTest, ReadsThatWouldLeaveTheArraysAreRefusedWithAnErrorAndAnEmptyResult) {
    // Index 4 is one past the last vertex of four, 0 to 3.
    const std::vector<uint32_t> pastCount = {0, 1, 4};  // vertex 4 of 4
    // 24 bytes is less than the default 32-byte Vertex.
    sptr<Mesh*> shortStride = QuadMesh(24);             // default layout, 24-byte vertices
    sptr<Mesh*> badIndex = QuadMesh(32, pastCount);
    // 8 bytes holds only position x and y, but a position needs 12.
    sptr<Mesh*> tiny = QuadMesh(8);

    // Positions at byte 0 of an 8-byte layout, but 12 bytes long.
    const VertexStructure eight(8, {orv::POSITION_0});
    sptr<Mesh*> narrow(new Mesh());
    // 32 zero bytes, 4 vertices of 8.
    narrow->CopyCustomVertices(std::vector<uint8_t>(32).data(), 4, &eight);
    narrow->CopyIndices(kQuadIndices.data(), 6);

    const struct {
        const char* label;
        std::function<size_t()> call;
        std::string error;
    } cases[] = {
        {"GetVertices of a stride not 32", [&] { return shortStride->GetVertices().size(); },
         "Could not retrieve Vertex Data Array from mesh: its stride is 24 bytes, not 32."},
        {"GetUvs past the stride", [&] { return shortStride->GetUvs(true, 0).size(); },
         "Mesh::GetUvs(): the vertex layout reads 32 bytes per vertex, past the mesh's 24-byte stride."},
        {"GetNormals past the stride", [&] { return shortStride->GetNormals(false, 0).size(); },
         "Mesh::GetNormals(): the vertex layout reads 32 bytes per vertex, past the mesh's 24-byte stride."},
        {"GetPositions past a tiny stride", [&] { return tiny->GetPositions(true, 0).size(); },
         "Mesh::GetPositions(): the vertex layout reads 12 bytes per vertex, past the mesh's 8-byte stride."},
        {"GetNormals of an index past the count", [&] { return badIndex->GetNormals(false, 0).size(); },
         "Mesh::GetNormals(): index 2 names vertex 4, but the mesh has 4 vertices."},
        {"GetPositions of an index past the count", [&] { return badIndex->GetPositions(false, 0).size(); },
         "Mesh::GetPositions(): index 2 names vertex 4, but the mesh has 4 vertices."},
        {"GetUvs of an index past the count", [&] { return badIndex->GetUvs(false, 0).size(); },
         "Mesh::GetUvs(): index 2 names vertex 4, but the mesh has 4 vertices."},
        {"ToVertexStructure past the stride",
         [&] { return size_t(shortStride->ToVertexStructure(&orv::wideVertexStructure) ? 1 : 0); },
         "Mesh::ToVertexStructure(): the vertex layout reads 32 bytes per vertex, past the mesh's 24-byte stride."},
        {"ToVertexStructure of an index past the count",
         [&] { return size_t(badIndex->ToVertexStructure(&orv::wideVertexStructure) ? 1 : 0); },
         "Mesh::ToVertexStructure(): index 2 names vertex 4, but the mesh has 4 vertices."},
        {"ExtractPositions past the stride", [&] { return narrow->ExtractPositions(0).size(); },
         "vertex structure stride error.  quitting to avoid buffer overflow."},
        {"CalculateBounds past the stride",
         [&] {
             // A radius of 5 marks the bounds; a refused calculation leaves it, so the case yields
             // 0.
             narrow->GetBounds().radius = 5;
             narrow->CalculateBounds();
             return size_t(narrow->GetBounds().radius != 5);
         },
         "Couldn't calculate bounds: POSITION_0 at byte 0 ends past the 8-byte vertex stride."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ClearErrors();
        EXPECT_EQ(c.call(), 0u);
        EXPECT_EQ(LastError(), c.error);
    }
}

TEST_F(MeshTest, RefusedWeldsLeaveTheOutputsUntouched) {
    const std::vector<Vertex> quad = QuadVertices();
    // A lone VEC2 is 8 bytes and there is no POSITION_0, so the stride is below the 12 bytes a
    // position needs.
    const VertexStructure noPosition(8, {orv::VEC2});
    // The position starts at byte 8 and would end at byte 20, past the 16-byte stride.
    const VertexStructure positionPastStride(16, {orv::VEC2, orv::POSITION_0});
    const std::vector<uint32_t> pastCount = {0, 1, 4};
    const struct {
        const char* label;
        const VertexStructure* layout;
        const std::vector<uint32_t>* indices;
        std::string error;
    } cases[] = {
        {"no POSITION_0 and a stride below 12", &noPosition, nullptr,
         "Mesh::CalcIndices() requires the vertex structure stride to be at least 12 bytes."},
        {"POSITION_0 past the stride", &positionPastStride, nullptr,
         "Mesh::CalcIndices(): POSITION_0 at byte 8 ends past the 16-byte vertex stride."},
        {"an index past the count", nullptr, &pastCount,
         "Mesh::CalcIndices(): index 2 names vertex 4, but there are 4 vertices."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ClearErrors();
        // The outputs start out pointing at locals, with counts of 77 and 88, so any write by a
        // refused call would show.
        uint8_t untouchedBytes = 0;
        uint32_t untouchedIndex = 0;
        uint8_t* outVertices = &untouchedBytes;
        uint32_t* outIndices = &untouchedIndex;
        uint32_t outVertexCount = 77, outIndexCount = 88;
        Mesh::CalcIndices(reinterpret_cast<const uint8_t*>(quad.data()), 4, c.indices ? c.indices->data() : nullptr,
                          c.indices ? uint32_t(c.indices->size()) : 0, c.layout, outVertices, outVertexCount,
                          outIndices, outIndexCount);
        EXPECT_EQ(outVertices, &untouchedBytes);
        EXPECT_EQ(outIndices, &untouchedIndex);
        EXPECT_EQ(outVertexCount, 77u);
        EXPECT_EQ(outIndexCount, 88u);
        EXPECT_EQ(LastError(), c.error);
    }
}

}  // namespace
