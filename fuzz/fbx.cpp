// FBX files: import the input as the packer does (with welding). Every input must end in a
// model or in one logged refusal, never in a crash, a hang or a huge allocation. Every index of
// an imported mesh must point at one of its vertices.
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/QuietEngine.h"
#include "resources/fbx/FbxImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzz::QuietEngineOnce();
    if (size > UINT32_MAX) return 0;
    const orv::ModelData model = orv::Fbx::Import(data, static_cast<uint32_t>(size), true);
    for (uint32_t m = 0; m < model.meshCount; ++m) {
        const orv::MeshData& mesh = model.meshes[m];
        for (uint32_t i = 0; i < mesh.indexCount; ++i)
            if (mesh.indices[i] >= mesh.vertexCount) std::abort();
    }
    return 0;
}
