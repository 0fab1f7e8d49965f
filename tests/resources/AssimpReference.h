#pragma once
// assimp's import of FBX bytes, without post-processing: the reference the FBX reader's
// per-corner values are compared with.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <string>
#include <vector>

#include "ModelTestSupport.h"

namespace orv::test {

/// One mesh as assimp gives it: a vertex per polygon corner and its polygons.
struct AssimpMesh {
    std::vector<TestVertex> corners;
    std::vector<std::vector<uint32_t>> polygons;
};

/// The meshes of assimp's import; empty when assimp refuses the file.
inline std::vector<AssimpMesh> ImportWithAssimp(const std::string& bytes) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "fbx");
    std::vector<AssimpMesh> meshes;
    if (!scene) return meshes;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* source = scene->mMeshes[m];
        AssimpMesh& mesh = meshes.emplace_back();
        for (unsigned v = 0; v < source->mNumVertices; ++v) {
            TestVertex& out = mesh.corners.emplace_back();
            const aiVector3D& p = source->mVertices[v];
            out.position[0] = p.x, out.position[1] = p.y, out.position[2] = p.z;
            if (source->HasNormals()) {
                const aiVector3D& n = source->mNormals[v];
                out.normal[0] = n.x, out.normal[1] = n.y, out.normal[2] = n.z;
            }
            if (source->HasTextureCoords(0)) {
                out.uv[0] = source->mTextureCoords[0][v].x;
                out.uv[1] = source->mTextureCoords[0][v].y;
            }
        }
        for (unsigned f = 0; f < source->mNumFaces; ++f) {
            const aiFace& face = source->mFaces[f];
            mesh.polygons.emplace_back(face.mIndices, face.mIndices + face.mNumIndices);
        }
    }
    return meshes;
}

/// The fan triangles of the polygons: (first, k, k + 1) for each k.
inline std::vector<uint32_t> FanOf(const std::vector<std::vector<uint32_t>>& polygons) {
    std::vector<uint32_t> fan;
    for (const auto& polygon : polygons)
        for (size_t k = 1; k + 1 < polygon.size(); ++k) fan.insert(fan.end(), {polygon[0], polygon[k], polygon[k + 1]});
    return fan;
}

}  // namespace orv::test
