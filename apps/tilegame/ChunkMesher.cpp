#include "apps/tilegame/ChunkMesher.h"

#include <algorithm>
#include <stdexcept>

#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Tile.h"
#include "core/Random.h"
#include "core/Task.h"
#include "render/Mesh.h"

namespace tq {

std::vector<int64_t> meshTasks;

Chunk::MeshPart Chunk::meshParts[Chunk::kPartCount];
const orv::VertexStructure Chunk::vertexLayout(32, {orv::POSITION_0, orv::UV_0, orv::VEC2, orv::INT});

// ---- Templates ------------------------------------------------------------------------------

void Chunk::MeshPart::SetVertices(const std::vector<Vertex>& source) {
    if (source.size() != 4) throw std::invalid_argument("incorrect vertex count in chunk::MeshPart.");
    std::copy(source.begin(), source.end(), vertices);
}

void Chunk::MeshPart::SetIndices(const std::vector<uint32_t>& source) {
    if (source.size() != 6) throw std::invalid_argument("incorrect index count in chunk::MeshPart.");
    std::copy(source.begin(), source.end(), indices);
}

namespace {

using V3 = orv::Vector3;
using V2 = orv::Vector2;

// Index orders: A faces one way, B the other (normals in the template table's comments).
const std::vector<uint32_t> kOrderA = {2, 1, 0, 2, 3, 1};
const std::vector<uint32_t> kOrderB = {0, 1, 2, 1, 3, 2};

struct Template {
    V3 positions[4];
    V2 uvs[4];
    V2 grid[4];
    int32_t flags;
    bool orderA;
};

// Face code 4 with bit 29: the inward north face; face code 2 with bit 31: the floor.
constexpr int32_t kNorthInnerFlags = 536870916;
constexpr int32_t kFloorFlags = int32_t(0x80000002u);

constexpr V2 kSideUv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
constexpr V2 kLipUv[4] = {{0, 1}, {1, 1}, {0, 0.75f}, {1, 0.75f}};
constexpr V2 kCliffUv[4] = {{0, 1}, {1, 1}, {0, 1}, {1, 1}};

// Corner sets (x, y, z) of the faces, vertex order 0-3.
constexpr V3 kSouthFace[4] = {{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
constexpr V3 kNorthFace[4] = {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}};
constexpr V3 kWestFace[4] = {{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}};
constexpr V3 kEastFace[4] = {{0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}};
constexpr V3 kTopFace[4] = {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
constexpr V3 kFloorFace[4] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
constexpr V3 kLipSouth[4] = {{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.75f, 0.5f}, {0.5f, -0.75f, 0.5f}};
constexpr V3 kLipWest[4] = {{-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, -0.75f, -0.5f}, {-0.5f, -0.75f, 0.5f}};
constexpr V3 kLipEast[4] = {{0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.75f, -0.5f}, {0.5f, -0.75f, 0.5f}};
constexpr V3 kCliffNorth[4] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -1.5f, -0.5f}, {0.5f, -1.5f, -0.5f}};
constexpr V3 kCliffEast[4] = {{0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -1.5f, -0.5f}, {0.5f, -1.5f, 0.5f}};
constexpr V3 kCliffWest[4] = {{-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, -1.5f, -0.5f}, {-0.5f, -1.5f, 0.5f}};

// Light-grid corners of a face: on the south edge, the north edge, the west, the east, or the
// whole tile.
constexpr V2 kGridSouth[4] = {{0, 1}, {1, 1}, {0, 1}, {1, 1}};
constexpr V2 kGridNorth[4] = {{0, 0}, {1, 0}, {0, 0}, {1, 0}};
constexpr V2 kGridWest[4] = {{0, 0}, {0, 1}, {0, 0}, {0, 1}};
constexpr V2 kGridEast[4] = {{1, 0}, {1, 1}, {1, 0}, {1, 1}};
constexpr V2 kGridTile[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

template <size_t N>
void CopyCorners(V2 (&to)[4], const V2 (&from)[N]) {
    std::copy(std::begin(from), std::end(from), to);
}

Template Make(const V3 (&positions)[4], const V2 (&uvs)[4], const V2 (&grid)[4], int32_t flags, bool orderA) {
    Template t{};
    std::copy(std::begin(positions), std::end(positions), t.positions);
    CopyCorners(t.uvs, uvs);
    CopyCorners(t.grid, grid);
    t.flags = flags;
    t.orderA = orderA;
    return t;
}

}  // namespace

void Chunk::BuildMeshParts() {
    const Template templates[kPartCount] = {
        Make(kSouthFace, kSideUv, kGridSouth, 4, true),                   // partSouth        +z
        Make(kNorthFace, kSideUv, kGridSouth, kNorthInnerFlags, true),    // partNorthInner   +z
        Make(kWestFace, kSideUv, kGridWest, 1, true),                     // partWest         -x
        Make(kWestFace, kSideUv, kGridWest, 1, false),                    // partWestInner    +x
        Make(kEastFace, kSideUv, kGridEast, 0, false),                    // partEast         +x
        Make(kEastFace, kSideUv, kGridEast, 0, true),                     // partEastInner    -x
        Make(kTopFace, kSideUv, kGridTile, 2, true),                      // partTop          +y
        Make(kFloorFace, kSideUv, kGridTile, kFloorFlags, true),          // partFloor        +y
        Make(kFloorFace, kSideUv, kGridTile, 0, false),                   // partFloorUnder   -y
        Make(kLipSouth, kLipUv, kGridSouth, 4, true),                     // partLipSouth     +z
        Make(kLipWest, kLipUv, kGridWest, 1, true),                       // partLipWest      -x
        Make(kLipEast, kLipUv, kGridEast, 0, false),                      // partLipEast      +x
        Make(kCliffNorth, kCliffUv, kGridNorth, 4, true),                 // partCliffNorth   +z
        Make(kCliffEast, kCliffUv, kGridEast, 1, true),                   // partCliffEast    -x
        Make(kCliffWest, kCliffUv, kGridWest, 0, false),                  // partCliffWest    +x
    };
    for (int p = 0; p < kPartCount; ++p) {
        const Template& t = templates[p];
        std::vector<Vertex> vertices(4);
        for (int k = 0; k < 4; ++k) vertices[size_t(k)] = {t.positions[k], t.uvs[k], t.grid[k], t.flags};
        meshParts[p].SetVertices(vertices);
        meshParts[p].SetIndices(t.orderA ? kOrderA : kOrderB);
    }
}

// ---- Geometry -------------------------------------------------------------------------------

void Chunk::MeshLists::Clear() {
    vertices.clear();
    indices.clear();
    transparentVertices.clear();
    transparentIndices.clear();
}

namespace {

bool IsWall(const Tile* t) { return t->kind == Tile::Wall; }
bool IsNotLow(const Tile* t) { return t->kind != Tile::Deep && t->kind != Tile::Void; }
bool IsLowered(const Tile* t) { return t->kind == Tile::Sunken || t->kind == Tile::Deep || t->kind == Tile::Void; }

// One tile's faces: appends template parts at (x, y) and maps their texture regions.
class TileMesher {
public:
    TileMesher(const Chunk::task_GenMesh& record, Chunk::MeshLists& out)
        : record(record), out(out), span(Tile::atlas.GetCellSpan()) {
        a.Seed(kSeed);
        b.Seed(kSeed);
    }

