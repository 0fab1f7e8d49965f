// Tile chunk meshing against a plain mesher giving the same lists: tile by tile, bounds-checked
// neighbour reads through the record, and the random source of the wall textures reseeded for
// every tile (ours reseeds only tiles that draw from it). One core, one 64 x 64 chunk:
//   Floor    all floor
//   Maze     walls on a grid with random openings, floor between
//   TestMap  the game's test chunk: floor with a 10 x 10 wall block and 6 x 6 void holes
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Tile.h"
#include "core/Random.h"

namespace {

using tq::Chunk;
using tq::Tile;

enum Input { Floor, Maze, TestMap };

// Builds a 64 x 64 tile record for one input from tile ids 0, 1 and 2. The static flag makes
// Tile::Init and Chunk::BuildMeshParts run once per process, before any record is meshed.
std::unique_ptr<Chunk::task_GenMesh> MakeRecord(Input input) {
    static bool ready = false;
    if (!ready) {
        Tile::Init();
        Chunk::BuildMeshParts();
        ready = true;
    }
    auto record = std::make_unique<Chunk::task_GenMesh>();
    // The fixed seed gives each input the same chunk on every call, so Ours and Plain mesh
    // identical tiles.
    std::mt19937 random(7);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint16_t id = 1;
            // The && short-circuits, so the generator draws only on tiles of every fourth row or
            // column, and two draws in three make them id 2. For example, (4, 1) draws and (1, 1)
            // stays id 1 without drawing.
            if (input == Maze) id = (x % 4 == 0 || y % 4 == 0) && random() % 3 ? 2 : 1;
            if (input == TestMap) {
                if (x >= 30 && x < 40 && y >= 30 && y < 40) id = 2;
                // The 6 x 6 void overwrites the corner of the 10 x 10 wall block, leaving walls
                // only where x or y is 36..39.
                if (x >= 30 && x < 36 && y >= 30 && y < 36) id = 0;
            }
            record->tiles[x + 64 * y] = id;
        }
    // Every border entry is id 1, the same id as the inner floor.
    std::fill(std::begin(record->borders), std::end(record->borders), uint16_t(1));
    return record;
}

// The plain mesher: the same rules written directly.
class PlainMesher {
public:
    // Keeps a reference, so the record must outlive the mesher.
    explicit PlainMesher(const Chunk::task_GenMesh& record) : record(record) {}

