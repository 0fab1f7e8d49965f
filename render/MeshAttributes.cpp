// Reading one attribute out of a mesh's CPU vertices, and conversion to another layout.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "render/Mesh.h"

namespace orv {

namespace {

// Each attribute kind has ten consecutive codes, for channels 0 to 9, as the range checks below
// rely on.
constexpr uint32_t kChannels = 10;

// These tests decide which extractor accepts a code: two floats for VEC2 and UV, three for VEC3,
// POSITION and NORMAL, four for VEC4 and COLOR.
bool IsVec2Code(uint8_t code) { return code == VEC2 || (code >= UV_0 && code <= UV_9); }
bool IsVec3Code(uint8_t code) {
    return code == VEC3 || (code >= POSITION_0 && code <= POSITION_9) || (code >= NORMAL_0 && code <= NORMAL_9);
}
bool IsVec4Code(uint8_t code) { return code == VEC4 || (code >= COLOR_0 && code <= COLOR_9); }

// `k` must be a position that FindIndexPastCount returned, so indices[k] can be read.
void LogIndexPastCount(const char* caller, const uint32_t* indices, int64_t k, uint32_t vertexCount) {
    LogError(std::string("Mesh::") + caller + "(): index " + std::to_string(k) + " names vertex " +
             std::to_string(indices[k]) + ", but the mesh has " + std::to_string(vertexCount) + " vertices.");
}

void LogLeavesVertex(const char* caller, uint32_t end, uint32_t stride) {
    LogError(std::string("Mesh::") + caller + "(): the vertex layout reads " + std::to_string(end) +
             " bytes per vertex, past the mesh's " + std::to_string(stride) + "-byte stride.");
}

}  // namespace

// The arrays are readable when keepData is on and every array with a non-zero count is held; a
// count of 0 accepts a null array.
bool Mesh::CheckReadable(const char* caller) const {
    if (keepData && (vertices || vertexCount == 0) && (indices || indexCount == 0)) return true;
    LogError(std::string("Could not ") + caller + " from mesh that doesn't keep data in system memory.");
    return false;
}

template <class T>
std::vector<T> Mesh::ReadAttribute(const char* caller, uint32_t offset, uint32_t readStride, bool perVertex) const {
    // Vertex v is read at v × readStride + offset; every read stays inside the array of
    // vertexCount × stride bytes exactly when the attribute fits in readStride ≤ stride.
    const uint32_t end = offset + sizeof(T);
    // Example: a Vector2 at offset 12 ends at byte 20. A readStride of 20 passes unless the stride
    // is below 20. The last read then ends at most at vertexCount × readStride ≤ vertexCount ×
    // stride.
    if (end > readStride || readStride > stride) {
        LogLeavesVertex(caller, std::max(end, readStride), stride);
        return {};
    }
    const uint32_t* list = indices.Get();
    if (!perVertex) {
        // Every index is checked before any read, so the per-index loop never leaves the array.
        const int64_t bad = FindIndexPastCount(list, indexCount, vertexCount);
        if (bad >= 0) {
            LogIndexPastCount(caller, list, bad, vertexCount);
            return {};
        }
    }
    const uint32_t count = perVertex ? vertexCount : indexCount;
    std::vector<T> out(count);
    const uint8_t* bytes = vertices.Get() + offset;
    for (uint32_t k = 0; k < count; ++k) {
        // The vertex number is widened to 64 bits so v × readStride cannot overflow.
        const uint64_t v = perVertex ? k : list[k];
        std::memcpy(&out[k], bytes + v * readStride, sizeof(T));
    }
    return out;
}

template <class T>
std::vector<T> Mesh::ReadChannel(const char* caller, uint8_t firstCode, uint8_t channel, bool perVertex) const {
    // A channel above 9 falls back to 0 rather than failing.
    if (channel >= kChannels) channel = 0;
    const uint32_t code = uint32_t(firstCode) + channel;
    // The last attribute of the code counts; the packed size of the layout is the stride.
    int64_t offset = -1;
    uint32_t packed = 0;
    for (uint8_t c : structure->codes) {
        // Later matches overwrite earlier ones, so the last occurrence wins. Example: the codes
        // {POSITION_0, UV_0} of sizes 12 and 8 give UV_0 offset 12 and packed size 20.
        if (c == code) offset = packed;
        packed += VertexStructure::AttributeSize(c);
    }
    // A layout without the code gives an empty vector and logs nothing.
    if (offset < 0) return {};
    return ReadAttribute<T>(caller, static_cast<uint32_t>(offset), packed, perVertex);
}

std::vector<Vector3> Mesh::GetPositions(bool perVertex, uint8_t channel) const {
    if (!CheckReadable("GetPositions")) return {};
    // Both counts are required: a mesh without indices gives an empty vector even per vertex.
    if (vertexCount == 0 || indexCount == 0) return {};
    // Without the custom flag positions are taken to lead every vertex.
    if (!GetCustomFlag()) return ReadAttribute<Vector3>("GetPositions", 0, stride, perVertex);
    return ReadChannel<Vector3>("GetPositions", POSITION_0, channel, perVertex);
}

std::vector<Vector2> Mesh::GetUvs(bool perVertex, uint8_t channel) const {
    if (!CheckReadable("GetUvs")) return {};
    if (vertexCount == 0 || indexCount == 0) return {};
    return ReadChannel<Vector2>("GetUvs", UV_0, channel, perVertex);
}

std::vector<Vector3> Mesh::GetNormals(bool perVertex, uint8_t channel) const {
    if (!CheckReadable("GetNormals")) return {};
    if (vertexCount == 0 || indexCount == 0) return {};
    return ReadChannel<Vector3>("GetNormals", NORMAL_0, channel, perVertex);
}

// ---- Extractors --------------------------------------------------------------------------------

template <class T>
void Mesh::ExtractAttribute(uint8_t code, bool codeFits, std::vector<T>& out) const {
    // Only the vertex array is needed here, so missing indices do not refuse.
    if (!keepData || (!vertices && vertexCount > 0)) {
        LogError("Cannot extract vertex attribute.  Mesh doesn't keep data in system memory.");
        return;
    }
    // A code of the wrong size is ignored without an error.
    if (!codeFits) return;
    const int32_t offset = structure->OffsetOf(code);
    if (offset < 0) return;
    // Reads use the mesh's own stride, unlike ReadChannel. A Vector4 at offset 20 needs a stride
    // of at least 36.
    if (stride < uint32_t(offset) + sizeof(T)) {
        LogError("vertex structure stride error.  quitting to avoid buffer overflow.");
        return;
    }
    const uint8_t* bytes = vertices.Get() + offset;
    // Results are appended after whatever `out` already holds.
    const size_t first = out.size();
    out.resize(first + vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) std::memcpy(&out[first + v], bytes + uint64_t(v) * stride, sizeof(T));
}

void Mesh::ExtractVec2Attribute(uint8_t code, std::vector<Vector2>& out) const {
    ExtractAttribute(code, IsVec2Code(code), out);
}

void Mesh::ExtractVec3Attribute(uint8_t code, std::vector<Vector3>& out) const {
    ExtractAttribute(code, IsVec3Code(code), out);
}

void Mesh::ExtractVec4Attribute(uint8_t code, std::vector<Vector4>& out) const {
    if (!GetCustomFlag()) return;  // default-layout vertices carry no four-float attribute
    ExtractAttribute(code, IsVec4Code(code), out);
}

namespace {

// Channel `channel` of the kind starting at `firstCode` through one of the extractors; a channel
// past 9 gives no code of the kind, so nothing is extracted.
template <class T>
std::vector<T> ExtractChannel(const Mesh& mesh, void (Mesh::*extract)(uint8_t, std::vector<T>&) const, uint8_t firstCode,
                              uint8_t channel) {
    std::vector<T> out;
    // A channel of 10 or more calls no extractor and returns an empty vector.
    if (channel < kChannels) (mesh.*extract)(static_cast<uint8_t>(firstCode + channel), out);
    return out;
}

}  // namespace

std::vector<Vector3> Mesh::ExtractPositions(uint8_t channel) const {
    return ExtractChannel(*this, &Mesh::ExtractVec3Attribute, POSITION_0, channel);
}

std::vector<Vector3> Mesh::ExtractNormals(uint8_t channel) const {
    return ExtractChannel(*this, &Mesh::ExtractVec3Attribute, NORMAL_0, channel);
}

std::vector<Vector2> Mesh::ExtractUvs(uint8_t channel) const {
    return ExtractChannel(*this, &Mesh::ExtractVec2Attribute, UV_0, channel);
}

std::vector<Vector4> Mesh::ExtractColors(uint8_t channel) const {
    return ExtractChannel(*this, &Mesh::ExtractVec4Attribute, COLOR_0, channel);
}

// ---- Layout conversion ---------------------------------------------------------------------------

namespace {

// One attribute of the target layout and where it comes from in the source vertex.
struct CopyStep {
    int64_t sourceOffset;  ///< -1: not in the source, written as zeros
    uint32_t targetOffset;
    uint32_t size;
};

// Each target code gets one step. Its size is the source attribute's when IndexOf finds it, so the
// copy length follows the source. Target offsets advance by the target sizes, packed with no
// padding.
std::vector<CopyStep> PlanCopy(const VertexStructure& source, const VertexStructure& target) {
    std::vector<CopyStep> plan;
    uint32_t targetOffset = 0;
    for (uint8_t code : target.codes) {
        const int32_t index = source.IndexOf(code);
        const uint32_t size = index >= 0 ? VertexStructure::AttributeSize(source.codes[size_t(index)])
                                         : VertexStructure::AttributeSize(code);
        plan.push_back({index >= 0 ? int64_t(source.AttributeOffset(size_t(index))) : -1, targetOffset, size});
        targetOffset += VertexStructure::AttributeSize(code);
    }
    return plan;
}

}  // namespace

sptr<Mesh*> Mesh::ToVertexStructure(const VertexStructure* targetStructure) const {
    LogError("Mesh::ToVertexStructure() is currently very unsafe due to VertexStructure.Stride() being untrustworthy "
             "because padding exists");
    // Counted elements without an array: the data was dropped by an earlier Apply.
    if (!keepData || (vertexCount > 0 && !vertices) || (indexCount > 0 && !indices)) {
        LogError("Could not Mesh::ToVertexStructure, target mesh does not keep data in system memory.");
        return {};
    }
    const VertexStructure& source = *structure;
    const VertexStructure& target = StructureOrDefault(targetStructure);
    // Both strides are packed sizes: the sum of the attribute sizes, not each layout's declared
    // stride.
    const uint32_t sourceStride = source.SizeOfAttributes();
    const uint32_t targetStride = target.SizeOfAttributes();
    sptr<Mesh*> result(new Mesh());
    // When a count is zero the result is an unapplied mesh with no arrays, only the target layout
    // and its packed stride.
    if (vertexCount == 0 || indexCount == 0) {
        result->ReplaceStructure(OwnedCopy(&target));
        result->stride = static_cast<uint16_t>(targetStride);
        return result;
    }
    // Equal layouts use the assignment operator, which applies the copy, so this path must run on
    // the main thread.
    if (source == target) {
        *result = *this;
        return result;
    }
    // Source vertices are read with the packed stride, which must fit inside the real one.
    if (sourceStride > stride) {
        LogLeavesVertex("ToVertexStructure", sourceStride, stride);
        return {};
    }
    const uint32_t* list = indices.Get();
    if (const int64_t bad = FindIndexPastCount(list, indexCount, vertexCount); bad >= 0) {
        LogIndexPastCount("ToVertexStructure", list, bad, vertexCount);
        return {};
    }
    // The result's stride is the target's declared one, so the array holds at least that many
    // bytes per vertex: the upload reads vertexCount × stride.
    const uint64_t arrayStride = std::max<uint32_t>(targetStride, target.stride);
    // The () zero-fills the array, so target attributes missing from the source stay zero.
    auto* out = new uint8_t[uint64_t(indexCount) * arrayStride]();
    const uint8_t* in = vertices.Get();
    const std::vector<CopyStep> plan = PlanCopy(source, target);
    for (uint32_t n = 0; n < indexCount; ++n) {
        // Each index becomes its own output vertex, read from the source vertex it names.
        const uint8_t* from = in + uint64_t(list[n]) * sourceStride;
        uint8_t* to = out + uint64_t(n) * targetStride;
        for (const CopyStep& step : plan)
            if (step.sourceOffset >= 0) std::memcpy(to + step.targetOffset, from + step.sourceOffset, step.size);
    }
    // Because every index got its own vertex, the indices are simply 0 to n-1: a quad's 6 indices
    // give 6 vertices and the indices 0 to 5.
    auto* sequence = new uint32_t[indexCount];
    for (uint32_t n = 0; n < indexCount; ++n) sequence[n] = n;
    result->SetIndices(sequence, indexCount);
    // This takes over `out`, stores a copy of the target layout (the shared object if it is the
    // default) and sets the custom flag; the result is left unapplied.
    result->SetCustomVertices(out, indexCount, &target);
    return result;
}

}  // namespace orv
