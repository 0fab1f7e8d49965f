#pragma once
// A point octree: pairs of a value and a position in an axis-aligned cube. A leaf holds 8
// entries before it splits into one block of 8 children; the cube grows when a position falls
// outside it; empty sibling blocks are pruned after every 50 emptied leaves. Values are never
// owned or dereferenced, only compared and handed back.
//
// Walks, subtree deletion and pruning use explicit stacks: no recursion over the depth.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Vector3.h"
#include "physics/DebugDraw.h"

namespace orv {

template <typename T, int LeafSize = 8>
class octree {
    static_assert(LeafSize == 8, "the octree splits leaves of 8 entries into blocks of 8 children");

public:
    /// What a leaf-walk callback asks for next.
    enum LeafIterationReturn : int {
        LeafIteration_Descend = 0,       ///< go on into this node's children
        LeafIteration_SkipChildren = 1,  ///< do not visit this node's children
        LeafIteration_Stop = 2,          ///< end the whole walk
    };

    /// One stored entry.
    struct Item {
        T value{};
        Vector3 position{};
    };

    /// A radius-query result: the value and its squared distance from the query centre.
    struct octtreeItem {
        T value;
        float distanceSquared;
    };

    struct Node {
        uint32_t count = 0;
        uint32_t capacity = 0;
        Item* entries = nullptr;  ///< null on interior nodes and on nodes emptied by pruning
        Node* children = nullptr;  ///< one block of 8, or null on a leaf
        Node* parent = nullptr;
        /// The first LeafSize entries live in the node itself, next to its counts: a leaf costs
        /// no allocation of its own and a walk reaches its entries without another pointer
        /// chase. Only leaves at the depth limit outgrow it into a heap array.
        Item inlineItems[LeafSize];

        /// An ordinary node: an empty 8-entry array.
        Node() : capacity(LeafSize), entries(inlineItems) {}
        struct NoArray {};
        explicit Node(NoArray) {}
        ~Node() { ReleaseEntries(); }
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        bool IsEmptyLeaf() const { return count == 0 && children == nullptr; }

        /// Frees every descendant (post-order, explicit stack); the node keeps its own entries.
        void DeleteChildren() {
            struct Frame {
                Node* node;
                int next;
            };
            std::vector<Frame> stack{{this, 0}};
            while (!stack.empty()) {
                Frame& top = stack.back();
                if (top.node->children && top.next < 8) {
                    Node* child = &top.node->children[top.next];
                    if (child->children)
                        stack.push_back({child, 0});  // `top` is not used after this push
                    else
                        ++top.next;
                } else {
                    FreeChildBlock(top.node);
                    stack.pop_back();
                }
            }
        }

    private:
        friend class octree;
        bool OwnsHeapEntries() const { return entries != nullptr && entries != inlineItems; }
        /// Drops the entry array (freeing a heap one); the node keeps no entries.
        void ReleaseEntries() {
            if (OwnsHeapEntries()) delete[] entries;
            entries = nullptr;
            capacity = 0;
        }
    };

    /// The node a walk visits, with its box and depth (root 0).
    struct leafIteration {
        Node* node;
        Vector3 upper;
        Vector3 lower;
        int depth;
    };

    /// A cube from two corners (normalised componentwise) and the depth at which leaves stop
    /// splitting.
    octree(const Vector3& a, const Vector3& b, int maxDepth = 10)
        : root(new Node()),
          lower(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
          upper(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)),
          maxDepth(maxDepth) {}

    ~octree() {
        root->DeleteChildren();
        delete root;
    }
    octree(const octree&) = delete;
    octree& operator=(const octree&) = delete;

