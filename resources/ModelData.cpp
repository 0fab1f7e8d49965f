/*
 * Implements handing a mesh's arrays over to a consumer and the move-only ownership of a model's
 * mesh list. A move leaves the source with a mesh count of 0 and no mesh array, so it reads as an
 * empty model.
 */
#include "resources/ModelData.h"

#include <utility>

namespace orv {

std::unique_ptr<uint8_t[]> MeshData::TakeVertices() {
    verticesTaken = true;
    return std::move(vertices);
}

std::unique_ptr<uint32_t[]> MeshData::TakeIndices() {
    indicesTaken = true;
    return std::move(indices);
}

// A count of 0 allocates nothing, so `meshes` stays null, as the header allows for a model with no
// meshes.
ModelData::ModelData(uint32_t count) : meshCount(count), meshes(count ? new MeshData[count] : nullptr) {}

ModelData::ModelData(ModelData&& other) noexcept
    : meshCount(std::exchange(other.meshCount, 0)), meshes(std::move(other.meshes)) {}

ModelData& ModelData::operator=(ModelData&& other) noexcept {
    if (this != &other) {
        meshes = std::move(other.meshes);  // delete[] destroys the old meshes last to first
        meshCount = std::exchange(other.meshCount, 0);
    }
    return *this;
}

}  // namespace orv