    Chunk::MeshLists Mesh() {
        Chunk::MeshLists out;
        // Source a is seeded once and shared along the whole walk. Source b is reseeded per tile,
        // so a tile's side textures do not depend on earlier tiles.
        orv::Random a(0, 1), b(0, 1);
        a.Seed(6767);
        b.Seed(6767);
        // Walks row by row: i = 130 gives x = 2, y = 2.
        for (int i = 0; i < 4096; ++i) {
            const int x = i % 64, y = i / 64;
            const Tile* def = Tile::Get(record.tiles[i]);
            b.Seed(6767 + uint64_t(i));
            const auto at = [&](int dx, int dy) { return Tile::Get(Read(x + dx, y + dy)); };
            const auto face = [&](Chunk::Part part, bool transparent) { Append(out, part, x, y, transparent); };
            // Relies on every kind from Sunken onward in the enum counting as lowered.
            const auto lowered = [](const Tile* t) { return t->kind >= Tile::Sunken; };
            const auto deep = [](const Tile* t) { return t->kind == Tile::Deep || t->kind == Tile::Void; };
            // A sunken or void tile gets a cliff face for each non-lowered neighbour to the north,
            // east or west, textured with that neighbour's side facing this tile. No southern
            // cliff is made.
            const auto cliffs = [&] {
                if (!lowered(at(0, -1))) face(Chunk::partCliffNorth, false), Direct(out, at(0, -1)->tex->GetSouth(&b));
                if (!lowered(at(1, 0))) face(Chunk::partCliffEast, false), Direct(out, at(1, 0)->tex->GetWest(&b));
                if (!lowered(at(-1, 0))) face(Chunk::partCliffWest, false), Direct(out, at(-1, 0)->tex->GetEast(&b));
            };
            // Deep tiles match no branch: they add no faces and do not advance a.
            if (def->kind == Tile::Floor) {
                face(Chunk::partFloor, false);
                Mapped(out, def->tex->GetTop(&a, 0));
            } else if (def->kind == Tile::Wall) {
                // Advances a by one draw although walls texture from b; later tiles' draws from a
                // depend on these steps.
                a.NextInt();
                // Mask bits: 1 west, 2 south, 4 east, 8 north. Each side facing a non-wall clears
                // its bit, so floor to the south and east leaves 15 & ~2 & ~4 = 9.
                uint32_t mask = 15;
                if (at(0, 1)->kind != Tile::Wall) {
                    mask &= ~2u;
                    face(Chunk::partSouth, false);
                    Direct(out, def->tex->GetSouth(&b));
                }
                // The north side gets only a transparent inner face, with no opaque face or
                // texture.
                if (at(0, -1)->kind != Tile::Wall) mask &= ~8u, face(Chunk::partNorthInner, true);
                if (at(-1, 0)->kind != Tile::Wall) {
                    mask &= ~1u;
                    face(Chunk::partWest, false);
                    Direct(out, def->tex->GetWest(&b));
                    face(Chunk::partWestInner, true);
                }
                if (at(1, 0)->kind != Tile::Wall) {
                    mask &= ~4u;
                    face(Chunk::partEast, false);
                    Direct(out, def->tex->GetEast(&b));
                    face(Chunk::partEastInner, true);
                }
                face(Chunk::partTop, false);
                Mapped(out, def->tex->GetTop(&b, mask));
            } else if (def->kind == Tile::Sunken) {
                a.NextInt();
                // Lips appear only toward deep or void neighbours and use cell-relative UVs.
                if (deep(at(0, 1))) face(Chunk::partLipSouth, false), Mapped(out, def->tex->GetSouth(&b));
                if (deep(at(-1, 0))) face(Chunk::partLipWest, false), Mapped(out, def->tex->GetWest(&b));
                if (deep(at(1, 0))) face(Chunk::partLipEast, false), Mapped(out, def->tex->GetEast(&b));
                face(Chunk::partFloor, false);
                // The sunken floor draws its top from a, then a is advanced once more before the
                // cliffs.
                Direct(out, def->tex->GetTop(&a, 0));
                a.NextInt();
                cliffs();
            } else if (def->kind == Tile::Void) {
                a.NextInt();
                cliffs();
            }
        }
        return out;
    }

private:
    // Allows one tile beyond each edge: x = -1 or 64 is read, x = -2 aborts.
    uint16_t Read(int x, int y) const {
        if (x < -1 || x > 64 || y < -1 || y > 64) std::abort();
        return record.GetTile(x, y);
    }
    // Indices are offset by the vertex count before the part's vertices are pushed. With four
    // vertices already listed, index 0 becomes 4.
    static void Append(Chunk::MeshLists& out, Chunk::Part part, int x, int y, bool transparent) {
        auto& vertices = transparent ? out.transparentVertices : out.vertices;
        auto& indices = transparent ? out.transparentIndices : out.indices;
        const Chunk::MeshPart& p = Chunk::meshParts[part];
        for (uint32_t index : p.indices) indices.push_back(index + uint32_t(vertices.size()));
        for (Chunk::Vertex v : p.vertices) {
            v.position = v.position + orv::Vector3{float(x), 0, float(y)};
            v.gridPos = v.gridPos + orv::Vector2{float(x), float(y)};
            vertices.push_back(v);
        }
    }
    // Overwrites the UVs of the last four opaque vertices, so it must follow an opaque Append of a
    // four-vertex part.
    static void Direct(Chunk::MeshLists& out, const orv::UVQuad* region) {
        for (int k = 0; k < 4; ++k) out.vertices[out.vertices.size() - 4 + size_t(k)].uv = (*region)[k];
    }
    // Treats each vertex's own UV as a fraction of an atlas cell anchored at the region's corner
    // 2. UV (0.5, 1) with span (0.0625, 0.0625) and corner (0.25, 0.5) gives (0.28125, 0.5625).
    static void Mapped(Chunk::MeshLists& out, const orv::UVQuad* region) {
        const orv::Vector2 span = Tile::atlas.GetCellSpan();
        for (size_t k = out.vertices.size() - 4; k < out.vertices.size(); ++k) {
            orv::Vector2& uv = out.vertices[k].uv;
            uv = {(*region)[2].x + uv.x * span.x, (*region)[2].y + uv.y * span.y};
        }
    }

    const Chunk::task_GenMesh& record;
};

void Ours(benchmark::State& state) {
    const auto record = MakeRecord(Input(state.range(0)));
    Chunk::MeshLists lists;
    for (auto _ : state) {
        Chunk::GenMesh(*record, lists);
        benchmark::DoNotOptimize(lists.vertices.data());
    }
    // The check runs once, outside the timed loop, on the last iteration's lists.
    if (!(lists == PlainMesher(*record).Mesh())) state.SkipWithError("the lists differ from the plain mesher's");
    state.counters["vertices"] = double(lists.vertices.size() + lists.transparentVertices.size());
}

void Plain(benchmark::State& state) {
    const auto record = MakeRecord(Input(state.range(0)));
    size_t vertices = 0;
    for (auto _ : state) {
        // Builds fresh lists every iteration, so allocation is part of the plain time, whereas
        // Ours reuses its lists.
        Chunk::MeshLists lists = PlainMesher(*record).Mesh();
        vertices = lists.vertices.size() + lists.transparentVertices.size();
        benchmark::DoNotOptimize(lists.vertices.data());
    }
    state.counters["vertices"] = double(vertices);
}

}  // namespace

// DenseRange passes 0, 1 and 2 as the input.
BENCHMARK(Ours)->ArgName("input")->DenseRange(Floor, TestMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(Plain)->ArgName("input")->DenseRange(Floor, TestMap)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
