/*
 * Helpers shared by the model tests: they build a MeshData from plain vectors, encode a model into
 * an in-memory M3R string through StreamWriter, decode it back through an istringstream and
 * Resources::DecodeM3r, and compare two models. FillMesh and the comparison helpers move data in
 * both directions through the same 32-byte TestVertex layout, which must match
 * MeshData::kVertexSize. The comparison looks only at counts, index values and vertex bytes, so
 * two meshes with no data compare equal whether their arrays are null or zero-length.
 */
#pragma once
// Building, encoding and comparing model records in the model tests.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/StreamWriter.h"
#include "resources/M3r.h"
#include "resources/ModelData.h"
#include "resources/Resources.h"

namespace orv::test {

/// The 32-byte mesh vertex.
struct TestVertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float uv[2] = {0, 0};
    // Compares the raw 32 bytes, so floats are matched bit for bit: 0.0 and -0.0 differ.
    bool operator==(const TestVertex& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
// Ties this layout to the engine's vertex size, so the byte counts in the M3R tests stay valid.
static_assert(sizeof(TestVertex) == MeshData::kVertexSize);

inline void PrintTo(const TestVertex& v, std::ostream* out) {
    *out << "p(" << v.position[0] << "," << v.position[1] << "," << v.position[2] << ") n(" << v.normal[0] << ","
         << v.normal[1] << "," << v.normal[2] << ") uv(" << v.uv[0] << "," << v.uv[1] << ")";
}

/// A mesh owning copies of `vertices` and `indices`.
inline void FillMesh(MeshData& mesh, const std::vector<TestVertex>& vertices, const std::vector<uint32_t>& indices) {
    mesh.vertexCount = static_cast<uint32_t>(vertices.size());
    // Allocates even for zero vertices, giving a non-null zero-length array rather than a null
    // one.
    mesh.vertices.reset(new uint8_t[vertices.size() * sizeof(TestVertex)]);
    // The copy is skipped on empty input, where the vector's data() may be null.
    if (!vertices.empty()) std::memcpy(mesh.vertices.get(), vertices.data(), vertices.size() * sizeof(TestVertex));
    mesh.indexCount = static_cast<uint32_t>(indices.size());
    mesh.indices.reset(new uint32_t[indices.size()]);
    if (!indices.empty()) std::memcpy(mesh.indices.get(), indices.data(), indices.size() * sizeof(uint32_t));
}

inline std::vector<TestVertex> VerticesOf(const MeshData& mesh) {
    std::vector<TestVertex> out(mesh.vertexCount);
    // Guarded because a mesh with no vertices may hold a null array.
    if (mesh.vertexCount) std::memcpy(out.data(), mesh.vertices.get(), out.size() * sizeof(TestVertex));
    return out;
}

inline std::vector<uint32_t> IndicesOf(const MeshData& mesh) {
    return mesh.indexCount ? std::vector<uint32_t>(mesh.indices.get(), mesh.indices.get() + mesh.indexCount)
                           : std::vector<uint32_t>();
}

/// The M3R bytes of `model`, written into memory.
inline std::string EncodeM3r(const ModelData& model) {
    StreamWriter writer(uint64_t{64});
    // -1 writes at the writer's current position, which is the start of a fresh writer.
    EncodeM3rToDisk(writer, model, -1);
    return std::string(reinterpret_cast<const char*>(writer.data()), static_cast<size_t>(writer.length()));
}

/// Reads M3R bytes back through the stream reader.
inline ModelData DecodeM3r(const std::string& bytes) {
    std::istringstream in(bytes);
    // The byte count is the whole string and -1 reads from the stream's start, so the decoder must
    // account for every byte.
    return Resources::DecodeM3r(in, static_cast<uint32_t>(bytes.size()), -1);
}

/// Both models hold the same meshes: counts, index values and vertex bytes.
inline void ExpectSameModel(const ModelData& actual, const ModelData& expected) {
    // ASSERT stops the comparison when the counts differ, before meshes past the shorter array are
    // indexed.
    ASSERT_EQ(actual.meshCount, expected.meshCount);
    for (uint32_t i = 0; i < expected.meshCount; ++i) {
        SCOPED_TRACE("mesh " + std::to_string(i));
        EXPECT_EQ(IndicesOf(actual.meshes[i]), IndicesOf(expected.meshes[i]));
        EXPECT_EQ(VerticesOf(actual.meshes[i]), VerticesOf(expected.meshes[i]));
    }
}

}  // namespace orv::test