    /// Adds one entry, growing the cube first when the position lies outside it. Non-finite
    /// positions are refused (they could never be found again and would grow the cube forever).
    void Insert(const T& value, const Vector3& position) {
        if (!IsFinite(position)) {
            LogError("octree: refused an entry at a non-finite position.");
            return;
        }
        if (IsOutside(position) && !Resize(position)) return;
        Node* node = root;
        Vector3 lo = lower, hi = upper;
        int depth = 0;
        while ((node->entries == nullptr || node->count >= LeafSize) && depth != maxDepth) {
            if (!node->children) Split(node, lo, hi);
            const int octant = Octant(position, lo, hi);
            ChildBox(octant, lo, hi);
            node = &node->children[octant];
            ++depth;
        }
        Append(node, Item{value, position});
        if (node != root && node->count == 1 && emptiedLeaves > 0) --emptiedLeaves;
        ++insertionCount;
    }

    /// Insert for a position whose leaf is already known (FindLeaf or Descend gave `leaf` for
    /// it): when the leaf has room the entry goes straight in, as Insert would put it there, and
    /// the result is true; otherwise nothing happens (Insert then splits or grows).
    bool InsertIntoLeaf(Node* leaf, const T& value, const Vector3& position) {
        if (leaf->children || !leaf->entries || leaf->count >= LeafSize || !IsFinite(position)) return false;
        Append(leaf, Item{value, position});
        if (leaf != root && leaf->count == 1 && emptiedLeaves > 0) --emptiedLeaves;
        ++insertionCount;
        return true;
    }

    /// Removes the first entry with this value stored exactly at this position.
    bool Remove(const T& value, const Vector3& position) {
        Node* leaf = FindLeaf(position);
        if (!leaf || !leaf->entries) return false;
        for (uint32_t i = 0; i < leaf->count; ++i) {
            if (leaf->entries[i].value == value && SamePosition(leaf->entries[i].position, position)) {
                EraseAt(leaf, i);
                CheckPrune();
                return true;
            }
        }
        return false;
    }

    /// Relocates the value's entry from `from` to `to`; inserts it at `to` when it is not stored
    /// at `from` (and then returns false).
    bool Move(const T& value, const Vector3& from, const Vector3& to) {
        if (!IsFinite(to)) {
            LogError("octree: refused a move to a non-finite position.");
            return false;
        }
        Node* oldLeaf = FindLeaf(from);
        if (!oldLeaf || !oldLeaf->entries) {
            Insert(value, to);
            CheckPrune();
            return false;
        }
        if (FindLeaf(to) == oldLeaf) {
            for (uint32_t i = 0; i < oldLeaf->count; ++i) {
                Item& item = oldLeaf->entries[i];
                if (item.value == value && SamePosition(item.position, from)) {
                    item.position = to;
                    return true;
                }
            }
            Insert(value, to);
            CheckPrune();
            return false;
        }
        bool removed = false;
        for (uint32_t i = 0; i < oldLeaf->count;) {
            const Item& item = oldLeaf->entries[i];
            if (item.value == value && SamePosition(item.position, from)) {
                EraseAt(oldLeaf, i);  // the next entry moved into slot i
                removed = true;
            } else {
                ++i;
            }
        }
        Insert(value, to);
        CheckPrune();
        return removed;
    }

    /// Values stored exactly at the position, in entry order.
    std::vector<T> FindExact(const Vector3& position) const {
        std::vector<T> found;
        const Node* leaf = FindLeaf(position);
        if (!leaf || !leaf->entries) return found;
        found.reserve(leaf->count);
        for (uint32_t i = 0; i < leaf->count; ++i)
            if (SamePosition(leaf->entries[i].position, position)) found.push_back(leaf->entries[i].value);
        return found;
    }

    /// Values within `radius` of `centre` (boundary included), in traversal order.
    std::vector<T> FindInRadius(const Vector3& centre, float radius) const {
        std::vector<T> found;
        FindInRadius(centre, radius, found);
        return found;
    }
    /// The same into `found` (emptied first), so a caller querying every frame reuses its memory.
    void FindInRadius(const Vector3& centre, float radius, std::vector<T>& found) const {
        found.clear();
        VisitRadius(centre, radius, [&](const Item& item, float) { found.push_back(item.value); });
    }

