// Scene objects: the slot allocator of the object pool, pooled creation and destruction in place,
// the component operations and the transform forwarders.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "core/Component.h"
#include "scene/FactoryHub.h"
#include "scene/FactoryPool.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::FactoryPool;
using orv::Object3D;
using orv::sptr;
using orv::Vector3;

// Pooled type whose initialiser value 7 shows that the pool constructed the object in its slot.
struct Pooled : orv::IFactoryObject {
    int value = 7;
};

class ObjectTest : public scenetest::SceneWithPoolTest {};

// Each 64-bit word tracks 64 slots and each block stores one word's slots, so slot 64 opens a
// second word and a second block.
TEST_F(ObjectTest, FreshPoolHandsOutSlotsInOrderAndGrowsByBlocks) {
    FactoryPool<Pooled> pool;
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(pool.Create()->poolIndex, i);
    EXPECT_EQ(pool.blocks.size(), 1u);
    Pooled* object = pool.Create();
    EXPECT_EQ(object->poolIndex, 64);
    EXPECT_EQ(pool.words.size(), 2u);
    EXPECT_EQ(pool.blocks.size(), 2u) << "one block per word";
    EXPECT_EQ(object, pool.SlotAddress(64));
    EXPECT_EQ(object->value, 7);

    FactoryPool<Pooled> bare;
    // AllocateSlot alone only marks bits; the grew flag tells the caller that slot 64 needs
    // storage the pool has not added.
    for (int i = 0; i < 64; ++i) bare.AllocateSlot();
    bool grew = false;
    EXPECT_EQ(bare.AllocateSlot(&grew), 64);
    EXPECT_TRUE(grew) << "the caller must append a block";
}

TEST_F(ObjectTest, ReleasedSlotIsReusedFirst) {
    FactoryPool<Pooled> pool;
    for (int i = 0; i < 10; ++i) pool.AllocateSlot();
    // Releasing a slot makes it the hint, so the next allocation returns 5 without a scan.
    pool.ReleaseSlot(5);
    EXPECT_EQ(pool.AllocateSlot(), 5);
    EXPECT_EQ(pool.AllocateSlot(), 10) << "6 is taken: scan from word 0";
    // Two releases leave the hint on the later one, 3, which is handed out before 2.
    pool.ReleaseSlot(2);
    pool.ReleaseSlot(3);
    EXPECT_EQ(pool.AllocateSlot(), 3);
    EXPECT_EQ(pool.AllocateSlot(), 2) << "the hint 4 is taken, the scan finds 2";
}

TEST_F(ObjectTest, ScanTakesTheLowestClearBit) {
    struct Case {
        uint64_t word;
        int32_t expected;
    };
    // Each word has 1 for a taken slot: 40 low bits set leaves bit 40 first; 0xFF plus bit 9
    // leaves bit 8 below bit 9; all bits but 0 gives 0; all but the top gives 63.
    const Case cases[] = {
        {(uint64_t{1} << 40) - 1, 40},
        {0xFFull | (1ull << 9), 8},
        {~uint64_t{0} & ~uint64_t{1}, 0},
        {~uint64_t{0} >> 1, 63},
    };
    for (const Case& c : cases) {
        FactoryPool<Pooled> pool;
        pool.words[0] = c.word;
        pool.hint = -1;  // force the scan
        EXPECT_EQ(pool.AllocateSlot(), c.expected) << std::hex << c.word;
    }
    // A full first word makes the scan run past it, returning slot 64 and reporting growth.
    FactoryPool<Pooled> full;
    full.words[0] = ~uint64_t{0};
    full.hint = -1;
    bool grew = false;
    EXPECT_EQ(full.AllocateSlot(&grew), 64);
    EXPECT_TRUE(grew);
}

