// Debug drawing without a device: what the draw calls leave in the frame's arrays (lines,
// sphere circles, mesh wireframes, cubes), the guard against a missing ClearDraw, the colour
// across SubmitDraw and ClearDraw, and the physics' and octrees' drawer routed into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "physics/DebugDraw.h"
#include "render/Mesh.h"
#include "scene/Octree.h"
#include "tests/render/MeshTestSupport.h"
#include "tests/scene/CameraSupport.h"
#include "tests/ui/FontTestSupport.h"
#include "ui/FontRasterizer.h"

namespace {

using orv::Color;
using orv::Mesh;
using orv::sptr;
using orv::Vector3;
namespace Debug = orv::Debug;

// Mesh buffer calls are swapped for fakes so meshes can be built without a device. The physics
// drawer is saved, and the drawing is destroyed and then recreated by ClearDraw, so each test
// starts with empty arrays, white ink and no upload callback.
class DebugDrawTest : public scenetest::CameraSceneTest {
protected:
    void SetUp() override {
        CameraSceneTest::SetUp();
        savedBuffers = Mesh::bufferCalls;
        Mesh::bufferCalls = {&orv::test::FakeMeshBuffers::Create, &orv::test::FakeMeshBuffers::Write,
                             &orv::test::FakeMeshBuffers::Free};
        // Kept so that tests calling InstallDrawHooks do not leave the physics drawer routed here
        // after they end.
        savedDrawer = talPhys::debugDraw;
        Debug::uploadDrawing = nullptr;
        Debug::DestroyDrawing();
        Debug::ClearDraw();
        Debug::SetColor(1, 1, 1, 1);
    }
    void TearDown() override {
        Debug::DestroyDrawing();
        Debug::uploadDrawing = nullptr;
        talPhys::debugDraw = savedDrawer;
        Mesh::bufferCalls = savedBuffers;
        CameraSceneTest::TearDown();
    }

    static Debug::Drawing& D() { return Debug::GetDrawing(); }

    // A perspective main camera at `position`.
    void UseCamera(const Vector3& position, bool orthographic = false) {
        // Replaces the main camera with a new 1280 x 720 camera at the given position; the flag
        // chooses an orthographic projection.
        auto camera = orv::Camera::Create(1280, 720, 0);
        camera->SetOrthographic(orthographic);
        camera->SetPosition(position);
        Orv::mainCamera = camera;
    }

