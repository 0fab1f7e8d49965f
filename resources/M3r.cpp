/*
 * Converts ModelData to and from the M3R byte layout: an 8-byte tag starting "M3R", a u32 mesh
 * count, then per mesh a u8 index-width flag and a u32 index count, followed, for a non-empty
 * mesh, by a u32 vertex count, the indices at 2 or 4 bytes each and the raw vertex bytes.
 * EncodeM3rToDisk writes that layout through a StreamWriter, using 2-byte indices for a mesh
 * whenever they fit. Resources::DecodeM3r reads it back through M3rReader, which counts down the
 * bytes left in the window and stops at the first inconsistency. The caller therefore gets either
 * a whole model or one with no meshes.
 */
#include "resources/M3r.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/StreamWriter.h"
#include "resources/Resources.h"

namespace orv {

namespace {

// Values of the per-mesh flag byte; the reader refuses any other value in a non-empty mesh.
constexpr uint8_t kWideIndices = 1;
constexpr uint8_t kShortIndices = 0;

template <class T>
void WriteValue(StreamWriter& writer, T value) {
    writer.write(&value, sizeof value);  // the engine runs on little-endian machines only
}

bool NeedsWideIndices(const MeshData& mesh) {
    // Wide when the count exceeds the short-index limit or any index exceeds 0xFFFF, the largest
    // uint16_t; otherwise the narrowing copy in EncodeMesh loses nothing.
    if (mesh.indexCount > kM3rMaxShortIndexCount) return true;
    const uint32_t* begin = mesh.indices.get();
    return std::any_of(begin, begin + mesh.indexCount, [](uint32_t index) { return index > 0xFFFF; });
}

void EncodeMesh(StreamWriter& writer, const MeshData& mesh) {
    // A mesh missing either array or with no indices is written as just a flag and a zero count,
    // with no vertex count; ReadMesh stops after the count for exactly this shape.
    if (!mesh.vertices || !mesh.indices || mesh.indexCount == 0) {
        WriteValue<uint8_t>(writer, kShortIndices);
        WriteValue<uint32_t>(writer, 0);
        return;
    }
    const bool wide = NeedsWideIndices(mesh);
    WriteValue<uint8_t>(writer, wide ? kWideIndices : kShortIndices);
    WriteValue<uint32_t>(writer, mesh.indexCount);
    WriteValue<uint32_t>(writer, mesh.vertexCount);
    if (wide) {
        writer.write(mesh.indices.get(), uint64_t{mesh.indexCount} * 4);
    } else {
        std::vector<uint16_t> shortIndices(mesh.indices.get(), mesh.indices.get() + mesh.indexCount);
        writer.write(shortIndices.data(), uint64_t{mesh.indexCount} * 2);
    }
    writer.write(mesh.vertices.get(), uint64_t{mesh.vertexCount} * MeshData::kVertexSize);
}

/// Reads an M3R model out of a byte window of a stream, checking every count against the bytes
/// that remain and every read against the stream, so a damaged file cannot make it allocate
/// or read beyond the window.
class M3rReader {
public:
    M3rReader(std::istream& stream, uint32_t byteCount) : stream_(stream), remaining_(byteCount) {}

