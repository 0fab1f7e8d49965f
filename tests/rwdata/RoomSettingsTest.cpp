/*
 * Checks vrn::RoomSettings, which reads a room settings file of "Key: value" lines and three
 * section lines: PlacedObjects, AmbientSounds and Triggers. Lines before and after the sections
 * are kept as header and trailer, and ToText or Room::WriteSettings writes the settings back.
 * LoadSettings applies a region properties file, then a template named by the room file, then the
 * room file itself, collecting section items across all three. Fixture tests share a Room member,
 * and Apply captures everything ApplyText prints.
 */
#include <gtest/gtest.h>

#include <bit>

#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/EngineState.h"
#include "tests/rwdata/RwTestSupport.h"

namespace {

using rwtest::StdoutOf;

class RoomSettingsTest : public testing::Test {
protected:
    void SetUp() override { Orv::RegisterMainThread(); }

    // Applies `text` as a room's own settings file (no template folder).
    std::string Apply(const std::string& text) {
        return StdoutOf([&] { room.settings.ApplyText(text, false); });
    }

    vrn::Room room;
};

// A fresh room's settings point back at the room and start with their own wave values.
// ResetDefaults sets another wave length, zeroes clouds and empties fade amounts. Floats are
// compared by bit pattern so the exact constants are pinned. kNoPosition marks a trigger that has
// no position.
TEST_F(RoomSettingsTest, ConstructionAndResetValues) {
    vrn::RoomSettings& s = room.settings;
    EXPECT_EQ(s.owner, &room);
    EXPECT_EQ(std::bit_cast<uint32_t>(s.waveLength), 0x3D86BCA2u);
    EXPECT_EQ(std::bit_cast<uint32_t>(s.waveAmplitude), 0x3D321643u);
    s.fadeAmounts = {1, 2};
    s.clouds = 3;
    s.ResetDefaults();
    EXPECT_EQ(std::bit_cast<uint32_t>(s.waveLength), 0x3F53896Eu);
    EXPECT_EQ(s.clouds, 0);
    EXPECT_TRUE(s.fadeAmounts.empty());
    EXPECT_EQ(std::bit_cast<uint32_t>(vrn::RoomSettings::kNoPosition), 0xFF7FFFFFu);
}

// Each case starts from ResetDefaults. An unreadable integer gives 0, while an unreadable Clouds
// gives 0.25. A key with a space before its colon is not recognised. When a key repeats, the later
// line wins, so "1 2" is replaced by 4.
TEST_F(RoomSettingsTest, KeyLines) {
    struct Case {
        const char* text;
        int32_t palette, colorB;
        float clouds;
    } cases[] = {
        {"Palette: 12\nEffectColorB: x\n", 12, 0, 0.0f},
        {"Clouds: abc\n", 0, 0, 0.25f},
        {"Clouds: 0.5\n", 0, 0, 0.5f},
        {"Clouds : 0.5\n", 0, 0, 0.0f},
        {"Palette: 1 2\nPalette: 4\n", 4, 0, 0.0f},
        {"EffectColorB: 3\n", 0, 3, 0.0f},
    };
    for (const Case& c : cases) {
        vrn::Room fresh;
        fresh.settings.ResetDefaults();
        StdoutOf([&] { fresh.settings.ApplyText(c.text, false); });
        EXPECT_EQ(fresh.settings.palette, c.palette) << c.text;
        EXPECT_EQ(fresh.settings.effectColorB, c.colorB) << c.text;
        EXPECT_EQ(fresh.settings.clouds, c.clouds) << c.text;
    }
    // FadePalette takes a palette number followed by any number of comma-separated fade amounts.
    // An unreadable WaveAmplitude gives 0.
    Apply("FadePalette: 4, 0.2, 0.35\nWaveLength: 1.5\nWaveAmplitude: y\n");
    EXPECT_EQ(room.settings.fadePalette, 4);
    EXPECT_EQ(room.settings.fadeAmounts, (std::vector<float>{0.2f, 0.35f}));
    EXPECT_EQ(room.settings.waveLength, 1.5f);
    EXPECT_EQ(room.settings.waveAmplitude, 0.0f);
}

// Lines before the first section line form the header, and lines after the last form the trailer.
// The blank line is not kept, and "B: 2", which sits between two section lines, is in neither.
TEST_F(RoomSettingsTest, HeaderAndTrailerSurroundTheSections) {
    Apply("Palette: 12\nEffectColorB: x\n");
    EXPECT_EQ(room.settings.header, "Palette: 12\nEffectColorB: x\n");
    EXPECT_EQ(room.settings.trailer, "");

    vrn::Room other;
    StdoutOf([&] { other.settings.ApplyText("A: 1\n\nTriggers: x, \nB: 2\nPlacedObjects: a><1><2><, \nC: 3\n", false); });
    EXPECT_EQ(other.settings.header, "A: 1\n");
    EXPECT_EQ(other.settings.trailer, "C: 3\n");

    // Lines after a section line on the first line are kept as the trailer.
    vrn::Room first;
    StdoutOf([&] { first.settings.ApplyText("PlacedObjects: a><1><2><, \nEffects: x\n", false); });
    EXPECT_EQ(first.settings.header, "");
    EXPECT_EQ(first.settings.trailer, "Effects: x\n");
}

// PlacedObjects items are "name><x><y><data", and ambient sounds are "name><second
// name><x><y><data", with data keeping any further "><" pieces. An unreadable coordinate becomes 0
// and prints one notice; here that happens for the third object's x and the second sound's x.
TEST_F(RoomSettingsTest, PlacedObjectsAndAmbientSounds) {
    const std::string out = Apply(
        "PlacedObjects: Lamp><10><20><0~1~2, Vine><1.5><2.5><3~4, A><x><5><d, \n"
        "AmbientSounds: OMNI><wind><0.5><1><a><b, SPOT><drip><x><2, \n");
    const auto& objects = room.settings.placedObjects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].name, "Lamp");
    EXPECT_EQ(objects[0].x, 10);
    EXPECT_EQ(objects[0].y, 20);
    EXPECT_EQ(objects[0].data, "0~1~2");
    EXPECT_EQ(objects[1].name, "Vine");
    EXPECT_EQ(objects[1].x, 1.5f);
    EXPECT_EQ(objects[1].data, "3~4");
    EXPECT_EQ(objects[2].x, 0);
    EXPECT_EQ(objects[2].y, 5);
    const auto& sounds = room.settings.ambientSounds;
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].secondName, "wind");
    EXPECT_EQ(sounds[0].x, 0.5f);
    EXPECT_EQ(sounds[0].y, 1);
    EXPECT_EQ(sounds[0].data, "a><b");
    EXPECT_EQ(out, "[ Failed to parse PlacedObject Attribute (1)]\n[ Failed to parse PlacedObject Attribute (2)]\n");
}

