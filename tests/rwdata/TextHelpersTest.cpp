/*
 * Tests the room viewer's text helpers: number parsing that follows stream-extraction rules, float
 * formatting, ASCII case conversion, file checks that print bracketed warnings, and the Instance
 * job roots and room lookup. Most tests walk a table of inputs and expected results and tag each
 * failure with the input text. Console output is captured through StdoutOf, so warnings are
 * compared character for character.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "apps/roomviewer/rwdata/Text.h"
#include "tests/rwdata/RwTestSupport.h"

namespace {

using rwtest::StdoutOf;

// Leading whitespace is skipped and reading stops at the first character that is not a digit. So
// '12abc' and '1.5' succeed with their integer prefix, and '0x10' reads only the 0.
TEST(ReadNumbers, IntegersReadLikeStreamExtraction) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"12", true, 12},          {"  -5", true, -5},       {"+7", true, 7},
        {"12abc", true, 12},       {"1.5", true, 1},         {"0x10", true, 0},
        {"\t\r\n3", true, 3},      {"", false, 0},           {"abc", false, 0},
        {"-", false, 0},           {"+-1", false, 0},        {" ", false, 0},
        {"2147483647", true, kMax}, {"2147483648", false, kMax}, {"-2147483649", false, kMin},
    };
    for (const Case& c : cases) {
        // The value is seeded with 99 to show what a failed read leaves behind. Text that cannot
        // be read leaves 0, and out-of-range text leaves the nearer int32 limit.
        int32_t value = 99;
        EXPECT_EQ(vrn::ReadInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// A dangling exponent in '3e' is not consumed, so 3 is read. 'inf' and 'nan' are rejected.
// Overflow such as 1e39 fails and leaves the float maximum with its sign, while the underflow
// 1e-60 succeeds as 0.
TEST(ReadNumbers, FloatsReadLikeStreamExtraction) {
    constexpr float kMax = std::numeric_limits<float>::max();
    struct Case {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f},  {" -0.25x", true, -0.25f}, {".5", true, 0.5f},  {"+2e2", true, 200.0f},
        {"3e", true, 3.0f},   {"inf", false, 0.0f},      {"nan", false, 0.0f}, {".", false, 0.0f},
        {"", false, 0.0f},    {"1e39", false, kMax},     {"-1e39", false, -kMax}, {"1e-60", true, 0.0f},
    };
    for (const Case& c : cases) {
        float value = 99;
        EXPECT_EQ(vrn::ReadFloat(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    double wide = 0;
    // The double reader has the range to hold 1e39, which the float reader rejected above.
    EXPECT_TRUE(vrn::ReadDouble("1e39", wide));
    EXPECT_EQ(wide, 1e39);
}

TEST(FloatText, TrimsTrailingZerosAfterThePoint) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.500000", "1.5"}, {"2.000000", "2"}, {"-0.000000", "-0"}, {"100", "100"},
        {"10.05", "10.05"},  {"0.000000", "0"}, {"12", "12"},        {"", ""},
    };
    // Only zeros after a decimal point are dropped, together with the point when nothing is left
    // after it. So '100' keeps its zeros, while '-0.000000' becomes '-0'.
    for (const auto& [in, out] : cases) EXPECT_EQ(vrn::TrimFloatString(in), out) << in;
    EXPECT_EQ(vrn::FormatFloat(412.5f), "412.5");
    EXPECT_EQ(vrn::FormatFloat(0.1f), "0.1");
    // A tiny negative value formats as '-0', keeping its sign.
    EXPECT_EQ(vrn::FormatFloat(-0.0000001f), "-0");
    // TruncateToInt rounds toward zero, saturates values beyond the int32 range at the limit, and
    // maps NaN to 0.
    EXPECT_EQ(vrn::TruncateToInt(-2.5f), -2);
    EXPECT_EQ(vrn::TruncateToInt(1e30f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(vrn::TruncateToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(CaseConversion, TouchesAsciiLettersOnly) {
    EXPECT_EQ(vrn::ToUpper("gate_su_hi"), "GATE_SU_HI");
    // Multi-byte UTF-8 sequences pass through unchanged; only ASCII letters change case.
    EXPECT_EQ(vrn::ToLower("SU_Hall\xC3\x84"), "su_hall\xC3\x84");
    EXPECT_EQ(vrn::ToUpper("\xC3\xA4z"), "\xC3\xA4Z");
}

TEST(CheckFile, ReportsMissingFilesAndFolders) {
    const auto game = rwtest::Fixtures() / "game";
    // An existing file passes and prints nothing.
    std::string out = StdoutOf([&] { EXPECT_TRUE(vrn::CheckFile(game / "world" / "xx-rooms" / "xx_a01.txt", false)); });
    EXPECT_EQ(out, "");

    out = StdoutOf([&] { EXPECT_FALSE(vrn::CheckFile(game / "World", false)); });
    // A directory fails with a message that quotes the path as it was given.
    EXPECT_EQ(out, "[ \"" + (game / "World").string() + "\" is not a file. May be a directory ]\n");

    out = StdoutOf([&] { EXPECT_FALSE(vrn::CheckFile("no/such \"file\".txt", false)); });
    // Quotes inside the path are escaped with backslashes in the message.
    EXPECT_EQ(out, "[ \"no/such \\\"file\\\".txt\" not found. ]\n");

    out = StdoutOf([&] {
        // With the second argument true, both failures return false but print nothing.
        EXPECT_FALSE(vrn::CheckFile(game / "World", true));
        EXPECT_FALSE(vrn::CheckFile("missing", true));
    });
    EXPECT_EQ(out, "");
}

TEST(Instance, RootsEndInSlashAndEmptyArgumentsThrow) {
    // Each root gains a trailing '/' unless it already ends in one. A trailing backslash does not
    // count, so 'out\' becomes 'out\/'.
    const vrn::Instance job("C:/Games/RW/RainWorld_Data/StreamingAssets", "out");
    EXPECT_EQ(job.inputRoot.string(), "C:/Games/RW/RainWorld_Data/StreamingAssets/");
    EXPECT_EQ(job.outputRoot.string(), "out/");
    EXPECT_FALSE(job.useCustomFolder);
    const vrn::Instance kept("in/", "out\\");
    EXPECT_EQ(kept.inputRoot.string(), "in/");
    EXPECT_EQ(kept.outputRoot.string(), "out\\/");

    // The constructor throws bare C strings. The lambda returns the caught text, or an empty
    // string if construction succeeded.
    auto thrown = [](const char* in, const char* out) -> std::string {
        try {
            vrn::Instance job(in, out);
        } catch (const char* text) {
            return text;
        }
        return "";
    };
    EXPECT_EQ(thrown("", ""), "input had length 0.");
    // The input is checked first, so the empty output is reported only when the input is
    // non-empty.
    EXPECT_EQ(thrown("in", ""), "output had length 0.");
}

TEST(Instance, NameListsAndRoomLookup) {
    vrn::Instance job("in", "out");
    job.nameListA = {"A", "B"};
    EXPECT_TRUE(job.ListAContains("B"));
    EXPECT_FALSE(job.ListBContains("B"));
    vrn::Room first, second;
    first.name = "SU_A01";
    second.name = "SU_A02";
    // A null slot is skipped but still counted, so SU_A02 is found at index 2. The match is case
    // sensitive, so 'su_a02' gives -1.
    const std::vector<vrn::Room*> rooms = {&first, nullptr, &second};
    EXPECT_EQ(vrn::FindRoomIndex(rooms, "SU_A02"), 2);
    EXPECT_EQ(vrn::FindRoomIndex(rooms, "su_a02"), -1);
}

}  // namespace