    void Mesh(int i) {
        x = i & 63;
        y = i >> 6;
        bSeed = kSeed + uint64_t(i);
        const Tile* def = Tile::Get(record.tiles[i]);
        switch (def->kind) {
            case Tile::Floor: return Floor(def);
            case Tile::Wall: return Wall(def);
            case Tile::Sunken: return Sunken(def);
            case Tile::Void: return Void();
            default: return;  // Deep: nothing of its own
        }
    }

private:
    static constexpr uint64_t kSeed = 6767;

    const Tile* At(int dx, int dy) const { return Tile::Get(record.GetTile(x + dx, y + dy)); }

    // B is reseeded per tile with 6767 + the tile's index, so wall, lip and cliff textures
    // depend only on the position and the neighbours. Seeding is the costly part of a tile:
    // it happens only for tiles that use B at all, before their first use (the same state).
    orv::Random* B() {
        if (bSeed != bSeeded) {
            b.Seed(bSeed);
            bSeeded = bSeed;
        }
        return &b;
    }

    void Face(Chunk::Part part, bool transparent) {
        const Chunk::MeshPart& p = Chunk::meshParts[part];
        auto& vertices = transparent ? out.transparentVertices : out.vertices;
        auto& indices = transparent ? out.transparentIndices : out.indices;
        const auto base = uint32_t(vertices.size());
        for (uint32_t index : p.indices) indices.push_back(index + base);
        const orv::Vector3 offset{float(x), 0.0f, float(y)};
        const orv::Vector2 grid{float(x), float(y)};
        for (const Chunk::Vertex& v : p.vertices)
            vertices.push_back({v.position + offset, v.uv, v.gridPos + grid, v.flags});
    }

