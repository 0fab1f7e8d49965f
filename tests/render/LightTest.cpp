// A light's 64-byte uniform block byte for byte, the scene's largest range, and refreshes only
// of lights that changed.
#include <gtest/gtest.h>

#include <cstring>

#include "render/LightUniform.h"
#include "scene/Light.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::Light;

// Copies the value out with memcpy rather than casting a pointer into the block, so offsets such
// as 4 or 60 need no alignment for T and T can be int32_t, uint32_t or float over the same bytes.
template <class T>
T At(const std::array<uint8_t, 64>& block, size_t offset) {
    T value;
    std::memcpy(&value, block.data() + offset, sizeof(T));
    return value;
}

class LightTest : public scenetest::SceneWithPoolTest {};

// The layout checked here: type at 0, enabled at 4, range at 8, position at 16, direction at 32,
// linear colour at 48 and intensity times linear alpha at 60, with zero padding at 12, 28 and 44.
TEST_F(LightTest, BlockByteForByte) {
    auto light = Light::Create(1, 7.5f, 3.0f);
    light->SetPosition({1, 2, 3});
    light->SetRotation(0, 90, 0);  // forward (0, 0, -1) turned to (-1, 0, 0)
    light->SetColor(0.5f, 1.0f, 0.0f, 1.0f);
    const auto block = orv::EncodeLightBlock(*light);

    EXPECT_EQ(At<int32_t>(block, 0), 1);
    EXPECT_EQ(At<int32_t>(block, 4), 1);
    EXPECT_EQ(At<float>(block, 8), 7.5f);
    EXPECT_EQ(At<float>(block, 16), 1.0f);
    EXPECT_EQ(At<float>(block, 20), 2.0f);
    EXPECT_EQ(At<float>(block, 24), 3.0f);
    EXPECT_NEAR(At<float>(block, 32), 1.0f, 1e-5f) << "direction = minus forward";
    EXPECT_NEAR(At<float>(block, 36), 0.0f, 1e-5f);
    EXPECT_NEAR(At<float>(block, 40), 0.0f, 1e-5f);
    // A colour channel of 0.5 is stored in linear space, 0.5 becoming about 0.214041; channels of
    // 1 and 0 are unchanged by the conversion.
    EXPECT_NEAR(At<float>(block, 48), 0.214041f, 1e-5f) << "linear red";
    EXPECT_EQ(At<float>(block, 52), 1.0f);
    EXPECT_EQ(At<float>(block, 56), 0.0f);
    EXPECT_EQ(At<float>(block, 60), 3.0f) << "alpha 1 gives the intensity exactly";
    for (size_t pad : {12u, 28u, 44u}) EXPECT_EQ(At<uint32_t>(block, pad), 0u) << "padding at " << pad;

    light->SetEnabled(0);
    light->SetColor(1, 1, 1, 0.5f);
    const auto off = orv::EncodeLightBlock(*light);
    EXPECT_EQ(At<int32_t>(off, 4), 0);
    // With alpha 0.5 the last float is 3 times the linear value of 0.5, not 3 times 0.5.
    EXPECT_NEAR(At<float>(off, 60), 3.0f * orv::Color::SrgbToLinear(0.5f), 1e-6f);
}

// The scene keeps the largest range across its lights; lights a and b count on creation, the
// directional one does not.
TEST_F(LightTest, LargestRange) {
    auto a = Light::Create(1, 10, 1);
    auto b = Light::Create(1, 4, 1);
    auto sun = Light::Create(Light::kDirectional, 50, 1);
    EXPECT_EQ(scene->largestLightRange, 10.0f) << "a directional light does not raise it";
    EXPECT_EQ(At<float>(orv::EncodeLightBlock(*sun), 8), 50.0f) << "its block still carries the range";

    b->SetRange(12);
    EXPECT_EQ(scene->largestLightRange, 12.0f);
    // After the recompute the directional light's 50 wins, unlike when it was created.
    b.Destroy();  // the largest goes: recomputed from the rest
    EXPECT_EQ(scene->largestLightRange, 50.0f) << "recomputed over the list, the directional light included";
}

TEST_F(LightTest, UploadsOnlyWhenDirty) {
    // Static so that the capture-less lambda given to fillUniform can count into it; reset because
    // it outlives the test.
    static int fills = 0;
    fills = 0;
    Light::fillUniform = [](Light&) { ++fills; };
    auto light = Light::Create(1, 5, 1);
    scene->Update();
    EXPECT_EQ(fills, 1) << "a new light is uploaded once";
    scene->Update();
    EXPECT_EQ(fills, 1) << "unchanged: no upload";
    light->SetIntensity(2);
    light->SetColor(1, 0, 0, 1);
    scene->Update();
    EXPECT_EQ(fills, 2) << "two changes in one frame: one upload";
    light->SetEnabled(0);
    scene->Update();
    EXPECT_EQ(fills, 3);
    // Cleared so that later tests do not run this counting hook.
    Light::fillUniform = nullptr;
}

}  // namespace
