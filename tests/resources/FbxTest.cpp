// The FBX reader: files exported by assimp from OBJ models we wrote, and files from the test
// writer for what the exporter does not make. Per-corner values are checked against expected
// tables and against assimp's own import of the same bytes.
#include <functional>

#include "AssimpReference.h"
#include "FbxTestWriter.h"
#include "PackTestSupport.h"
#include "render/Mesh.h"
#include "resources/fbx/FbxImport.h"

namespace orv::test {
namespace {

ModelData Import(const std::string& bytes, bool weld = false) {
    return Fbx::Import(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), weld);
}

std::string Fixture(const std::string& name) { return ReadFile(fs::path(ORV_FIXTURES_DIR) / "resources/fbx" / name); }

/// Our import of `ours` equals assimp's of `theirs` (the same model): one vertex per corner
/// with the same values, and our triangles are the fans of assimp's polygons.
void ExpectSameAsAssimp(const std::string& ours, const std::string& theirs) {
    const ModelData model = Import(ours);
    const std::vector<AssimpMesh> reference = ImportWithAssimp(theirs);
    ASSERT_EQ(model.meshCount, reference.size());
    for (uint32_t i = 0; i < model.meshCount; ++i) {
        SCOPED_TRACE("mesh " + std::to_string(i));
        EXPECT_EQ(VerticesOf(model.meshes[i]), reference[i].corners);
        EXPECT_EQ(IndicesOf(model.meshes[i]), FanOf(reference[i].polygons));
    }
}

void ExpectSameAsAssimp(const std::string& bytes) { ExpectSameAsAssimp(bytes, bytes); }

class FbxTest : public ResourceTest {};

TEST_F(FbxTest, ExportedFilesMatchAssimp) {
    // assimp 5.2 cannot read its own binary export back (a node's child list lacks its null
    // record), so both exports of a model are compared with assimp's import of the ASCII one.
    for (const char* model : {"quad_tri", "shapes"}) {
        const std::string ascii = Fixture(std::string(model) + "_ascii.fbx");
        const std::string binary = Fixture(std::string(model) + "_bin.fbx");
        ASSERT_FALSE(ascii.empty() || binary.empty());
        SCOPED_TRACE(std::string(model) + " ascii");
        ExpectSameAsAssimp(ascii);
        SCOPED_TRACE(std::string(model) + " binary");
        ExpectSameAsAssimp(binary, ascii);
    }
}

TEST_F(FbxTest, ExportedQuadAndTriangleGiveCornersAndFans) {
    for (const char* name : {"quad_tri_bin.fbx", "quad_tri_ascii.fbx"}) {
        SCOPED_TRACE(name);
        const ModelData model = Import(Fixture(name));
        ASSERT_EQ(model.meshCount, 1u);
        EXPECT_EQ(IndicesOf(model.meshes[0]), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
        const std::vector<TestVertex> corners = VerticesOf(model.meshes[0]);
        ASSERT_EQ(corners.size(), 7u);
        EXPECT_EQ(corners[2], (TestVertex{{1, 1, 0}, {0, 0, 1}, {1, 1}}));
        EXPECT_EQ(corners[5], (TestVertex{{2, 0.5f, 0.25f}, {0.6f, 0, 0.8f}, {0.5f, 0.75f}}));
    }
    const ModelData shapes = Import(Fixture("shapes_bin.fbx"));
    ASSERT_EQ(shapes.meshCount, 2u);
    EXPECT_EQ(shapes.meshes[0].vertexCount, 24u);  // six quads
    EXPECT_EQ(shapes.meshes[0].indexCount, 36u);
    EXPECT_EQ(IndicesOf(shapes.meshes[1]), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

// --- written files -------------------------------------------------------------------------

// Seven control points; a quad, a triangle and a pentagon: 12 corners in 3 polygons.
const std::vector<double> kPositions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, -1, 0, 0, -1, -1, 0};
const std::vector<int32_t> kPolygons = {0, 1, 2, -4, 1, 4, -3, 0, 5, 6, 4, -2};
const std::vector<size_t> kCornerPoint = {0, 1, 2, 3, 1, 4, 2, 0, 5, 6, 4, 1};
const std::vector<size_t> kCornerPolygon = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2};
const std::vector<uint32_t> kFans = {0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9, 7, 9, 10, 7, 10, 11};

/// `count` three-float values, value i = (i + 1, 10 * (i + 1), 0.5).
std::vector<double> Triples(size_t count) {
    std::vector<double> out;
    out.reserve(3 * count);
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), {double(i + 1), 10.0 * double(i + 1), 0.5});
    return out;
}

struct LayerCase {
    const char* label;
    fbxw::LayerSpec normals;
    /// The element expected for a corner (corner, control point, polygon), or -1 for zeros.
    std::function<int(size_t, size_t, size_t)> expected;
    /// assimp 5.2 gives the same values; it drops ByPolygon, AllSame, the "ByVertex" spelling
    /// and arrays whose length does not fit the mapping, with a log line.
    bool assimpReadsIt;
};