    // The last four opaque vertices take the region's corners.
    void Direct(const orv::UVQuad* region) {
        Chunk::Vertex* last = out.vertices.data() + out.vertices.size() - 4;
        for (int k = 0; k < 4; ++k) last[k].uv = (*region)[k];
    }
    // The last four opaque vertices map their template uv into the region (from its corner 2,
    // the smallest u and v).
    void Mapped(const orv::UVQuad* region) {
        Chunk::Vertex* last = out.vertices.data() + out.vertices.size() - 4;
        const orv::Vector2 origin = (*region)[2];
        for (int k = 0; k < 4; ++k) last[k].uv = {origin.x + last[k].uv.x * span.x, origin.y + last[k].uv.y * span.y};
    }

    void Floor(const Tile* def) {
        Face(Chunk::partFloor, false);
        Mapped(def->tex->GetTop(&a, 0));
    }

    void Wall(const Tile* def) {
        a.NextInt();
        uint32_t mask = 15;
        if (!IsWall(At(0, 1))) {
            mask &= ~2u;
            Face(Chunk::partSouth, false);
            Direct(def->tex->GetSouth(B()));
        }
        if (!IsWall(At(0, -1))) {
            mask &= ~8u;
            Face(Chunk::partNorthInner, true);
        }
        if (!IsWall(At(-1, 0))) {
            mask &= ~1u;
            Face(Chunk::partWest, false);
            Direct(def->tex->GetWest(B()));
            Face(Chunk::partWestInner, true);
        }
        if (!IsWall(At(1, 0))) {
            mask &= ~4u;
            Face(Chunk::partEast, false);
            Direct(def->tex->GetEast(B()));
            Face(Chunk::partEastInner, true);
        }
        Face(Chunk::partTop, false);
        Mapped(def->tex->GetTop(B(), mask));
    }

    void Sunken(const Tile* def) {
        a.NextInt();
        if (!IsNotLow(At(0, 1))) {
            Face(Chunk::partLipSouth, false);
            Mapped(def->tex->GetSouth(B()));
        }
        if (!IsNotLow(At(-1, 0))) {
            Face(Chunk::partLipWest, false);
            Mapped(def->tex->GetWest(B()));
        }
        if (!IsNotLow(At(1, 0))) {
            Face(Chunk::partLipEast, false);
            Mapped(def->tex->GetEast(B()));
        }
        Face(Chunk::partFloor, false);
        Direct(def->tex->GetTop(&a, 0));
        a.NextInt();
        Cliffs();
    }

    void Void() {
        a.NextInt();
        Cliffs();
    }

    // The faces of higher neighbours dropping into this tile, in their own side textures.
    void Cliffs() {
        if (const Tile* north = At(0, -1); !IsLowered(north)) {
            Face(Chunk::partCliffNorth, false);
            Direct(north->tex->GetSouth(B()));
        }
        if (const Tile* east = At(1, 0); !IsLowered(east)) {
            Face(Chunk::partCliffEast, false);
            Direct(east->tex->GetWest(B()));
        }
        if (const Tile* west = At(-1, 0); !IsLowered(west)) {
            Face(Chunk::partCliffWest, false);
            Direct(west->tex->GetEast(B()));
        }
    }