// A trigger whose second "<tA>" field is "pos" followed by two numbers keeps its name up to
// "pos<tB>", takes x and y from those numbers and keeps the rest as data. Any other trigger keeps
// the whole item as its name and gets x = kNoPosition. An unreadable x gives 0 and one notice.
TEST_F(RoomSettingsTest, Triggers) {
    const std::string out = Apply("Triggers: Sound<tA>pos<tB>412.5<tB>88<tA>14<tA>0, NoPos<tA>x, P<tA>pos<tB>1, "
                                  "Q<tA>pos<tB>z<tB>2, \n");
    const auto& t = room.settings.triggers;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].name, "Sound<tA>pos<tB>");
    EXPECT_EQ(t[0].x, 412.5f);
    EXPECT_EQ(t[0].y, 88);
    EXPECT_EQ(t[0].data, "<tA>14<tA>0");
    EXPECT_EQ(t[1].name, "NoPos<tA>x");
    EXPECT_EQ(t[1].x, vrn::RoomSettings::kNoPosition);
    // "pos" without two numbers after it is kept whole, like an item without a position.
    EXPECT_EQ(t[2].name, "P<tA>pos<tB>1");
    EXPECT_EQ(t[2].x, vrn::RoomSettings::kNoPosition);
    EXPECT_EQ(t[3].x, 0);
    EXPECT_EQ(t[3].y, 2);
    EXPECT_EQ(t[3].data, "");
    EXPECT_EQ(out, "[ Failed to parse trigger panPos to float. defaulting to 0]\n");
}

