#pragma once
// A plain culled mesher over a 32^3 chunk: block by block in index order, six neighbour tests
// each, neighbours past the chunk read from the six facing layers. The oracle of the mesher's
// tests and its peer in bench_voxelmesh; it gives the same vertices and indices.
#include <cstdint>
#include <vector>

#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/Chunk.h"
#include "apps/voxelgame/World.h"

namespace dravmoor::test {

struct PlainMesh {
    std::vector<Chunk::Vertex> vertices;
    std::vector<uint32_t> indices;
};

/// The facing layers of `chunk`'s six neighbours, 6 x 1024 ids in the order +y, -y, -x, +x,
/// +z, -z; cell (a, b) of a layer at a * 32 + b, as (x, z), (x, z), (z, y), (z, y), (x, y),
/// (x, y).
inline std::vector<uint16_t> PlainBorderOf(const Chunk& chunk) {
    std::vector<uint16_t> border(6 * 1024);
    const orv::Vector3Int c = chunk.coords;
    const Chunk* up = GetChunk(c.x, c.y + 1, c.z);
    const Chunk* down = GetChunk(c.x, c.y - 1, c.z);
    const Chunk* left = GetChunk(c.x - 1, c.y, c.z);
    const Chunk* right = GetChunk(c.x + 1, c.y, c.z);
    const Chunk* front = GetChunk(c.x, c.y, c.z + 1);
    const Chunk* back = GetChunk(c.x, c.y, c.z - 1);
    for (uint32_t a = 0; a < 32; ++a)
        for (uint32_t b = 0; b < 32; ++b) {
            border[0 * 1024 + a * 32 + b] = up->GetBlock(a, 0, b);
            border[1 * 1024 + a * 32 + b] = down->GetBlock(a, 31, b);
            border[2 * 1024 + a * 32 + b] = left->GetBlock(31, b, a);
            border[3 * 1024 + a * 32 + b] = right->GetBlock(0, b, a);
            border[4 * 1024 + a * 32 + b] = front->GetBlock(a, b, 0);
            border[5 * 1024 + a * 32 + b] = back->GetBlock(a, b, 31);
        }
    return border;
}

/// Meshes 32^3 chunks block by block against the solidity of the block table it was made with.
class PlainMesher {
public:
    PlainMesher() : solid(65536, 0) {
        for (uint32_t id = 0; id < GetBlockTableSize(); ++id) solid[id] = GetBlockInfo(uint16_t(id))->IsSolid();
    }

    /// Meshes `blocks` (index z * 1024 + y * 32 + x) against `border` (PlainBorderOf, or all
    /// air). Ids past the block table count as air.
    PlainMesh Mesh(const uint16_t* blocks, const uint16_t* border) const {
        auto at = [&](int x, int y, int z) -> bool {
            if (y > 31) return solid[border[0 * 1024 + x * 32 + z]];
            if (y < 0) return solid[border[1 * 1024 + x * 32 + z]];
            if (x < 0) return solid[border[2 * 1024 + z * 32 + y]];
            if (x > 31) return solid[border[3 * 1024 + z * 32 + y]];
            if (z > 31) return solid[border[4 * 1024 + x * 32 + y]];
            if (z < 0) return solid[border[5 * 1024 + x * 32 + y]];
            return solid[blocks[z * 1024 + y * 32 + x]];
        };
        static constexpr int kSteps[6][3] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        PlainMesh mesh;
        for (int i = 0; i < 32768; ++i) {
            const int x = i & 31, y = (i >> 5) & 31, z = i >> 10;
            if (!solid[blocks[i]]) continue;
            for (int d = 0; d < 6; ++d) {
                if (at(x + kSteps[d][0], y + kSteps[d][1], z + kSteps[d][2])) continue;
                const Chunk::MeshPart& part = Chunk::faceTemplates[d];
                const auto base = uint32_t(mesh.vertices.size());
                for (Chunk::Vertex vertex : part.vertices) {
                    vertex.position = vertex.position + orv::Vector3(float(x), float(y), float(z));
                    mesh.vertices.push_back(vertex);
                }
                for (uint32_t index : part.indices) mesh.indices.push_back(base + index);
            }
        }
        return mesh;
    }

private:
    std::vector<uint8_t> solid;  ///< by id
};

}  // namespace dravmoor::test
