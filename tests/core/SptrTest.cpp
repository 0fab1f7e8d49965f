#include "core/Sptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"

namespace {

using orv::sptr;
using Manager = orv::SptrManager;

// Counts constructions and records the order of destructions by id.
struct Probe {
    static inline int nextId = 0;
    static inline std::vector<int> destroyed;

    Probe() : id(nextId++) {}
    ~Probe() { destroyed.push_back(id); }
    int id;
};

struct Base {
    int baseValue = 1;
};
struct Second {
    virtual ~Second() = default;
    int secondValue = 2;
};
// Second is not at the start of Derived: a view through it needs a pointer adjustment.
struct Derived : Base, Second {
    ~Derived() override { ++destructions; }
    static inline int destructions = 0;
};
struct Unrelated : Second {};

class SptrTest : public testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        Probe::nextId = 0;
        Probe::destroyed.clear();
        Derived::destructions = 0;
    }
};

// The text of the fatal error `action` takes (empty when it returns normally).
std::string FatalText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST_F(SptrTest, EmptyHandlesHaveNoManagerAndNoObject) {
    const sptr<Probe*> handles[] = {sptr<Probe*>(), sptr<Probe*>(nullptr), sptr<Probe*>(static_cast<Probe*>(nullptr), 0)};
    for (const auto& handle : handles) {
        EXPECT_TRUE(handle.IsNull());
        EXPECT_FALSE(handle);
        EXPECT_EQ(handle.Get(), nullptr);
        EXPECT_EQ(handle.GetManager(), nullptr);
        EXPECT_TRUE(handle == nullptr);
        EXPECT_TRUE(handle == sptr<Probe*>());  // two empty handles are equal
    }
}

TEST_F(SptrTest, SingleObjectIsSharedAndDestroyedOnceByTheLastHandle) {
    auto* object = new Probe;
    sptr<Probe*> first(object, 0);
    const Manager* manager = first.GetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->refCount, 1);
    EXPECT_EQ(manager->flags, 6);
    EXPECT_EQ(manager->elementCount, 0u);
    {
        sptr<Probe*> second = first;
        sptr<Probe*> third(second);
        EXPECT_EQ(manager->refCount, 3);
        EXPECT_TRUE(second == first);
        EXPECT_TRUE(third == object);
        EXPECT_FALSE(third != object);
        EXPECT_EQ(&*third, object);
        EXPECT_EQ(third->id, 0);
    }
    EXPECT_EQ(manager->refCount, 1);
    EXPECT_TRUE(Probe::destroyed.empty());
    first = nullptr;
    EXPECT_EQ(Probe::destroyed, std::vector<int>{0});
    EXPECT_TRUE(first.IsNull());
}

TEST_F(SptrTest, ArrayRunsEveryDestructorLastFirstWhenTheLastHandleGoes) {
    sptr<Probe*> array(new Probe[3], 3);
    EXPECT_EQ(array.GetManager()->elementCount, 3u);
    sptr<Probe*> copy = array;
    array = nullptr;
    EXPECT_TRUE(Probe::destroyed.empty());
    copy = nullptr;
    EXPECT_EQ(Probe::destroyed, (std::vector<int>{2, 1, 0}));
}

TEST_F(SptrTest, UntypedHandlesDeleteAsTheCreatedType) {
    // A byte buffer counted in bytes and a record of a known type; ASan reports a mismatched or
    // missing delete.
    sptr<void*> bytes(new unsigned char[64], 64);
    EXPECT_EQ(bytes.GetManager()->elementCount, 64u);
    sptr<void*> record;
    record = new Probe;
    bytes = nullptr;
    record = nullptr;
    EXPECT_EQ(Probe::destroyed, std::vector<int>{0});
}

// An untyped pointer cannot be owned; a typed one can, through an untyped handle.
static_assert(!std::is_constructible_v<sptr<void*>, void*, unsigned long long>);
static_assert(!std::is_assignable_v<sptr<void*>&, void*>);
static_assert(std::is_constructible_v<sptr<void*>, unsigned char*, unsigned long long>);
static_assert(std::is_assignable_v<sptr<void*>&, Probe*>);

