// Chunk meshing. The blocks are turned into one 32-bit solid mask per row of x (a row being one
// (y, z) pair), padded by the neighbours' facing layers; a block's faces toward non-solid
// neighbours are then a few shifts and masks per row, and the passes touch only blocks that
// show a face. Faces come out in block index order (x fastest), per block +y, -y, -x, +x, +z,
// -z.
#include <emmintrin.h>

#include <cstring>
#include <mutex>

#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/Chunk.h"
#include "apps/voxelgame/World.h"
#include "core/Log.h"

namespace dravmoor {

namespace {

constexpr uint32_t kSide = 32;
constexpr uint32_t kLayer = kSide * kSide;

/// Solid masks of the chunk's rows and of the neighbouring rows around them: rows[z + 1][y + 1]
/// holds bit x for block (x, y, z); the rows at y or z = -1 and 32 come from the neighbours.
/// xEdges[z][y] bit 0: the -x neighbour's cell of that row is solid; bit 1: the +x one.
struct SolidMasks {
    uint32_t rows[kSide + 2][kSide + 2];
    uint8_t xEdges[kSide][kSide];
};

/// Faces of row (y, z) of `masks` toward non-solid neighbours, by direction.
struct RowFaces {
    uint32_t dir[6];
    uint32_t any;
};

RowFaces FacesOfRow(const SolidMasks& masks, uint32_t y, uint32_t z) {
    const uint32_t s = masks.rows[z + 1][y + 1];
    const uint32_t negX = masks.xEdges[z][y] & 1u;
    const uint32_t posX = (masks.xEdges[z][y] >> 1) & 1u;
    RowFaces faces;
    faces.dir[0] = s & ~masks.rows[z + 1][y + 2];
    faces.dir[1] = s & ~masks.rows[z + 1][y];
    faces.dir[2] = s & ~((s << 1) | negX);
    faces.dir[3] = s & ~((s >> 1) | (posX << 31));
    faces.dir[4] = s & ~masks.rows[z + 2][y + 1];
    faces.dir[5] = s & ~masks.rows[z][y + 1];
    faces.any = faces.dir[0] | faces.dir[1] | faces.dir[2] | faces.dir[3] | faces.dir[4] | faces.dir[5];
    return faces;
}

// The rare ids: past the table (the registry logs and answers air) or of a model the mesher
// cannot draw (logged here). Neither is solid.
void ReportRareBlock(uint16_t id, uint8_t meshClass) {
    if (meshClass == MeshClass_OutOfRange)
        GetBlockInfo(id);
    else if (meshClass == MeshClass_UnknownModel)
        LogError("Chunk mesh generator ran into an unrecognized model type.");
}

/// Solid mask of 32 ids; reports the rare ones when `reportRare`.
uint32_t SolidMaskOf(const uint16_t* ids, size_t step, const uint8_t* classes, bool reportRare) {
    uint32_t mask = 0;
    uint32_t rare = 0;
    for (uint32_t x = 0; x < kSide; ++x) {
        const uint8_t meshClass = classes[ids[x * step]];
        mask |= uint32_t(meshClass == MeshClass_Cube) << x;
        rare |= meshClass >> 1;
    }
    if (rare && reportRare)
        for (uint32_t x = 0; x < kSide; ++x) ReportRareBlock(ids[x * step], classes[ids[x * step]]);
    return mask;
}

/// Out-of-range border ids are looked up like the chunk's own (logged, then air); an unknown
/// model there is merely not solid.
uint32_t BorderMaskOf(const uint16_t* ids, const uint8_t* classes) {
    uint32_t mask = 0;
    for (uint32_t x = 0; x < kSide; ++x) {
        const uint8_t meshClass = classes[ids[x]];
        if (meshClass == MeshClass_OutOfRange) GetBlockInfo(ids[x]);
        mask |= uint32_t(meshClass == MeshClass_Cube) << x;
    }
    return mask;
}

void BuildSolidMasks(const uint16_t* blocks, const uint16_t* border, SolidMasks& masks) {
    const uint8_t* classes = GetMeshClasses();
    std::fill(&masks.rows[0][0], &masks.rows[0][0] + (kSide + 2) * (kSide + 2), 0u);
    for (uint32_t z = 0; z < kSide; ++z)
        for (uint32_t y = 0; y < kSide; ++y) masks.rows[z + 1][y + 1] = SolidMaskOf(blocks + z * kLayer + y * kSide, 1, classes, true);

    // Layers: 0 +y and 1 -y at x * 32 + z; 2 -x and 3 +x at z * 32 + y; 4 +z and 5 -z at x * 32 + y.
    uint16_t column[kSide];
    for (uint32_t z = 0; z < kSide; ++z) {
        for (uint32_t x = 0; x < kSide; ++x) column[x] = border[0 * kLayer + x * kSide + z];
        masks.rows[z + 1][kSide + 1] = BorderMaskOf(column, classes);
        for (uint32_t x = 0; x < kSide; ++x) column[x] = border[1 * kLayer + x * kSide + z];
        masks.rows[z + 1][0] = BorderMaskOf(column, classes);
    }
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) column[x] = border[4 * kLayer + x * kSide + y];
        masks.rows[kSide + 1][y + 1] = BorderMaskOf(column, classes);
        for (uint32_t x = 0; x < kSide; ++x) column[x] = border[5 * kLayer + x * kSide + y];
        masks.rows[0][y + 1] = BorderMaskOf(column, classes);
    }
    for (uint32_t z = 0; z < kSide; ++z) {
        const uint32_t negXByY = BorderMaskOf(border + 2 * kLayer + z * kSide, classes);
        const uint32_t posXByY = BorderMaskOf(border + 3 * kLayer + z * kSide, classes);
        for (uint32_t y = 0; y < kSide; ++y)
            masks.xEdges[z][y] = uint8_t(((negXByY >> y) & 1u) | (((posXByY >> y) & 1u) << 1));
    }
}