    const Chunk::task_GenMesh& record;
    Chunk::MeshLists& out;
    const orv::Vector2 span;
    orv::Random a{0, 1};  ///< floors: seeded once per chunk, advanced in tile order
    orv::Random b{0, 1};  ///< walls, lips, cliffs: reseeded per tile
    int x = 0, y = 0;
    uint64_t bSeed = 0, bSeeded = ~uint64_t(0);
};

}  // namespace

void Chunk::GenMesh(const task_GenMesh& record, MeshLists& out) {
    out.Clear();
    out.vertices.reserve(4000);
    out.indices.reserve(6000);
    out.transparentVertices.reserve(4000);
    out.transparentIndices.reserve(6000);
    TileMesher mesher(record, out);
    for (int i = 0; i < kTiles; ++i) mesher.Mesh(i);
}

void Chunk::TakeMesh(const MeshLists& lists) {
    const auto take = [](orv::Mesh& target, const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
        if (vertices.empty()) {
            target.Clear();
            return;
        }
        target.CopyCustomVertices(reinterpret_cast<const uint8_t*>(vertices.data()), uint32_t(vertices.size()),
                                  &vertexLayout);
        target.CopyIndices(indices.data(), uint32_t(indices.size()));
    };
    take(*mesh, lists.vertices, lists.indices);
    take(*transparentMesh, lists.transparentVertices, lists.transparentIndices);
    gpuCalls.applyMeshes(*this);
}

// ---- Tasks ----------------------------------------------------------------------------------

void Chunk::task_GenMesh::CopyFrom(Chunk& source) {
    chunk = &source;
    std::copy_n(source.tiles.get(), kTiles, tiles);
    CopyBorders();
}

void Chunk::task_GenMesh::CopyBorders() {
    Dimension* owner = chunk->dimension;
    const orv::Vector2Int p = chunk->position;
    const auto edge = [&](int dx, int dy, uint16_t* to, int first, int step) {
        Chunk* neighbour = owner ? owner->FindChunk(p.x + dx, p.y + dy) : nullptr;
        for (int i = 0; i < kSide; ++i) to[i] = neighbour ? neighbour->tiles[first + step * i] : 0;
    };
    edge(0, 1, borders, 0, 1);             // row 0 of the south neighbour
    edge(0, -1, borders + 64, 4032, 1);    // row 63 of the north neighbour
    edge(1, 0, borders + 128, 0, kSide);   // column 0 of the east neighbour
    edge(-1, 0, borders + 192, 63, kSide); // column 63 of the west neighbour
}

void* RunTask(Chunk::task_GenMesh& record) {
    auto* result = new MeshTaskResult{record.chunk, {}};
    Chunk::GenMesh(record, result->lists);
    return result;
}

void StartMeshTasks(Dimension* dimension) {
    // By index: the list may not grow here, but nothing should rely on that.
    for (size_t i = 0; i < dimension->chunks.size(); ++i) {
        Chunk& chunk = *dimension->chunks[i];
        if (!chunk.meshDirty || chunk.meshTask >= 0) continue;
        auto record = std::make_unique<Chunk::task_GenMesh>();
        record->CopyFrom(chunk);
        chunk.meshDirty = 0;
        chunk.meshTask = orv::Task::Start(*record);
        meshTasks.push_back(chunk.meshTask);
    }
}

namespace {

// Takes the result of a finished task; the chunk takes the geometry when `apply`.
void Collect(size_t index, bool apply) {
    auto* result = static_cast<MeshTaskResult*>(orv::Task::GetResult(meshTasks[index]));
    meshTasks.erase(meshTasks.begin() + std::ptrdiff_t(index));
    if (!result) return;
    result->chunk->meshTask = -1;
    if (apply) result->chunk->TakeMesh(result->lists);
    delete result;
}

}  // namespace

void CollectMeshTasks() {
    for (size_t i = 0; i < meshTasks.size();) {
        if (orv::Task::IsDone(meshTasks[i]))
            Collect(i, true);
        else
            ++i;
    }
}

void DropMeshTasks(Dimension& dimension) {
    for (Chunk* chunk : dimension.chunks) {
        if (chunk->meshTask < 0) continue;
        const auto found = std::find(meshTasks.begin(), meshTasks.end(), chunk->meshTask);
        if (found != meshTasks.end()) Collect(size_t(found - meshTasks.begin()), false);
        chunk->meshTask = -1;
    }
}

}  // namespace tq
