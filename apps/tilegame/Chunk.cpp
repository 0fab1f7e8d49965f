#include "apps/tilegame/Chunk.h"

#include <algorithm>
#include <cstring>

#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Game.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Tile.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Texture.h"

namespace tq {

// Static initialisation, in this order: the light block (its buffer is created during engine
// start-up), the shared handles.
orv::UniformBuffer<Chunk::st_lightBuffer> Chunk::lightUniform;
orv::sptr<orv::Mesh*> Chunk::blockMesh;
orv::sptr<orv::Mesh*> Chunk::entityMesh;
orv::sptr<orv::Texture*> Chunk::atlasTexture;

Chunk::Chunk(int32_t cx, int32_t cy)
    : light(kLightValues, 0.0f), position(cx, cy), tiles(new uint16_t[kTiles]()) {
    mesh = new orv::Mesh();
    transparentMesh = new orv::Mesh();
    gpuCalls.create(*this);
}

Chunk::~Chunk() {
    gpuCalls.destroy(*this);
    if (dimension && dimension->lastFound == this) dimension->lastFound = nullptr;
}

void Chunk::Fill(uint16_t id) {
    if ((id & 0xff) == (id >> 8))
        std::memset(tiles.get(), id & 0xff, sizeof(uint16_t) * kTiles);
    else
        std::fill_n(tiles.get(), kTiles, id);
}

void Chunk::OnTilesChanged() {
    meshDirty = 1;
    BuildColliders();
    // A wall built or removed changes what the player sees.
    if (player) Player::ComputeVision(player, &player->vision, player->visionRadius, kNoTile);
}

void Chunk::ClearColliders() {
    bounds = orv::AABB();
    for (auto& column : colliders)
        for (auto& cell : column) cell.clear();
}

void Chunk::BuildColliders() {
    ClearColliders();
    // Tile (x, y) is centred on world (64 cx + x, ., 64 cy + y); boxes run from the floor (0)
    // to the wall top (1).
    const float baseX = float(kSide * position.x) - 0.5f;
    const float baseZ = float(kSide * position.y) - 0.5f;
    bounds = orv::AABB({baseX, 0.0f, baseZ}, {baseX + kSide, 0.0f, baseZ + kSide});
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (Tile::Get(tiles[x + kSide * y])->solid != 1) continue;
            const orv::Vector3 min{baseX + float(x), 0.0f, baseZ + float(y)};
            colliders[x >> 3][y >> 3].emplace_back(min, orv::Vector3{min.x + 1.0f, 1.0f, min.z + 1.0f});
        }
}

}  // namespace tq