    /// As FindInRadius, with each value's squared distance from the centre.
    std::vector<octtreeItem> FindInRadiusCoupledWithDistance(const Vector3& centre, float radius) const {
        std::vector<octtreeItem> found;
        VisitRadius(centre, radius, [&](const Item& item, float d2) { found.push_back({item.value, d2}); });
        return found;
    }

    /// Depth-first, pre-order walk over every node. The callback takes a leafIteration& and
    /// returns a LeafIterationReturn (or an int of the same meaning).
    template <typename Callback>
    void IterateLeaves(Callback&& callback) const {
        // Plain data so the inline stack below costs nothing to set up: queries are short and a
        // heap-allocated stack per walk would dominate them.
        struct Frame {
            Node* node;
            Vector3 lower, upper;
            int next;
        };
        leafIteration rootVisit{root, upper, lower, 0};
        const int first = static_cast<int>(callback(rootVisit));
        if (first == LeafIteration_Stop || first == LeafIteration_SkipChildren || !root->children) return;
        // At most one frame per level: the root and every level below it that has children.
        FrameStack<Frame, 24> stack(static_cast<size_t>(maxDepth) + 2);
        Frame* frames = stack.frames;
        size_t depth = 0;
        std::construct_at(frames + depth++, Frame{root, lower, upper, 0});
        while (depth != 0) {
            Frame& top = frames[depth - 1];
            if (top.next >= 8 || !top.node->children) {
                --depth;
                continue;
            }
            const int octant = top.next++;
            Vector3 lo = top.lower, hi = top.upper;
            ChildBox(octant, lo, hi);
            Node* child = &top.node->children[octant];
            leafIteration visit{child, hi, lo, static_cast<int>(depth)};
            const int answer = static_cast<int>(callback(visit));
            if (answer == LeafIteration_Stop) return;
            if (answer == LeafIteration_Descend && child->children) std::construct_at(frames + depth++, Frame{child, lo, hi, 0});
        }
    }

    /// Frees blocks of eight empty sibling leaves, bottom-up; never the root.
    void Prune() {
        std::vector<Node*> collected;
        IterateLeaves([&](leafIteration& visit) -> int {
            Node* node = visit.node;
            if (node->children || node->count > 0 || node == root) return LeafIteration_Descend;
            if (!collected.empty() && node->parent == collected.back()->parent) return LeafIteration_Descend;
            if (AllChildrenEmpty(node->parent)) collected.push_back(node);
            return LeafIteration_SkipChildren;
        });
        for (Node* node : collected) {
            // Climbing frees the block `node` lives in: only its parent is used afterwards.
            while (node->parent && AllChildrenEmpty(node->parent)) {
                Node* parent = node->parent;
                FreeChildBlock(parent);
                node = parent;
            }
        }
    }

    /// Empties the tree: every node below the root and the root's own entries. The cube stays.
    void Clear() {
        root->DeleteChildren();
        root->count = 0;
        emptiedLeaves = 0;
    }

    /// The leaf (or maxDepth node) a position falls in, or null when it is outside the cube.
    Node* FindLeaf(const Vector3& position) const {
        Vector3 lo, hi;
        return FindLeaf(position, lo, hi);
    }
    /// The same, with the node's box in `lo` and `hi` (left unchanged outside the cube).
    Node* FindLeaf(const Vector3& position, Vector3& lo, Vector3& hi) const {
        if (IsOutside(position)) return nullptr;
        lo = lower;
        hi = upper;
        return Descend(root, lo, hi, 0, position, [](Node*, const Vector3&, const Vector3&, int) {});
    }

