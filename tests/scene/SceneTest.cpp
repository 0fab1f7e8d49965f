// Scenes: the global list, list membership with stored indices, lookup by name, the largest
// light range, the light index and destruction of the members.
#include <gtest/gtest.h>

#include <algorithm>

#include "scene/FactoryHub.h"
#include "scene/Light.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::Light;
using orv::Object3D;
using orv::Scene;
using orv::sptr;
using orv::Vector3;

// Each test gets a new scene named "test" as the active scene, built after the transform pool and
// factory hub are set up and deleted in TearDown.
class SceneTest : public scenetest::SceneWithPoolTest {};

TEST_F(SceneTest, DefaultSceneAndGlobalList) {
    // A scene exists before the fixture's own, and the front one is named "default scene".
    ASSERT_FALSE(Orv::scenes.empty());
    EXPECT_EQ(Orv::scenes.front()->GetName(), "default scene");
    // Constructing a scene appends it to Orv::scenes.
    auto* extra = new Scene("extra");
    EXPECT_EQ(Orv::scenes.back(), extra);
    EXPECT_EQ(Orv::GetActiveScene(), scene) << "a new scene does not activate itself";
    // Deleting it takes it out of the global list again.
    delete extra;
    EXPECT_EQ(std::count(Orv::scenes.begin(), Orv::scenes.end(), extra), 0);
}

TEST_F(SceneTest, ObjectsStayInTheSceneActiveAtCreation) {
    auto first = Object3D::Create("first");
    auto* other = new Scene("other");
    Orv::SetActiveScene(other);
    // second is created while other is active, so it belongs to other even after the switch back.
    auto second = Object3D::Create("second");
    EXPECT_EQ(first->scene, scene);
    EXPECT_EQ(second->scene, other);
    // Each scene lists only the object made while it was active.
    EXPECT_EQ(scene->objects3D.size(), 1u);
    EXPECT_EQ(other->objects3D.size(), 1u);
    // The fixture scene is made active again before other is deleted.
    Orv::SetActiveScene(scene);
    delete other;
    EXPECT_TRUE(second.IsNull()) << "the scene destroyed its object";
}

TEST_F(SceneTest, LeavingRewritesLaterIndices) {
    std::vector<sptr<Object3D*>> objects;
    for (int i = 0; i < 5; ++i) objects.push_back(Object3D::Create(std::string("o").append(std::to_string(i))));
    // Destroying the second and fourth objects leaves o0, o2 and o4. Each survivor's sceneIndex is
    // rewritten to its new position, so o4 moves from index 4 to 2.
    objects[1].Destroy();
    objects[3].Destroy();
    ASSERT_EQ(scene->objects3D.size(), 3u);
    for (size_t i = 0; i < scene->objects3D.size(); ++i) EXPECT_EQ(scene->objects3D[i]->sceneIndex, int32_t(i));
    EXPECT_EQ(scene->objects3D[2], objects[4]);

    // AddTracked with a member that already sits at its stored index does nothing.
    Scene::AddTracked(scene->objects3D, objects[4], objects[4]->sceneIndex);
    EXPECT_EQ(scene->objects3D.size(), 3u) << "a member already at its index is not added twice";
}

TEST_F(SceneTest, FindByNameInListOrder) {
    // a and c share a name. FindObject3D returns the first match in list order, and FindObjects3D
    // returns every match in creation order.
    auto a = Object3D::Create("twin");
    auto b = Object3D::Create("other");
    auto c = Object3D::Create("twin");
    EXPECT_EQ(scene->FindObject3D("twin"), a);
    EXPECT_EQ(scene->FindObjects3D("twin"), (std::vector<sptr<Object3D*>>{a, c}));
    EXPECT_TRUE(scene->FindObject3D("none").IsNull());
    EXPECT_TRUE(scene->FindObjects3D("twi").empty()) << "exact names only";
}