    bool Read(ModelData& model) {
        uint8_t header[kM3rHeaderSize];
        if (!ReadBytes(header, sizeof header, "the header is cut short")) return false;
        uint32_t meshCount;
        std::memcpy(&meshCount, header + 8, 4);
        // Every mesh record takes at least 5 bytes (flag and index count), so with 100 bytes left
        // at most 20 meshes can be present; this bounds the ModelData allocation before any mesh
        // is read.
        if (meshCount > remaining_ / 5) return Fail("its mesh count " + std::to_string(meshCount) + " does not fit the file");
        model = ModelData(meshCount);
        for (uint32_t i = 0; i < meshCount; ++i)
            if (!ReadMesh(model.meshes[i])) return false;
        return true;
    }
    const std::string& Error() const { return error_; }

private:
    bool ReadMesh(MeshData& mesh) {
        uint8_t flag;
        uint32_t indexCount, vertexCount;
        if (!ReadBytes(&flag, 1, "a mesh record is cut short") ||
            !ReadBytes(&indexCount, 4, "a mesh record is cut short"))
            return false;
        // An empty mesh ends here with null arrays and zero counts, whatever its flag.
        if (indexCount == 0) return true;
        if (flag != kWideIndices && flag != kShortIndices) return Fail("a mesh has the unknown index width " + std::to_string(flag));
        if (!ReadBytes(&vertexCount, 4, "a mesh record is cut short")) return false;
        const uint64_t indexBytes = uint64_t{indexCount} * (flag == kWideIndices ? 4 : 2);
        const uint64_t vertexBytes = uint64_t{vertexCount} * MeshData::kVertexSize;
        // Both products are 64-bit, so a count near 2^32 cannot wrap; the check comes before
        // either allocation.
        if (indexBytes + vertexBytes > remaining_)
            return Fail("a mesh of " + std::to_string(indexCount) + " indices and " + std::to_string(vertexCount) +
                        " vertices does not fit the file");
        mesh.indices.reset(new uint32_t[indexCount]);
        if (flag == kWideIndices) {
            if (!ReadBytes(mesh.indices.get(), indexBytes, "the indices are cut short")) return false;
        } else {
            std::vector<uint16_t> shortIndices(indexCount);
            if (!ReadBytes(shortIndices.data(), indexBytes, "the indices are cut short")) return false;
            std::copy(shortIndices.begin(), shortIndices.end(), mesh.indices.get());
        }
        mesh.indexCount = indexCount;
        // An index past the vertices would make every later consumer read out of bounds.
        const uint32_t* begin = mesh.indices.get();
        // With vertexCount 0 every index fails, so a mesh with indices but no vertices is refused.
        if (std::any_of(begin, begin + indexCount, [&](uint32_t index) { return index >= vertexCount; }))
            return Fail("an index lies past the mesh's " + std::to_string(vertexCount) + " vertices");
        mesh.vertices.reset(new uint8_t[vertexBytes]);
        mesh.vertexCount = vertexCount;
        return ReadBytes(mesh.vertices.get(), vertexBytes, "the vertices are cut short");
    }

    bool ReadBytes(void* destination, uint64_t count, const char* whatIfShort) {
        // remaining_ shrinks only after a read of the full count succeeds, so later size checks
        // stay against the real rest of the window.
        if (count > remaining_) return Fail(whatIfShort);
        stream_.read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
        if (!stream_ || static_cast<uint64_t>(stream_.gcount()) != count) return Fail(whatIfShort);
        remaining_ -= count;
        return true;
    }

    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    std::istream& stream_;
    uint64_t remaining_;
    std::string error_;
};

}  // namespace

void EncodeM3rToDisk(StreamWriter& writer, const ModelData& model, int64_t startPosition) {
    LogError("EncodeM3rToDisk() does not support animations.");
    // -1 writes at the writer's current position.
    if (startPosition != -1) writer.seek(static_cast<uint64_t>(startPosition));
    const uint8_t header[8] = {'M', '3', 'R', 0, 0, 0, 0, 0};
    writer.write(header, sizeof header);
    WriteValue<uint32_t>(writer, model.meshCount);
    for (uint32_t i = 0; i < model.meshCount; ++i) EncodeMesh(writer, model.meshes[i]);
}

ModelData Resources::DecodeM3r(std::istream& stream, uint32_t byteCount, int64_t offset) {
    // -1 reads from the stream's current position; byteCount covers the whole model, header
    // included.
    if (offset != -1) stream.seekg(offset);
    M3rReader reader(stream, byteCount);
    ModelData model;
    // A stream that has already failed is reported as such instead of by the reader's message.
    if (stream && reader.Read(model)) return model;
    LogError("M3R: could not read the model (" + (stream ? reader.Error() : std::string("the stream failed")) +
             "); it is loaded with no meshes.");
    return ModelData();
}

}  // namespace orv
