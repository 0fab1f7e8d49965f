// The M3R model format: exact bytes, the index width, empty records, positions, and damaged
// files that must give an error and an empty model instead of a crash.
#include <numeric>

#include "ModelTestSupport.h"
#include "PackTestSupport.h"

namespace orv::test {
namespace {

// Little-endian bytes of `value`, lowest byte first, cut to `bytes` bytes: LE(0x0102, 2) gives
// "\x02\x01", and LE(0x0102, 1) gives just "\x02".
std::string LE(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// Copies `size` raw bytes from memory, so the vertex array can be spliced into an expected file
// byte for byte.
std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Three 32-byte vertices, so 96 vertex bytes in the file, which all the size checks below rely on.
const std::vector<TestVertex> kTriangle = {
    {{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}}, {{0, 1, 0}, {0, 0, 1}, {0, 1}}};

/// A mesh of `indexCount` indices 0, 1, 2, ... over as many distinct vertices.
void FillSequentialMesh(MeshData& mesh, uint32_t indexCount) {
    std::vector<TestVertex> vertices(indexCount);
    // Giving each vertex its own x keeps every vertex distinct, so a wrong index value changes the
    // decoded bytes instead of hiding.
    for (uint32_t i = 0; i < indexCount; ++i) vertices[i].position[0] = static_cast<float>(i);
    std::vector<uint32_t> indices(indexCount);
    std::iota(indices.begin(), indices.end(), 0u);
    FillMesh(mesh, vertices, indices);
}

class M3rTest : public ResourceTest {};

TEST_F(M3rTest, TriangleIsWrittenByteForByte) {
    ModelData model(1);
    FillMesh(model.meshes[0], kTriangle, {0, 1, 2});
    // Layout traced from this test: a 12-byte header ("M3R\0", four zero bytes, a mesh count of
    // 1), then a 9-byte record header (width byte 0 for 2-byte indices, index count 3, vertex
    // count 3), then 3 × 2 index bytes and 96 vertex bytes: 4+4+4+1+4+4+6+96 = 123.
    const std::string expected = std::string("M3R\0", 4) + LE(0, 4) + LE(1, 4) + '\0' + LE(3, 4) + LE(3, 4) +
                                 LE(0, 2) + LE(1, 2) + LE(2, 2) + Bytes(kTriangle.data(), 96);
    const std::string bytes = EncodeM3r(model);
    EXPECT_EQ(bytes.size(), 123u);
    EXPECT_EQ(bytes, expected);
    // The encoder is expected to print this note even for a model like this one, which the test
    // gives no animation data.
    EXPECT_TRUE(WasPrinted("EncodeM3rToDisk() does not support animations."));
    ExpectSameModel(DecodeM3r(bytes), model);
}

TEST_F(M3rTest, IndexWidthFollowsTheCountAndTheValues) {
    struct Case {
        const char* label;
        uint32_t indexCount;
        uint8_t flag;
    };
    // Both cases use only values up to 65535, so the switch to 4-byte indices at 65536 is driven
    // by the count alone, not by the values.
    for (const Case& c : {Case{"65535 indices", 65535, 0}, Case{"65536 indices", 65536, 1}}) {
        SCOPED_TRACE(c.label);
        ModelData model(1);
        FillSequentialMesh(model.meshes[0], c.indexCount);
        const std::string bytes = EncodeM3r(model);
        // Byte 12 is the first record's width byte, right after the 12-byte header.
        EXPECT_EQ(static_cast<uint8_t>(bytes[12]), c.flag);
        // Header 12 + record header 9 + indices + 32 bytes per vertex; for 65535 indices that is
        // 12 + 9 + 131070 + 2097120.
        EXPECT_EQ(bytes.size(), 12u + 9u + c.indexCount * (c.flag ? 4u : 2u) + c.indexCount * 32u);
        ExpectSameModel(DecodeM3r(bytes), model);
    }
}

TEST_F(M3rTest, ShortMeshWithALargeIndexKeepsIt) {
    // Three indices, but one of them needs more than 16 bits: writing its low 16 bits would
    // point the triangle at the wrong vertex.
    ModelData model(1);
    std::vector<TestVertex> vertices(70001);
    vertices[70000].position[1] = 7;
    FillMesh(model.meshes[0], vertices, {0, 70000, 1});
    const std::string bytes = EncodeM3r(model);
    // With only three indices the count alone would allow 2 bytes, so flag 1 here shows the value
    // 70000 also forces 4-byte indices.
    EXPECT_EQ(bytes[12], 1);
    const ModelData back = DecodeM3r(bytes);
    ExpectSameModel(back, model);
}

TEST_F(M3rTest, EmptyRecordsAreFiveBytesAndTheMeshesAfterThemReadBack) {
    ModelData model(4);
    FillMesh(model.meshes[0], kTriangle, {});  // vertices but no indices
    // meshes[1] has no arrays at all
    FillMesh(model.meshes[2], kTriangle, {2, 1, 0});
    FillSequentialMesh(model.meshes[3], 6);
    const std::string bytes = EncodeM3r(model);
    // Two 5-byte records of zeros follow the header: a mesh with vertices but no indices is
    // written the same as one with no arrays.
    EXPECT_EQ(bytes.substr(12, 10), std::string(10, '\0'));
    // The triangle record holds 2-byte indices (6 bytes) and 96 vertex bytes; the six-index record
    // holds 12 index bytes and 192 vertex bytes.
    EXPECT_EQ(bytes.size(), 12u + 5 + 5 + (9 + 6 + 96) + (9 + 12 + 192));

    const ModelData back = DecodeM3r(bytes);
    ASSERT_EQ(back.meshCount, 4u);
    // Mesh 0's three vertices do not come back, since its record carries none; the meshes after
    // the empty records must still line up.
    for (uint32_t i : {0u, 1u}) {
        EXPECT_EQ(back.meshes[i].indexCount, 0u);
        EXPECT_EQ(back.meshes[i].vertexCount, 0u);
        EXPECT_FALSE(back.meshes[i].vertices);
    }
    EXPECT_EQ(IndicesOf(back.meshes[2]), (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(VerticesOf(back.meshes[2]), kTriangle);
    EXPECT_EQ(IndicesOf(back.meshes[3]), IndicesOf(model.meshes[3]));
    EXPECT_EQ(VerticesOf(back.meshes[3]), VerticesOf(model.meshes[3]));
}

TEST_F(M3rTest, WritesAndReadsAtTheGivenPositions) {
    ModelData model(1);
    FillMesh(model.meshes[0], kTriangle, {0, 1, 2});
    const std::string alone = EncodeM3r(model);

    StreamWriter writer(uint64_t{16});
    writer.write("prefix", 6);
    // Position -1 writes at the writer's current position, here right after the six prefix bytes.
    EncodeM3rToDisk(writer, model, -1);  // at the current position
    EncodeM3rToDisk(writer, model, 200);  // after a seek
    const std::string bytes(reinterpret_cast<const char*>(writer.data()), static_cast<size_t>(writer.length()));
    // The second model starts at 200, so the length is 200 plus one encoding; the gap after the
    // first copy is not checked.
    ASSERT_EQ(bytes.size(), 200u + alone.size());
    EXPECT_EQ(bytes.substr(6, alone.size()), alone);
    EXPECT_EQ(bytes.substr(200), alone);

    std::istringstream in(bytes);
    ExpectSameModel(Resources::DecodeM3r(in, static_cast<uint32_t>(alone.size()), 200), model);
    // clear() resets the stream's state flags left by the previous decode, without which the seek
    // and second read could fail.
    in.clear();
    in.seekg(6);
    // With -1 the decoder reads from wherever the stream stands, here the first copy at offset 6.
    ExpectSameModel(Resources::DecodeM3r(in, static_cast<uint32_t>(alone.size()), -1), model);
}

TEST_F(M3rTest, DamagedFilesGiveAnErrorAndAnEmptyModel) {
    ModelData model(1);
    FillMesh(model.meshes[0], kTriangle, {0, 1, 2});
    const std::string good = EncodeM3r(model);
    // Overwrites bytes in place without changing the file's length, so only the damaged field
    // differs from the good 123-byte file.
    auto with = [&](size_t offset, const std::string& replacement) {
        std::string bytes = good;
        bytes.replace(offset, replacement.size(), replacement);
        return bytes;
    };
    struct Case {
        const char* label;
        std::string bytes;
    };
    // Cut points against the layout: 10 is inside the 12-byte header, 15 inside the record header
    // (bytes 12–20), 24 inside the indices (21–26), 122 one byte short of the vertices' end;
    // offsets 8, 12, 13 and 17 hold the mesh count, width byte, index count and vertex count.
    const Case cases[] = {
        {"empty", ""},
        {"header only, cut", good.substr(0, 10)},
        {"cut inside a record header", good.substr(0, 15)},
        {"cut inside the indices", good.substr(0, 24)},
        {"cut inside the vertices", good.substr(0, 122)},
        {"huge mesh count", with(8, LE(0xFFFFFFFF, 4))},
        {"mesh count one too many", with(8, LE(2, 4))},
        {"huge index count", with(13, LE(0xFFFFFFFF, 4))},
        {"huge vertex count", with(17, LE(0x7FFFFFFF, 4))},
        {"vertex count too small for an index", with(17, LE(2, 4))},
        {"unknown index width", with(12, "\x07")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ModelData back = DecodeM3r(c.bytes);
        EXPECT_EQ(back.meshCount, 0u);
        EXPECT_FALSE(back.meshes);
        const auto errors = LoggedErrors();
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.back().find("M3R: could not read the model"), std::string::npos) << errors.back();
    }
    // A byte count shorter than the file is a damaged file too, whatever the stream holds.
    std::istringstream in(good);
    // The byte count of 100 is below the encoding's 123 bytes, so the decoder must fail even
    // though the stream holds the full file.
    EXPECT_EQ(Resources::DecodeM3r(in, 100, -1).meshCount, 0u);
}

TEST_F(M3rTest, TakenArraysStayWithTheTaker) {
    ModelData model(1);
    FillMesh(model.meshes[0], kTriangle, {0, 1, 2});
    // Taking an array hands its ownership to the caller and sets the matching Taken flag on the
    // mesh.
    std::unique_ptr<uint8_t[]> vertices = model.meshes[0].TakeVertices();
    std::unique_ptr<uint32_t[]> indices = model.meshes[0].TakeIndices();
    EXPECT_TRUE(model.meshes[0].verticesTaken && model.meshes[0].indicesTaken);
    ModelData moved = std::move(model);
    // A moved-from model is left with no meshes, while the arrays taken before the move stay valid
    // with their contents.
    EXPECT_EQ(model.meshCount, 0u);
    EXPECT_EQ(moved.meshCount, 1u);
    EXPECT_EQ(indices[2], 2u);
    EXPECT_EQ(std::memcmp(vertices.get(), kTriangle.data(), 96), 0);
}

}  // namespace
}  // namespace orv::test
