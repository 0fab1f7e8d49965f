// The point octree against brute force, and its growth, split, prune and walk rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/EngineState.h"
#include "scene/Octree.h"

namespace {

using orv::Vector3;
using Tree = orv::octree<int, 8>;

// A stored value and its position; MakePoints uses the index as the value, so values are unique
// while positions may repeat.
struct Point {
    int value;
    Vector3 p;
};

// Squared distance, compared with r·r so no square root is taken.
float Dist2(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Sorts a copy so results can be compared regardless of order.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Reference answer: every point within r, boundary included, since the comparison is <=.
std::vector<int> BruteRadius(const std::vector<Point>& pts, const Vector3& c, float r) {
    std::vector<int> out;
    for (const Point& pt : pts)
        if (Dist2(pt.p, c) <= r * r) out.push_back(pt.value);
    return Sorted(out);
}

// Entries the tree holds, found by walking every node.
size_t CountEntries(const Tree& tree) {
    size_t n = 0;
    // The walk reaches interior nodes too, which hold no entries after a split; returning 0 keeps
    // descending, 1 skips the node's children and 2 ends the walk.
    tree.IterateLeaves([&](Tree::leafIteration& it) {
        n += it.node->count;
        return 0;
    });
    return n;
}

// Random points: uniform, clustered in a few tight groups, and with exact duplicates.
std::vector<Point> MakePoints(std::mt19937& rng, size_t n, float extent) {
    std::uniform_real_distribution<float> uni(-extent, extent);
    std::normal_distribution<float> tight(0.0f, 0.5f);
    std::vector<Vector3> centres;
    for (int i = 0; i < 5; ++i) centres.push_back(Vector3(uni(rng), uni(rng), uni(rng)));
    std::vector<Point> pts;
    for (size_t i = 0; i < n; ++i) {
        Vector3 p;
        // Half the points are uniform in the cube of side 2·extent, a quarter gather around one of
        // five centres with spread 0.5, and a quarter copy the position of an earlier point.
        switch (i % 4) {
            case 0:
            case 1: p = Vector3(uni(rng), uni(rng), uni(rng)); break;
            case 2: {
                // i is 2, 6, 10, … on this branch, so i % 5 walks all five centres.
                const Vector3& c = centres[i % centres.size()];
                p = Vector3(c.x + tight(rng), c.y + tight(rng), c.z + tight(rng));
                break;
            }
            default: p = pts.empty() ? Vector3(0, 0, 0) : pts[rng() % pts.size()].p;  // duplicate position
        }
        // The value is the index i.
        pts.push_back({static_cast<int>(i), p});
    }
    return pts;
}

class OctreeTest : public testing::Test {
protected:
    // Registers the calling thread with the engine before each test.
    void SetUp() override { Orv::RegisterMainThread(); }
};

TEST_F(OctreeTest, QueriesMatchBruteForceThroughInsertsMovesAndRemoves) {
    std::mt19937 rng(1234);
    // Points spill outside the initial cube so growth is exercised too.
    std::vector<Point> pts = MakePoints(rng, 3000, 180.0f);
    // Points reach ±180 while the cube spans ±100, so inserts beyond it make the tree grow.
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    for (const Point& pt : pts) tree.Insert(pt.value, pt.p);
    EXPECT_EQ(CountEntries(tree), pts.size());
    EXPECT_EQ(tree.InsertionCount(), pts.size());

    std::uniform_real_distribution<float> uni(-200.0f, 200.0f);
    auto check = [&](const char* stage) {
        for (int q = 0; q < 40; ++q) {
            // A third of the queries centre on a stored point; a fifth use radius 0, which must
            // still return every entry at exactly that point.
            const Vector3 c = (q % 3 == 0) ? pts[rng() % pts.size()].p : Vector3(uni(rng), uni(rng), uni(rng));
            const float r = (q % 5 == 0) ? 0.0f : std::uniform_real_distribution<float>(0.1f, 60.0f)(rng);
            ASSERT_EQ(Sorted(tree.FindInRadius(c, r)), BruteRadius(pts, c, r)) << stage << " query " << q;
            // The distance-coupled query reports each value with its squared distance to the
            // centre.
            for (const auto& item : tree.FindInRadiusCoupledWithDistance(c, r)) {
                const auto it = std::find_if(pts.begin(), pts.end(), [&](const Point& p) { return p.value == item.value; });
                ASSERT_NE(it, pts.end());
                EXPECT_FLOAT_EQ(item.distanceSquared, Dist2(it->p, c));
            }
        }
        for (int q = 0; q < 40; ++q) {
            const Vector3 p = pts[rng() % pts.size()].p;
            std::vector<int> expected;
            for (const Point& pt : pts)
                if (pt.p.x == p.x && pt.p.y == p.y && pt.p.z == p.z) expected.push_back(pt.value);
            ASSERT_EQ(Sorted(tree.FindExact(p)), Sorted(expected)) << stage;
        }
    };
    check("after inserts");

    // Move a third of the points: some a little (often the same leaf), some far (outside too).
    for (size_t i = 0; i < pts.size(); i += 3) {
        // Because i steps by 3, it alternates even and odd: odd entries move 0.01 in x, even ones
        // jump anywhere in ±200.
        const Vector3 to = (i % 2) ? Vector3(pts[i].p.x + 0.01f, pts[i].p.y, pts[i].p.z) : Vector3(uni(rng), uni(rng), uni(rng));
        // Move returns true here since every value is present at its old position.
        EXPECT_TRUE(tree.Move(pts[i].value, pts[i].p, to));
        pts[i].p = to;
    }
    check("after moves");

    // Remove half: emptied leaves accumulate and pruning runs along the way.
    std::vector<Point> kept;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i % 2 == 0)
            EXPECT_TRUE(tree.Remove(pts[i].value, pts[i].p));
        else
            kept.push_back(pts[i]);
    }
    pts = kept;
    EXPECT_EQ(CountEntries(tree), pts.size());
    check("after removes");
    // An explicit Prune after the removals must not change any answer.
    tree.Prune();
    check("after prune");
}