    Mesh::BufferCalls savedBuffers{};
    talPhys::DebugDraw savedDrawer{};
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Each line appends two vertices and two indices numbered by vertex position, and each vertex
// takes the colour current at the time of the call. The six-float form matches the vector form.
TEST_F(DebugDrawTest, LinesAppendTwoVerticesAndTheirIndicesInTheColourOfTheCall) {
    Debug::SetColor(Color(1, 0, 0, 1));
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    Debug::SetColor(0, 1, 0, 0.5f);
    Debug::DrawLine(0, 1, 0, 0, 2, 0);
    Debug::SetColor(0, 0, 1, 1);  // later colour changes do not recolour what was drawn

    EXPECT_EQ(D().lineIndices, (std::vector<uint32_t>{0, 1, 2, 3}));
    ASSERT_EQ(D().lineVertices.size(), 4u);
    EXPECT_EQ(D().lineVertices[1].position, Vector3(1, 0, 0));
    EXPECT_EQ(D().lineVertices[3].position, Vector3(0, 2, 0));
    EXPECT_EQ(D().lineVertices[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(D().lineVertices[2].color, Color(0, 1, 0, 0.5f));
}

// Every sphere gets three axis circles of 100 vertices each. A perspective main camera adds a
// fourth circle, drawn at alpha 0.3, in the plane perpendicular to the direction from the centre
// to the eye. Every vertex must be finite and lie at the radius from the centre, including in the
// degenerate eye positions.
TEST_F(DebugDrawTest, ASphereHasThreeAxisCirclesAndOneFacingAPerspectiveCamera) {
    struct Case {
        const char* name;
        bool camera;
        bool orthographic;
        Vector3 eye;
        float radius;
        size_t vertices;
    };
    // Eyes 13.3 from the centre along z normalise to a z of 1.0000001: acos of it is NaN.
    const Vector3 centre(1, 2, 0);
    const Case cases[] = {
        {"no camera", false, false, {}, 1.0f, 300},
        {"orthographic", true, true, {0, 0, 10}, 1.0f, 300},
        {"off axis", true, false, {4, 6, 8}, 2.0f, 400},
        {"on the z line in front", true, false, {1, 2, 13.3f}, 1.0f, 400},
        {"on the z line behind", true, false, {1, 2, -13.3f}, 1.0f, 400},
        {"at the centre", true, false, {1, 2, 0}, 1.0f, 400},
        {"radius 0", true, false, {1, 2, 13.3f}, 0.0f, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orv::mainCamera = nullptr;
        if (c.camera) UseCamera(c.eye, c.orthographic);
        Debug::ClearDraw();
        Debug::SetColor(0, 1, 0, 1);
        Debug::DrawSphere(centre, c.radius);

        // There is one index per vertex, so the last index is the vertex count minus one.
        ASSERT_EQ(D().lineVertices.size(), c.vertices);
        EXPECT_EQ(D().lineIndices.size(), c.vertices);
        EXPECT_EQ(D().lineIndices.back(), c.vertices - 1);
        EXPECT_EQ(Debug::GetColor(), Color(0, 1, 0, 1));
        for (const Debug::LineVertex& v : D().lineVertices) {
            ASSERT_TRUE(Finite(v.position));
            const Vector3 offset = v.position - centre;
            ASSERT_NEAR(std::sqrt(offset.Dot(offset)), c.radius, 1e-4f);
        }
        // The cases with no camera or an orthographic camera stop at three circles, so there is no
        // fourth circle to check.
        if (c.vertices == 300) continue;
        // The fourth circle: faint, and in the plane facing the camera.
        const Vector3 toEye = (c.eye - centre).Normalized();
        for (size_t i = 300; i < 400; ++i) {
            EXPECT_FLOAT_EQ(D().lineVertices[i].color.a, 0.3f);
            EXPECT_NEAR((D().lineVertices[i].position - centre).Dot(toEye), 0.0f, 1e-4f);
        }
    }
}

// Four vertices and the four triangles of a tetrahedron: 12 indices.
sptr<Mesh*> Tetrahedron(std::vector<uint32_t> indices = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0}) {
    // Only the positions matter to a wireframe; the UVs and normals are filler.
    const std::vector<orv::Vertex> vertices = {
        {{0, 0, 0}, {0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 0}, {0, 0, 1}}};
    sptr<Mesh*> mesh(new Mesh());
    mesh->CopyVertices(vertices.data(), 4);
    // An empty list leaves the mesh without indices.
    if (!indices.empty()) mesh->CopyIndices(indices.data(), static_cast<uint32_t>(indices.size()));
    return mesh;
}

// The mesh's vertices are appended after the existing ones. Each triangle adds its three edges as
// six indices shifted by the earlier vertex count, so four triangles give 24 indices. The first
// triangle 0,1,2 becomes 2,3,3,4,4,2.
TEST_F(DebugDrawTest, AMeshWireframeJoinsEveryTriangleEdgeAfterWhatWasDrawnBefore) {
    Debug::DrawLine(Vector3(9, 9, 9), Vector3(8, 8, 8));  // the mesh's indices start at 2
    Debug::DrawMesh(Tetrahedron(), Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 0));

    ASSERT_EQ(D().lineVertices.size(), 6u);
    EXPECT_EQ(D().lineVertices[3].position, Vector3(1, 0, 0));
    EXPECT_EQ(D().lineVertices[5].position, Vector3(0, 0, 1));
    ASSERT_EQ(D().lineIndices.size(), 2u + 24u);
    EXPECT_EQ(std::vector<uint32_t>(D().lineIndices.begin() + 2, D().lineIndices.begin() + 8),
              (std::vector<uint32_t>{2, 3, 3, 4, 4, 2}));

    Debug::ClearDraw();
    Debug::DrawMesh(Tetrahedron(), Vector3(10, 0, 0), Vector3(2, 2, 2), Vector3(0, 90, 0));
    // x scaled by 2, turned 90 degrees about y (x goes to -z), then moved by 10 along x.
    EXPECT_NEAR(D().lineVertices[1].position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(D().lineVertices[1].position.z, -2.0f, 1e-5f);
}

// An index out of range, a count not divisible by three, or a mesh that keeps no data each log an
// error and add nothing, so only the earlier line remains.
TEST_F(DebugDrawTest, AMeshWithBadIndicesOrNoKeptDataAddsNothing) {
    struct Case {
        const char* name;
        std::vector<uint32_t> indices;
        bool keep;
        std::string error;
    };
    const Case cases[] = {
        {"index past the vertices", {0, 1, 4}, true, "Debug::DrawMesh() index 4 of mesh is outside its 4 vertices."},
        {"huge index", {0, 0xFFFFFFFFu, 1}, true,
         "Debug::DrawMesh() index 4294967295 of mesh is outside its 4 vertices."},
        {"count not a multiple of 3", {0, 1, 2, 3}, true, "Debug::DrawMesh() indices of mesh not divisible by 3."},
        {"no kept data", {0, 1, 2}, false,
         "Could not draw wireframe of mesh as it's set to not keep mesh data in system memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Debug::ClearDraw();
        Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 1));
        sptr<Mesh*> mesh = Tetrahedron(c.indices);
        mesh->SetKeepMeshData(c.keep);
        Debug::DrawMesh(mesh, Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 0));
        EXPECT_EQ(scenetest::Errors().back(), c.error);
        EXPECT_EQ(D().lineVertices.size(), 2u);
        EXPECT_EQ(D().lineIndices, (std::vector<uint32_t>{0, 1}));
    }
    const size_t errors = scenetest::Errors().size();
    Debug::DrawMesh(sptr<Mesh*>(), Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 0));
    EXPECT_EQ(scenetest::Errors().size(), errors);  // an empty handle is silent
}

// Each SubmitDraw adds to framesSinceClear. After 199 submits a draw still works. From 200 onward
// every draw call is refused and logs the guard once, and ClearDraw lifts the refusal, with
// indices starting again at 0.
TEST_F(DebugDrawTest, TwoHundredFramesWithoutClearDrawRefuseEveryDrawUntilTheNextClear) {
    const std::string guard = "You need to call Debug::CLearDraw() at least once every 200 frames.";
    for (int frame = 0; frame < 199; ++frame) Debug::SubmitDraw();
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    EXPECT_EQ(D().lineVertices.size(), 2u);
    EXPECT_EQ(scenetest::CountErrors(guard), 0u);

    for (int frame = 0; frame < 5; ++frame) Debug::SubmitDraw();
    // Although SubmitDraw was called 204 times, the counter stops at 200.
    EXPECT_EQ(D().framesSinceClear, 200);
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    Debug::DrawSphere(Vector3(0, 0, 0), 1.0f);
    Debug::DrawCube(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 0));
    Debug::DrawMesh(Tetrahedron(), Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0, 0));
    EXPECT_EQ(D().lineVertices.size(), 2u);
    EXPECT_TRUE(D().cubes.empty());
    EXPECT_EQ(scenetest::CountErrors(guard), 4u);  // once per refused call

    Debug::ClearDraw();
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    EXPECT_EQ(D().lineIndices, (std::vector<uint32_t>{0, 1}));
}

