// The CPU half of a frame, without a device: camera choice and order, the camera buffer's
// packing for several alignments, culling, light assignment and its limits, transparent sort
// modes and which canvases a camera draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "render/DrawList.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Object2D.h"
#include "tests/render/FrameTestSupport.h"

namespace {

using orv::CameraBufferLayout;

// The target is a stand-in (only its presence is read here); it is dropped before the camera
// goes, which would otherwise leave the target's camera list.
struct DropTarget {
    void operator()(orv::Camera* camera) const {
        camera->target = nullptr;
        camera->targetKind = orv::Camera::Target_None;
        delete camera;
    }
};
using CameraPtr = std::unique_ptr<orv::Camera, DropTarget>;

CameraPtr WindowCamera(float order) {
    CameraPtr camera(new orv::Camera(64, 64, 0));
    camera->targetKind = orv::Camera::Target_Window;
    camera->target = camera.get();
    camera->renderOrder = order;
    return camera;
}

TEST(CameraBufferLayoutTest, SixteenCamerasAndTheBlitSlotFitWithoutOverlapForEveryAlignment) {
    for (const uint64_t alignment : {16ull, 64ull, 256ull}) {
        SCOPED_TRACE(alignment);
        const CameraBufferLayout layout = CameraBufferLayout::For(alignment);
        EXPECT_EQ(layout.stride % alignment, 0u);
        EXPECT_GE(layout.stride, CameraBufferLayout::kBlockSize);
        const uint64_t lastCameraEnd = layout.SlotOffset(orv::kMaxFrameCameras - 1, 1) + CameraBufferLayout::kBlockSize;
        EXPECT_LE(lastCameraEnd, layout.BlitOffset());
        EXPECT_EQ(layout.BlitOffset() % alignment, 0u);
        EXPECT_LE(layout.BlitOffset() + CameraBufferLayout::kBlockSize, layout.size);
    }
}

TEST(CameraBufferLayoutTest, PackingPutsEachCamerasTwoBlocksAtItsSlots) {
    const CameraBufferLayout layout = CameraBufferLayout::For(256);
    std::vector<CameraPtr> owned;
    orv::FrameCameras frame;
    for (int i = 0; i < 16; ++i) {
        owned.push_back(WindowCamera(float(i)));
        owned.back()->sceneBlock.clearColor = orv::Color(float(i), 0, 0, 1);
        owned.back()->canvasBlock.clearColor = orv::Color(0, float(i), 0, 1);
        frame.screen.push_back(owned.back().get());
    }
    std::vector<uint8_t> data(layout.size + 64, 0xAB);  // 64 guard bytes past the end
    orv::PackCameraBlocks(frame, layout, data.data());
    for (uint32_t i = 0; i < 16; ++i) {
        orv::CameraBlock block0, block1;
        std::memcpy(&block0, data.data() + layout.SlotOffset(i, 0), sizeof(block0));
        std::memcpy(&block1, data.data() + layout.SlotOffset(i, 1), sizeof(block1));
        EXPECT_EQ(block0.clearColor.r, float(i));
        EXPECT_EQ(block1.clearColor.g, float(i));
    }
    for (uint64_t b = layout.BlitOffset(); b < data.size(); ++b) ASSERT_EQ(data[b], 0xAB) << b;
}

TEST(FrameCamerasTest, ChoosesEnabledCamerasWithATargetSortedByRenderOrder) {
    auto late = WindowCamera(2), early = WindowCamera(-1), disabled = WindowCamera(0), blit = WindowCamera(0),
         untargeted = WindowCamera(0), texture = WindowCamera(5);
    disabled->enabled = false;
    untargeted->target = nullptr;
    texture->targetKind = orv::Camera::Target_RenderTexture;
    orv::FrameCameras frame;
    frame.Select({late.get(), early.get(), disabled.get(), blit.get(), untargeted.get(), texture.get()}, blit.get());
    ASSERT_EQ(frame.screen.size(), 2u);
    EXPECT_EQ(frame.screen[0], early.get());
    EXPECT_EQ(frame.screen[1], late.get());
    ASSERT_EQ(frame.renderTexture.size(), 1u);
    // Render-texture cameras come first in the frame's camera index.
    EXPECT_EQ(frame.At(0), texture.get());
    EXPECT_EQ(frame.At(1), early.get());
}

TEST(FrameCamerasTest, SixteenCamerasAreAcceptedAndTheSeventeenthIsFatal) {
    std::vector<CameraPtr> owned;
    std::vector<orv::Camera*> cameras;
    for (int i = 0; i < 17; ++i) {
        owned.push_back(WindowCamera(float(i)));
        cameras.push_back(owned.back().get());
    }
    orv::FrameCameras frame;
    frame.Select({cameras.begin(), cameras.begin() + 16}, nullptr);
    EXPECT_EQ(frame.Count(), 16u);
    EXPECT_DEATH([&]() noexcept { frame.Select(cameras, nullptr); }(), "Maximum render cameras exceeded! Max of 16 per frame");
}

}  // namespace