// The radius query told as the plain leaf walk: a node whose box is beyond the radius is
// skipped with its children; any other gives its entries within the radius, in entry order.
std::vector<Tree::octtreeItem> WalkRadius(const Tree& tree, const Vector3& c, float r) {
    std::vector<Tree::octtreeItem> out;
    tree.IterateLeaves([&](Tree::leafIteration& it) {
        const Vector3 nearest(std::clamp(c.x, it.lower.x, it.upper.x), std::clamp(c.y, it.lower.y, it.upper.y),
                              std::clamp(c.z, it.lower.z, it.upper.z));
        // Clamping each axis gives the node's box point nearest the centre; if even that is beyond
        // r, the node and everything under it is skipped with return 1. Written as !(a >= b), a
        // NaN distance also skips.
        if (!(r * r >= Dist2(nearest, c))) return 1;
        // Interior nodes have count 0, so only leaves add entries, in the order the walk visits
        // them.
        for (uint32_t i = 0; i < it.node->count; ++i) {
            const float d2 = Dist2(it.node->entries[i].position, c);
            if (d2 <= r * r) out.push_back({it.node->entries[i].value, d2});
        }
        return 0;
    });
    return out;
}

TEST_F(OctreeTest, RadiusQueriesGiveTheWalksResultsInItsOrder) {
    std::mt19937 rng(77);
    const std::vector<Point> pts = MakePoints(rng, 5000, 120.0f);
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    for (const Point& pt : pts) tree.Insert(pt.value, pt.p);
    std::uniform_real_distribution<float> uni(-130.0f, 130.0f), radius(0.0f, 40.0f);
    for (int q = 0; q < 300; ++q) {
        // Centres on stored points (radius 0 included), on splitting planes and anywhere.
        Vector3 c = (q % 3 == 0) ? pts[rng() % pts.size()].p : Vector3(uni(rng), uni(rng), uni(rng));
        // x = 0 is the mid plane of the starting cube, so these centres sit on a split face.
        if (q % 7 == 0) c.x = 0.0f;
        const float r = (q % 10 == 0) ? 0.0f : radius(rng);
        const std::vector<Tree::octtreeItem> expected = WalkRadius(tree, c, r);
        std::vector<int> expectedValues;
        for (const auto& item : expected) expectedValues.push_back(item.value);
        // The order must match, not just the set, so FindInRadius yields leaves and entries in
        // walk order.
        ASSERT_EQ(tree.FindInRadius(c, r), expectedValues) << "query " << q;
        const std::vector<Tree::octtreeItem> coupled = tree.FindInRadiusCoupledWithDistance(c, r);
        ASSERT_EQ(coupled.size(), expected.size()) << "query " << q;
        for (size_t i = 0; i < coupled.size(); ++i) {
            ASSERT_EQ(coupled[i].value, expected[i].value) << "query " << q << " item " << i;
            // Exact float equality: the query's squared distance must equal Dist2's for the same
            // pair.
            ASSERT_EQ(coupled[i].distanceSquared, expected[i].distanceSquared) << "query " << q << " item " << i;
        }
    }
}