// DrawPlaceholder creates the drawing when there is none and then throws runtime_error with "not
// implemented".
TEST_F(DebugDrawTest, APlaceholderCreatesTheDrawingThenFails) {
    Debug::DestroyDrawing();
    int anything = 0;
    try {
        Debug::DrawPlaceholder(anything);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "not implemented");
    }
    EXPECT_FALSE(Debug::drawing.IsNull());
}

TEST_F(DebugDrawTest, SubmitDrawHandsTheFrameToTheUploadAndResetsTheColourWhichClearDrawKeeps) {
    // These are statics because the callback lambda captures nothing.
    static Debug::Drawing* uploaded = nullptr;
    static size_t uploadedLines = 0;
    Debug::uploadDrawing = [](Debug::Drawing& d) {
        uploaded = &d;
        uploadedLines = d.lineIndices.size() / 2;
    };
    Debug::SetColor(1, 0, 0, 1);
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    // ClearDraw empties the arrays but keeps the colour; SubmitDraw is what resets the colour to
    // white.
    Debug::ClearDraw();
    EXPECT_EQ(Debug::GetColor(), Color(1, 0, 0, 1));
    EXPECT_TRUE(D().lineVertices.empty());

    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    Debug::SubmitDraw();
    // SubmitDraw passes the live drawing itself, so the pointer equals the drawing's address.
    EXPECT_EQ(uploaded, &D());
    EXPECT_EQ(uploadedLines, 1u);
    EXPECT_EQ(Debug::GetColor(), Color(1, 1, 1, 1));

    // Before any draw, colour or clear call there is no drawing, and SubmitDraw makes none.
    Debug::DestroyDrawing();
    // With no drawing, SubmitDraw neither calls the upload nor creates a drawing.
    Debug::SubmitDraw();
    EXPECT_TRUE(Debug::drawing.IsNull());
}

