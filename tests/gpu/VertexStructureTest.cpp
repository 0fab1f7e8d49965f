// Vertex layouts: the filler rule of the constructor, derived offsets, sizes by code (with the
// unsupported-code message), equality, lookups and the predefined layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/VertexStructure.h"

namespace {

using orv::VertexStructure;

TEST(VertexStructure, ConstructionKeepsCodesInOrderAndTheStrideAsDeclared) {
    struct Case {
        const char* label;
        VertexStructure layout;
        std::vector<uint8_t> codes;
        uint16_t stride;
        std::vector<uint32_t> offsets;  // of each attribute
    };
    // As the cases show, POSITION_0 is code 8 (12 bytes), NORMAL_0 is 28 (12) and UV_0 is 18 (8).
    // Offsets are running sums, so the first row gives 0, 12 and 24.
    const Case cases[] = {
        {"default layout", {32, {orv::POSITION_0, orv::NORMAL_0, orv::UV_0}}, {8, 28, 18}, 32, {0, 12, 24}},
        {"_null in the middle is skipped", {24, {orv::POSITION_0, orv::_null, orv::UV_0}}, {8, 18}, 24, {0, 12}},
        {"a first _null is kept, size 0", {16, {orv::_null}}, {4}, 16, {0}},
        {"no codes: the omitted first code is a kept _null", {16, {}}, {4}, 16, {0}},
        {"channels by name", {99, {orv::POSITION_9, orv::UV_1, orv::NORMAL_5, orv::COLOR_9, orv::UV_9}},
         {17, 19, 33, 47, 27}, 99, {0, 12, 20, 32, 48}},
        {"_null after _null", {16, {orv::_null, orv::_null, orv::FLOAT}}, {4, 2}, 16, {0, 0}},
        {"spare bytes stay declared", {64, {orv::POSITION_0, orv::INT}}, {8, 0}, 64, {0, 12}},
        {"every size", {99, {orv::DOUBLE, orv::VEC2, orv::VEC3, orv::VEC4, orv::COLOR_0, orv::IVEC4_0, orv::UINT}},
         {3, 5, 6, 7, 38, 48, 1}, 99, {0, 8, 16, 28, 44, 60, 76}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.layout.codes, c.codes);
        EXPECT_EQ(c.layout.Stride(), c.stride);
        for (size_t i = 0; i < c.offsets.size(); ++i) EXPECT_EQ(c.layout.AttributeOffset(i), c.offsets[i]) << i;
    }
}

TEST(VertexStructure, AttributeSizeFollowsTheCodeTableAndReportsUnsupportedCodesOnStandardOutput) {
    const struct {
        uint8_t code;
        uint32_t size;
    } sizes[] = {{0, 4},  {1, 4},  {2, 4},  {3, 8},  {4, 0},  {5, 8},  {6, 12}, {7, 16}, {8, 12}, {17, 12},
                 {18, 8}, {27, 8}, {28, 12}, {37, 12}, {38, 16}, {47, 16}, {48, 16}, {49, 16}, {50, 16}};
    // Capturing stdout shows that supported codes print nothing.
    testing::internal::CaptureStdout();
    for (const auto& s : sizes) EXPECT_EQ(VertexStructure::AttributeSize(s.code), s.size) << int(s.code);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Codes above 50 give size 0 and print the unsupported message once per call.
    for (int code : {51, 200, 255}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(VertexStructure::AttributeSize(static_cast<uint8_t>(code)), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNSUPPORTED VERTEX STRUCTURE ATTRIBUTE\n") << code;
    }
    // Later attributes are located as if the unsupported one took no space.
    const VertexStructure layout(40, {orv::POSITION_0, 51, orv::UV_0});
    testing::internal::CaptureStdout();
    // OffsetOf sums the sizes before UV_0: 12 for POSITION_0 and 0 for code 51. It prints the
    // message while summing past code 51.
    EXPECT_EQ(layout.OffsetOf(orv::UV_0), 12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNSUPPORTED VERTEX STRUCTURE ATTRIBUTE\n");
}

TEST(VertexStructure, EqualityNeedsTheSameCodesInTheSameOrderAndTheSameStride) {
    const VertexStructure base(32, {orv::POSITION_0, orv::NORMAL_0, orv::UV_0});
    const struct {
        const char* label;
        VertexStructure other;
        bool equal;
    } cases[] = {
        {"same", {32, {orv::POSITION_0, orv::NORMAL_0, orv::UV_0}}, true},
        {"another stride", {36, {orv::POSITION_0, orv::NORMAL_0, orv::UV_0}}, false},
        {"another order", {32, {orv::POSITION_0, orv::UV_0, orv::NORMAL_0}}, false},
        {"one code fewer", {32, {orv::POSITION_0, orv::NORMAL_0}}, false},
        {"a copy", VertexStructure(base), true},
    };
    // Equality needs the same stride and the same codes in the same order; a copy compares equal.
    for (const auto& c : cases) EXPECT_EQ(base == c.other, c.equal) << c.label;
}

TEST(VertexStructure, IndexOfAndOffsetOfFindTheFirstAttributeOfACode) {
    const VertexStructure layout(44, {orv::UV_0, orv::POSITION_0, orv::UV_0, orv::COLOR_0});
    // UV_0 appears twice and the first index, 0, wins. An absent code gives -1 from both IndexOf
    // and OffsetOf.
    EXPECT_EQ(layout.IndexOf(orv::UV_0), 0);
    EXPECT_EQ(layout.IndexOf(orv::POSITION_0), 1);
    EXPECT_EQ(layout.IndexOf(orv::COLOR_0), 3);
    EXPECT_EQ(layout.IndexOf(orv::NORMAL_0), -1);
    // POSITION_0 follows one UV_0 of 8 bytes, so it sits at 8. COLOR_0 sits at 8+12+8 = 28.
    EXPECT_EQ(layout.OffsetOf(orv::POSITION_0), 8);
    EXPECT_EQ(layout.OffsetOf(orv::COLOR_0), 28);
    EXPECT_EQ(layout.OffsetOf(orv::NORMAL_0), -1);
    // 8+12+8+16 = 44, which here equals the stride.
    EXPECT_EQ(layout.SizeOfAttributes(), 44u);
}

TEST(VertexStructure, PredefinedLayouts) {
    ASSERT_NE(orv::defaultVertexStructure, nullptr);
    EXPECT_EQ(*orv::defaultVertexStructure, VertexStructure(32, {orv::POSITION_0, orv::NORMAL_0, orv::UV_0}));
    // StructureOrDefault(nullptr) returns the default layout object itself, the same address.
    EXPECT_EQ(&orv::StructureOrDefault(nullptr), orv::defaultVertexStructure);
    EXPECT_EQ(orv::wideVertexStructure.codes, (std::vector<uint8_t>{8, 28, 18, 49, 50}));
    EXPECT_EQ(orv::wideVertexStructure.Stride(), 64);
    EXPECT_EQ(orv::wideVertexStructure.SizeOfAttributes(), 64u);
    // The five sizes 12+12+8+16+16 sum to the stride of 64, and the fifth attribute starts at
    // 12+12+8+16 = 48.
    EXPECT_EQ(orv::wideVertexStructure.OffsetOf(orv::VEC4_0), 48);
}

}  // namespace