TEST_F(OctreeTest, NinthEntrySplitsTheLeafByOctant) {
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    // Eight entries, four at x = −10 and four at x = 10, fill the root to its capacity of 8
    // without a split.
    for (int i = 0; i < 8; ++i) tree.Insert(i, Vector3(i % 2 ? 10.0f : -10.0f, 0.0f, 0.0f));
    EXPECT_EQ(tree.Root()->count, 8u);
    EXPECT_EQ(tree.Root()->children, nullptr);
    tree.Insert(8, Vector3(0, 0, 0));  // on all three splitting planes: the upper child (7)
    // The ninth entry splits the root; its entries move into children and it keeps none.
    ASSERT_NE(tree.Root()->children, nullptr);
    EXPECT_EQ(tree.Root()->entries, nullptr);
    EXPECT_EQ(tree.Root()->count, 0u);
    EXPECT_EQ(tree.Root()->children[3].count, 4u);  // x < 0, y = 0 upper, z = 0 upper
    // The octant index adds 4 for upper x, 2 for upper y and 1 for upper z, so x = 10 and the
    // origin go to 7: four entries plus the ninth make 5.
    EXPECT_EQ(tree.Root()->children[7].count, 5u);
    EXPECT_EQ(tree.Root()->children[7].parent, tree.Root());
}