std::vector<LayerCase> LayerCases() {
    auto reversed = [](size_t n) {
        std::vector<int32_t> index(n);
        for (size_t i = 0; i < n; ++i) index[i] = static_cast<int32_t>(n - 1 - i);
        return index;
    };
    return {
        {"ByPolygonVertex Direct", {"ByPolygonVertex", "Direct", Triples(12), {}},
         [](size_t c, size_t, size_t) { return int(c); }, true},
        {"ByPolygonVertex IndexToDirect", {"ByPolygonVertex", "IndexToDirect", Triples(12), reversed(12)},
         [](size_t c, size_t, size_t) { return int(11 - c); }, true},
        {"ByVertice Direct", {"ByVertice", "Direct", Triples(7), {}},
         [](size_t, size_t p, size_t) { return int(p); }, true},
        {"ByVertex IndexToDirect", {"ByVertex", "IndexToDirect", Triples(7), reversed(7)},
         [](size_t, size_t p, size_t) { return int(6 - p); }, false},
        {"ByPolygon Direct", {"ByPolygon", "Direct", Triples(3), {}},
         [](size_t, size_t, size_t g) { return int(g); }, false},
        {"ByPolygon IndexToDirect", {"ByPolygon", "IndexToDirect", Triples(3), reversed(3)},
         [](size_t, size_t, size_t g) { return int(2 - g); }, false},
        {"AllSame Direct", {"AllSame", "Direct", Triples(1), {}}, [](size_t, size_t, size_t) { return 0; }, false},
        {"more normals than corners are cut", {"ByPolygonVertex", "Direct", Triples(15), {}},
         [](size_t c, size_t, size_t) { return int(c); }, false},
        {"fewer normals than corners leave zeros", {"ByPolygonVertex", "Direct", Triples(10), {}},
         [](size_t c, size_t, size_t) { return c < 10 ? int(c) : -1; }, false},
        {"indices out of range give zeros", {"ByPolygonVertex", "IndexToDirect", Triples(2), {0, 1, 2, -1, 1}},
         [](size_t c, size_t, size_t) { return c < 2 || c == 4 ? int(c == 4 ? 1 : c) : -1; }, false},
        {"unknown mapping is ignored", {"ByEdge", "Direct", Triples(12), {}},
         [](size_t, size_t, size_t) { return -1; }, true},
    };
}

/// The file's encodings: every one must give the same model.
std::vector<std::pair<std::string, std::string>> Encodings(const std::vector<fbxw::Node>& document) {
    return {{"binary 7400", fbxw::WriteBinary(document, {7400, false, false})},
            {"binary 7500", fbxw::WriteBinary(document, {7500, false, false})},
            {"binary 7500 zlib", fbxw::WriteBinary(document, {7500, true, false})},
            {"binary 7400 zlib", fbxw::WriteBinary(document, {7400, true, false})},
            {"ascii", fbxw::WriteAscii(document)}};
}

TEST_F(FbxTest, EveryLayerMappingInEveryEncoding) {
    // UVs by control point through an index, so both layers are resolved in every case.
    fbxw::LayerSpec uvs{"ByPolygonVertex", "IndexToDirect", {0.25, 0.75, 0.5, 1.0}, {}};
    for (size_t c = 0; c < 12; ++c) uvs.index.push_back(static_cast<int32_t>(c % 2));
    for (LayerCase& layerCase : LayerCases()) {
        fbxw::GeometrySpec geometry{"Mesh", kPositions, kPolygons, &layerCase.normals, &uvs};
        for (const auto& [encoding, bytes] : Encodings(fbxw::Document({geometry}))) {
            SCOPED_TRACE(std::string(layerCase.label) + ", " + encoding);
            const ModelData model = Import(bytes);
            ASSERT_EQ(model.meshCount, 1u);
            EXPECT_EQ(IndicesOf(model.meshes[0]), kFans);
            const std::vector<TestVertex> corners = VerticesOf(model.meshes[0]);
            ASSERT_EQ(corners.size(), 12u);
            for (size_t c = 0; c < 12; ++c) {
                TestVertex expected;
                const size_t point = kCornerPoint[c];
                for (int k = 0; k < 3; ++k) expected.position[k] = static_cast<float>(kPositions[point * 3 + k]);
                const int element = layerCase.expected(c, point, kCornerPolygon[c]);
                if (element >= 0)
                    for (int k = 0; k < 3; ++k)
                        expected.normal[k] = static_cast<float>(layerCase.normals.values[element * 3 + k]);
                expected.uv[0] = static_cast<float>(uvs.values[(c % 2) * 2]);
                expected.uv[1] = static_cast<float>(uvs.values[(c % 2) * 2 + 1]);
                EXPECT_EQ(corners[c], expected) << "corner " << c;
            }
            if (layerCase.assimpReadsIt) ExpectSameAsAssimp(bytes);
        }
    }
}