TEST_F(RoomSettingsTest, ShortSectionLinesHoldNoItems) {
    // A section key with nothing after it, with only a space, or with the single piece "x" yields
    // no items.
    Apply("PlacedObjects:\nAmbientSounds: \nTriggers: x\n");
    EXPECT_TRUE(room.settings.placedObjects.empty());
    EXPECT_TRUE(room.settings.ambientSounds.empty());
    EXPECT_TRUE(room.settings.triggers.empty());
}

// Items are separated by ", "; older object kinds keep bare commas inside their data, and a
// rewrite must not split them into bogus objects.
TEST_F(RoomSettingsTest, BareCommasStayInsideItems) {
    struct Case {
        const char* line;
        size_t count;      // entries of the line's section
        const char* name;  // of the last entry
        const char* data;  // of the last entry
    } cases[] = {
        {"PlacedObjects: DeadTokenStalk><812.5><90.25><-6~41, "
         "Rainbow><540.5><75.75><-400~550~-480~200~0,0,0.6,0.625,0.8,0.375, ",
         2, "Rainbow", "-400~550~-480~200~0,0,0.6,0.625,0.8,0.375"},
        {"AmbientSounds: OMNI><hum,low><1><2><3,4, ", 1, "OMNI", "3,4"},
        {"Triggers: Spot<tA>pos<tB>1<tB>2<tA>a,b,c<tA>0, ", 1, "Spot<tA>pos<tB>", "<tA>a,b,c<tA>0"},
    };
    for (const Case& c : cases) {
        vrn::Room r;
        const std::string out = StdoutOf([&] { r.settings.ApplyText(std::string(c.line) + "\n", false); });
        EXPECT_EQ(out, "") << c.line;
        const vrn::RoomSettings& s = r.settings;
        // Each case has only one section, so the first non-empty list is the one under test.
        const auto& list = !s.placedObjects.empty() ? s.placedObjects
                           : !s.ambientSounds.empty() ? s.ambientSounds
                                                      : s.triggers;
        ASSERT_EQ(list.size(), c.count) << c.line;
        EXPECT_EQ(list.back().name, c.name) << c.line;
        EXPECT_EQ(list.back().data, c.data) << c.line;
        EXPECT_EQ(s.ToText(), std::string(c.line) + "\n") << "rewrite of " << c.line;
    }
}

// The last item of a section line may end in ", " (our writer), a bare "," or nothing at all,
// also on a last line without a line feed; each gives the same items.
TEST_F(RoomSettingsTest, SectionLineClosings) {
    // Each section is first read with the ", \n" closing that ToText writes. Every other closing,
    // including none at the end of the text, must give the same ToText output and no notices.
    const char* sections[] = {
        "PlacedObjects: Lamp><1><2><3~4, Pole><5><6><-21~-64",
        "AmbientSounds: OMNI><wind><0.5><0.36><1",
        "Triggers: T<tA>pos<tB>1<tB>2<tA>0, Sound<tA>pos<tB>4<tB>0.36",
    };
    for (const char* section : sections) {
        vrn::Room reference;
        StdoutOf([&] { reference.settings.ApplyText(std::string(section) + ", \n", false); });
        const std::string written = reference.settings.ToText();
        for (const char* closing : {", \n", ",\n", "\n", ""}) {
            const std::string text = std::string(section) + closing;
            vrn::Room r;
            const std::string out = StdoutOf([&] { r.settings.ApplyText(text, false); });
            EXPECT_EQ(out, "") << text;
            EXPECT_EQ(r.settings.ToText(), written) << text;
        }
    }
    // The last value itself, not the text with two characters cut off.
    vrn::Room r;
    // The three sections are joined with three different closings, and each last value must come
    // out whole: "-21~-64", y 0.36 with data "1", and a trigger y of 0.36.
    StdoutOf([&] {
        r.settings.ApplyText(std::string(sections[0]) + ",\n" + sections[1] + "\n" + sections[2], false);
    });
    EXPECT_EQ(r.settings.placedObjects.at(1).data, "-21~-64");
    EXPECT_EQ(r.settings.ambientSounds.at(0).y, 0.36f);
    EXPECT_EQ(r.settings.ambientSounds.at(0).data, "1");
    EXPECT_EQ(r.settings.triggers.at(1).y, 0.36f);
}

