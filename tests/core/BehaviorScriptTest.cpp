#include "core/BehaviorScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "tests/core/ObjectStandIn.h"

namespace {

using orv::BehaviorScript;
using orv::test::StandInObject;

// Shared by every script and cleared by SetUp and AddScript, so each expectation sees only what
// followed.
std::vector<std::string> events;

// A script that logs its hooks under a name and can run an action from its OnUpdate.
class LoggingScript : public BehaviorScript {
public:
    std::string name = "?";
    std::function<void()> onUpdate;

    void OnStart() override { events.push_back(name + " start"); }
    void OnStop() override {
        // A stop logged while the script is still registered reads "stop while listed". No
        // expectation below contains it, so each one checks that a script leaves the registry
        // before OnStop.
        const auto& items = scripts.Items();
        const bool listed = std::find(items.begin(), items.end(), this) != items.end();
        events.push_back(name + (listed ? " stop while listed" : " stop"));
    }
    void OnUpdate() override {
        events.push_back(name + " update");
        if (onUpdate) onUpdate();
    }
};

class BehaviorScriptTest : public testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        events.clear();
    }
    // Every script must have left the registry by the end of each test, so none leaks into the
    // next one.
    void TearDown() override { EXPECT_EQ(BehaviorScript::scripts.Count(), 0u); }

    // Adds a named logging script to `object`.
    static orv::sptr<LoggingScript*> AddScript(StandInObject& object, const std::string& name) {
        auto script = object.AddComponent<LoggingScript>();
        script->name = name;
        events.clear();  // the start was logged under the default name
        return script;
    }

    // One frame of component work.
    static void Frame() { orv::Component::UpdateAll(); }
};

TEST_F(BehaviorScriptTest, TheScriptsCallbackHoldsTheFirstStage) {
    EXPECT_EQ(orv::Component::updateCallbacks[0], &BehaviorScript::UpdateScripts);
    Frame();  // no script enabled: nothing happens
    EXPECT_TRUE(events.empty());
}