// ---- draw lists over a scene: culling, lights, sort keys, canvases --------------------------

namespace {

using orv::Material;
using orv::sptr;

class DrawListSceneTest : public rendertest::FrameFixture {
protected:
    /// A cube at `position` with its own material on the opaque pipeline (or `pipeline`).
    sptr<orv::Object3D*> CubeAt(const orv::Vector3& position, orv::Pipeline* pipeline = nullptr) {
        sptr<orv::Object3D*> cube = MakeCube(sptr<Material*>(new Material(pipeline ? pipeline : opaque.get())));
        cube->GetTransform3D().SetPosition(position);
        return cube;
    }
    static orv::IRenderable& RenderableOf(orv::Object3D& object) { return *object.renderers3D.at(0); }

    void Build(bool culling, bool lighting) {
        orv::BuildDrawLists(scene->renderables, *camera, culling, lighting, opaqueList, transparentList);
    }
    /// The lights of the one opaque record.
    std::vector<orv::Light*> LightsOfTheRecord() const {
        std::vector<orv::Light*> out;
        if (opaqueList.records.size() != 1) return out;
        for (const orv::DrawLight& entry : opaqueList.LightsOf(opaqueList.records[0])) out.push_back(entry.light);
        return out;
    }
    static bool Holds(const std::vector<orv::Light*>& lights, const orv::Light* light) {
        return std::find(lights.begin(), lights.end(), light) != lights.end();
    }
    /// `count` point lights of range 100 at x = first, first + 1, ...
    std::vector<sptr<orv::Light*>> PointLights(int count, float first) {
        std::vector<sptr<orv::Light*>> lights;
        for (int i = 0; i < count; ++i) {
            lights.push_back(orv::Light::Create(0, 100.0f, 1.0f));
            lights.back()->SetPosition(orv::Vector3(first + float(i), 0, 0));
        }
        return lights;
    }