TEST_F(FbxTest, OnlyMeshGeometriesCountAndAMeshWithoutVerticesIsEmpty) {
    fbxw::GeometrySpec triangle{"Mesh", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}};
    fbxw::GeometrySpec shape{"Shape", kPositions, kPolygons};
    fbxw::GeometrySpec empty{"Mesh", {}, {}};
    for (const auto& [encoding, bytes] : Encodings(fbxw::Document({shape, triangle, empty, shape, triangle}))) {
        SCOPED_TRACE(encoding);
        const ModelData model = Import(bytes);
        ASSERT_EQ(model.meshCount, 3u);
        EXPECT_EQ(IndicesOf(model.meshes[0]), (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(model.meshes[1].vertexCount, 0u);
        EXPECT_EQ(model.meshes[1].indexCount, 0u);
        EXPECT_EQ(VerticesOf(model.meshes[2]), VerticesOf(model.meshes[0]));
        EXPECT_EQ(VerticesOf(model.meshes[0])[1], (TestVertex{{1, 0, 0}, {0, 0, 0}, {0, 0}}));
    }
}

TEST_F(FbxTest, RefusedFilesGiveOneErrorAndNoMeshes) {
    fbxw::GeometrySpec triangle{"Mesh", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}};
    const auto document = fbxw::Document({triangle});
    const std::string good = fbxw::WriteBinary(document, {7500, true, false});
    fbxw::GeometrySpec outside{"Mesh", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -4}};
    std::string badZlib = good;
    badZlib[badZlib.find("Vertices") + 8 + 13 + 4] ^= 0x55;  // inside the compressed stream
    struct Case {
        const char* label;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"big-endian", fbxw::WriteBinary(document, {7400, false, true}), "big-endian"},
        {"binary version 6100", fbxw::WriteBinary(document, {6100, false, false}), "older than 7.0"},
        {"ascii version 6100", fbxw::WriteAscii(fbxw::Document({triangle}, 6100)), "older than 7.0"},
        {"not an FBX file", "hello, world", "'Key:'"},
        {"empty", "", "not an FBX file"},
        {"cut short", good.substr(0, good.size() / 2), "run past"},
        {"header only", good.substr(0, 27), ""},
        {"damaged zlib array", badZlib, "does not inflate"},
        {"polygon past the vertices", fbxw::WriteBinary(fbxw::Document({outside})), "uses vertex 3 of 3"},
        {"unclosed ascii brace", "FBXHeaderExtension: {\nFBXVersion: 7400\n", "never closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t before = LoggedErrors().size();
        const ModelData model = Import(c.bytes);
        EXPECT_EQ(model.meshCount, 0u);
        const auto errors = LoggedErrors();
        if (std::string(c.label) == "header only") continue;  // a header with no nodes is a file without meshes
        ASSERT_EQ(errors.size(), std::min<size_t>(before + 1, 10));
        EXPECT_NE(errors.back().find("FBX: could not import the model"), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find(c.why), std::string::npos) << errors.back();
    }
}

TEST_F(FbxTest, WeldingSharesIdenticalCorners) {
    // A quad stored as two triangles: its two shared corners carry the same normal and uv (by
    // control point), so welding leaves four vertices. In the exported quad and triangle the
    // triangle's corners sit on the quad's but differ in normal: nothing is merged there.
    fbxw::LayerSpec normals{"ByVertice", "Direct", Triples(4), {}};
    fbxw::GeometrySpec quad{"Mesh", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, -3, 0, 2, -4}, &normals};
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<uint32_t> indices;
    };
    const Case cases[] = {
        {"shared corners", fbxw::WriteBinary(fbxw::Document({quad})), {0, 1, 2, 0, 2, 3}},
        {"equal positions, other normals", Fixture("quad_tri_bin.fbx"), {0, 1, 2, 0, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ModelData corners = Import(c.bytes);
        const ModelData welded = Import(c.bytes, true);
        ASSERT_EQ(welded.meshCount, 1u);
        EXPECT_EQ(IndicesOf(welded.meshes[0]), c.indices);
        // Exactly what the engine's welding gives for the unwelded corners.
        uint8_t* vertices = nullptr;
        uint32_t* indices = nullptr;
        uint32_t vertexCount = 0, indexCount = 0;
        const MeshData& mesh = corners.meshes[0];
        Mesh::CalcIndices(mesh.vertices.get(), mesh.vertexCount, mesh.indices.get(), mesh.indexCount, nullptr,
                          vertices, vertexCount, indices, indexCount);
        ModelData expected(1);
        expected.meshes[0].vertices.reset(vertices);
        expected.meshes[0].vertexCount = vertexCount;
        expected.meshes[0].indices.reset(indices);
        expected.meshes[0].indexCount = indexCount;
        ExpectSameModel(welded, expected);
        for (uint32_t i = 0; i < indexCount; ++i)  // every welded vertex is the corner it replaced
            EXPECT_EQ(VerticesOf(welded.meshes[0])[indices[i]], VerticesOf(mesh)[mesh.indices[i]]);
    }
}

}  // namespace
}  // namespace orv::test
