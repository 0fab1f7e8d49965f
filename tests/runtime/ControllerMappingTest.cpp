// controllers.txt: lists read into maps (bad, missing and out-of-range entries), names, invalid
// lines, the local file's precedence and limits, and the built-in file shipped in assets/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/EngineState.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"
#include "tests/core/TempFolder.h"
#include "tests/runtime/InputFixture.h"

namespace {

using orv::MappingLookup;
using orv::test::BuiltInText;

using ButtonMap = orv::RawButtonMap;
using AxisMap = orv::RawAxisMap;

class ControllerMapping : public orv::test::InputTest {
protected:
    // Points the data folder at this test's temporary folder so that a controllers.txt written by
    // a test is the local file the input code reads; the previous value is kept for TearDown.
    void SetUp() override {
        InputTest::SetUp();
        previousDataFolder = Orv::dataFolder;
        Orv::dataFolder = folder.path.string() + "/";
    }
    void TearDown() override {
        // Restores the data folder before the base tear-down, in the reverse order of SetUp.
        Orv::dataFolder = previousDataFolder;
        InputTest::TearDown();
    }

    /// Looks `name` up in `text` for a pad with the given counts.
    MappingLookup Find(const std::string& text, const std::string& name, int buttons, int axes) {
        // Both maps are filled with 99, which is outside every engine button and axis, before each
        // lookup. The expected identity entries past a list's end therefore prove that the lookup
        // wrote the whole map and did not keep the previous case's values.
        buttonMap.fill(99);
        axisMap.fill(99);
        return orv::FindControllerMapping(text, name, buttons, axes, buttonMap, axisMap);
    }