TEST_F(SceneTest, LargestLightRange) {
    struct Step {
        const char* what;
        std::function<void(std::vector<sptr<Light*>>&)> act;
        float expected;
    };
    // Trace of largestLightRange: 5, then 10 raises it. The directional 50 leaves it at 10, and
    // shrinking light 0 to 2 keeps 10. Shrinking the holder, light 1, to 4 recomputes over all
    // three: max(2, 4, 50) = 50. Removing the directional light gives max(2, 4) = 4, removing
    // light 1 gives 2, and an empty list gives 0.
    const Step steps[] = {
        {"first light 5", [](auto& l) { l.push_back(Light::Create(1, 5, 1)); }, 5},
        {"light 10 raises", [](auto& l) { l.push_back(Light::Create(1, 10, 1)); }, 10},
        {"directional 50 does not raise", [](auto& l) { l.push_back(Light::Create(Light::kDirectional, 50, 1)); }, 10},
        {"shrinking a smaller light keeps it", [](auto& l) { l[0]->SetRange(2); }, 10},
        // The holder shrinks: recomputed over the list, directional lights included.
        {"shrinking the holder recomputes", [](auto& l) { l[1]->SetRange(4); }, 50},
        {"removing the directional holder recomputes", [](auto& l) { l[2].Destroy(); }, 4},
        {"removing the holder", [](auto& l) { l[1].Destroy(); }, 2},
        {"removing the last", [](auto& l) { l[0].Destroy(); }, 0},
    };
    // The list persists across steps, so l[0], l[1] and l[2] are the lights in creation order.
    std::vector<sptr<Light*>> lights;
    for (const Step& s : steps) {
        s.act(lights);
        EXPECT_EQ(scene->largestLightRange, s.expected) << s.what;
    }
}

TEST_F(SceneTest, LightIndexFollowsPositionalLights) {
    auto point = Light::Create(1, 5, 1);
    auto sun = Light::Create(Light::kDirectional, 5, 1);
    // Both lights sit at the origin, yet only the positional one is found in lightIndex.
    EXPECT_EQ(scene->lightIndex.FindExact(Vector3(0, 0, 0)), std::vector<Light*>{point.Get()});
    // A move files the light under its new position, and the old position then finds nothing.
    point->SetPosition(Vector3(3, 0, 0));
    EXPECT_EQ(scene->lightIndex.FindInRadius(Vector3(3, 0, 0), 0.1f), std::vector<Light*>{point.Get()});
    EXPECT_TRUE(scene->lightIndex.FindExact(Vector3(0, 0, 0)).empty());
    // A rotation leaves the entry where it is.
    point->SetRotation(0, 90, 0);
    EXPECT_EQ(scene->lightIndex.FindExact(Vector3(3, 0, 0)).size(), 1u);
    point.Destroy();
    EXPECT_TRUE(scene->lightIndex.FindInRadius(Vector3(0, 0, 0), 100).empty()) << "no pointer to a dead light";
}

TEST_F(SceneTest, UpdateRefreshesDirtyLightsOnce) {
    // Static so that the captureless lambda can count into it; it is reset because it outlives
    // each run.
    static int fills = 0;
    fills = 0;
    Light::fillUniform = [](Light&) { ++fills; };
    auto light = Light::Create(1, 5, 1);
    // The new light is filled once on the first Update; the second Update finds nothing changed.
    scene->Update();
    scene->Update();
    EXPECT_EQ(fills, 1);
    // Changing the intensity marks the light for one more fill.
    light->SetIntensity(2);
    scene->Update();
    EXPECT_EQ(fills, 2);
    // The hook is cleared so later tests do not call into this counter.
    Light::fillUniform = nullptr;
}

TEST_F(SceneTest, DeletingTheSceneDestroysItsMembers) {
    // Both scenes get two lights of different ranges and an object, so the members that are
    // destroyed include the largest-range holder.
    auto small = Light::Create(1, 5, 1);
    auto large = Light::Create(1, 10, 1);
    auto object = Object3D::Create("o");
    auto* other = new Scene("doomed");
    Orv::SetActiveScene(other);
    auto otherLight = Light::Create(1, 5, 1);
    auto otherLight2 = Light::Create(1, 10, 1);
    auto otherObject = Object3D::Create("p");
    Orv::SetActiveScene(scene);
    // The error count is taken before deletion; destroying the members must log nothing.
    const size_t errors = scenetest::Errors().size();
    delete other;
    EXPECT_TRUE(otherLight.IsNull());
    EXPECT_TRUE(otherLight2.IsNull());
    EXPECT_TRUE(otherObject.IsNull());
    EXPECT_EQ(scenetest::Errors().size(), errors);
    EXPECT_FALSE(small.IsNull()) << "members of other scenes are untouched";
    EXPECT_FALSE(object.IsNull());
}

}  // namespace
