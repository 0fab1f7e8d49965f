#include <gtest/gtest.h>

#include <cmath>

#include "core/Color.h"

namespace orv {
namespace {

TEST(Color, ConstructionAndArithmetic) {
    EXPECT_EQ(Color(), Color(0, 0, 0, 1));
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.8f) * 0.5f, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Color(0.25f, 0.5f, 1, 1) + Color(0.25f, 0.5f, 1, 1), Color(0.5f, 1, 2, 2));
    EXPECT_EQ(Color::FromBytes(255, 0, 51, 510), Color(1, 0, 0.2f, 2));
}

// The IEC 61966-2-1 curves at known points, and the branch boundaries, which belong to the
// linear segment.
TEST(Color, TransferFunctionsAtKnownPoints) {
    struct Case {
        float encoded, linear;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {0.5f, 0.21404114f},
        {0.04045f, static_cast<float>(0.04045 / 12.92)},
        {0.2f, 0.033104767f},
        {0.735356983f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Color::SrgbToLinear(c.encoded), c.linear, 1e-7f) << c.encoded;
        EXPECT_NEAR(Color::LinearToSrgb(c.linear), c.encoded, 1e-6f) << c.linear;
    }
    EXPECT_EQ(Color::SrgbToLinear(0.04045f), static_cast<float>(static_cast<double>(0.04045f) / 12.92));
    EXPECT_EQ(Color::LinearToSrgb(0.0031308f), static_cast<float>(12.92 * static_cast<double>(0.0031308f)));
    EXPECT_EQ(Color::SrgbToLinear(-0.5f), static_cast<float>(-0.5 / 12.92));  // no clamping
    EXPECT_TRUE(std::isnan(Color::SrgbToLinear(NAN)));
}

TEST(Color, TransferFunctionsRoundTripAndKeepAlpha) {
    for (int i = 0; i <= 1000; ++i) {
        const float x = i / 1000.0f;
        EXPECT_NEAR(Color::LinearToSrgb(Color::SrgbToLinear(x)), x, 2e-7f);
    }
    const Color c(0.5f, 0.04045f, 1.0f, 0.3f);
    const Color linear = c.ToLinear();
    EXPECT_EQ(linear, Color(Color::SrgbToLinear(0.5f), Color::SrgbToLinear(0.04045f), 1.0f, 0.3f));
    EXPECT_EQ(linear.ToSrgb().a, 0.3f);
    EXPECT_NEAR(linear.ToSrgb().r, 0.5f, 1e-7f);
}

}  // namespace
}  // namespace orv
