/*
 * Builds the six shared face templates for chunk meshes and manages each chunk's block array. That
 * covers where the array comes from (a pool slot or an array of its own), the index layout picked
 * at construction, and clearing or filling it under both locks. BuildMeshParts must run before any
 * chunk is made, since it also creates the pool the constructor draws from.
 */
#include "apps/voxelgame/Chunk.h"

#include <algorithm>
#include <mutex>

#include "apps/voxelgame/ChunkPool.h"
#include "core/Fatal.h"

namespace dravmoor {

// The 24 bytes are a 12-byte position, an 8-byte uv and a 4-byte int face number.
const orv::VertexStructure Chunk::vertexLayout(24, {orv::POSITION_0, orv::UV_0, orv::INT});

Chunk::MeshPart Chunk::faceTemplates[6] = {{.direction = 0}, {.direction = 1}, {.direction = 2},
                                           {.direction = 3}, {.direction = 4}, {.direction = 5}};

namespace {

// The corners of each face around the block centre with their uvs, and the two triangles,
// wound so that every triangle's right-hand normal points out of the cube.
struct FaceTable {
    orv::Vector3 positions[4];
    uint32_t indices[6];
};
constexpr orv::Vector2 kCornerUvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
// These index into a face's four corners. FaceTable's own indices stay empty, and BuildMeshParts
// copies one of these two lists into each template.
constexpr uint32_t kWindingA[6] = {2, 1, 0, 2, 3, 1};
constexpr uint32_t kWindingB[6] = {0, 1, 2, 1, 3, 2};

const FaceTable kFaces[6] = {
    {{{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, {}},      // +y
    {{{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}}, {}},  // -y
    {{{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}}, {}},  // -x
    {{{0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}}, {}},      // +x
    {{{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}}, {}},      // +z
    {{{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}}, {}},  // -z
};

}  // namespace

void Chunk::MeshPart::SetVertices(const std::vector<Vertex>& source) {
    if (source.size() != VertexCount()) FatalError("incorrect vertex count in chunk::MeshPart.");
    std::copy(source.begin(), source.end(), vertices);
}

void Chunk::MeshPart::SetIndices(const std::vector<uint32_t>& source) {
    if (source.size() != IndexCount()) FatalError("incorrect index count in chunk::MeshPart.");
    std::copy(source.begin(), source.end(), indices);
}

void Chunk::BuildMeshParts(int32_t poolSlots) {
    // Filled in the order +z, -z, -x, +x, +y, -y; -y, +x and -z take the second winding.
    for (int direction : {4, 5, 2, 3, 0, 1}) {
        std::vector<Vertex> vertices;
        for (int corner = 0; corner < 4; ++corner)
            vertices.push_back({kFaces[direction].positions[corner], kCornerUvs[corner], direction + 1});
        const uint32_t* winding = direction % 2 == 0 ? kWindingA : kWindingB;
        faceTemplates[direction].SetVertices(vertices);
        faceTemplates[direction].SetIndices(std::vector<uint32_t>(winding, winding + 6));
    }
    CreateChunkPool(poolSlots);
}

Chunk::Chunk(uint32_t sizeX, uint32_t sizeY, uint32_t sizeZ, int32_t x, int32_t y, int32_t z, bool fill)
    : sizeX(sizeX), sizeY(sizeY), sizeZ(sizeZ), blockCount(sizeX * sizeY * sizeZ) {
    // A slot holds one 32^3 array: a larger chunk would write past it.
    if (chunkPool && blockCount <= ChunkPool::kSlotBlocks) blocks = chunkPool->Alloc();
    // fromPool records which source the array came from, so the destructor gives it back to the
    // same one.
    fromPool = blocks != nullptr;
    if (!blocks) blocks = AllocateBlockArray(blockCount);
    coords = orv::Vector3Int(x, y, z);
    const bool cube32 = sizeX == 32 && sizeY == 32 && sizeZ == 32;
    // Chosen once so every Index and Position call goes through one pointer. The 32^3 forms use
    // shifts and masks, and the others multiply and divide by the sizes.
    indexFunction = cube32 ? &IndexOf32 : &IndexOf;
    positionFunction = cube32 ? &PositionOf32 : &PositionOf;
    // Fill(0) takes both locks and clears the array, which leaves pristine set.
    if (fill) Fill(0);
}

Chunk::~Chunk() {
    if (fromPool)
        chunkPool->Free(blocks);
    else
        FreeBlockArray(blocks, blockCount);
    // Releases the handle, which is empty when GetMesh was never called.
    mesh = nullptr;
}

const orv::sptr<orv::Mesh*>& Chunk::GetMesh() {
    if (!mesh) {
        mesh = new orv::Mesh();
        mesh->SetKeepMeshData(false);
    }
    return mesh;
}

// Each of x, y and z takes five bits. (3, 2, 1) gives 1024 + 64 + 3 = 1091, and PositionOf32(1091)
// gives back (3, 2, 1).
uint32_t Chunk::IndexOf32(const Chunk&, uint32_t x, uint32_t y, uint32_t z) { return (z << 10) | (y << 5) | x; }

orv::Vector3Int Chunk::PositionOf32(const Chunk&, uint32_t index) {
    return orv::Vector3Int(int32_t(index & 31), int32_t((index >> 5) & 31), int32_t(index >> 10));
}

uint32_t Chunk::IndexOf(const Chunk& chunk, uint32_t x, uint32_t y, uint32_t z) {
    // With sizeX 4 and sizeY 2, (1, 1, 1) gives 4 x (1 + 2) + 1 = 13. PositionOf(13) takes inLayer
    // 13 % 8 = 5 and gets back (1, 1, 1).
    return chunk.sizeX * (y + z * chunk.sizeY) + x;
}

orv::Vector3Int Chunk::PositionOf(const Chunk& chunk, uint32_t index) {
    const uint32_t layer = chunk.sizeX * chunk.sizeY;
    const uint32_t inLayer = index % layer;
    return orv::Vector3Int(int32_t(inLayer % chunk.sizeX), int32_t(inLayer / chunk.sizeX), int32_t(index / layer));
}

void Chunk::Fill(uint16_t id) {
    // The data lock is taken before the border lock, the order every path keeps.
    std::lock_guard<ChunkLock> data(dataMutex);
    std::lock_guard<ChunkLock> border(borderMutex);
    // Air goes through ClearBlocks, so the pages are given back and pristine is set instead of
    // zeros being written into every page.
    if (id == 0) {
        ClearBlocks();
        return;
    }
    std::fill(blocks, blocks + blockCount, id);
    pristine = false;
}

void Chunk::ClearBlocks() {
    DiscardBlocks(blocks, blockCount);
    pristine = true;
}

}  // namespace dravmoor