TEST_F(SptrTest, DestroyThroughAnyHandleLeavesTheOthersNull) {
    sptr<Derived*> owner(new Derived, 0);
    sptr<Derived*> copy = owner;
    sptr<Second*> view = owner;
    copy.Destroy();
    EXPECT_EQ(Derived::destructions, 1);
    EXPECT_EQ(copy.GetManager(), nullptr);
    for (bool isNull : {owner.IsNull(), view.IsNull(), !static_cast<bool>(owner), owner.Get() == nullptr}) {
        EXPECT_TRUE(isNull);
    }
    EXPECT_EQ(owner.GetManager()->refCount, 2);
    EXPECT_EQ(FatalText([&] { (void)owner->baseValue; }), "Value was nullptr");
    EXPECT_EQ(FatalText([&] { (void)(*view).secondValue; }), "Value was nullptr.");

    // Destroy on a handle whose object is gone only releases it; on an empty one it does nothing.
    owner.Destroy();
    copy.Destroy();
    EXPECT_EQ(view.GetManager()->refCount, 1);
    view = nullptr;
    EXPECT_EQ(Derived::destructions, 1);
}

TEST_F(SptrTest, FatalTextsOfAccessWithoutObjectOrOutOfRange) {
    sptr<Probe*> empty;
    sptr<Probe*> single(new Probe, 0);
    sptr<unsigned int*> indices(new unsigned int[4]{10, 11, 12, 13}, 4);
    struct Case {
        const char* name;
        std::function<void()> action;
        const char* text;
    };
    const Case cases[] = {
        {"arrow on empty", [&] { (void)empty->id; }, "Value was nullptr"},
        {"star on empty", [&] { (void)(*empty).id; }, "Value was nullptr."},
        {"index on empty", [&] { (void)empty[0]; }, "Value was nullptr"},
        {"index past array", [&] { (void)indices[4]; }, "Index was out of range."},
        {"index past single", [&] { (void)single[1]; }, "Index was out of range."},
        {"last array element", [&] { EXPECT_EQ(indices[3], 13u); }, ""},
        {"single element", [&] { EXPECT_EQ(single[0].id, 0); }, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FatalText(c.action), c.text) << c.name;
    }
    EXPECT_TRUE(orv::Debug::CopyErrorHistory().Count() > 0);  // the fatal path logged
}

TEST_F(SptrTest, AssignmentKeepsCountsForTheSameRecordAndReleasesTheOld) {
    sptr<Probe*> a(new Probe, 0);
    sptr<Probe*> b = a;
    const Manager* manager = a.GetManager();
    b = a;
    EXPECT_EQ(manager->refCount, 2);
    sptr<Probe*>& self = b;
    b = std::move(self);
    EXPECT_EQ(b.GetManager(), manager);
    EXPECT_EQ(manager->refCount, 2);

    sptr<Probe*> other(new Probe, 0);
    b = other;  // b leaves object 0, which a still holds
    EXPECT_TRUE(Probe::destroyed.empty());
    a = std::move(other);  // the last handle of object 0 goes
    EXPECT_EQ(Probe::destroyed, std::vector<int>{0});
    EXPECT_TRUE(other.IsNull());
    EXPECT_EQ(a.GetManager()->refCount, 2);
}

TEST_F(SptrTest, AssigningARawPointer) {
    auto* first = new Probe;
    sptr<Probe*> handle;
    handle = first;
    const Manager* manager = handle.GetManager();
    handle = first;  // the same object: no change
    EXPECT_EQ(handle.GetManager(), manager);
    EXPECT_EQ(manager->refCount, 1);

    handle = new Probe;  // the old object had no other handle
    EXPECT_EQ(Probe::destroyed, std::vector<int>{0});
    EXPECT_EQ(handle.GetManager()->refCount, 1);
    EXPECT_EQ(handle->id, 1);

    handle = static_cast<Probe*>(nullptr);  // a record without an object
    EXPECT_NE(handle.GetManager(), nullptr);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(Probe::destroyed, (std::vector<int>{0, 1}));
}