    /// The walk of FindLeaf from `node`, whose box is [lo, hi] at `depth` levels below the root,
    /// to the leaf (or maxDepth node) that `position` falls in; [lo, hi] becomes its box.
    /// `onLevel(node, lo, hi, depth)` sees each node entered on the way. A walk that starts
    /// below the root must start in a node that holds the position.
    template <typename OnLevel>
    Node* Descend(Node* node, Vector3& lo, Vector3& hi, int depth, const Vector3& position, OnLevel&& onLevel) const {
        for (; depth != maxDepth && node->children; ++depth) {
            const int octant = Octant(position, lo, hi);
            ChildBox(octant, lo, hi);
            node = &node->children[octant];
            onLevel(node, lo, hi, depth + 1);
        }
        return node;
    }

    /// Draws the octree through the engine's debug drawer (talPhys::debugDraw; nothing while
    /// none is installed): every item as a wire cube of edge 0.1 in (0, 0.2, 1), every node
    /// without children as a box over its bounds, green at the root shading to red at maxDepth.
    /// The drawer's colour is restored afterwards. Main thread.
    void DebugDraw() const {
        const talPhys::DebugDraw& draw = talPhys::debugDraw;
        const Color previous = draw.GetColor();
        IterateLeaves([&](leafIteration& visit) {
            const Node* node = visit.node;
            if (node->entries != nullptr && node->count != 0) {
                draw.SetColor(Color(0.0f, 0.2f, 1.0f, 1.0f));
                for (uint32_t i = 0; i < node->count; ++i) draw.DrawCube(node->entries[i].position, Vector3(0.1f, 0.1f, 0.1f));
            }
            if (node->children == nullptr) {
                const float d = maxDepth > 0 ? static_cast<float>(visit.depth) / static_cast<float>(maxDepth) : 0.0f;
                draw.SetColor(Color(d, 1.0f - d, 0.0f, 1.0f));
                draw.DrawCube((visit.lower + visit.upper) * 0.5f, visit.upper - visit.lower);
            }
            return LeafIteration_Descend;
        });
        draw.SetColor(previous);
    }

    Node* Root() const { return root; }
    const Vector3& Lower() const { return lower; }
    const Vector3& Upper() const { return upper; }
    int MaxDepth() const { return maxDepth; }
    uint64_t InsertionCount() const { return insertionCount; }
    uint32_t EmptiedLeafCount() const { return emptiedLeaves; }
    uint32_t PruneInterval() const { return pruneInterval; }

    /// Octant of a position within a box: bit 4 upper half in x, 2 in y, 1 in z. A position on a
    /// splitting plane goes to the upper child.
    static int Octant(const Vector3& p, const Vector3& lo, const Vector3& hi) {
        // Bits from the comparisons themselves: no branch to mispredict.
        return int(p.x >= lo.x + (hi.x - lo.x) * 0.5f) << 2 | int(p.y >= lo.y + (hi.y - lo.y) * 0.5f) << 1 |
               int(p.z >= lo.z + (hi.z - lo.z) * 0.5f);
    }

    /// Shrinks [lo, hi] to the box of child `octant`.
    static void ChildBox(int octant, Vector3& lo, Vector3& hi) {
        // Both halves computed, one kept by selection: the octant of a walk is as good as random,
        // and a branch per axis would be mispredicted half the time on every level.
        HalveAxis((octant & 4) != 0, lo.x, hi.x);
        HalveAxis((octant & 2) != 0, lo.y, hi.y);
        HalveAxis((octant & 1) != 0, lo.z, hi.z);
    }

private:
    // Picks by indexing rather than by condition, so the compiler emits no branch.
    static void HalveAxis(bool upperHalf, float& lo, float& hi) {
        const float half = (hi - lo) * 0.5f;
        const float lows[2] = {lo, hi - half};
        const float highs[2] = {lo + half, hi};
        lo = lows[upperHalf];
        hi = highs[upperHalf];
    }