// After InstallDrawHooks, the physics drawer's cubes become wire cubes with their given position
// and scale, an identity rotation and the current colour. Its lines go into the line arrays, and
// its GetColor reads the debug colour.
TEST_F(DebugDrawTest, ThePhysicsDrawerDrawsUnrotatedCubesAndLinesHere) {
    Debug::InstallDrawHooks();
    const talPhys::DebugDraw& draw = talPhys::debugDraw;
    draw.SetColor(Color(1, 1, 0, 1));
    draw.DrawCube(Vector3(1, 2, 3), Vector3(0.5f, 0.5f, 0.5f));
    draw.SetColor(Color(0, 1, 0, 1));
    draw.DrawLine(Vector3(1, 2, 3), Vector3(1, 3, 3));

    ASSERT_EQ(D().cubes.size(), 1u);
    const Debug::WireCube& cube = D().cubes[0];
    EXPECT_EQ(cube.position, Vector3(1, 2, 3));
    EXPECT_EQ(cube.scale, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(cube.color, Color(1, 1, 0, 1));
    EXPECT_FLOAT_EQ(cube.rotation.w, 1.0f);
    ASSERT_EQ(D().lineVertices.size(), 2u);
    EXPECT_EQ(D().lineVertices[0].color, Color(0, 1, 0, 1));
    EXPECT_EQ(draw.GetColor(), Color(0, 1, 0, 1));
}

// Items are drawn as cubes of 0.1 in (0, 0.2, 1, 1). Each leaf at depth 1 is drawn as a box of
// size 4 in (0.25, 0.75, 0, 1). The debug colour set before the call is restored afterwards.
TEST_F(DebugDrawTest, AnOctreeDrawsItsItemsAndItsLeafBoxesShadedByDepth) {
    Debug::InstallDrawHooks();
    orv::octree<int, 8> tree(Vector3(-4, -4, -4), Vector3(4, 4, 4), 4);
    // Nine items split the root once: eight leaves at depth 1.
    for (int i = 0; i < 9; ++i) tree.Insert(i, Vector3(-3.0f + 0.5f * static_cast<float>(i), 1, 1));
    Debug::SetColor(0.5f, 0.5f, 0.5f, 1);
    tree.DebugDraw();

    EXPECT_EQ(Debug::GetColor(), Color(0.5f, 0.5f, 0.5f, 1));
    size_t items = 0, leaves = 0;
    for (const Debug::WireCube& cube : D().cubes) {
        if (cube.scale == Vector3(0.1f, 0.1f, 0.1f)) {
            ++items;
            EXPECT_EQ(cube.color, Color(0, 0.2f, 1, 1));
        } else {
            ++leaves;
            EXPECT_EQ(cube.scale, Vector3(4, 4, 4));
            EXPECT_EQ(cube.color, Color(0.25f, 0.75f, 0, 1));
        }
    }
    EXPECT_EQ(items, 9u);
    EXPECT_EQ(leaves, 8u);
}

}  // namespace

