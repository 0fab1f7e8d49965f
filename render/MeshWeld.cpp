// Welding: equal vertices of a vertex array become one, and the triangles index them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/Mesh.h"
#include "render/Vertex.h"
#include "scene/Octree.h"

namespace orv {

namespace {

bool IsFinite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The cube around every finite position of the array. The octree only matches exact
// positions, so its start size decides nothing but how deep the positions spread: fitted to
// the mesh, leaves stay small whatever the mesh's scale.
void FitCube(const uint8_t* vertices, uint32_t vertexCount, uint32_t stride, uint32_t posOffset, Vector3& low,
             Vector3& high) {
    Vector3 lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        Vector3 p;
        std::memcpy(&p, vertices + uint64_t(v) * stride + posOffset, sizeof p);
        if (!IsFinite(p)) continue;
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    if (!(lo.x <= hi.x)) {  // no finite position: any cube will do
        low = Vector3(-1, -1, -1);
        high = Vector3(1, 1, 1);
        return;
    }
    // A cube (the octree's invariant) a little wider than the largest extent, with the
    // positions placed off its halving planes: flat meshes (every z the same) would otherwise
    // lie exactly on one, on the edge of every leaf.
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const float reach = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                  std::fabs(hi.y), std::fabs(hi.z)});
    const float edge = extent * 1.01f + (reach + 1.0f) * 1e-3f;
    constexpr float kOffCentre = 0.381966f;  // 1 / golden ratio²: no short binary fraction
    low = Vector3(lo.x - (edge - (hi.x - lo.x)) * kOffCentre, lo.y - (edge - (hi.y - lo.y)) * kOffCentre,
                  lo.z - (edge - (hi.z - lo.z)) * kOffCentre);
    high = low + Vector3(edge, edge, edge);
}

using Tree = octree<int, 8>;

// Finds the octree leaf of each position. Neighbouring corners of a triangle list are mostly
// near each other, so instead of walking from the root every time it climbs the path of the
// previous lookup to the deepest node that still holds the position and walks down from there.
// "Holds" keeps a margin larger than the rounding of the octree's box halving, so the walk
// always ends in the leaf a walk from the root would reach. Nodes stay where they are while
// entries are only inserted inside the cube (a leaf that split keeps its place, with children).
class LeafFinder {
public:
    explicit LeafFinder(Tree& tree) : tree(tree), path(size_t(tree.MaxDepth()) + 1) {
        const Vector3& lo = tree.Lower();
        const Vector3& hi = tree.Upper();
        const float reach = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                      std::fabs(hi.y), std::fabs(hi.z)});
        margin = reach * 1e-5f;
        path[0] = {tree.Root(), lo, hi};
    }

    /// The leaf `p` falls in; `p` lies inside the octree's cube.
    Tree::Node* Find(const Vector3& p) {
        while (depth > 0 && !Holds(path[depth], p)) --depth;
        Vector3 lo = path[depth].lo, hi = path[depth].hi;
        return tree.Descend(path[depth].node, lo, hi, depth, p,
                            [&](Tree::Node* node, const Vector3& l, const Vector3& h, int d) {
                                path[size_t(d)] = {node, l, h};
                                depth = d;
                            });
    }

private:
    struct Level {
        Tree::Node* node;
        Vector3 lo, hi;
    };

    bool Holds(const Level& level, const Vector3& p) const {
        return (p.x > level.lo.x + margin) & (p.x < level.hi.x - margin) & (p.y > level.lo.y + margin) &
               (p.y < level.hi.y - margin) & (p.z > level.lo.z + margin) & (p.z < level.hi.z - margin);
    }

    Tree& tree;
    std::vector<Level> path;  ///< the nodes of the last walk, root first
    int depth = 0;            ///< where the last walk ended
    float margin = 0;
};

// Remembers, for recently seen positions, the last unique vertex found or made there and the
// leaf holding the position, so that a position met again (a corner shared by several
// triangles, wherever they lie in the array) usually needs one probe and one comparison with
// that vertex: unique vertices are distinct, so an equal one is the answer, without reading the
// octree at all. Otherwise, when that vertex has the same position, its leaf is reached without
// a walk. Direct-mapped: a slot keeps the last position hashed to it; the position itself is not
// stored but read from the remembered vertex, which the comparison loads anyway, so a slot is
// 16 bytes and twice as many fit in the same memory. A remembered leaf is only trusted while it
// is still a leaf; once it split, the caller walks again. Leaves never move or disappear while
// the weld only inserts.
//
// The slots are kept per thread between welds and stamped with the weld they belong to, so a
// weld neither allocates nor clears them: fresh memory costs a page fault per 4 KiB, more than
// the probes it serves.
class LeafCache {
public:
    explicit LeafCache(uint32_t lookups) : scratch(Scratch()) {
        // About one slot per lookup, a power of two from 1,024 to 65,536 (1 MiB).
        uint32_t size = 1024;
        while (size < kMaxSlots && size < lookups) size <<= 1;
        if (scratch.slots.size() < size) scratch.slots.resize(size);
        slots = scratch.slots.data();
        shift = 64 - uint32_t(__builtin_ctz(size));
        if (++scratch.stamp == 0) {  // wrapped: no slot may look current
            for (Slot& slot : scratch.slots) slot.stamp = 0;
            scratch.stamp = 1;
        }
        stamp = scratch.stamp;
    }