/// The six face templates laid out for 16-byte loads: a face's four vertices are 96 bytes, six
/// lanes of four, and its six indices a lane of four and a pair. Writing a face is then a few
/// additions and eight stores instead of 24 scalar copies; the random half-full chunk writes
/// 49,348 faces, and this is most of its meshing time.
///
/// The bytes equal AppendFaceVertices' and AppendFaceIndices': each position component gets the
/// same single float addition, and the uv and face lanes are copied, never added to (an addition
/// of 0 would change a face number read as a denormal float where denormals are flushed).
class FaceWriter {
public:
    explicit FaceWriter(const Chunk::MeshPart (&templates)[6]) {
        static_assert(sizeof(Chunk::Vertex) == 24 && sizeof(Chunk::MeshPart::vertices) == 96);
        for (int d = 0; d < 6; ++d) {
            std::memcpy(lanes[d], templates[d].vertices, 96);
            std::memcpy(firstIndices[d], templates[d].indices, 16);
            std::memcpy(lastIndices[d], templates[d].indices + 4, 8);
        }
    }

    /// Writes face `d` of the block at (x, y, z) as face number `face` of the arrays: vertices
    /// from face * 4, indices from face * 6, based at vertex face * 4.
    void Write(int d, __m128 xyz, Chunk::Vertex* vertices, uint32_t* indices, uint32_t face) const {
        // Vertex lanes: [p0 u0] [v0 f0 p1.xy] [p1.z u1 v1 f1] [p2 u2] [v2 f2 p3.xy] [p3.z u3 v3 f3].
        const float* t = lanes[d];
        const __m128 z = _mm_shuffle_ps(xyz, xyz, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 t1 = _mm_loadu_ps(t + 4), t4 = _mm_loadu_ps(t + 16);
        auto* out = reinterpret_cast<float*>(vertices + size_t(face) * 4);
        // xyz carries 0 in lane 3, where the first and fourth lanes hold a u: u + 0 is u.
        _mm_storeu_ps(out + 0, _mm_add_ps(_mm_loadu_ps(t + 0), xyz));
        _mm_storeu_ps(out + 4, _mm_movelh_ps(t1, _mm_add_ps(_mm_movehl_ps(t1, t1), xyz)));
        _mm_storeu_ps(out + 8, _mm_add_ss(_mm_loadu_ps(t + 8), z));
        _mm_storeu_ps(out + 12, _mm_add_ps(_mm_loadu_ps(t + 12), xyz));
        _mm_storeu_ps(out + 16, _mm_movelh_ps(t4, _mm_add_ps(_mm_movehl_ps(t4, t4), xyz)));
        _mm_storeu_ps(out + 20, _mm_add_ss(_mm_loadu_ps(t + 20), z));
        const __m128i base = _mm_set1_epi32(int32_t(face * 4));
        uint32_t* at = indices + size_t(face) * 6;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                         _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(firstIndices[d])), base));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 4),
                         _mm_add_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lastIndices[d])), base));
    }