// Properties come first, then the template, then the room. The template's reset undoes the
// properties' clouds, and the room's palette 9 overrides the rest. Placed objects collect in that
// order: P1, T1, R1, SpotLight. The folders are named in a different letter case than on disk.
TEST_F(RoomSettingsTest, PropertiesThenTemplateThenRoom) {
    const auto world = rwtest::Fixtures() / "game" / "World";
    vrn::Instance job(rwtest::Fixtures() / "game", "out");
    job.regionFolder = world / "xx";  // the folder is "Xx" on disk
    room.region = "XX";
    room.name = "XX_A01";
    room.roomFolder = (world / "xx-rooms").string() + "/";
    room.regionFolder = (world / "XX").string() + "/";
    StdoutOf([&] { room.LoadSettings(job); });

    const vrn::RoomSettings& s = room.settings;
    EXPECT_TRUE(s.loaded);
    EXPECT_EQ(s.palette, 9);          // the room's own key wins
    EXPECT_EQ(s.waveLength, 2.0f);    // from the template
    EXPECT_EQ(s.clouds, 0.0f);        // properties' value, undone by the template's reset
    EXPECT_EQ(s.fadePalette, 3);
    EXPECT_EQ(s.fadeAmounts, std::vector<float>{0.5f});
    std::vector<std::string> names;
    for (const auto& e : s.placedObjects) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "T1", "R1", "SpotLight"}));
    EXPECT_EQ(s.header, "Template: XX_Hall Template\nPalette: 9\n");
    EXPECT_EQ(s.trailer, "Effects: none\n");
}

// With every file missing, LoadSettings still marks the settings loaded and leaves the reset
// values.
TEST_F(RoomSettingsTest, MissingFilesLeaveTheResetValues) {
    vrn::Instance job("nowhere", "out");
    job.regionFolder = "nowhere/region";
    room.name = "R";
    room.roomFolder = "nowhere/";
    const std::string out = StdoutOf([&] { room.LoadSettings(job); });
    EXPECT_TRUE(room.settings.loaded);
    EXPECT_EQ(room.settings.waveLength, 0.82631576f);
    EXPECT_EQ(out, "");  // the room file is optional, so properties are not even looked for
}

TEST_F(RoomSettingsTest, TemplateNamesMustBePlainFileNames) {
    const auto world = rwtest::Fixtures() / "game" / "World";
    room.regionFolder = (world / "Xx").string() + "/";
    // A template name holding "..", either kind of slash, or a leading "/" is refused with a
    // notice. No template is applied, so palette stays 0.
    for (const char* line : {"Template: ../secret", "Template: ..\\secret", "Template: /etc/passwd"}) {
        vrn::Room r;
        r.regionFolder = room.regionFolder;
        const std::string out = StdoutOf([&] { r.settings.ApplyText(std::string(line) + "\n", false); });
        EXPECT_EQ(r.settings.palette, 0) << line;
        EXPECT_NE(out.find("is not a plain file name; using no template"), std::string::npos) << out;
    }
    // "None" asks for nothing; a plain name is looked up in the region folder.
    const std::string none = Apply("Template: None\n");
    EXPECT_EQ(none, "");
    vrn::Room plain;
    plain.regionFolder = room.regionFolder;
    // A plain name matches the template file in the region folder regardless of letter case and
    // applies its palette 7.
    StdoutOf([&] { plain.settings.ApplyText("Template: XX_HALL Template\n", false); });
    EXPECT_EQ(plain.settings.palette, 7);
}