TEST_F(OctreeTest, InsertingIntoAKnownLeafBuildsTheSameTreeAsInsert) {
    std::mt19937 rng(77);
    std::vector<Point> pts = MakePoints(rng, 3000, 90.0f);  // inside the cube: no growth
    Tree plain(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    Tree direct(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    size_t refused = 0;
    for (const Point& pt : pts) {
        plain.Insert(pt.value, pt.p);
        Vector3 lo, hi;
        // FindLeaf returns the leaf holding the point and fills lo and hi with its box.
        Tree::Node* leaf = direct.FindLeaf(pt.p, lo, hi);
        ASSERT_NE(leaf, nullptr);
        if (!direct.InsertIntoLeaf(leaf, pt.value, pt.p)) {  // a full leaf: Insert splits it
            ++refused;
            EXPECT_GE(leaf->count, 8u);  // or a maxDepth leaf, which only Insert grows
            direct.Insert(pt.value, pt.p);
        }
    }
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(direct.InsertionCount(), plain.InsertionCount());
    EXPECT_EQ(CountEntries(direct), pts.size());
    // Both trees must agree leaf by leaf in count and entry order.
    for (const Point& pt : pts) {
        const Tree::Node* a = plain.FindLeaf(pt.p);
        const Tree::Node* b = direct.FindLeaf(pt.p);
        ASSERT_EQ(a->count, b->count);
        for (uint32_t i = 0; i < a->count; ++i) EXPECT_EQ(a->entries[i].value, b->entries[i].value);
    }
}

TEST_F(OctreeTest, FacesPlanesAndOctants) {
    const Vector3 lo(-100, -100, -100), hi(100, 100, 100);
    // Points on a mid plane count as upper, so the centre and the upper corner give 7 and the
    // lower corner 0; (50, −1, 1) is upper in x and z, 4 + 1 = 5.
    EXPECT_EQ(Tree::Octant(Vector3(0, 0, 0), lo, hi), 7);
    EXPECT_EQ(Tree::Octant(Vector3(100, 100, 100), lo, hi), 7);
    EXPECT_EQ(Tree::Octant(Vector3(-100, -100, -100), lo, hi), 0);
    EXPECT_EQ(Tree::Octant(Vector3(50, -1, 1), lo, hi), 5);
    Tree tree(hi, lo);  // corners are normalised
    EXPECT_EQ(tree.Lower().x, -100.0f);
    ASSERT_NE(tree.FindLeaf(Vector3(100, 100, 100)), nullptr) << "the upper face is inside";
    ASSERT_NE(tree.FindLeaf(Vector3(-100, 0, 0)), nullptr) << "the lower face is inside";
    // FindLeaf does not grow the tree, so a point just past the upper face has no leaf.
    EXPECT_EQ(tree.FindLeaf(Vector3(100.001f, 0, 0)), nullptr);
}

TEST_F(OctreeTest, GrowthKeepsTheOldRootAsOneOctant) {
    // Each doubling keeps the old root as one octant and grows toward the point on its axis,
    // upward on the others: x = 150 gives [−100, 300] with the old root at octant 0, x = −150
    // gives x in [−300, 100] with it at 4, and x = 1100 takes three doublings, side 200 → 1600, to
    // [−100, 1500]. MaxDepth rises by one per doubling, to 11 or 13.
    struct Case {
        Vector3 p;
        Vector3 lower, upper;
        int depth, oldRootOctant;
    } cases[] = {
        {Vector3(150, 0, 0), Vector3(-100, -100, -100), Vector3(300, 300, 300), 11, 0},
        {Vector3(-150, 0, 0), Vector3(-300, -100, -100), Vector3(100, 300, 300), 11, 4},
        {Vector3(1100, 0, 0), Vector3(-100, -100, -100), Vector3(1500, 1500, 1500), 13, 0},
    };
    for (const Case& c : cases) {
        Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
        tree.Insert(1, Vector3(5, 5, 5));
        Tree::Node* oldRoot = tree.Root();
        (void)oldRoot;
        tree.Insert(2, c.p);
        EXPECT_EQ(tree.Lower().x, c.lower.x);
        EXPECT_EQ(tree.Lower().y, c.lower.y);
        EXPECT_EQ(tree.Upper().x, c.upper.x);
        EXPECT_EQ(tree.Upper().z, c.upper.z);
        EXPECT_EQ(tree.MaxDepth(), c.depth);
        EXPECT_EQ(tree.FindExact(Vector3(5, 5, 5)), std::vector<int>{1});
        EXPECT_EQ(tree.FindExact(c.p), std::vector<int>{2});
        // The old root's entry now sits below the root's child at the expected octant.
        Tree::Node* n = &tree.Root()->children[c.oldRootOctant];
        while (n->children) n = &n->children[c.oldRootOctant];
        bool found = false;
        for (uint32_t i = 0; i < n->count; ++i) found |= n->entries[i].value == 1;
        EXPECT_TRUE(found);
    }
}

TEST_F(OctreeTest, LeavesAtMaxDepthGrowInStepsOfEight) {
    // Max depth 2 stops splitting at the leaf for (0.9, 0.9, 0.9), so all 17 identical entries
    // stay there and capacity grows 8 → 16 → 24.
    Tree tree(Vector3(-1, -1, -1), Vector3(1, 1, 1), 2);
    for (int i = 0; i < 17; ++i) tree.Insert(i, Vector3(0.9f, 0.9f, 0.9f));
    const Tree::Node* leaf = tree.FindLeaf(Vector3(0.9f, 0.9f, 0.9f));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->count, 17u);
    EXPECT_EQ(leaf->capacity, 24u);
    EXPECT_EQ(tree.FindExact(Vector3(0.9f, 0.9f, 0.9f)).size(), 17u);
}

TEST_F(OctreeTest, MoveAndRemoveRules) {
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    tree.Insert(1, Vector3(1, 1, 1));
    EXPECT_TRUE(tree.Move(1, Vector3(1, 1, 1), Vector3(2, 2, 2))) << "same leaf: moved in place";
    EXPECT_EQ(tree.FindExact(Vector3(2, 2, 2)), std::vector<int>{1});
    EXPECT_FALSE(tree.Move(9, Vector3(3, 3, 3), Vector3(4, 4, 4))) << "absent value is inserted";
    EXPECT_EQ(tree.FindExact(Vector3(4, 4, 4)), std::vector<int>{9});

    tree.Insert(5, Vector3(7, 7, 7));
    // The same value at the same position twice keeps two entries, and Remove takes only one.
    tree.Insert(5, Vector3(7, 7, 7));
    EXPECT_TRUE(tree.Remove(5, Vector3(7, 7, 7)));
    EXPECT_EQ(tree.FindExact(Vector3(7, 7, 7)), std::vector<int>{5}) << "one of two duplicates removed";
    // Remove needs the stored position: one off by 0.5 in z finds nothing.
    EXPECT_FALSE(tree.Remove(5, Vector3(7, 7, 7.5f)));
    EXPECT_FALSE(tree.Remove(5, Vector3(700, 0, 0))) << "outside the cube";

    // Value 1 sits at (2, 2, 2), exactly 1 from the centre.
    EXPECT_EQ(tree.FindInRadius(Vector3(1, 2, 2), 1.0f), std::vector<int>{1}) << "the radius is inclusive";
}

TEST_F(OctreeTest, NonFinitePositionsAreRefused) {
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    tree.Insert(1, Vector3(inf, 0, 0));
    tree.Insert(2, Vector3(0, nan, 0));
    // A Move with a non-finite target returns false and inserts nothing, unlike an absent value
    // with a finite target.
    EXPECT_FALSE(tree.Move(3, Vector3(0, 0, 0), Vector3(0, 0, -inf)));
    // None of the three was stored.
    EXPECT_EQ(CountEntries(tree), 0u);
    EXPECT_EQ(tree.Upper().x, 100.0f) << "no growth";
    tree.Insert(4, Vector3(3.0e38f, 0, 0));  // finite, but the cube cannot grow that far
    EXPECT_EQ(CountEntries(tree), 0u);
    EXPECT_TRUE(std::isfinite(tree.Upper().x));
}

TEST_F(OctreeTest, FiftyEmptiedLeavesTriggerAPrune) {
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> uni(-99.0f, 99.0f);
    std::vector<Point> pts;
    // Points stay within ±99 so the cube never grows.
    for (int i = 0; i < 2000; ++i) {
        pts.push_back({i, Vector3(uni(rng), uni(rng), uni(rng))});
        tree.Insert(i, pts.back().p);
    }
    auto countNodes = [&] {
        size_t n = 0;
        tree.IterateLeaves([&](Tree::leafIteration&) {
            ++n;
            return 0;
        });
        return n;
    };
    const size_t before = countNodes();
    uint32_t lastCounter = 0;
    bool sawPrune = false;
    for (const Point& pt : pts) {
        ASSERT_TRUE(tree.Remove(pt.value, pt.p));
        // A drop in EmptiedLeafCount means a prune ran inside Remove; the count staying under 50
        // shows one runs by the time it would reach 50.
        if (tree.EmptiedLeafCount() < lastCounter) sawPrune = true;
        lastCounter = tree.EmptiedLeafCount();
        ASSERT_LT(tree.EmptiedLeafCount(), 50u);
    }
    EXPECT_TRUE(sawPrune);
    tree.Prune();
    EXPECT_LT(countNodes(), before);
    // Counting visits every node, so 1 means only the root remains, and the root still takes
    // inserts.
    EXPECT_EQ(countNodes(), 1u) << "an empty tree prunes down to its root";
    ASSERT_NE(tree.Root(), nullptr);
    tree.Insert(1, Vector3(0, 0, 0));
    EXPECT_EQ(tree.FindExact(Vector3(0, 0, 0)), std::vector<int>{1});
}

TEST_F(OctreeTest, WalkStopsAndSkips) {
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    for (int i = 0; i < 100; ++i) tree.Insert(i, Vector3(i - 50.0f, (i * 7) % 100 - 50.0f, (i * 13) % 100 - 50.0f));
    int visits = 0;
    tree.IterateLeaves([&](Tree::leafIteration&) {
        ++visits;
        // Returning 1 at the root skips all its children.
        return 1;
    });
    EXPECT_EQ(visits, 1) << "skipping the root's children visits only the root";
    visits = 0;
    tree.IterateLeaves([&](Tree::leafIteration& it) {
        ++visits;
        // Depth is 0 at the root: the walk visits the root, then its first child at depth 1, where
        // return 2 stops it.
        return it.depth == 1 ? 2 : 0;
    });
    EXPECT_EQ(visits, 2) << "stop ends the walk at once";
    int maxSeenDepth = 0;
    tree.IterateLeaves([&](Tree::leafIteration& it) {
        maxSeenDepth = std::max(maxSeenDepth, it.depth);
        EXPECT_LE(it.lower.x, it.upper.x);
        return 0;
    });
    // 100 spread points overflow 8 per leaf, so the tree splits below depth 1.
    EXPECT_GT(maxSeenDepth, 1);
}

TEST_F(OctreeTest, DeleteChildrenAndClear) {
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100));
    for (int i = 0; i < 500; ++i) tree.Insert(i, Vector3(i * 0.3f - 75.0f, i * 0.1f, -i * 0.2f));
    // DeleteChildren drops every entry held under the root's children.
    tree.Root()->DeleteChildren();
    EXPECT_EQ(tree.Root()->children, nullptr);
    EXPECT_EQ(CountEntries(tree), 0u);
    tree.Insert(1, Vector3(0, 0, 0));
    // Clear empties the tree, and it still answers queries afterwards.
    tree.Clear();
    EXPECT_EQ(CountEntries(tree), 0u);
    EXPECT_TRUE(tree.FindInRadius(Vector3(0, 0, 0), 1000.0f).empty());
}

// Node blocks of a destroyed tree are reused by the next tree on the thread: trees built in turn,
// shallow ones with leaves grown past 8 entries among them, each answer like brute force.
TEST_F(OctreeTest, TreesBuiltInTurnReuseStorageAndAgreeWithBruteForce) {
    std::mt19937 rng(11);
    // Depths 1 and 2 force leaves past 8 entries; each tree is destroyed at the end of its turn
    // before the next is built.
    for (int maxDepth : {10, 2, 10, 1}) {
        const std::vector<Point> pts = MakePoints(rng, 3000, 90.0f);
        Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), maxDepth);
        for (const Point& pt : pts) tree.Insert(pt.value, pt.p);
        ASSERT_EQ(CountEntries(tree), pts.size()) << "depth " << maxDepth;
        // pts[7] holds a duplicated position, since 7 % 4 == 3.
        for (const Vector3& c : {Vector3(0, 0, 0), pts[7].p, Vector3(-60, 30, 80)})
            EXPECT_EQ(Sorted(tree.FindInRadius(c, 25.0f)), BruteRadius(pts, c, 25.0f)) << "depth " << maxDepth;
    }
}

}  // namespace
