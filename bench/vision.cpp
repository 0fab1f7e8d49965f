// The player's vision update against recursive shadowcasting written here: one vision square of
// radius 10 at the middle of a 3 x 3-chunk map whose walls stand on a grid with random gaps
// (no device: the chunk and entity GPU calls do nothing). Ours casts a ray per tile against the
// chunk colliders and raises the corner light of every chunk; the peer walks eight octants once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Entity.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Tile.h"

namespace {

constexpr int kRadius = 10;
// 96 is 64 + 32, given 64-tile chunks.
constexpr int kCentre = 96;  // the middle of chunk (1, 1)

// No-op render callbacks, installed below so chunk and entity calls need no device.
void NoChunk(tq::Chunk&) {}
void NoSlot(tq::Dimension::RenderSlot&) {}
void NoPlace(tq::Dimension::RenderSlot&, orv::Vector2Int) {}
void NoObject(tq::RenderableEntity&) {}
void NoFloor(tq::FallingFloor&, uint16_t) {}
void NoLight(tq::FallingFloor&, tq::Chunk*) {}
void NoPos(tq::FallingFloor&, orv::Vector2) {}
void NoPlayer(tq::Player&) {}
void NoHighlights(tq::Player&, bool, bool) {}

// The map and a player at its middle; built once.
tq::Player& World() {
    // The initializer runs once. The player and the dimension are never freed.
    static tq::Player* player = [] {
        tq::Tile::Init();
        // The tables are replaced before any chunk is created, so creating and filling chunks
        // reaches only the no-ops.
        tq::Chunk::gpuCalls = {&NoChunk, &NoChunk, &NoChunk, &NoChunk};
        tq::Dimension::RenderSlot::calls = {&NoSlot, &NoSlot, &NoPlace, &NoSlot};
        tq::RenderableEntity::calls = {&NoObject, &NoFloor, &NoLight, &NoPos};
        tq::Player::calls = {&NoPlayer, &NoHighlights, &NoPlayer};
        tq::dimension = new tq::Dimension();
        std::mt19937 random(11);
        for (int cx = 0; cx < 3; ++cx)
            for (int cy = 0; cy < 3; ++cy) {
                tq::Chunk* chunk = tq::dimension->CreateChunk(cx, cy);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x)
                        chunk->SetTile(x, y, (x % 5 == 0 || y % 5 == 0) && random() % 3 == 0 ? 2 : 1);
                // Colliders are built after the tiles are set, since ours casts rays against them.
                chunk->BuildColliders();
            }
        auto* made = new tq::Player({});
        made->SetTilePosition(kCentre, kCentre);
        return made;
    }();
    return *player;
}

// Recursive shadowcasting over the same tiles: visible tiles get 1 - 0.1 d, others 0.
class Shadowcaster {
public:
    // The grid covers (2 * 10 + 1)^2 = 441 cells around the centre.
    explicit Shadowcaster(tq::Dimension& world) : world(world), grid((2 * kRadius + 1) * (2 * kRadius + 1)) {}

    // Returns the internal grid, which the next call clears and overwrites.
    const std::vector<float>& Compute(int cx, int cy) {
        std::fill(grid.begin(), grid.end(), 0.0f);
        Mark(cx, cy, 0, 0);
        // Each row maps octant coordinates to map offsets: mx = dx*xx + dy*xy, my = dx*yx + dy*yy.
        static constexpr int kOctants[8][4] = {{1, 0, 0, 1},  {0, 1, 1, 0},  {0, -1, 1, 0},  {-1, 0, 0, 1},
                                               {-1, 0, 0, -1}, {0, -1, -1, 0}, {0, 1, -1, 0}, {1, 0, 0, -1}};
        for (const auto& o : kOctants) Cast(cx, cy, 1, 1.0f, 0.0f, o[0], o[1], o[2], o[3]);
        return grid;
    }

private:
    bool Opaque(int x, int y) { return world.GetTile(x, y)->transparency == 0.0f; }

    // Index (dx + 10) * 21 + dy + 10: the centre is 220. Light falls to 0 at distance 10.
    void Mark(int cx, int cy, int dx, int dy) {
        const float d = std::sqrt(float(dx * dx + dy * dy));
        grid[size_t((dx + kRadius) * (2 * kRadius + 1) + dy + kRadius)] = std::max(1.0f - 0.1f * d, 0.0f);
    }

    void Cast(int cx, int cy, int row, float start, float end, int xx, int xy, int yx, int yy) {
        if (start < end) return;
        float newStart = 0.0f;
        for (int j = row; j <= kRadius; ++j) {
            bool blocked = false;
            for (int dx = -j, dy = -j; dx <= 0; ++dx) {
                // For row 1, dx = -1 gives left 3 and right 0.333. With start 1 and end 0 neither
                // test skips it, so the cell is lit.
                const float leftSlope = (float(dx) - 0.5f) / (float(dy) + 0.5f);
                const float rightSlope = (float(dx) + 0.5f) / (float(dy) - 0.5f);
                if (start < rightSlope) continue;
                if (end > leftSlope) break;
                const int mx = dx * xx + dy * xy, my = dx * yx + dy * yy;
                // Marks only cells inside the circle of radius 10, but the opacity test still runs
                // outside it.
                if (mx * mx + my * my <= kRadius * kRadius) Mark(cx, cy, mx, my);
                const bool opaque = Opaque(cx + mx, cy + my);
                // Inside a blocked run, opaque cells push newStart to their right slope. The first
                // clear cell ends the run and narrows start.
                if (blocked) {
                    if (opaque) {
                        newStart = rightSlope;
                        continue;
                    }
                    blocked = false;
                    start = newStart;
                } else if (opaque && j < kRadius) {
                    blocked = true;
                    Cast(cx, cy, j + 1, start, leftSlope, xx, xy, yx, yy);
                    newStart = rightSlope;
                }
            }
            // A row ending blocked leaves the remaining rows to the recursive casts.
            if (blocked) break;
        }
    }

    tq::Dimension& world;
    std::vector<float> grid;
};

void BM_Vision_Ours(benchmark::State& state) {
    tq::Player& player = World();
    for (auto _ : state) {
        tq::Player::ComputeVision(&player, &player.vision, player.visionRadius, tq::kNoTile);
        benchmark::DoNotOptimize(player.vision.data());
    }
}
BENCHMARK(BM_Vision_Ours)->Unit(benchmark::kMicrosecond);

void BM_Vision_PeerShadowcasting(benchmark::State& state) {
    World();
    // World() has already set tq::dimension. The caster is built outside the timed loop.
    Shadowcaster caster(*tq::dimension);
    for (auto _ : state) benchmark::DoNotOptimize(caster.Compute(kCentre, kCentre).data());
}
BENCHMARK(BM_Vision_PeerShadowcasting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
