// The player's vision and the tile ray cast it shares with mouse picking.
#include <algorithm>
#include <cmath>
#include <optional>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Tile.h"

namespace tq {

std::vector<orv::GenericCollider*> rayCandidates;

namespace {

// Per-cast scratch lists, reused so a vision update of up to 441 rays allocates nothing.
std::vector<orv::AABB> broadBoxes;
std::vector<orv::RayHit> broadHits;
std::vector<orv::RayHit> cellHits;
std::vector<orv::RayHit> exactHits;
std::vector<Chunk*> listedChunks;
std::vector<Chunk*> crossedChunks;
std::vector<int> cellOfBox;  // cell index (m x 8 + n) of each box of the cell pass

orv::AABB ChunkBox(const Chunk& chunk) {
    const float x = 64.0f * float(chunk.position.x) - 0.5f;
    const float z = 64.0f * float(chunk.position.y) - 0.5f;
    return {{x, 0.0f, z}, {x + 64.0f, 2.0f, z + 64.0f}};
}

// The collider cells of `chunk` that the ray crosses join the candidates. Cells without boxes
// add nothing, and cells beyond the ray's reach cannot be hit: neither is tested.
void AddCellCandidates(orv::Ray& ray, Chunk& chunk) {
    const float baseX = 64.0f * float(chunk.position.x) - 0.5f;
    const float baseZ = 64.0f * float(chunk.position.y) - 0.5f;
    const bool bounded = ray.maxDistance < 1e30f;
    const float reachX = std::abs(ray.direction.x) * ray.maxDistance;
    const float reachZ = std::abs(ray.direction.z) * ray.maxDistance;
    broadBoxes.clear();
    cellOfBox.clear();
    for (int m = 0; m < Chunk::kCellSide; ++m)
        for (int n = 0; n < Chunk::kCellSide; ++n) {
            if (chunk.colliders[m][n].empty()) continue;
            const orv::Vector3 min{baseX + 8.0f * float(m), 0.0f, baseZ + 8.0f * float(n)};
            if (bounded && (min.x > ray.origin.x + reachX || min.x + 8.0f < ray.origin.x - reachX ||
                            min.z > ray.origin.z + reachZ || min.z + 8.0f < ray.origin.z - reachZ))
                continue;
            broadBoxes.emplace_back(min, orv::Vector3{min.x + 8.0f, 1.0f, min.z + 8.0f});
            cellOfBox.push_back(m * Chunk::kCellSide + n);
        }
    if (broadBoxes.empty()) return;
    orv::Raycast(ray, broadBoxes, cellHits, true);
    for (const orv::RayHit& hit : cellHits) {
        const int cell = cellOfBox[hit.index];
        for (orv::AABB& box : chunk.colliders[cell / Chunk::kCellSide][cell % Chunk::kCellSide]) rayCandidates.push_back(&box);
    }
}

// The first tile on the straight line from the centre (step (dx, dy), t = 0..r-1) whose
// definition lets no sight through: its row (north, south) or column (east, west).
std::optional<int> StraightBlocker(Dimension& world, orv::Vector2Int c, int dx, int dy, int r) {
    for (int t = 0; t < r; ++t) {
        const int x = c.x + dx * t, y = c.y + dy * t;
        if (world.GetTile(x, y)->transparency == 0.0f) return dx != 0 ? x : y;
    }
    return std::nullopt;
}

struct Blockers {
    std::optional<int> north, south, east, west;