TEST_F(SptrTest, DestructOnlyLevelRunsDestructorsInPlaceWithoutFreeing) {
    struct Case {
        uint64_t count;
        std::vector<int> order;
    };
    for (const Case& c : {Case{0, {0}}, Case{3, {0, 1, 2}}}) {
        Probe::nextId = 0;
        Probe::destroyed.clear();
        // Pool-like storage the handle must never free (ASan would report a bad free).
        alignas(Probe) unsigned char storage[sizeof(Probe) * 3];
        auto* first = reinterpret_cast<Probe*>(storage);
        for (uint64_t i = 0; i < (c.count == 0 ? 1 : c.count); ++i) new (first + i) Probe;
        sptr<Probe*> handle(std::launder(first), c.count);
        handle.SetDestructOnly();
        handle.Lock();
        EXPECT_EQ(handle.GetManager()->GetManagementLevel(), 1);
        EXPECT_TRUE(handle.GetManager()->IsLocked());
        sptr<Probe*> copy = handle;
        handle = nullptr;
        EXPECT_TRUE(Probe::destroyed.empty());
        copy = nullptr;
        EXPECT_EQ(Probe::destroyed, c.order) << "count " << c.count;
    }
}

TEST_F(SptrTest, LockedHandleRefusesALevelChange) {
    sptr<Probe*> handle(new Probe, 0);
    handle.Lock();
    handle.SetDestructOnly();
    const auto history = orv::Debug::CopyErrorHistory();
    ASSERT_GT(history.Count(), 0u);
    EXPECT_EQ(history.At(history.Count() - 1), "sptr locked.  cannot change management level.");
    EXPECT_EQ(handle.GetManager()->GetManagementLevel(), 2);
    handle = nullptr;  // still deletes and frees: LeakSanitizer checks
    EXPECT_EQ(Probe::destroyed, std::vector<int>{0});
}

TEST_F(SptrTest, BaseAndDerivedHandlesShareOneRecord) {
    sptr<Derived*> derived(new Derived, 0);
    sptr<Base*> base = derived;
    sptr<Second*> second = derived;
    EXPECT_TRUE(base == derived);
    EXPECT_EQ(derived.GetManager()->refCount, 3);
    EXPECT_EQ(second.Get(), static_cast<Second*>(derived.Get()));  // adjusted, not reinterpreted
    EXPECT_EQ(second->secondValue, 2);

    sptr<Derived*> back = orv::DynamicCast<Derived*>(second);
    EXPECT_EQ(back.Get(), derived.Get());
    EXPECT_EQ(derived.GetManager()->refCount, 4);
    EXPECT_TRUE(orv::DynamicCast<Unrelated*>(second).IsNull());

    derived = nullptr;
    back = nullptr;
    sptr<Second*> moved = std::move(second);
    EXPECT_EQ(Derived::destructions, 0);
    moved = nullptr;
    EXPECT_EQ(Derived::destructions, 0);
    base = nullptr;  // the last handle, of a base without a virtual destructor
    EXPECT_EQ(Derived::destructions, 1);
}

// Holds a pointer to the handle that owns it; its destructor reaches itself through that handle.
struct SelfReaching {
    enum class Action { CopyAndDrop, DestroyOther };
    static inline int destructions = 0;

    SelfReaching(sptr<SelfReaching*>* home, Action action) : home(home), action(action) {}
    ~SelfReaching() {
        ++destructions;
        if (action == Action::CopyAndDrop) {
            sptr<SelfReaching*> copy = *home;  // count 0 -> 1 -> 0 on the last release
        } else {
            home->Destroy();  // a second handle of the object being destroyed
        }
    }
    sptr<SelfReaching*>* home;
    Action action;
};

TEST_F(SptrTest, NestedReleaseFromTheObjectsDestructorFreesTheRecordOnce) {
    for (auto action : {SelfReaching::Action::CopyAndDrop, SelfReaching::Action::DestroyOther}) {
        SelfReaching::destructions = 0;
        auto* home = new sptr<SelfReaching*>();
        *home = new SelfReaching(home, action);
        sptr<SelfReaching*> owner = *home;
        if (action == SelfReaching::Action::CopyAndDrop) {
            owner = nullptr;
            delete home;  // the last release; ASan reports a second free of the record
        } else {
            owner.Destroy();
            EXPECT_TRUE(home->GetManager() == nullptr);
            delete home;
        }
        EXPECT_EQ(SelfReaching::destructions, 1);
    }
}

}  // namespace