    orv::test::TempFolder folder;
    std::string previousDataFolder;
    ButtonMap buttonMap{};
    AxisMap axisMap{};
};

/// The identity map with its first entries replaced.
ButtonMap Buttons(std::initializer_list<uint8_t> front) {
    // For example, Buttons({1, 0}) gives 1 and 0 at indices 0 and 1, and the identity map's own
    // entries from index 2 on.
    ButtonMap map = orv::Gamepad::kIdentityButtonMap;
    std::copy(front.begin(), front.end(), map.begin());
    return map;
}

// Each case gives the button list, the raw button count the pad reports, the expected map and the
// warning. An unreadable or out-of-range entry keeps the identity value at its index.
// "[99999999999,0]" overflows the int read, so index 0 stays 0.
TEST_F(ControllerMapping, ButtonListsReadEveryEntryAndKeepTheIdentityForBadOnes) {
    const struct Case {
        const char* list;
        int count;
        ButtonMap expected;
        const char* warning;  // expected warning, or null for a clean read
    } cases[] = {
        {"[1,0,3,2]", 4, Buttons({1, 0, 3, 2}), nullptr},  // a final one-character entry counts
        {"[0,1,2]", 3, Buttons({0, 1, 2}), nullptr},
        {"[2,1,0,]", 3, Buttons({2, 1, 0}), nullptr},
        {"[5,,,4]", 2, Buttons({5, 4}), nullptr},  // empty entries are skipped
        {"[ 7abc, +3]", 2, Buttons({7, 3}), nullptr},  // read as a stream reads an int
        {"[15,12,13]", 3, Buttons({15, 12, 13}), nullptr},  // any engine button, whatever the pad reports
        {"[1,0,14,15,2,3,4,5,6,7,8,9,10,11,12,13]", 16, Buttons({1, 0, 14, 15, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), nullptr},
        {"[9,9,9,9]", 2, Buttons({9, 9}), nullptr},  // entries past the pad's count are not read
        {"[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,12,7]", 18, Buttons({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 12, 7}), nullptr},
        {"[1,0]", 18, Buttons({1, 0}), "not enough button mappings"},  // raw 16 and 17 reach no button
        {"[]", 2, Buttons({}), "not enough button mappings"},
        {"[1]", 3, Buttons({1}), "not enough button mappings"},
        {"[1,x,0]", 3, Buttons({1, 1, 0}), "bad button mapping read at index 1"},
        {"[16,0]", 2, Buttons({0, 0}), "button mapping 16 at index 0 is not in 0..15"},
        {"[1,-1]", 2, Buttons({1, 1}), "button mapping -1 at index 1 is not in 0..15"},
        {"[99999999999,0]", 2, Buttons({0, 0}), "bad button mapping read at index 0"},
    };
    for (const Case& c : cases) {
        // LogMark records the log's current end, so LoggedSince sees only the messages of this
        // case.
        const size_t mark = LogMark();
        // The axis list [0,1,2,3,4,5] always matches the six axes given, so any warning comes from
        // the button list.
        ASSERT_EQ(Find(std::string("pad ") + c.list + " [0,1,2,3,4,5]", "pad", c.count, 6), MappingLookup::Found)
            << c.list;
        EXPECT_EQ(buttonMap, c.expected) << c.list;
        if (c.warning) {
            EXPECT_TRUE(LoggedSince(mark, c.warning)) << c.list;
            EXPECT_TRUE(LoggedSince(mark, "[Controller config suboptimal]")) << c.list;
        } else {
            EXPECT_FALSE(LoggedSince(mark, "[Controller config suboptimal]")) << c.list;
        }
    }
}

TEST_F(ControllerMapping, AxisListsAcceptOnlyEngineAxes) {
    const size_t mark = LogMark();
    // Zero raw buttons with an empty button list gives no warning.
    ASSERT_EQ(Find("pad [] [3,4,5,0,1,2]", "pad", 0, 6), MappingLookup::Found);
    EXPECT_EQ(axisMap, (AxisMap{3, 4, 5, 0, 1, 2}));
    EXPECT_FALSE(LoggedSince(mark, "suboptimal"));

    // With four axes, 6 at index 0 is out of range and keeps 0, "q" at index 2 is unreadable and
    // keeps 2, and index 3 has no entry. All three warnings appear, while the map stays the
    // identity.
    ASSERT_EQ(Find("pad [] [6,1,q]", "pad", 0, 4), MappingLookup::Found);
    EXPECT_EQ(axisMap, (AxisMap{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(LoggedSince(mark, "axis mapping 6 at index 0 is not in 0..5"));
    EXPECT_TRUE(LoggedSince(mark, "bad axis mapping read at index 2"));
    EXPECT_TRUE(LoggedSince(mark, "not enough axis mappings"));
}

TEST_F(ControllerMapping, NamesAreTrimmedUnquotedAndExact) {
    // The lines cover a quoted name padded with a tab and ending in CRLF, a lowercase
    // near-duplicate, a name written directly before its '[', and text between and after the lists
    // that the lookup does not read.
    const std::string text =
        "Other [1] [1]\n"
        "  \"Quoted Pad\"\t [1,0] [0]\r\n"
        "quoted pad [0,0] [0]\n"
        "Plain Pad[3] [2] trailing text [9]\n";
    EXPECT_EQ(Find(text, "Quoted Pad", 2, 1), MappingLookup::Found);
    EXPECT_EQ(buttonMap[0], 1);
    EXPECT_EQ(Find(text, "Plain Pad", 1, 1), MappingLookup::Found);
    EXPECT_EQ(buttonMap[0], 3);
    EXPECT_EQ(axisMap[0], 2);
    // Name matching is case-sensitive, so the uppercase query finds nothing.
    EXPECT_EQ(Find(text, "QUOTED PAD", 1, 1), MappingLookup::NotFound);

    const struct {
        const char* line;
        const char* name;
    } names[] = {{"\"a\" [0] [0]", "a"}, {"\"\"b\"\" [", "\"b\""}, {" \f c \v", "c"}, {"\"", ""}, {"[1] [2]", ""}};
    for (const auto& n : names) EXPECT_EQ(orv::ControllerLineName(n.line), n.name) << n.line;
}

TEST_F(ControllerMapping, MatchingLineWithoutBothListsIsInvalid) {
    for (const char* line : {"pad", "pad [0,1]", "pad [0,1] [0", "pad [0,1 [0]"}) {
        const size_t mark = LogMark();
        // A valid "pad" line follows each broken one, yet the result is Invalid: the first line
        // with a matching name decides.
        EXPECT_EQ(Find(std::string(line) + "\npad [0] [0]\n", "pad", 1, 1), MappingLookup::Invalid) << line;
        EXPECT_TRUE(LoggedSince(mark, "controller entry invalid.")) << line;
    }
    EXPECT_EQ(Find("other\n", "pad", 1, 1), MappingLookup::NotFound);
}

// Both texts give "Pad" two buttons, but only the local line maps raw 0 to button 1.
TEST_F(ControllerMapping, LocalLineWinsOverTheBuiltInLine) {
    BuiltInText() = "Pad [0,1] [0]\nBuilt In Only [1,0] [0]\n";
    orv::test::WriteFile(folder / "controllers.txt", "Pad [1,0] [0]\n");
    orv::Gamepad pad;
    pad.buttonCount = 2;
    pad.axisCount = 1;
    ASSERT_TRUE(Input::LoadControllerMapping(pad, "Pad"));
    EXPECT_EQ(pad.buttonMap[0], 1);
    ASSERT_TRUE(Input::LoadControllerMapping(pad, "Built In Only"));
    // "Built In Only" is absent from the local file, so its built-in line [1,0] is used and also
    // maps raw 0 to 1.
    EXPECT_EQ(pad.buttonMap[0], 1);
    EXPECT_FALSE(Input::LoadControllerMapping(pad, "Nobody"));
}

TEST_F(ControllerMapping, LocalFileOfAMillionBytesIsIgnoredWithAWarning) {
    BuiltInText() = "Pad [0,1] [0]\n";
    std::string local = "Pad [1,0] [0]\n";
    // The line is padded with spaces to one byte under Input::kLocalControllersLimit. The warning
    // below names 1000000 bytes once the file reaches the limit.
    local.resize(Input::kLocalControllersLimit - 1, ' ');
    orv::test::WriteFile(folder / "controllers.txt", local);
    orv::Gamepad pad;
    pad.buttonCount = 2;
    ASSERT_TRUE(Input::LoadControllerMapping(pad, "Pad"));
    EXPECT_EQ(pad.buttonMap[0], 1);  // one byte under the limit: read

    // One more byte reaches the limit, so the whole local file is skipped and the built-in [0,1]
    // line applies.
    local.push_back(' ');
    orv::test::WriteFile(folder / "controllers.txt", local);
    const size_t mark = LogMark();
    ASSERT_TRUE(Input::LoadControllerMapping(pad, "Pad"));
    EXPECT_EQ(pad.buttonMap[0], 0);  // the built-in line
    EXPECT_TRUE(LoggedSince(mark, "controllers.txt in the data folder is 1000000 bytes"));
}

TEST_F(ControllerMapping, LocalPathThatIsNoFileIsSkipped) {
    BuiltInText() = "Pad [0,1] [0]\n";
    // A folder standing at the local file's path is passed over without a warning check, and the
    // built-in line is used.
    std::filesystem::create_directory(folder / "controllers.txt");
    orv::Gamepad pad;
    pad.buttonCount = 2;
    EXPECT_TRUE(Input::LoadControllerMapping(pad, "Pad"));
    EXPECT_EQ(pad.buttonMap[0], 0);
}

TEST_F(ControllerMapping, MalformedLocalFileOnlyWarns) {
    // Garbage, binary bytes, unbalanced brackets and a huge list on the pad's own line.
    std::string local = "\x01\x02[[[]]]\n\"\n]]][[[\nPad [";
    // Each of the 5000 "-7" entries is out of range, so the 17 raw buttons keep the identity, and
    // the unreadable axis entries keep it too. The lookup still reports the pad found.
    for (int i = 0; i < 5000; ++i) local += "-7,";
    local += "] [x,y,z,,,,]\n";
    orv::test::WriteFile(folder / "controllers.txt", local);
    const size_t mark = LogMark();
    orv::Gamepad pad;
    pad.buttonCount = 17;
    pad.axisCount = 6;
    ASSERT_TRUE(Input::LoadControllerMapping(pad, "Pad"));
    EXPECT_EQ(pad.buttonMap, Buttons({}));
    EXPECT_EQ(pad.axisMap, (AxisMap{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(LoggedSince(mark, "[Controller config suboptimal]"));
}

// Checks each non-empty line of the shipped file that does not start with '#'. Each name must be
// unique, each line must map cleanly for a pad reporting as many raw buttons as it lists, and
// engine buttons 0 to 14 must all be reached.
TEST_F(ControllerMapping, BuiltInFileMapsEveryLineCleanly) {
    const std::string text =
        orv::test::ReadFile(std::filesystem::path(ORV_SOURCE_DIR) / "assets" / Input::kBuiltInControllersPath);
    ASSERT_FALSE(text.empty());
    std::set<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // When no newline follows the last line, end is npos: substr takes the rest of the text
        // and the loop stops.
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == '#') continue;
        const std::string name(orv::ControllerLineName(line));
        EXPECT_TRUE(names.insert(name).second) << "listed twice: " << name;
        // The pad reports as many buttons as its line lists.
        const std::string buttons = line.substr(line.find('['), line.find(']') - line.find('['));
        const int rawButtons = static_cast<int>(std::count(buttons.begin(), buttons.end(), ',')) + 1;
        const size_t mark = LogMark();
        ASSERT_EQ(Find(text, name, rawButtons, 6), MappingLookup::Found) << name;
        EXPECT_FALSE(LoggedSince(mark, "suboptimal")) << name;
        // Every engine button but the extra one is reachable.
        const std::set<uint8_t> reached(buttonMap.begin(), buttonMap.begin() + rawButtons);
        for (uint8_t button = 0; button < 15; ++button) EXPECT_TRUE(reached.count(button)) << name << " " << int(button);
    }
    EXPECT_GE(names.size(), 10u);

    // An Xbox 360 pad as the xpad driver reports it: the hat's up button is engine button 10.
    ASSERT_EQ(Find(text, "Microsoft X-Box 360 pad", 15, 6), MappingLookup::Found);
    EXPECT_EQ(buttonMap[11], 10);
    EXPECT_EQ(buttonMap[8], 14);
}

TEST_F(ControllerMapping, BuiltInFileIsReadFromTheResourcePack) {
    // The pack is written to the relative path "resources.grov" and then opened by
    // Resources::Init(false).
    orv::test::TempFolder work(true);
    ASSERT_TRUE(orv::GrovPack::PackFolder(std::filesystem::path(ORV_SOURCE_DIR) / "assets", "resources.grov"));
    orv::Resources::Init(false);
    // Replaces the reader that supplied BuiltInText in the other tests, so the line comes from the
    // pack.
    Input::SetBuiltInControllerReader(nullptr);  // the engine's own reader
    orv::Gamepad pad;
    pad.buttonCount = 15;
    pad.axisCount = 6;
    const bool found = Input::LoadControllerMapping(pad, "Microsoft X-Box 360 pad");
    // Shuts resources down before any ASSERT can return early from the test.
    orv::Resources::Shutdown();
    ASSERT_TRUE(found);
    EXPECT_EQ(pad.buttonMap[11], 10);
}

}  // namespace
