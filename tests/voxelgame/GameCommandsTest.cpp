// The console commands "tp" and "blockinfo" run through the console, and the window title.
#include <string>
#include <vector>

#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/GameCommands.h"
#include "apps/voxelgame/WindowTitle.h"
#include "tests/voxelgame/PlayerFixture.h"

namespace {

using dravmoor::player;
using dravmoor::test::PlayerTest;

// Lines printed since `mark` (a print-history count).
std::vector<std::string> PrintedSince(size_t mark) {
    std::vector<std::string> lines;
    // Copies the entries from index mark up to the current count; a mark at or past the count
    // gives an empty list.
    const auto& history = orv::CommandConsole::PrintHistory();
    for (size_t i = mark; i < history.Count(); ++i) lines.push_back(history.At(i));
    return lines;
}

// Whether a line holds `text` (history lines carry their level's colour tags around it).
bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class GameCommandsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // blockinfo reads the block table, so the table is built here; every case starts from the
        // position (4, 5, 6).
        dravmoor::BuildBlockTable();
        dravmoor::RegisterCommands();
        player->position = {4, 5, 6};
    }
    /// Runs `line` in the console; the lines it printed.
    std::vector<std::string> Run(const std::string& line) {
        // The mark is taken before Execute, so only this command's output is returned.
        const size_t mark = LogMark();
        orv::CommandConsole::Execute(line);
        return PrintedSince(mark);
    }
};

TEST_F(GameCommandsTest, TeleportNeedsThreeNumbers) {
    // "tp 1 2" leaves the position alone, a fourth number is ignored, and each argument that does
    // not parse is reported and counts as 0, with the teleport still carried out.
    const struct {
        const char* line;
        orv::Vector3 position;
        std::vector<const char*> printed;
    } cases[] = {
        {"tp 1 2", {4, 5, 6}, {"not enough arguments."}},
        {"tp 1 2 3", {1, 2, 3}, {"Teleported player to (1.000000, 2.000000, 3.000000)"}},
        {"tp 7 8 9 10", {7, 8, 9}, {"Teleported player to (7.000000, 8.000000, 9.000000)"}},
        {"tp a b c", {0, 0, 0},
         {"parameter 'a' not recognized as a valid double.", "parameter 'b' not recognized as a valid double.",
          "parameter 'c' not recognized as a valid double.",
          "Teleported player to (0.000000, 0.000000, 0.000000)"}},
    };
    for (const auto& c : cases) {
        // Reset before each case, since a teleport moves the player and "tp 1 2" must be seen to
        // leave the position as it was.
        player->position = {4, 5, 6};
        const std::vector<std::string> lines = Run(c.line);
        scenetest::ExpectNear(Position(), c.position, 1e-6f, c.line);
        for (const char* text : c.printed) EXPECT_TRUE(AnyContains(lines, text)) << c.line << ": " << text;
    }
}

TEST_F(GameCommandsTest, BlockInfoDescribesTheEntry) {
    // Id 7 lies past the block table, so a warning is printed and air is described instead.
    const struct {
        const char* line;
        std::vector<const char*> printed;
    } cases[] = {
        {"blockinfo 1", {"name: \"stone\"   |   id: 1   |   model: block"}},
        {"blockinfo 0", {"name: \"air\"   |   id: 0   |   model: none"}},
        {"blockinfo 7", {"Requested block out of range! returning air instead.", "name: \"air\"   |   id: 0   |   model: none"}},
        {"blockinfo 65537", {"name: \"stone\"   |   id: 1   |   model: block"}},  // modulo 65536
        {"blockinfo", {"not enough arguments"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = Run(c.line);
        for (const char* text : c.printed) EXPECT_TRUE(AnyContains(lines, text)) << c.line << ": " << text;
    }
}

TEST(WindowTitleTest, TheTitleIsTheNameAndAListedLine) {
    orv::Random random(0, 25);
    int garbled = 0;
    for (uint64_t seed = 0; seed < 200; ++seed) {
        random.Seed(seed);
        const std::string title = dravmoor::WindowTitle::MakeTitle(random);
        // rfind at position 0 tests for a prefix; "Dravmoor : " is 11 bytes, so substr(11) is the
        // splash line.
        ASSERT_EQ(title.rfind("Dravmoor : ", 0), 0u) << title;
        const std::string line = title.substr(11);
        bool listed = false;
        // A title counts as listed only when its line equals one of the splash lines exactly.
        for (std::string_view known : dravmoor::WindowTitle::SplashLines()) listed |= line == known;
        // The garbled line only starts with kGarbledLine, because its tail is random; it is
        // checked by its length and its alphabet instead of by equality.
        if (line.rfind(dravmoor::WindowTitle::kGarbledLine, 0) == 0) {
            // 11 + 32 + 30 bytes, the tail drawn from the alphabet.
            EXPECT_EQ(title.size(), 73u) << "seed " << seed;
            for (char c : line.substr(32))
                EXPECT_NE(dravmoor::WindowTitle::GarbleAlphabet().find(c), std::string::npos) << "seed " << seed;
            listed = true;
            ++garbled;
        }
        // Every title must be either a listed line or the garbled form.
        EXPECT_TRUE(listed) << title;
    }
    EXPECT_GT(garbled, 0);  // one line in 25: about 8 of the 200 seeds
}

TEST(WindowTitleTest, TheGarbleAlphabetEndsInRawBytes) {
    const std::string& alphabet = dravmoor::WindowTitle::GarbleAlphabet();
    ASSERT_EQ(alphabet.size(), 184u);
    // The letters and digits end at index 61, and the 32 punctuation characters fill indices 62 to
    // 93.
    EXPECT_EQ(alphabet.substr(46, 16), "xXyyzZ0123456789");
    EXPECT_EQ(alphabet.substr(62, 32), "!@#$%^&*()-_=+`~[]{}\\|;:'\"<,>./?");
    // The raw bytes start at index 94 with 128; the uint8_t cast reads it without the sign that a
    // plain char may carry.
    EXPECT_EQ(uint8_t(alphabet[94]), 128);
    EXPECT_EQ(uint8_t(alphabet[183]), 217);
    const auto& lines = dravmoor::WindowTitle::SplashLines();
    EXPECT_EQ(lines[0], "Made with spite <3");
    // Entry 13 of the splash list is the garbled line itself.
    EXPECT_EQ(lines[13], dravmoor::WindowTitle::kGarbledLine);
    EXPECT_EQ(lines[22], "We're Rich!");
}

}  // namespace