TEST_F(BehaviorScriptTest, HooksFollowTheScriptsLife) {
    StandInObject object;
    auto script = object.AddComponent<LoggingScript>();
    // OnStart runs inside AddComponent, before the name can be set, hence the "?".
    EXPECT_EQ(events, std::vector<std::string>{"? start"});
    Frame();
    Frame();
    // Removal logs the stop at once, and the later frame adds no update.
    object.RemoveComponent(0);
    EXPECT_EQ(events, (std::vector<std::string>{"? start", "? update", "? update", "? stop"}));
    Frame();
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(BehaviorScriptTest, ScriptsUpdateInEnableOrder) {
    StandInObject object;
    AddScript(object, "A");
    AddScript(object, "B");
    Frame();
    object.RemoveComponent(0);
    Frame();
    // After A is removed, only B is updated in the second frame.
    EXPECT_EQ(events, (std::vector<std::string>{"A update", "B update", "A stop", "B update"}));
}

TEST_F(BehaviorScriptTest, ScriptAddedDuringTheWalkStartsNextFrame) {
    StandInObject object;
    auto adder = AddScript(object, "A");
    adder->onUpdate = [&] {
        object.AddComponent<LoggingScript>()->name = std::string("C");
        // Clearing the action means C is added only once.
        adder->onUpdate = nullptr;
    };
    Frame();
    Frame();
    // C's start is logged at once under the default name, because the name is set after
    // AddComponent returns, but C is first updated in the next frame.
    EXPECT_EQ(events, (std::vector<std::string>{"A update", "? start", "A update", "C update"}));
}

// Scripts A, B, C, D; during the first frame, the script `remover` removes script `removed` from
// its object. Every script still enabled is updated exactly once per frame.
TEST_F(BehaviorScriptTest, ScriptRemovedDuringTheWalkNeverSkipsOrRepeatsAnother) {
    struct Case {
        std::string remover;
        std::string removed;
        std::vector<std::string> firstFrame;
    };
    // A removed script that was already updated (C removes A) is not updated again, and one not
    // yet reached (B removes C) is skipped. A script removing itself (B, D) or a later one (A
    // removes D) leaves every other script updated once, in order.
    const Case cases[] = {
        {"B", "B", {"A update", "B update", "B stop", "C update", "D update"}},
        {"C", "A", {"A update", "B update", "C update", "A stop", "D update"}},
        {"B", "C", {"A update", "B update", "C stop", "D update"}},
        {"D", "D", {"A update", "B update", "C update", "D update", "D stop"}},
        {"A", "D", {"A update", "D stop", "B update", "C update"}},
    };
    for (const Case& c : cases) {
        events.clear();
        StandInObject object;
        std::vector<orv::sptr<LoggingScript*>> handles;
        for (std::string name : {"A", "B", "C", "D"}) handles.push_back(AddScript(object, name));
        // 'A' maps to handle 0 and 'D' to handle 3.
        auto indexOf = [&](const std::string& name) { return static_cast<size_t>(name[0] - 'A'); };
        LoggingScript* removed = handles[indexOf(c.removed)].Get();
        handles[indexOf(c.remover)]->onUpdate = [&object, removed] {
            for (size_t i = 0; i < object.components.size(); ++i) {
                if (object.components[i]->Get() == removed) {
                    object.RemoveComponent(i);
                    return;
                }
            }
        };
        Frame();
        EXPECT_EQ(events, c.firstFrame) << c.remover << " removes " << c.removed;
        // Exactly one script left the registry.
        EXPECT_EQ(BehaviorScript::scripts.Count(), 3u);
    }
}

TEST_F(BehaviorScriptTest, AttachCachesOwnerTransformAndFirstRenderer) {
    static int rendererTag;  // stands in for a renderer; only compared, never used
    auto* renderer2D = reinterpret_cast<orv::Renderer2D*>(&rendererTag);
    // The 2D lookup runs when a script attaches, so it is installed before AddComponent and
    // cleared afterwards to keep it out of other tests.
    BehaviorScript::firstRenderer2D = [](orv::BaseObject&) { return reinterpret_cast<orv::Renderer2D*>(&rendererTag); };
    static int transformTag;
    auto* transform = reinterpret_cast<orv::Transform*>(&transformTag);

    // Only the object built with false gets the hook's 2D renderer; the one built with true gets
    // no renderer.
    StandInObject flat(false);
    StandInObject solid(true);
    flat.transform = transform;
    solid.transform = transform;
    auto onFlat = flat.AddComponent<BehaviorScript>();
    auto onSolid = solid.AddComponent<BehaviorScript>();  // no 3D renderer lookup installed
    BehaviorScript::firstRenderer2D = nullptr;

    EXPECT_EQ(onFlat->renderer2D, renderer2D);
    EXPECT_EQ(onFlat->renderer3D, nullptr);
    EXPECT_EQ(onFlat->object, &flat);
    EXPECT_EQ(onSolid->renderer2D, nullptr);
    EXPECT_EQ(onSolid->renderer3D, nullptr);
    EXPECT_EQ(onSolid->object, &solid);
    EXPECT_EQ(onSolid->transform, transform);
}

TEST_F(BehaviorScriptTest, LeavingTheRegistryTwiceOrByDestructionIsSafe) {
    StandInObject object;
    AddScript(object, "A");
    auto b = AddScript(object, "B");
    // Disabling takes B out of the registry, leaving only A.
    b->OnDisable();
    b->OnDisable();  // already gone: no change
    EXPECT_EQ(BehaviorScript::scripts.Count(), 1u);
    // This re-registers B, so the destruction below is what must take it out again.
    b->OnEnable();

    // Destroyed without being removed from its object: it must not be updated afterwards.
    orv::sptr<orv::Component*>(*object.components[1]).Destroy();
    // Only A is updated and nothing is logged for B: the destruction logs no stop, and B is no
    // longer walked.
    Frame();
    EXPECT_EQ(events, std::vector<std::string>{"A update"});
    // The destroyed component's entry is dropped from the object's list directly, not through
    // RemoveComponent.
    object.components.pop_back();
}

}  // namespace
