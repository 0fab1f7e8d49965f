#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BaseObject.h"
#include "core/BaseRenderer.h"
#include "core/Component.h"
#include "core/EngineState.h"
#include "tests/core/ObjectStandIn.h"

namespace {

using orv::test::StandInObject;

std::vector<std::string> calls;

// Records every lifecycle call, and its own destruction.
class RecordingComponent : public orv::Component {
public:
    ~RecordingComponent() override { calls.push_back("destroy"); }
    void OnAttach() override { calls.push_back(owner != nullptr ? "attach with owner" : "attach"); }
    void OnDetach() override { calls.push_back("detach"); }
    void OnEnable() override { calls.push_back("enable"); }
    void OnDisable() override { calls.push_back("disable"); }
};

class TestRenderer : public orv::BaseRenderer {};

class ComponentTest : public testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        calls.clear();
    }
};

TEST_F(ComponentTest, NewObjectDefaults) {
    static int sceneTag;
    auto* fakeScene = reinterpret_cast<orv::Scene*>(&sceneTag);  // only compared, never used
    orv::BaseObject::activeSceneSource = [] { return reinterpret_cast<orv::Scene*>(&sceneTag); };
    StandInObject object;
    orv::BaseObject::activeSceneSource = nullptr;

    EXPECT_EQ(object.GetName(), "unnamed object");
    EXPECT_EQ(object.layerMask, 1u);
    EXPECT_EQ(object.transform, nullptr);
    EXPECT_EQ(object.scene, fakeScene);
    EXPECT_TRUE(object.components.empty());
    EXPECT_TRUE(object.tags.empty());
    EXPECT_EQ(StandInObject().scene, nullptr);  // no scene module: no scene
}

TEST_F(ComponentTest, AsObjectAnswersByIs3D) {
    StandInObject flat(false);
    StandInObject solid(true);
    EXPECT_EQ(flat.AsObject2D<StandInObject>(), &flat);
    EXPECT_EQ(flat.AsObject3D<StandInObject>(), nullptr);
    EXPECT_EQ(solid.AsObject2D<StandInObject>(), nullptr);
    EXPECT_EQ(solid.AsObject3D<StandInObject>(), &solid);
}

TEST_F(ComponentTest, SetNameKeepsAtMost32CharactersAndTerminates) {
    const std::string exact(32, 'x');
    struct Case {
        std::string given;
        std::string kept;
    };
    for (const Case& c : {Case{exact, exact}, Case{exact + "overflow", exact}, Case{"", ""}, Case{"player", "player"}}) {
        StandInObject object;
        object.SetName(c.given);
        EXPECT_EQ(object.GetName(), c.kept) << c.given;
        EXPECT_EQ(object.name[32], '\0');
    }
}

TEST_F(ComponentTest, NewComponentIsEnabledAndDetached) {
    RecordingComponent component;
    EXPECT_EQ(component.enabled, 1);
    EXPECT_EQ(component.transform, nullptr);
    EXPECT_EQ(component.owner, nullptr);
    EXPECT_EQ(component.Reserved(), nullptr);
}

TEST_F(ComponentTest, HooksRunInLifecycleOrder) {
    {
        StandInObject object;
        auto first = object.AddComponent<RecordingComponent>();
        EXPECT_EQ(first->owner, &object);
        EXPECT_TRUE(object.components[0]->GetManager()->IsLocked());
        object.AddComponent<RecordingComponent>();
        object.RemoveComponent(0);
        EXPECT_TRUE(first.IsNull());  // destroyed at once, though this handle remains
        EXPECT_EQ(object.components.size(), 1u);
    }  // the object removes its remaining component
    const std::vector<std::string> lifecycle = {"attach with owner", "enable", "disable", "detach", "destroy"};
    std::vector<std::string> expected = {"attach with owner", "enable", "attach with owner", "enable"};
    expected.insert(expected.end(), lifecycle.begin() + 2, lifecycle.end());
    expected.insert(expected.end(), lifecycle.begin() + 2, lifecycle.end());
    EXPECT_EQ(calls, expected);
}

