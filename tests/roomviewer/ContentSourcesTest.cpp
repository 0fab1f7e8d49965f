// Content sources without a GPU: "modinfo.json" texts, the mods walk and the palette registry
// on small folder trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/roomviewer/ContentSources.h"
#include "tests/core/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so one call can place a file at any depth, even inside a mod
// folder not made yet; binary mode keeps the CRLF texts byte for byte.
void Touch(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Each key is read on its own: a broken id value still lets the name through ("no colon" gives
// name "n" and id ""), and a name holding a comma leaves the name empty while the id stands. The
// expected result is true only in the cases where both keys come out.
TEST(ContentSources, ModInfoTexts) {
    struct Case {
        const char* label;
        const char* text;
        bool found;
        const char* id;
        const char* name;
    } cases[] = {
        {"one line", "{\"id\": \"x\", \"name\": \"My Mod\"}", true, "x", "My Mod"},
        {"a key per line", "{\n  \"id\": \"x\",\n  \"name\": \"My Mod\"\n}\n", true, "x", "My Mod"},
        {"CRLF lines", "{\r\n\t\"id\": \"x\",\r\n\t\"name\": \"My Mod\"\r\n}\r\n", true, "x", "My Mod"},
        {"name first, more keys", "{\"name\": \"N\", \"version\": \"1\", \"id\": \"i\"}", true, "i", "N"},
        {"comma in the name", "{\"id\": \"x\", \"name\": \"A, B\"}", false, "x", ""},
        {"comma in the name, name first", "{\"name\": \"A, B\", \"id\": \"x\"}", false, "x", ""},
        {"no name", "{\"id\": \"x\"}", false, "x", ""},
        {"no colon", "{\"id\" \"x\", \"name\": \"n\"}", false, "", "n"},
        {"unclosed value", "{\"id\": \"x, \"name\": \"n\"}", false, "", "n"},
        {"empty", "", false, "", ""},
        {"only commas", ",,,", false, "", ""},
        {"key not at the start", "{\"x\": 1, \"a\": \"id\", \"name\": \"n\"}", false, "", "n"},
    };
    // Fresh empty strings per case, so a key that is not read shows up as "" rather than as the
    // previous case's value.
    for (const Case& c : cases) {
        std::string id, name;
        EXPECT_EQ(rain::ParseModInfo(c.text, id, name), c.found) << c.label;
        EXPECT_EQ(id, c.id) << c.label;
        EXPECT_EQ(name, c.name) << c.label;
    }
}

// A game with two mods (walked in name order, whatever order they were made in), a folder
// without "modinfo.json" and one whose "modinfo.json" lacks a name.
class ContentSourcesTree : public testing::Test {
protected:
    // Palettes come from the game's "palettes" folder and from each accepted mod's; the files
    // named here test which names count as a numbered palette image. Zeta is made before alpha, so
    // only name order can put alpha first.
    void SetUp() override {
        Touch(root / "palettes/palette0.png");
        Touch(root / "palettes/palette12.png");
        Touch(root / "palettes/palettes.png");     // no number
        Touch(root / "palettes/palette-1.png");    // negative
        Touch(root / "palettes/palette07.png");    // "palette7.png" is there too
        Touch(root / "palettes/palette7.png");
        Touch(root / "palettes/palette08.png");    // alone: "palette8.png" is not there
        Touch(root / "palettes/palette5.txt");     // not an image
        fs::create_directories(root / "palettes/palette9.png");  // a folder
        Touch(root / "mods/zeta/modinfo.json", "{\"id\": \"z\", \"name\": \"Zeta\"}");
        Touch(root / "mods/zeta/palettes/palette5.png");
        Touch(root / "mods/alpha/modinfo.json", "{\r\n  \"id\": \"a\",\r\n  \"name\": \"Alpha\"\r\n}");
        Touch(root / "mods/alpha/Palettes/palette5.png");  // folder found ignoring case
        Touch(root / "mods/alpha/Palettes/palette12.png");
        Touch(root / "mods/nomodinfo/palettes/palette40.png");
        Touch(root / "mods/noname/modinfo.json", "{\"id\": \"n\"}");
        Touch(root / "mods/noname/palettes/palette41.png");
        Touch(root / "mods/file.json");
        // The root is passed with a trailing slash, and source 0 keeps that exact path.
        rain::ScanContentSources(root.string() + "/");
    }

    orv::test::TempFolder temp;
    fs::path root = temp.path / "StreamingAssets";
};

// Only mods whose "modinfo.json" yields both an id and a name become sources; nomodinfo, noname
// and the plain file mods/file.json are left out, which leaves three.
TEST_F(ContentSourcesTree, SourcesAreTheGameThenAcceptedModsByName) {
    ASSERT_EQ(rain::contentSources.size(), 3u);
    EXPECT_EQ(rain::contentSources[0].name, "Rain World");
    EXPECT_EQ(rain::contentSources[0].id, "Rain World");
    EXPECT_EQ(rain::contentSources[0].path, fs::path(root.string() + "/"));
    EXPECT_EQ(rain::contentSources[1].id, "a");
    EXPECT_EQ(rain::contentSources[1].name, "Alpha");
    EXPECT_EQ(rain::contentSources[1].path.filename(), "alpha");
    EXPECT_EQ(rain::contentSources[2].id, "z");
    EXPECT_EQ(rain::contentSources[2].name, "Zeta");
}

TEST_F(ContentSourcesTree, RegistryKeepsEveryFileAndTheFirstSourcePerNumber) {
    // numbers holds one sorted entry per accepted file, duplicates included: 5 from both mods, 12
    // from the game and alpha, and 7 from palette07 and palette7. entries holds one per distinct
    // number, four here.
    EXPECT_EQ(rain::paletteRegistry.numbers, (std::vector<int32_t>{0, 5, 5, 7, 7, 12, 12}));
    ASSERT_EQ(rain::paletteRegistry.entries.size(), 4u);
    const rain::PaletteEntry* five = rain::FindPalette(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->sourceIndex, 1) << "the first source in name order wins";
    // 12 exists in the game and in alpha; the game, source 0, comes first.
    EXPECT_EQ(rain::FindPalette(12)->sourceIndex, 0);
    EXPECT_EQ(rain::PalettePath(*rain::FindPalette(7)), fs::path(root.string() + "/") / "palettes/palette7.png");
    for (int32_t missing : {8, 9, 40, 41, -1, 999}) EXPECT_EQ(rain::FindPalette(missing), nullptr) << missing;

    // PositionOf gives the index of the first occurrence in {0, 5, 5, 7, 7, 12, 12}: 5 at 1, 12 at
    // 5; a number not in the list gives -1.
    EXPECT_EQ(rain::paletteRegistry.PositionOf(5), 1);
    EXPECT_EQ(rain::paletteRegistry.PositionOf(12), 5);
    EXPECT_EQ(rain::paletteRegistry.PositionOf(3), -1);
    // Positions outside the list (a palette number left where a position belongs) mean palette 0.
    for (int32_t position : {0, -1, 7, 2147483647}) EXPECT_EQ(rain::paletteRegistry.NumberAt(position), 0) << position;
    EXPECT_EQ(rain::paletteRegistry.NumberAt(6), 12);
}

// An empty folder still yields the game as the only source. A second scan of a folder that does
// not exist must not fail and still leaves exactly one source, so each scan replaces the previous
// lists rather than adding to them.
TEST(ContentSources, AFolderWithoutModsOrPalettesGivesTheGameAlone) {
    orv::test::TempFolder temp;
    rain::ScanContentSources(temp.path.string() + "/");
    ASSERT_EQ(rain::contentSources.size(), 1u);
    EXPECT_TRUE(rain::paletteRegistry.numbers.empty());
    EXPECT_EQ(rain::FindPalette(0), nullptr);
    EXPECT_EQ(rain::paletteRegistry.NumberAt(0), 0);
    rain::ScanContentSources("/nonexistent-orv-folder/");
    EXPECT_EQ(rain::contentSources.size(), 1u);
}

}  // namespace