TEST_F(ObjectTest, BadReleases) {
    FactoryPool<Pooled> pool;
    pool.AllocateSlot();
    // Counts the errors already logged with this message so that only the new one is measured.
    const size_t before = scenetest::CountErrors("fuck");
    pool.ReleaseSlot(3);  // never taken
    EXPECT_EQ(scenetest::CountErrors("fuck"), before + 1);
    // A release of an untaken slot in range is logged once yet still moves the hint to it.
    EXPECT_EQ(pool.hint, 3);
    pool.ReleaseSlot(1000);  // beyond the pool: ignored
    EXPECT_EQ(pool.hint, 3);
    EXPECT_EQ(scenetest::CountErrors("fuck"), before + 1);
}

TEST_F(ObjectTest, ReleaseCallbackBeforeInitThrows) {
    // With the hub shut down and no callback set, ReturnToPool calls an empty std::function, which
    // throws std::bad_function_call; Init afterwards restores the hub for later tests.
    orv::FactoryHub::Shutdown();
    orv::FactoryHub::releaseCallback = nullptr;
    Pooled loose;
    loose.poolIndex = 4;
    EXPECT_THROW(loose.ReturnToPool(), std::bad_function_call);
    orv::FactoryHub::Init();
}

TEST_F(ObjectTest, PooledObjectIsDestroyedInPlaceAndItsSlotReused) {
    // Create takes a name alone, three coordinates with a name, or a Vector3 with a name; each
    // object lives in the hub's object pool at the slot in poolIndex.
    auto first = Object3D::Create("first");
    auto second = Object3D::Create(1, 2, 3, "second");
    EXPECT_EQ(second->GetPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(second->GetName(), "second");
    EXPECT_TRUE(second->Is3D());
    Object3D* address = second.Get();
    const int32_t slot = second->poolIndex;
    EXPECT_EQ(address, orv::FactoryHub::objectPool->SlotAddress(slot));
    EXPECT_TRUE(second.GetManager()->IsLocked());
    EXPECT_EQ(second.GetManager()->GetManagementLevel(), 1);

    sptr<Object3D*> elsewhere = second;
    // Destroy clears every sptr copy, such as elsewhere, and frees the pool slot, which the next
    // Create then takes.
    second.Destroy();
    EXPECT_TRUE(elsewhere.IsNull());
    EXPECT_FALSE(orv::FactoryHub::objectPool->IsTaken(slot));
    auto third = Object3D::Create(Vector3(4, 5, 6), "third");
    EXPECT_EQ(third.Get(), address) << "same slot, same storage";
    EXPECT_EQ(third->GetPositionZ(), 6.0f);
}

TEST_F(ObjectTest, CreatingWithoutAPoolIsFatal) {
    // With no object pool Create throws std::runtime_error; Init must run again or later tests
    // lose the pool.
    orv::FactoryHub::Shutdown();
    EXPECT_THROW(Object3D::Create("x"), std::runtime_error);
    orv::FactoryHub::Init();
}

TEST_F(ObjectTest, Object2DNeedsABoundCanvas) {
    // Creation throws and logs exactly one error carrying the message below.
    EXPECT_THROW(orv::Object2D::Create("panel"), std::runtime_error);
    const std::string message = "Cannot create Object2D without a bound canvas.  Use Orv::BindCanvas(); first.";
    EXPECT_EQ(scenetest::CountErrors(message), 1u);
}

// --- components ---

std::vector<std::string> calls;

// Appends each lifecycle hook, destructor included, prefixed by tag, to the shared calls list,
// which tests clear before the steps they check.
struct Recorder : orv::Component {
    std::string tag = "r";
    void OnAttach() override { calls.push_back(tag + ":attach"); }
    void OnEnable() override { calls.push_back(tag + ":enable"); }
    void OnDisable() override { calls.push_back(tag + ":disable"); }
    void OnDetach() override { calls.push_back(tag + ":detach"); }
    ~Recorder() override { calls.push_back(tag + ":destroyed"); }
};
// A second component type, so that type filtering in GetComponent can be seen.
struct Other : orv::Component {};

TEST_F(ObjectTest, AddComponentAttachesThenEnables) {
    calls.clear();
    auto object = Object3D::Create("o");
    auto recorder = object->AddComponent<Recorder>();
    // AddComponent runs OnAttach before OnEnable, and it sets owner and transform to the object's
    // own.
    EXPECT_EQ(calls, (std::vector<std::string>{"r:attach", "r:enable"}));
    EXPECT_EQ(recorder->owner, object.Get());
    EXPECT_EQ(recorder->transform, object->transform);
    EXPECT_TRUE(recorder.GetManager()->IsLocked());
    ASSERT_EQ(object->components.size(), 1u);
}

TEST_F(ObjectTest, GetComponentCountsOnlyItsType) {
    auto object = Object3D::Create("o");
    auto first = object->AddComponent<Recorder>();
    object->AddComponent<Other>();
    object->AddComponent<Other>();
    auto second = object->AddComponent<Recorder>();
    // The index counts only components of the asked type: the two Others between the Recorders are
    // skipped, and index 2, past the last Recorder, gives a null handle.
    EXPECT_EQ(object->GetComponent<Recorder>(0), first);
    EXPECT_EQ(object->GetComponent<Recorder>(1), second);
    EXPECT_TRUE(object->GetComponent<Recorder>(2).IsNull());
}

TEST_F(ObjectTest, RemoveComponent) {
    auto object = Object3D::Create("o");
    auto a = object->AddComponent<Recorder>();
    auto b = object->AddComponent<Other>();
    auto c = object->AddComponent<Recorder>();
    c->tag = "c";

    const std::string warning = "Attempted to remove component that was not present.";
    testing::internal::CaptureStdout();
    // An index out of range prints a warning to standard output, not to the error log, and leaves
    // the list as it was.
    object->RemoveComponent(7);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(warning), std::string::npos);
    EXPECT_EQ(object->components.size(), 3u);

    calls.clear();
    object->RemoveComponent(c);
    // Removal disables, then detaches, then destroys the component.
    EXPECT_EQ(calls, (std::vector<std::string>{"c:disable", "c:detach", "c:destroyed"}));
    EXPECT_TRUE(c.IsNull()) << "destroyed now, whoever else holds it";
    // Removing by index 0 takes the first entry, a, after which b is all that remains.
    object->RemoveComponent(0);
    EXPECT_TRUE(a.IsNull());
    ASSERT_EQ(object->components.size(), 1u);
    EXPECT_EQ(object->GetComponent<Other>(), b);
}

