// M3R models: decode the input with its length as the byte count. Every input must end in a
// model or in one logged refusal, never in a crash or a huge allocation. A decoded model must
// encode and decode back to the same counts, indices and vertex bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "core/StreamWriter.h"
#include "fuzz/support/QuietEngine.h"
#include "resources/M3r.h"
#include "resources/Resources.h"

namespace {

bool SameMesh(const orv::MeshData& a, const orv::MeshData& b) {
    return a.indexCount == b.indexCount && (a.indexCount == 0 || a.vertexCount == b.vertexCount) &&
           (a.indexCount == 0 || (std::memcmp(a.indices.get(), b.indices.get(), size_t{a.indexCount} * 4) == 0 &&
                                  std::memcmp(a.vertices.get(), b.vertices.get(),
                                              size_t{a.vertexCount} * orv::MeshData::kVertexSize) == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzz::QuietEngineOnce();
    if (size > UINT32_MAX) return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const orv::ModelData model = orv::Resources::DecodeM3r(in, static_cast<uint32_t>(size), -1);

    orv::StreamWriter writer(uint64_t{64});
    orv::EncodeM3rToDisk(writer, model, -1);
    std::istringstream again(std::string(reinterpret_cast<const char*>(writer.data()), static_cast<size_t>(writer.length())));
    const orv::ModelData back = orv::Resources::DecodeM3r(again, static_cast<uint32_t>(writer.length()), -1);
    if (back.meshCount != model.meshCount) std::abort();
    for (uint32_t m = 0; m < model.meshCount; ++m)
        if (!SameMesh(model.meshes[m], back.meshes[m])) std::abort();
    return 0;
}