namespace {

// Labels in a font rasterised on the CPU (its atlas recorded, not created).
class DebugLabelTest : public DebugDrawTest {
protected:
    // The font is rasterised at 40 on the CPU and becomes the debug font. The font fixture is a
    // member, so it is set up and torn down here by hand.
    void SetUp() override {
        DebugDrawTest::SetUp();
        fonts.SetUp();
        const std::vector<uint8_t> bytes = orv::test::ReadBytes(orv::test::kDejaVuSans);
        Debug::debugFont = sptr<orv::Font*>(new orv::Font(orv::RasterizeFont(bytes.data(), uint32_t(bytes.size()), 40.0f)));
    }
    void TearDown() override {
        Debug::debugFont = {};
        fonts.TearDown();
        DebugDrawTest::TearDown();
    }
    struct Fonts : orv::test::FontFixture {
        void SetUp() override { FontFixture::SetUp(); }
        void TearDown() override { FontFixture::TearDown(); }
        // The empty body lets the nested fixture exist as a plain member with no test of its own.
        void TestBody() override {}
    } fonts;
};

// Without a main camera no label is drawn. With one, a label sits in screen coordinates, centred
// on the projected point, standing on its height, in the colour of the call. A label behind the
// camera keeps its vertex count but is moved past x = 9000.
TEST_F(DebugLabelTest, ALabelStandsOnItsProjectedPointAndLeavesTheScreenBehindTheCamera) {
    Debug::DrawText("II", Vector3(0, 0, -5), 1.0f);
    EXPECT_TRUE(D().textVertices.empty()) << "no main camera, no label";
    UseCamera(Vector3(0, 0, 0));  // looking down -z
    Debug::SetColor(1, 0, 0, 1);
    Debug::DrawText("II", Vector3(0, 0, -5), 1.0f);
    const size_t front = D().textVertices.size();
    ASSERT_GT(front, 0u);
    float left = 1e9f, right = -1e9f, bottom = 1e9f;
    for (const orv::TextVertex& v : D().textVertices) {
        left = std::min(left, v.position.x), right = std::max(right, v.position.x), bottom = std::min(bottom, v.position.y);
        EXPECT_EQ(v.color, Color(1, 0, 0, 1)) << "the colour of the call";
    }
    // Centred by advance width: the glyphs' side bearings leave the ink slightly off centre.
    EXPECT_NEAR(left + right, 0.0f, 0.03f) << "centred on the point, which projects to the middle";
    EXPECT_LT(right - left, 0.2f) << "two narrow glyphs of a 0.2-high line, squeezed by 720 / 1280";
    EXPECT_GT(bottom, -0.1f) << "standing on the point's height";

    Debug::DrawText("II", Vector3(0, 0, 5), 1.0f);  // behind the camera
    ASSERT_EQ(D().textVertices.size(), 2 * front);
    for (size_t i = front; i < D().textVertices.size(); ++i)
        EXPECT_GT(D().textVertices[i].position.x, 9000.0f) << "pushed off screen";
    for (uint32_t index : D().textIndices) EXPECT_LT(index, D().textVertices.size());
    // The second label's indices are in the later half, and all of them are offset by the first
    // label's vertex count.
    EXPECT_GE(*std::min_element(D().textIndices.begin() + D().textIndices.size() / 2, D().textIndices.end()), front)
        << "the second label's indices follow the first's vertices";

    // ClearDraw empties the text vertices and indices along with the lines.
    Debug::ClearDraw();
    EXPECT_TRUE(D().textVertices.empty());
    EXPECT_TRUE(D().textIndices.empty());
}

}  // namespace