    /// The slot of position `p`: computed once per lookup and handed to the calls below.
    size_t SlotOf(const Vector3& p) const {
        uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        const uint64_t h = (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(bits[1]) * 0xC2B2AE3D27D4EB4Full) ^
                           (uint64_t(bits[2]) * 0x165667B19E3779F9ull);
        return size_t((h * 0x9E3779B97F4A7C15ull) >> shift);
    }

    /// Whether slot `at` belongs to this weld; if so, `id` becomes the unique vertex it
    /// remembers (whose position may be another that hashed to the same slot).
    bool Recall(size_t at, uint32_t& id) const {
        id = slots[at].id;
        return slots[at].stamp == stamp;
    }
    /// The leaf holding the remembered vertex's position (Recall is true), or null once it split.
    Tree::Node* Leaf(size_t at) const { return slots[at].leaf->children ? nullptr : slots[at].leaf; }

    void Remember(size_t at, Tree::Node* leaf, uint32_t id) { slots[at] = {leaf, stamp, id}; }

    /// Start loading what a lookup will read soon, in two stages a few lookups apart: the slot,
    /// then the input vertex its remembered unique vertex stands for. Lookups far apart in the
    /// array hit memory far apart; issued ahead, these loads overlap instead of stalling one
    /// after the other. The second stage reads only what the first loaded.
    void PrefetchSlot(size_t at) const { __builtin_prefetch(&slots[at]); }
    void PrefetchMatch(size_t at, const uint8_t* vertices, const uint32_t* firstSource, uint32_t stride) const {
        const Slot& slot = slots[at];
        if (slot.stamp == stamp) __builtin_prefetch(vertices + uint64_t(firstSource[slot.id]) * stride);
    }

private:
    static constexpr uint32_t kMaxSlots = 65536;
    struct Slot {
        Tree::Node* leaf = nullptr;  ///< the leaf of the position of `id`
        uint32_t stamp = 0;          ///< the weld that wrote the slot; 0 never is one
        uint32_t id = 0;             ///< a unique vertex
    };
    struct ThreadSlots {
        std::vector<Slot> slots;
        uint32_t stamp = 0;
    };
    static ThreadSlots& Scratch() {
        thread_local ThreadSlots perThread;
        return perThread;
    }

    ThreadSlots& scratch;
    Slot* slots = nullptr;
    uint32_t shift = 0;
    uint32_t stamp = 0;
};

// `Stride` is the vertex size when known at compile time (0: `stride`), so the common layout's
// comparison is a few inline loads instead of a library call per candidate.
// Unique vertex `id` is read where it first occurred in the input: `vertices` + firstSource[id]
// strides.
template <uint32_t Stride>
int64_t FindEqualOf(const Tree::Node* leaf, const Vector3& p, const uint8_t* vertex, const uint8_t* vertices,
                    const uint32_t* firstSource, uint32_t stride) {
    const size_t size = Stride != 0 ? Stride : stride;
    for (uint32_t i = 0; i < leaf->count; ++i) {
        const Tree::Item& item = leaf->entries[i];
        // One branch for the three axes: most entries differ, in whichever axis.
        if (!((item.position.x == p.x) & (item.position.y == p.y) & (item.position.z == p.z))) continue;
        if (std::memcmp(vertices + uint64_t(firstSource[item.value]) * size, vertex, size) == 0) return item.value;
    }
    return -1;
}

bool SameVertex(const uint8_t* a, const uint8_t* b, uint32_t stride) {
    return stride == sizeof(Vertex) ? std::memcmp(a, b, sizeof(Vertex)) == 0 : std::memcmp(a, b, stride) == 0;
}

int64_t FindEqual(const Tree::Node* leaf, const Vector3& p, const uint8_t* vertex, const uint8_t* vertices,
                  const uint32_t* firstSource, uint32_t stride) {
    if (!leaf || !leaf->entries) return -1;
    return stride == sizeof(Vertex) ? FindEqualOf<sizeof(Vertex)>(leaf, p, vertex, vertices, firstSource, stride)
                                    : FindEqualOf<0>(leaf, p, vertex, vertices, firstSource, stride);
}

}  // namespace