TEST_F(ObjectTest, DestroyingAnObjectRemovesItsComponents) {
    calls.clear();
    auto object = Object3D::Create("o");
    object->AddComponent<Recorder>();
    object.Destroy();
    // Destroying the object runs the rest of the component lifecycle after attach and enable.
    EXPECT_EQ(calls, (std::vector<std::string>{"r:attach", "r:enable", "r:disable", "r:detach", "r:destroyed"}));
}

TEST_F(ObjectTest, ForwardersReachTheTransform) {
    auto object = Object3D::Create("o");
    object->SetPosition(1, 2, 3);
    // The two-argument SetPosition writes x and y; SetPositionZ then sets z to −5.
    object->SetPosition(4, 5);
    object->SetPositionZ(-5);
    EXPECT_EQ(object->GetPosition(), Vector3(4, 5, -5));
    // Given two values, SetScale sets x and y, and z reads 1.
    object->SetScale(2, 3);
    EXPECT_EQ(object->GetScale(), Vector3(2, 3, 1));
    object->SetScale(70, 40, 1);
    EXPECT_EQ(object->GetScale(), Vector3(70, 40, 1));
    object->SetRotation(0, 90, 0);
    scenetest::ExpectSameRotation(object->transform->GetRotation(), orv::Quaternion::Euler(0, 90, 0));
    object->SetOriginY(0.5f);
    EXPECT_EQ(object->transform->GetOrigin().y, 0.5f);

    auto parent = Object3D::Create("p");
    parent->SetPosition(10, 0, 0);
    // Parenting links the object's transform to the parent's, and GetPosition still reads (4, 5,
    // −5) with the parent at x = 10.
    object->SetParent(parent);
    EXPECT_EQ(object->transform->GetParent(), parent->transform);
    scenetest::ExpectNear(object->GetPosition(), Vector3(4, 5, -5));
}

}  // namespace