    static bool IsFinite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
    static bool SamePosition(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    // Outside when strictly beyond a face on some axis; NaN compares as inside.
    bool IsOutside(const Vector3& p) const {
        return p.x < lower.x || p.y < lower.y || p.z < lower.z || p.x > upper.x || p.y > upper.y || p.z > upper.z;
    }

    static bool AllChildrenEmpty(const Node* parent) {
        for (int i = 0; i < 8; ++i)
            if (!parent->children[i].IsEmptyLeaf()) return false;
        return true;
    }

    static void FreeChildBlock(Node* node) {
        if (!node->children) return;
        BlockStore::Give(node->children);  // each child's entry array goes with it
        node->children = nullptr;
    }

    Node* NewChildBlock(Node* parent) { return blocks.Take(parent); }

    // Appends at the end; a node without entries takes its inline array, a full array grows by 8
    // on the heap (leaves at maxDepth hold any number).
    static void Append(Node* node, const Item& item) {
        if (!node->entries) {
            node->entries = node->inlineItems;
            node->capacity = LeafSize;
        }
        if (node->count == node->capacity) {
            Item* grown = new Item[node->capacity + LeafSize];
            std::copy(node->entries, node->entries + node->count, grown);
            node->ReleaseEntries();
            node->entries = grown;
            node->capacity = node->count + LeafSize;
        }
        node->entries[node->count++] = item;
    }

    // Removes entry i keeping the order, and counts a leaf that became empty.
    void EraseAt(Node* node, uint32_t i) {
        std::copy(node->entries + i + 1, node->entries + node->count, node->entries + i);
        --node->count;
        if (node != root && !node->children && node->count == 0) ++emptiedLeaves;
    }

    void CheckPrune() {
        if (emptiedLeaves >= pruneInterval) {
            Prune();
            emptiedLeaves = 0;
        }
    }

    // Moves a full node's entries into a new block of children by octant.
    void Split(Node* node, const Vector3& lo, const Vector3& hi) {
        node->children = NewChildBlock(node);
        for (uint32_t i = 0; i < node->count; ++i) {
            const Item& item = node->entries[i];
            Append(&node->children[Octant(item.position, lo, hi)], item);
        }
        node->ReleaseEntries();
        node->count = 0;
    }

    // Grows the cube by whole levels until it holds `p`: the old cube becomes one octant of each
    // new root, so the smallest cell keeps its size. Returns false (and logs) when the grown cube
    // would no longer be representable in floats.
    bool Resize(const Vector3& p) {
        int octant = 0;
        if (p.x < lower.x) octant |= 4;
        if (p.y < lower.y) octant |= 2;
        if (p.z < lower.z) octant |= 1;
        // The x extent stands for all three axes: every tree is a cube.
        const double edge = std::max(static_cast<double>(upper.x) - lower.x, 1e-6);
        auto outside = [](float v, float lo, float hi) -> double {
            if (v < lo) return static_cast<double>(lo) - v;
            if (v > hi) return static_cast<double>(v) - hi;
            return 0.0;
        };
        const double d = std::max({outside(p.x, lower.x, upper.x), outside(p.y, lower.y, upper.y),
                                   outside(p.z, lower.z, upper.z)});
        const int levels = static_cast<int>(std::ceil(std::log2(std::ceil(d / edge) + 1.0)));
        const double grow = (std::pow(2.0, levels) - 1.0) * edge;
        Vector3 newLower = lower, newUpper = upper;
        auto growAxis = [&](float v, float& lo, float& hi) {
            if (v < lo) lo = static_cast<float>(lo - grow); else hi = static_cast<float>(hi + grow);
        };
        growAxis(p.x, newLower.x, newUpper.x);
        growAxis(p.y, newLower.y, newUpper.y);
        growAxis(p.z, newLower.z, newUpper.z);
        if (!IsFinite(newLower) || !IsFinite(newUpper)) {
            LogError("octree: refused an entry too far outside the cube to grow to.");
            return false;
        }
        lower = Vector3(std::min(newLower.x, newUpper.x), std::min(newLower.y, newUpper.y),
                        std::min(newLower.z, newUpper.z));
        upper = Vector3(std::max(newLower.x, newUpper.x), std::max(newLower.y, newUpper.y),
                        std::max(newLower.z, newUpper.z));
        for (int level = 0; level < levels; ++level) {
            Node* newRoot = new Node(typename Node::NoArray{});
            newRoot->children = NewChildBlock(newRoot);
            MoveInto(*root, newRoot->children[octant]);
            delete root;
            root = newRoot;
            ++maxDepth;
        }
        return true;
    }

    // Gives `to` (a fresh node) the entries and children of `from`, which is left bare. Inline
    // entries are copied (they live in `from`); a heap array changes hands.
    static void MoveInto(Node& from, Node& to) {
        to.ReleaseEntries();
        if (from.OwnsHeapEntries()) {
            to.entries = from.entries;
            to.capacity = from.capacity;
            from.entries = nullptr;
        } else if (from.entries) {
            std::copy(from.entries, from.entries + from.count, to.inlineItems);
            to.entries = to.inlineItems;
            to.capacity = LeafSize;
        }
        to.count = from.count;
        from.ReleaseEntries();
        to.children = from.children;
        from.children = nullptr;
        if (to.children)
            for (int i = 0; i < 8; ++i) to.children[i].parent = &to;
    }

    // Storage of the blocks of eight children. Blocks are carved from slabs the tree owns and
    // reused through a free list, so splitting costs no allocation once warm and a tree's nodes
    // sit close together in memory, in creation order (which is walk order for the levels near
    // the root). A header before each block names its store, so a node can free its children
    // with no tree at hand (Node::DeleteChildren). A destroyed tree leaves its slabs to the next
    // tree made on the same thread (up to kKeptBytes): trees built and dropped in a loop (mesh
    // welding) then reuse memory that is already paged in.
    class BlockStore {
    public:
        BlockStore() = default;
        ~BlockStore() {
            if (ShelfClosed()) return;  // a tree outliving its thread's shelf frees its slabs
            SlabShelf& shelf = Shelf();
            for (Slab& slab : slabs) {
                if (shelf.bytes + slab.Bytes() > kKeptBytes) break;
                shelf.bytes += slab.Bytes();
                shelf.slabs.push_back(std::move(slab));
            }
        }
        BlockStore(const BlockStore&) = delete;
        BlockStore& operator=(const BlockStore&) = delete;

        /// Eight new empty leaves whose parent is `parent`.
        Node* Take(Node* parent) {
            std::byte* slot;
            if (!freeSlots.empty()) {
                slot = freeSlots.back();
                freeSlots.pop_back();
            } else {
                if (freshLeft == 0) AddSlab();
                slot = fresh;
                fresh += kSlotBytes;
                --freshLeft;
            }
            ::new (static_cast<void*>(slot)) Header{this};
            Node* block = reinterpret_cast<Node*>(slot + sizeof(Header));
            for (int i = 0; i < 8; ++i) {
                Node* node = ::new (static_cast<void*>(block + i)) Node();
                node->parent = parent;
            }
            return block;
        }

        /// Destroys a block of Take and keeps its memory for the next one.
        static void Give(Node* block) {
            std::destroy_n(block, 8);
            std::byte* slot = reinterpret_cast<std::byte*>(block) - sizeof(Header);
            reinterpret_cast<Header*>(slot)->store->freeSlots.push_back(slot);
        }

    private:
        struct alignas(Node) Header {
            BlockStore* store;
        };
        static constexpr size_t kSlotBytes = sizeof(Header) + 8 * sizeof(Node);
        static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        static constexpr size_t kKeptBytes = size_t(8) << 20;  ///< per thread and item type

        struct Slab {
            std::unique_ptr<std::byte[]> memory;
            size_t blocks = 0;
            size_t Bytes() const { return blocks * kSlotBytes; }
        };
        // Slabs of destroyed trees, per thread. Thread-locals die before static objects, so a
        // tree of static duration may be destroyed after the shelf: the closed flag, trivially
        // destructible, tells it so.
        struct SlabShelf {
            std::vector<Slab> slabs;
            size_t bytes = 0;
            ~SlabShelf() { ShelfClosed() = true; }
        };
        static bool& ShelfClosed() {
            thread_local bool closed = false;
            return closed;
        }
        static SlabShelf& Shelf() {
            thread_local SlabShelf shelf;
            return shelf;
        }

        // Slabs double from 4 blocks up to 256: small trees stay small, large ones allocate
        // rarely. A kept slab of the size wanted is taken first.
        void AddSlab() {
            const size_t count = std::min<size_t>(size_t(4) << std::min<size_t>(slabs.size(), 6), 256);
            if (!TakeKeptSlab(count))
                slabs.push_back({std::make_unique_for_overwrite<std::byte[]>(count * kSlotBytes), count});
            fresh = slabs.back().memory.get();
            freshLeft = count;
        }

        // Moves a kept slab of `count` blocks to this store; false when the shelf has none.
        bool TakeKeptSlab(size_t count) {
            if (ShelfClosed()) return false;
            SlabShelf& shelf = Shelf();
            auto kept = std::find_if(shelf.slabs.rbegin(), shelf.slabs.rend(),
                                     [&](const Slab& slab) { return slab.blocks == count; });
            if (kept == shelf.slabs.rend()) return false;
            shelf.bytes -= kept->Bytes();
            slabs.push_back(std::move(*kept));
            shelf.slabs.erase(std::next(kept).base());
            return true;
        }

        std::vector<Slab> slabs;
        std::vector<std::byte*> freeSlots;
        std::byte* fresh = nullptr;  ///< next never-used slot of the newest slab
        size_t freshLeft = 0;
    };

    // Storage of an explicit walk stack: `Inline` plain frames on the machine stack (no set-up
    // cost, which matters for short queries), or a heap array when the tree is deeper than that.
    template <typename Frame, size_t Inline>
    struct FrameStack {
        explicit FrameStack(size_t needed) {
            if (needed > Inline) {
                heap.resize(needed);
                frames = heap.data();
            }
        }
        alignas(Frame) unsigned char storage[Inline * sizeof(Frame)];
        std::vector<Frame> heap;
        Frame* frames = reinterpret_cast<Frame*>(storage);
    };

    // Radius walk: skip a branch whose box is farther than the radius; visit entries within it.
    // The same pre-order, octant-order walk as IterateLeaves, specialised because queries run
    // per renderable per frame. After a node, the walk goes straight on to its first child in
    // reach, kept in registers; only the later ones wait on the stack, pushed in reverse octant
    // order (so they pop in order). A query visits few nodes, and pushing every child to pop the
    // first one at once put a store and a reload of its frame on the critical path of nearly
    // every step. A child's squared box distance is the sum of per-axis terms, and each axis has
    // only two child intervals, so the six terms are computed once per node; a half already too
    // far on its axis rules out its four children without a test. The pruning is exactly that
    // of the plain walk (box distance within the radius), so results are the same.
    template <typename Visit>
    void VisitRadius(const Vector3& c, float radius, Visit&& visit) const {
        const float r2 = radius * radius;
        struct Frame {
            const Node* node;
            Vector3 lower, upper;
        };
        // Squared distance from the centre to [lo, hi] on one axis (the clamped point's term).
        const auto term = [](float centre, float lo, float hi) {
            const float d = std::clamp(centre, lo, hi) - centre;
            return d * d;
        };
        const float rootDistance = (term(c.x, lower.x, upper.x) + term(c.y, lower.y, upper.y)) + term(c.z, lower.z, upper.z);
        if (!(r2 >= rootDistance)) return;
        // Seven siblings wait per level.
        FrameStack<Frame, 7 * 12> stack(7 * (static_cast<size_t>(maxDepth) + 1));
        Frame* frames = stack.frames;
        size_t count = 0;
        // The node being visited and its box; a node is visited only once its box is within the
        // radius and it holds something.
        const Node* n = root;
        Vector3 nodeLower = lower, nodeUpper = upper;
        for (;;) {
            for (uint32_t i = 0; i < n->count; ++i) {
                const Vector3& p = n->entries[i].position;
                const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
                const float d2 = dx * dx + dy * dy + dz * dz;
                if (d2 <= r2) visit(n->entries[i], d2);
            }
            if (n->children) {
                // Child intervals per axis as ChildBox makes them: [lower, lower + half] for the
                // lower half (index 0), [upper - half, upper] for the upper one (index 1).
                // Indexed rather than chosen with conditions, which would compile to branches
                // that the sphere's position makes unpredictable.
                const Vector3 half = (nodeUpper - nodeLower) * 0.5f;
                const Vector3 lowerHalfEnd = nodeLower + half, upperHalfStart = nodeUpper - half;
                const float loX[2] = {nodeLower.x, upperHalfStart.x}, hiX[2] = {lowerHalfEnd.x, nodeUpper.x};
                const float loY[2] = {nodeLower.y, upperHalfStart.y}, hiY[2] = {lowerHalfEnd.y, nodeUpper.y};
                const float loZ[2] = {nodeLower.z, upperHalfStart.z}, hiZ[2] = {lowerHalfEnd.z, nodeUpper.z};
                const float tx[2] = {term(c.x, loX[0], hiX[0]), term(c.x, loX[1], hiX[1])};
                const float ty[2] = {term(c.y, loY[0], hiY[0]), term(c.y, loY[1], hiY[1])};
                const float tz[2] = {term(c.z, loZ[0], hiZ[0]), term(c.z, loZ[1], hiZ[1])};
                // Octants whose half is within reach on every axis, as a bit mask (octant k at
                // bit k), built without branches for the same reason.
                const auto halves = [r2](const float (&t)[2], unsigned lowerOctants) {
                    return (-unsigned(r2 >= t[0]) & lowerOctants) | (-unsigned(r2 >= t[1]) & ~lowerOctants & 0xFFu);
                };
                const unsigned candidates = halves(tx, 0x0Fu) & halves(ty, 0x33u) & halves(tz, 0x55u);
                const auto boxOf = [&](int octant, Vector3& lo, Vector3& hi) {
                    const int x = octant >> 2, y = octant >> 1 & 1, z = octant & 1;
                    lo = Vector3(loX[x], loY[y], loZ[z]);
                    hi = Vector3(hiX[x], hiY[y], hiZ[z]);
                };
                // Highest octant first: each child in reach waits on the stack once a lower one
                // turns up; the lowest is visited next.
                const Node* next = nullptr;
                int nextOctant = 0;
                for (unsigned left = candidates; left != 0;) {
                    const int octant = 31 - __builtin_clz(left);
                    left &= ~(1u << octant);
                    if (!(r2 >= (tx[octant >> 2] + ty[octant >> 1 & 1]) + tz[octant & 1])) continue;
                    const Node* child = &n->children[octant];
                    if (child->count == 0 && !child->children) continue;
                    if (next) {
                        Frame& waiting = *std::construct_at(frames + count++, Frame{next, {}, {}});
                        boxOf(nextOctant, waiting.lower, waiting.upper);
                    }
                    next = child;
                    nextOctant = octant;
                }
                if (next) {
                    n = next;
                    boxOf(nextOctant, nodeLower, nodeUpper);
                    continue;
                }
            }
            if (count == 0) return;
            // Field by field: a copy of the whole frame may load it in wider pieces than it was
            // stored in, which cannot take the data from stores still in flight.
            const Frame& top = frames[--count];
            n = top.node;
            nodeLower = top.lower;
            nodeUpper = top.upper;
        }
    }

    BlockStore blocks;  ///< every block below the root; outlives them (the destructor frees them first)
    Node* root;
    Vector3 lower;
    Vector3 upper;
    int maxDepth;
    uint64_t insertionCount = 0;
    uint32_t emptiedLeaves = 0;
    uint32_t pruneInterval = 50;
};

}  // namespace orv