private:
    float lanes[6][24];
    uint32_t firstIndices[6][4];
    uint32_t lastIndices[6][2];
};

/// Per 6-bit set of a block's face directions (bit d: direction d): how many faces it has, and
/// for each direction how many of the block's faces come before it.
struct FaceRanks {
    uint8_t count[64];
    uint8_t before[64][6];
    constexpr FaceRanks() : count{}, before{} {
        for (uint32_t m = 0; m < 64; ++m)
            for (uint32_t d = 0; d < 6; ++d) {
                before[m][d] = count[m];
                count[m] = uint8_t(count[m] + ((m >> d) & 1u));
            }
    }
};
constexpr FaceRanks kFaceRanks;

/// Writes the faces of one row from face number `first` on, in block order and per block in
/// direction order; returns the number after the last. A face's number is its block's first
/// face plus its rank among that block's directions, so the faces are written direction by
/// direction: a block shows each face with no pattern (half the time in a random chunk), and a
/// test per block and direction would be a branch mispredicted that often, costing more than
/// the face's stores.
uint32_t WriteRow(const RowFaces& faces, const FaceWriter& writer, float y, float z, Chunk::Vertex* vertices,
                  uint32_t* indices, uint32_t first) {
    uint32_t blockFirst[kSide];
    uint8_t blockDirs[kSide];
    uint32_t next = first;
    for (uint32_t any = faces.any; any; any &= any - 1) {
        const uint32_t x = uint32_t(__builtin_ctz(any));
        uint32_t dirs = 0;
        for (uint32_t d = 0; d < 6; ++d) dirs |= ((faces.dir[d] >> x) & 1u) << d;
        blockFirst[x] = next;
        blockDirs[x] = uint8_t(dirs);
        next += kFaceRanks.count[dirs];
    }
    for (int d = 0; d < 6; ++d)
        for (uint32_t left = faces.dir[d]; left; left &= left - 1) {
            const uint32_t x = uint32_t(__builtin_ctz(left));
            const __m128 position = _mm_setr_ps(float(x), y, z, 0.0f);
            writer.Write(d, position, vertices, indices, blockFirst[x] + kFaceRanks.before[blockDirs[x]][d]);
        }
    return next;
}

}  // namespace

void Chunk::AppendFaceVertices(const MeshPart& part, Vertex* vertices, uint32_t firstVertex,
                               const orv::Vector3& position) {
    for (uint32_t corner = 0; corner < MeshPart::VertexCount(); ++corner) {
        Vertex vertex = part.vertices[corner];
        vertex.position = vertex.position + position;
        vertices[firstVertex + corner] = vertex;
    }
}

void Chunk::AppendFaceIndices(const MeshPart& part, uint32_t* indices, uint32_t firstIndex, uint32_t baseVertex) {
    for (uint32_t i = 0; i < MeshPart::IndexCount(); ++i) indices[firstIndex + i] = part.indices[i] + baseVertex;
}