TEST_F(ComponentTest, UpdateAllRunsTheStagesInTheirFixedOrder) {
    static std::vector<int> ran;
    const auto saved = orv::Component::updateCallbacks;
    orv::Component::updateCallbacks = {};
    // Register out of order, as static initialisers across files may; stage 0 (scripts) is left
    // empty and the other nine still run.
    auto stage = [](auto index) { return static_cast<orv::UpdateStage>(index); };
    orv::Component::RegisterUpdateCallback(stage(9), [] { ran.push_back(9); });
    orv::Component::RegisterUpdateCallback(stage(3), [] { ran.push_back(3); });
    orv::Component::RegisterUpdateCallback(stage(1), [] { ran.push_back(1); });
    orv::Component::RegisterUpdateCallback(stage(5), [] { ran.push_back(5); });
    orv::Component::RegisterUpdateCallback(stage(2), [] { ran.push_back(2); });
    orv::Component::RegisterUpdateCallback(stage(8), [] { ran.push_back(8); });
    orv::Component::RegisterUpdateCallback(stage(4), [] { ran.push_back(4); });
    orv::Component::RegisterUpdateCallback(stage(7), [] { ran.push_back(7); });
    orv::Component::RegisterUpdateCallback(stage(6), [] { ran.push_back(6); });
    EXPECT_FALSE(orv::Component::RegisterUpdateCallback(orv::UpdateStage::Count, [] {}));
    orv::Component::UpdateAll();
    orv::Component::UpdateAll();
    orv::Component::updateCallbacks = saved;
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ComponentTest, NewRenderableDefaults) {
    TestRenderer renderer;
    const orv::IRenderable& renderable = renderer;
    EXPECT_EQ(renderable.kind, 0);
    EXPECT_EQ(renderable.sceneIndex, -1);
    EXPECT_EQ(renderable.enabled, 1);
    EXPECT_EQ(renderable.lightingSlot, -1);
    EXPECT_EQ(renderable.depth, 0.0f);
    EXPECT_EQ(renderable.transform, nullptr);
    EXPECT_EQ(renderable.scene, nullptr);
    EXPECT_EQ(renderable.layerMask, nullptr);
    EXPECT_TRUE(renderable.mesh.IsNull());
    EXPECT_TRUE(renderable.material.IsNull());
    const orv::StencilSettings& s = renderable.stencil;
    EXPECT_EQ(s.owner, &renderable);
    EXPECT_EQ((std::vector<unsigned>{s.compareOp, s.passOp, s.failOp, s.depthFailOp, s.writeMask, s.reference,
                                     s.compareMask, s.testEnable}),
              (std::vector<unsigned>{2, 0, 0, 0, 255, 0, 255, 0}));
    EXPECT_EQ(static_cast<orv::Component&>(renderer).enabled, 1);
    EXPECT_EQ(renderer.owner, nullptr);
}

TEST_F(ComponentTest, RendererHandlesViewOneObjectAndRunTheRenderHooks) {
    static std::vector<const orv::IRenderable*> released;
    static std::vector<const orv::IRenderable*> materialChanged;
    orv::IRenderable::releaseHook = [](orv::IRenderable& r) { released.push_back(&r); };
    orv::IRenderable::materialChangedHook = [](orv::IRenderable& r) { materialChanged.push_back(&r); };

    orv::sptr<TestRenderer*> renderer(new TestRenderer, 0);
    orv::sptr<orv::Component*> asComponent = renderer;
    orv::sptr<orv::IRenderable*> asRenderable = renderer;
    // The component part starts the object; the renderable part is reached by conversion.
    EXPECT_EQ(static_cast<void*>(asComponent.Get()), static_cast<void*>(renderer.Get()));
    EXPECT_EQ(asRenderable.Get(), static_cast<orv::IRenderable*>(renderer.Get()));

    asRenderable->SetMaterial(nullptr);
    EXPECT_EQ(materialChanged, std::vector<const orv::IRenderable*>{asRenderable.Get()});
    const orv::IRenderable* renderablePart = asRenderable.Get();
    renderer = nullptr;
    asRenderable = nullptr;
    asComponent.Destroy();  // deletes as TestRenderer through the component view
    EXPECT_EQ(released, std::vector<const orv::IRenderable*>{renderablePart});

    orv::IRenderable::releaseHook = nullptr;
    orv::IRenderable::materialChangedHook = nullptr;
}

}  // namespace