// Settings loaded from the fixtures are written into the existing lower-case "xx-rooms" folder as
// "<name>_settings.txt". The file holds the header lines, the three sections with ", " after every
// item, and then the trailer.
TEST_F(RoomSettingsTest, WriteAndReadBack) {
    const auto world = rwtest::Fixtures() / "game" / "World";
    vrn::Instance job(rwtest::Fixtures() / "game", "out");
    room.region = "XX";
    room.name = "XX_A01";
    room.roomFolder = (world / "Xx-Rooms").string() + "/";
    job.regionFolder = world / "Xx";
    room.regionFolder = (world / "Xx").string() + "/";
    StdoutOf([&] { room.LoadSettings(job); });

    orv::test::TempFolder temp;
    std::filesystem::create_directories(temp.path / "xx-rooms");  // mixed case: "XX-rooms" is written
    room.WriteSettings(temp.path);
    const auto written = temp.path / "xx-rooms" / "XX_A01_settings.txt";
    ASSERT_TRUE(std::filesystem::exists(written));
    const std::string text = orv::test::ReadFile(written);
    EXPECT_EQ(text,
              "Template: XX_Hall Template\nPalette: 9\n"
              "PlacedObjects: P1><1><1><, T1><2><2><, R1><3><3><a~b, SpotLight><10><20><1~2~3~4~5~6~x, \n"
              "AmbientSounds: OMNI><wind><0.5><1><loop, \n"
              "Triggers: Sound<tA>pos<tB>412.5<tB>88<tA>14<tA>0, NoPos<tA>x, \n"
              "Effects: none\n");

    vrn::Room back;
    // Reading the written text back must give the same entries field by field, and the same header
    // and trailer.
    StdoutOf([&] { back.settings.ApplyText(text, false); });
    auto same = [](const std::vector<vrn::SettingsEntry>& a, const std::vector<vrn::SettingsEntry>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].name, b[i].name);
            EXPECT_EQ(a[i].secondName, b[i].secondName);
            EXPECT_EQ(a[i].x, b[i].x);
            EXPECT_EQ(a[i].y, b[i].y);
            EXPECT_EQ(a[i].data, b[i].data);
        }
    };
    // Entries of the properties and the template were loaded into this room, so they are
    // written with it.
    same(back.settings.placedObjects, room.settings.placedObjects);
    same(back.settings.ambientSounds, room.settings.ambientSounds);
    same(back.settings.triggers, room.settings.triggers);
    EXPECT_EQ(back.settings.header, room.settings.header);
    EXPECT_EQ(back.settings.trailer, room.settings.trailer);

    // Nothing is written before a load.
    vrn::Room unloaded;
    unloaded.name = "X";
    unloaded.region = "XX";
    unloaded.WriteSettings(temp.path);
    EXPECT_FALSE(std::filesystem::exists(temp.path / "XX-rooms" / "X_settings.txt"));
}

// ClearSettings empties the lists, the header and the trailer and resets loaded.
TEST_F(RoomSettingsTest, ClearSettingsEmptiesTheLists) {
    Apply("A: 1\nPlacedObjects: a><1><2><, \nB: 2\n");
    room.settings.loaded = true;
    room.ClearSettings();
    EXPECT_TRUE(room.settings.placedObjects.empty());
    EXPECT_TRUE(room.settings.header.empty());
    EXPECT_TRUE(room.settings.trailer.empty());
    EXPECT_FALSE(room.settings.loaded);
}

}  // namespace