    orv::DrawList opaqueList, transparentList;
};

TEST_F(DrawListSceneTest, CullingLeavesOutWhatTheCameraMustNotDraw) {
    const struct {
        const char* what;
        void (*change)(orv::Object3D& cube, orv::IRenderable& renderable);
        bool culling;
        size_t listed;
    } cases[] = {
        {"in front", [](orv::Object3D&, orv::IRenderable&) {}, true, 1},
        {"behind the camera", [](orv::Object3D& c, orv::IRenderable&) { c.GetTransform3D().SetPosition(orv::Vector3(0, 0, 5)); }, true, 0},
        {"behind, culling off", [](orv::Object3D& c, orv::IRenderable&) { c.GetTransform3D().SetPosition(orv::Vector3(0, 0, 5)); }, false, 1},
        {"no shared layer", [](orv::Object3D& c, orv::IRenderable&) { c.layerMask = 2; }, false, 0},
        {"disabled", [](orv::Object3D&, orv::IRenderable& r) { r.SetEnabled(false); }, false, 0},
        {"no mesh", [](orv::Object3D&, orv::IRenderable& r) { r.mesh = nullptr; }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sptr<orv::Object3D*> cube = CubeAt(orv::Vector3(0, 0, -5));
        c.change(*cube, RenderableOf(*cube));
        Build(c.culling, false);
        EXPECT_EQ(opaqueList.records.size(), c.listed);
        RenderableOf(*cube).SetEnabled(false);  // out of the next case's lists
    }
}

TEST_F(DrawListSceneTest, SixtyFiveLightsKeepTheSixtyFourNearest) {
    sptr<orv::Object3D*> cube = CubeAt(orv::Vector3(0, 0, 0));
    std::vector<sptr<orv::Light*>> lights = PointLights(64, 2.0f);  // x = 2 .. 65
    sptr<orv::Light*> nearest = orv::Light::Create(0, 100.0f, 1.0f);
    nearest->SetPosition(orv::Vector3(1.5f, 0, 0));
    Build(false, true);
    const std::vector<orv::Light*> got = LightsOfTheRecord();
    ASSERT_EQ(got.size(), 64u);
    EXPECT_TRUE(Holds(got, nearest.Get()));
    EXPECT_FALSE(Holds(got, lights.back().Get())) << "the farthest made room";
}

TEST_F(DrawListSceneTest, DirectionalLightsReachEveryDrawAndAreNeverDisplaced) {
    sptr<orv::Object3D*> cube = CubeAt(orv::Vector3(0, 0, 0));
    std::vector<sptr<orv::Light*>> points = PointLights(64, 2.0f);
    sptr<orv::Light*> sun = orv::Light::Create(orv::Light::kDirectional, 1.0f, 1.0f);
    sptr<orv::Light*> moon = orv::Light::Create(orv::Light::kDirectional, 1.0f, 1.0f);
    sptr<orv::Light*> otherLayer = orv::Light::Create(orv::Light::kDirectional, 1.0f, 1.0f);
    otherLayer->layerMask = 2;
    Build(false, true);
    const std::vector<orv::Light*> got = LightsOfTheRecord();
    ASSERT_EQ(got.size(), 64u);
    EXPECT_TRUE(Holds(got, sun.Get()));
    EXPECT_TRUE(Holds(got, moon.Get())) << "the second directional light displaces a point light, not the first";
    EXPECT_FALSE(Holds(got, otherLayer.Get())) << "layer masks must meet";
}

// Point lights found through the scene's light index: the search reaches the largest range plus
// the mesh's bounds radius (the unit cube's is about 0.87), and the layer masks must meet.
TEST_F(DrawListSceneTest, PointLightsReachThroughTheBoundsRadiusAndOnlyOnASharedLayer) {
    sptr<orv::Object3D*> cube = CubeAt(orv::Vector3(0, 0, 0));
    const struct {
        const char* what;
        float x;
        uint64_t layerMask;
        bool reached;
    } cases[] = {
        {"range 1 at x 1.5: beyond the range, within range + radius", 1.5f, 1, true},
        {"range 1 at x 3: beyond range + radius", 3.0f, 1, false},
        {"range 1 at x 0.5 on the cube's layer", 0.5f, 1, true},
        {"range 1 at x 0.5 on a layer the cube does not have", 0.5f, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sptr<orv::Light*> light = orv::Light::Create(0, 1.0f, 1.0f);
        light->layerMask = c.layerMask;
        light->SetPosition(orv::Vector3(c.x, 0, 0));
        Build(false, true);
        ASSERT_EQ(opaqueList.records.size(), 1u);
        EXPECT_EQ(Holds(LightsOfTheRecord(), light.Get()), c.reached);
        EXPECT_EQ(opaqueList.records[0].lightCount, c.reached ? 1 : 0);
        light.Destroy();  // out of the scene before the next case
    }
}

TEST_F(DrawListSceneTest, WithLightingOffNoRecordHoldsLights) {
    sptr<orv::Object3D*> cube = CubeAt(orv::Vector3(0, 0, 0));
    std::vector<sptr<orv::Light*>> points = PointLights(3, 2.0f);
    sptr<orv::Light*> sun = orv::Light::Create(orv::Light::kDirectional, 1.0f, 1.0f);
    Build(false, false);
    ASSERT_EQ(opaqueList.records.size(), 1u);
    EXPECT_EQ(opaqueList.records[0].lightCount, 0);
    EXPECT_TRUE(opaqueList.lights.empty());
    EXPECT_FALSE(opaqueList.records[0].lit);
}

// Lights sit beside the records, so a sort that moves records must leave each its own: three
// transparent cubes made nearest first (sorted farthest first), each with one light of range 1
// half a unit above it, out of reach of the others.
TEST_F(DrawListSceneTest, SortedRecordsKeepTheirOwnLights) {
    opaque->blending = 1;
    camera->transparentSortMode = 0;
    const orv::Vector3 places[] = {orv::Vector3(0, 0, -4), orv::Vector3(0, 0, -6), orv::Vector3(10, 0, -2)};
    std::vector<sptr<orv::Object3D*>> cubes;
    std::vector<sptr<orv::Light*>> lights;
    for (const orv::Vector3& place : places) {
        cubes.push_back(CubeAt(place));
        lights.push_back(orv::Light::Create(0, 1.0f, 1.0f));
        lights.back()->SetPosition(orv::Vector3(place.x, place.y + 0.5f, place.z));
    }
    Build(false, true);
    ASSERT_EQ(transparentList.records.size(), 3u);
    EXPECT_EQ(transparentList.records[0].renderable, &RenderableOf(*cubes[2])) << "the sort moved the records";
    for (size_t i = 0; i < cubes.size(); ++i) {
        SCOPED_TRACE(i);
        const auto record = std::find_if(transparentList.records.begin(), transparentList.records.end(),
                                         [&](const orv::DrawRecord& r) { return r.renderable == &RenderableOf(*cubes[i]); });
        ASSERT_NE(record, transparentList.records.end());
        ASSERT_EQ(transparentList.LightsOf(*record).size(), 1u);
        EXPECT_EQ(transparentList.LightsOf(*record)[0].light, lights[i].Get());
    }
}

// Three transparent cubes seen from the origin down -z: a far one to the side (distance² 104,
// z -2), one straight ahead at z -6 (36) and one at z -4 (16).
TEST_F(DrawListSceneTest, TransparentRecordsAreOrderedByTheCamerasSortMode) {
    opaque->blending = 1;
    sptr<orv::Object3D*> side = CubeAt(orv::Vector3(10, 0, -2)), far = CubeAt(orv::Vector3(0, 0, -6)),
                         near = CubeAt(orv::Vector3(0, 0, -4));
    RenderableOf(*side).depth = 2.0f;  // sort order: only mode 3 shows it
    const struct {
        uint8_t mode;
        std::vector<orv::Object3D*> order;
    } cases[] = {
        {0, {side.Get(), far.Get(), near.Get()}},  // squared distance, largest first
        {1, {side.Get(), near.Get(), far.Get()}},  // world z, largest first
        {2, {side.Get(), near.Get(), far.Get()}},  // depth along the view
        {3, {far.Get(), near.Get(), side.Get()}},  // keys 0: sort order alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        camera->transparentSortMode = c.mode;
        RenderableOf(*side).depth = c.mode == 3 ? 2.0f : 0.0f;
        Build(false, false);
        if (c.mode == 3) orv::SortDrawList(transparentList, false);
        ASSERT_EQ(transparentList.records.size(), 3u);
        EXPECT_TRUE(opaqueList.records.empty());
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(transparentList.records[i].renderable, &RenderableOf(*c.order[i])) << "position " << i;
    }
}

TEST_F(DrawListSceneTest, AnotherCamerasCanvasAddsNothingToThisCamerasTwoDList) {
    sptr<orv::Camera*> other = orv::Camera::Create(64, 64, 0);
    Orv::BindCanvas(other->GetCanvas());
    sptr<orv::Object2D*> sprite = orv::Object2D::CreateSprite({});
    orv::GatherSceneCanvases(*scene);
    orv::DrawList list;
    orv::Gather2DDrawList(*scene, *camera, false, list);
    EXPECT_TRUE(list.records.empty());
    orv::Gather2DDrawList(*scene, *other, false, list);
    EXPECT_EQ(list.records.size(), 1u);
    Orv::BindCanvas(nullptr);
}

}  // namespace