    // Behind a straight-run blocker, inside the widening wedge that leaves the diagonals out.
    bool Shadows(int x, int y, orv::Vector2Int c) const {
        const int ax = std::abs(x - c.x), ay = std::abs(y - c.y);
        return (north && y < *north && ax < *north - y) || (south && y > *south && ax < y - *south) ||
               (east && x > *east && ay < x - *east) || (west && x < *west && ay < *west - x);
    }
};

// Visibility of (x, y) from the centre: 1 less what the blocking tiles on the sight ray take,
// less 0.1 per tile of distance.
float SightValue(Dimension& world, orv::Vector2Int c, int x, int y, int r) {
    const orv::Vector3 offset{float(x - c.x), 0.0f, float(y - c.y)};
    const float d3 = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    float v = 1.0f;
    if (d3 == 0.0f) {
        // The centre tile's ray would have no direction: only its own tile's box can block it,
        // as a cast from inside that box reports it at distance 0.
        const Tile* own = world.GetTile(x, y);
        if (own->solid == 1) v -= 1.0f - own->transparency;
    } else {
        static std::vector<orv::RayHit> hits;
        hits.clear();
        orv::Ray ray({float(c.x), 0.5f, float(c.y)}, offset / d3, float(r), true);
        Raycast(ray, &hits, true, &world);
        for (const orv::RayHit& hit : hits) {
            if (hit.distance > d3) break;  // sorted by distance
            const auto* box = static_cast<const orv::AABB*>(hit.collider);
            const orv::Vector3 centre = box->min + (box->max - box->min) * 0.5f;
            v -= 1.0f - world.GetTile(int(centre.x), int(centre.z))->transparency;
        }
    }
    return std::max(v - 0.1f * d3, 0.0f);
}

// Raises the four corners of world tile (x, y) to at least v in every chunk that holds one of
// them (a tile on a chunk edge shares corners with the neighbour).
void LightCorners(Dimension& world, int x, int y, float v) {
    for (Chunk* chunk : world.chunks) {
        const orv::Vector2Int l = chunk->ToLocal(x, y);
        if (l.x < -1 || l.x > 64 || l.y < -1 || l.y > 64) continue;
        const auto raise = [&](int cx, int cy) {
            float& corner = chunk->light[size_t(cy * Chunk::kLightSide + cx)];
            corner = std::max(corner, v);
        };
        if (l.x >= 0 && l.y >= 0) raise(l.x, l.y);
        if (l.x < 64 && l.y >= 0) raise(l.x + 1, l.y);
        if (l.y < 64 && l.x >= 0) raise(l.x, l.y + 1);
        if (l.x < 64 && l.y < 64) raise(l.x + 1, l.y + 1);
    }
}

}  // namespace

bool Raycast(orv::Ray ray, std::vector<orv::RayHit>* hits, bool all, Dimension* world) {
    if (!world) world = dimension;
    rayCandidates.clear();
    std::vector<Chunk*>& listed = listedChunks;
    listed.clear();
    broadBoxes.clear();
    for (auto& column : world->slots)
        for (auto& slot : column)
            if (slot.chunk) {
                listed.push_back(slot.chunk);
                broadBoxes.push_back(ChunkBox(*slot.chunk));
            }
    if (listed.empty()) return false;
    orv::Raycast(ray, broadBoxes, broadHits, true);
    // The cell pass reuses broadBoxes: take the chunks hit first.
    std::vector<Chunk*>& crossed = crossedChunks;
    crossed.clear();
    for (const orv::RayHit& hit : broadHits) crossed.push_back(listed[hit.index]);
    for (Chunk* chunk : crossed) {
        rayCandidates.push_back(&chunk->bounds);
        AddCellCandidates(ray, *chunk);
    }
    ray.tested = 0;
    const bool hit = orv::Raycast(ray, rayCandidates, exactHits, all);
    hits->insert(hits->end(), exactHits.begin(), exactHits.end());
    return hit;
}

bool Player::ComputeVision(Player* player, std::vector<float>* grid, int r, orv::Vector2Int c) {
    if (c == kNoTile) c = player->tilePos;
    Dimension& world = *player->dimension;
    world.ApplyVisibility();
    if (player->seeAll) {
        std::fill(grid->begin(), grid->end(), 1.0f);
        return true;
    }
    const int side = 2 * r + 1;
    grid->assign(size_t(side * side), 0.0f);
    const Blockers blockers{StraightBlocker(world, c, 0, -1, r), StraightBlocker(world, c, 0, 1, r),
                            StraightBlocker(world, c, 1, 0, r), StraightBlocker(world, c, -1, 0, r)};
    std::vector<float>& g = *grid;
    const auto spread = [&](int k, int row, float value) {
        if (k < 0 || k >= side || row < 0 || row >= side) return;
        float& cell = g[size_t(k * side + row)];
        cell = std::max(cell, value);
    };
    for (int k = 0; k < side; ++k)
        for (int row = 0; row < side; ++row) {
            const int x = c.x - r + k, y = c.y - r + row;
            if (blockers.Shadows(x, y, c)) continue;
            const float v = SightValue(world, c, x, y, r);
            spread(k, row, v);
            for (const auto& [dk, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) spread(k + dk, row + dr, 0.5f * v);
            for (const auto& [dk, dr] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) spread(k + dk, row + dr, 0.25f * v);
            LightCorners(world, x, y, v);
        }
    return true;
}

}  // namespace tq