void Mesh::CalcIndices(const uint8_t* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount,
                       const VertexStructure* structure, uint8_t*& outVertices, uint32_t& outVertexCount,
                       uint32_t*& outIndices, uint32_t& outIndexCount) {
    const VertexStructure& layout = StructureOrDefault(structure);
    const uint32_t stride = layout.stride;
    const uint32_t n = indices ? indexCount : vertexCount;
    int32_t found = layout.OffsetOf(POSITION_0);
    if (found < 0 && stride < sizeof(Vector3)) {
        LogError("Mesh::CalcIndices() requires the vertex structure stride to be at least 12 bytes.");
        return;
    }
    const uint32_t posOffset = found < 0 ? 0 : uint32_t(found);
    if (posOffset + sizeof(Vector3) > stride) {
        LogError("Mesh::CalcIndices(): POSITION_0 at byte " + std::to_string(posOffset) + " ends past the " +
                 std::to_string(stride) + "-byte vertex stride.");
        return;
    }
    if (indices) {
        if (const int64_t bad = FindIndexPastCount(indices, indexCount, vertexCount); bad >= 0) {
            LogError("Mesh::CalcIndices(): index " + std::to_string(bad) + " names vertex " +
                     std::to_string(indices[bad]) + ", but there are " + std::to_string(vertexCount) + " vertices.");
            return;
        }
    }
    if (n > 0 && !vertices) {
        LogError("Mesh::CalcIndices(): no vertex data.");
        return;
    }
    if (n == 0) {
        outVertices = nullptr;
        outVertexCount = 0;
        outIndices = nullptr;
        outIndexCount = 0;
        return;
    }

    Vector3 low, high;
    FitCube(vertices, vertexCount, stride, posOffset, low, high);
    Tree tree(low, high, 10);
    LeafFinder finder(tree);
    LeafCache recent(n);
    // Where each unique vertex first occurred (vertex numbers): the input is compared in place
    // and copied once at the end, instead of staged in a growing copy.
    std::vector<uint32_t> firstSource;
    auto* welded = new uint32_t[n];
    uint32_t uniqueCount = 0;
    const auto positionAt = [&](uint32_t k) {
        Vector3 p;
        std::memcpy(&p, vertices + uint64_t(indices ? indices[k] : k) * stride + posOffset, sizeof p);
        return p;
    };
    // Lookups ahead at which each prefetch stage runs; the slots of the coming lookups wait in
    // a ring, hashed once.
    constexpr uint32_t kSlotAhead = 16, kMatchAhead = 8, kRing = 32;
    size_t ring[kRing];
    for (uint32_t k = 0; k < std::min(n, kSlotAhead); ++k) ring[k] = recent.SlotOf(positionAt(k));
    for (uint32_t k = 0; k < n; ++k) {
        if (k + kSlotAhead < n) {
            const size_t at = recent.SlotOf(positionAt(k + kSlotAhead));
            ring[(k + kSlotAhead) % kRing] = at;
            recent.PrefetchSlot(at);
        }
        if (k + kMatchAhead < n) recent.PrefetchMatch(ring[(k + kMatchAhead) % kRing], vertices, firstSource.data(), stride);
        const uint8_t* vertex = vertices + uint64_t(indices ? indices[k] : k) * stride;
        const Vector3 p = positionAt(k);
        const size_t at = ring[k % kRing];
        int64_t id = -1;
        // A non-finite position has no place in the octree: such a vertex stays one of its own.
        const bool indexed = IsFinite(p);
        Tree::Node* leaf = nullptr;
        bool remembered = false;
        if (uint32_t last; indexed && recent.Recall(at, last)) {
            const uint8_t* known = vertices + uint64_t(firstSource[last]) * stride;
            remembered = SameVertex(known, vertex, stride);
            if (remembered)
                id = last;
            else if (std::memcmp(known + posOffset, vertex + posOffset, sizeof(Vector3)) == 0)
                leaf = recent.Leaf(at);
        }
        if (indexed && !remembered) {
            if (!leaf) leaf = finder.Find(p);
            id = FindEqual(leaf, p, vertex, vertices, firstSource.data(), stride);
        }
        if (id < 0) {
            id = uniqueCount++;
            if (leaf && !tree.InsertIntoLeaf(leaf, static_cast<int>(id), p)) tree.Insert(static_cast<int>(id), p);
            firstSource.push_back(uint32_t((vertex - vertices) / stride));
        }
        if (indexed && !remembered) recent.Remember(at, leaf, static_cast<uint32_t>(id));
        welded[k] = static_cast<uint32_t>(id);
    }
    outVertices = new uint8_t[uint64_t(uniqueCount) * stride];
    for (uint32_t id = 0; id < uniqueCount; ++id)
        std::memcpy(outVertices + uint64_t(id) * stride, vertices + uint64_t(firstSource[id]) * stride, stride);
    outVertexCount = uniqueCount;
    outIndices = welded;
    outIndexCount = n;
}

}  // namespace orv