void Chunk::CopyBorderLayers(uint16_t* border, bool withNeighbours) const {
    if (!withNeighbours) {
        std::fill(border, border + 6 * kLayer, uint16_t(0));
        return;
    }
    struct Side {
        orv::Vector3Int offset;
        uint32_t (*cell)(uint32_t a, uint32_t b);  // neighbour block index of layer cell a * 32 + b
    };
    static constexpr Side kSides[6] = {
        {{0, 1, 0}, [](uint32_t x, uint32_t z) { return z * kLayer + x; }},
        {{0, -1, 0}, [](uint32_t x, uint32_t z) { return z * kLayer + 31 * kSide + x; }},
        {{-1, 0, 0}, [](uint32_t z, uint32_t y) { return z * kLayer + y * kSide + 31; }},
        {{1, 0, 0}, [](uint32_t z, uint32_t y) { return z * kLayer + y * kSide; }},
        {{0, 0, 1}, [](uint32_t x, uint32_t y) { return y * kSide + x; }},
        {{0, 0, -1}, [](uint32_t x, uint32_t y) { return 31 * kLayer + y * kSide + x; }},
    };
    for (int d = 0; d < 6; ++d) {
        const Side& side = kSides[d];
        Chunk* neighbour = GetChunk(coords.x + side.offset.x, coords.y + side.offset.y, coords.z + side.offset.z);
        uint16_t* layer = border + d * kLayer;
        std::lock_guard<ChunkLock> lock(neighbour->borderMutex);
        if (neighbour->pristine) {
            std::fill(layer, layer + kLayer, uint16_t(0));
            continue;
        }
        for (uint32_t a = 0; a < kSide; ++a)
            for (uint32_t b = 0; b < kSide; ++b) layer[a * kSide + b] = neighbour->blocks[side.cell(a, b)];
    }
}

void Chunk::GenerateMesh(bool withNeighbours) {
    if (sizeX != kSide || sizeY != kSide || sizeZ != kSide) {
        LogError("Chunk mesh generator only meshes chunks of 32 x 32 x 32 blocks.");
        GetMesh()->Clear();
        return;
    }
    if (pristine) {  // all air: no face, and its untouched pages stay unread
        if (mesh) mesh->Clear();  // a chunk without a mesh object is empty already
        return;
    }
    uint16_t border[6 * kLayer];
    CopyBorderLayers(border, withNeighbours);
    SolidMasks masks;
    BuildSolidMasks(blocks, border, masks);

    uint32_t faceCount = 0;
    for (uint32_t z = 0; z < kSide; ++z)
        for (uint32_t y = 0; y < kSide; ++y) {
            const RowFaces faces = FacesOfRow(masks, y, z);
            if (faces.any)
                for (uint32_t mask : faces.dir) faceCount += uint32_t(__builtin_popcount(mask));
        }

    if (faceCount == 0) {  // no face: a chunk without a mesh object is empty already
        if (mesh) mesh->Clear();
        return;
    }
    GetMesh()->Clear();

    const uint32_t vertexCount = faceCount * MeshPart::VertexCount();
    const uint32_t indexCount = faceCount * MeshPart::IndexCount();
    // Raw storage: every vertex is written below, so none is initialised first. The mesh takes
    // both arrays over.
    auto* vertexBytes = new uint8_t[size_t(vertexCount) * sizeof(Vertex)];
    auto* vertices = reinterpret_cast<Vertex*>(vertexBytes);
    auto* indices = new uint32_t[indexCount];
    const FaceWriter writer(faceTemplates);
    uint32_t written = 0;
    for (uint32_t z = 0; z < kSide; ++z)
        for (uint32_t y = 0; y < kSide; ++y) {
            const RowFaces faces = FacesOfRow(masks, y, z);
            if (faces.any) written = WriteRow(faces, writer, float(y), float(z), vertices, indices, written);
        }
    mesh->SetCustomVertices(vertexBytes, vertexCount, &vertexLayout);
    mesh->MoveIndices(indices, indexCount);
}

}  // namespace dravmoor
