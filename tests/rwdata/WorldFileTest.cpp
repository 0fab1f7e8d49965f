/*
 * Tests the world-file parser and writer: the ROOMS and CREATURES sections, lenient handling of
 * unreadable den numbers, text after the last section, and a read-write round trip through a
 * fixture and a temporary file. The local Parse helper captures what WorldFile::Parse prints, so
 * tests can check warnings as well as the parsed rooms, dens and lineages. ToText rebuilds the
 * file from those parts, and the round-trip tests hold it to the exact text.
 */
#include <gtest/gtest.h>

#include "apps/roomviewer/rwdata/WorldFile.h"
#include "tests/rwdata/RwTestSupport.h"

namespace {

using rwtest::StdoutOf;

// The optional out receives the captured console output; the parsed world is returned by value.
vrn::WorldFile Parse(const std::string& text, std::string* out = nullptr) {
    vrn::WorldFile world;
    const std::string printed = StdoutOf([&] { world.Parse(text); });
    if (out) *out = printed;
    return world;
}

TEST(WorldFile, RoomLines) {
    const vrn::WorldFile w =
        Parse("ROOMS\nAB_C01 : AB_C02, AB_C03 : SHELTER\nAB_C01 : DISCONNECTED\nA B : C\nX :: GATE\nEND ROOMS\n");
    ASSERT_EQ(w.rooms.size(), 4u);
    EXPECT_EQ(w.rooms[0].name, "AB_C01");
    EXPECT_EQ(w.rooms[0].connections, (std::vector<std::string>{"AB_C02", "AB_C03"}));
    EXPECT_EQ(w.rooms[0].attribute, " SHELTER");
    EXPECT_EQ(w.rooms[1].connections, std::vector<std::string>{"DISCONNECTED"});
    EXPECT_EQ(w.rooms[1].attribute, "");
    EXPECT_EQ(w.rooms[2].name, "AB");
    EXPECT_TRUE(w.rooms[3].connections.empty());
    EXPECT_EQ(w.rooms[3].attribute, " GATE");
    EXPECT_TRUE(w.valid);
}

TEST(WorldFile, CreatureLines) {
    std::string out;
    // Numbers before the first dash are the den. An entry without one takes the previous entry's
    // den, so Bat gets 2. The rest of the entry, tags included, is kept whole as the creature.
    const vrn::WorldFile w = Parse(
        "ROOMS\nEND ROOMS\nCREATURES\n"
        "AB_C01 : 2-Fly, Bat, 5-Cat-{Mean:0.2}\n"
        "(X)LINEAGE : AB_C01 : 4 : Fly-0.1, Bat-0\n"
        "LINEAGE : AB_C02 : x : Fly\n"
        "AB_C03 : q-Fly\n"
        "END CREATURES\n",
        &out);
    ASSERT_EQ(w.dens.size(), 2u);
    const auto& den = w.dens[0];
    EXPECT_EQ(den.name, "AB_C01");
    EXPECT_EQ(den.prefix, "AB_C01 : ");
    ASSERT_EQ(den.entries.size(), 3u);
    EXPECT_EQ(den.entries[0].den, 2);
    EXPECT_EQ(den.entries[0].creature, "Fly");
    EXPECT_EQ(den.entries[1].den, 2);
    EXPECT_EQ(den.entries[1].creature, "Bat");
    EXPECT_EQ(den.entries[2].den, 5);
    EXPECT_EQ(den.entries[2].creature, "Cat-{Mean:0.2}");
    // The entry 'q-Fly' has an unreadable den number, so its den falls back to 0.
    EXPECT_EQ(w.dens[1].entries[0].den, 0);

    ASSERT_EQ(w.lineages.size(), 2u);
    const auto& lineage = w.lineages[0];
    EXPECT_EQ(lineage.prefix, "(X)LINEAGE : ");
    EXPECT_EQ(lineage.name, "AB_C01");
    EXPECT_EQ(lineage.denIndex, 4);
    ASSERT_EQ(lineage.entries.size(), 2u);
    EXPECT_EQ(lineage.entries[0].creature, "Fly-0.1");
    // Lineage entries carry no den number and keep -1.
    EXPECT_EQ(lineage.entries[0].den, -1);
    EXPECT_EQ(w.lineages[1].denIndex, 0);
    // The creature section is announced, and each unreadable den index then prints a warning in
    // line order: first the lineage one, then the plain one.
    EXPECT_EQ(out,
              "Getting Creatures\n\n\n\n"
              "[ Failed to parse LINEAGE den index to integer.  defaulting to 0 ]\n"
              "[ Failed to parse non-lineage den index. defaulting to 0 ]\n");
    EXPECT_EQ(w.trailer, "");
}

TEST(WorldFile, SectionEndsAndTrailer) {
    struct Case {
        const char* text;
        size_t dens;
        const char* trailer;
    } cases[] = {
        {"ROOMS\nEND ROOMS\nCREATURES\nA : 1-B\nEND CREATURES\n", 1, ""},
        {"ROOMS\nEND ROOMS\nCREATURES\nA : 1-B\nEND CREATURES\n\nTAIL\nMORE", 1, "TAIL\nMORE"},
        {"ROOMS\nEND ROOMS\nCREATURES\nA : 1-B\nC : 2-D\n", 2, ""},
        {"ROOMS\nA\nEND ROOMS\n", 0, "ROOMS\nA\nEND ROOMS\n"},
        {"ROOMS", 0, "ROOMS"},
        {"CREATURES", 0, ""},
        {"", 0, ""},
    };
    // A missing END CREATURES still keeps every den line. Text after END CREATURES and one blank
    // line becomes the trailer. With no CREATURES section the whole text is the trailer, and even
    // an empty file counts as valid.
    for (const Case& c : cases) {
        const vrn::WorldFile w = Parse(c.text);
        EXPECT_TRUE(w.valid) << c.text;
        EXPECT_EQ(w.dens.size(), c.dens) << c.text;
        EXPECT_EQ(w.trailer, c.trailer) << c.text;
    }
}

TEST(WorldFile, ReadWriteRoundTrip) {
    vrn::WorldFile world;
    StdoutOf([&] { world.Read(rwtest::Fixtures() / "regions" / "WORLD_XX.TXT"); });
    ASSERT_TRUE(world.valid);
    ASSERT_EQ(world.rooms.size(), 3u);
    // The rebuilt text is compared exactly, then written and read back, so the same text must come
    // out both times.
    const std::string text = world.ToText();
    EXPECT_EQ(text,
              "ROOMS\n"
              "XX_A01 : XX_A02, GATE_XX_YY\n"
              "XX_A02 : XX_A01 : SHELTER\n"
              "XX_S01 :: SHELTER\n"
              "END ROOMS\n\nCREATURES\n"
              "XX_A01 : 2-Fly, 2-Bat, 5-Cat-{Mean:0.2}\n"
              "(X)LINEAGE : XX_A02 : 4 : Fly-0.1, Bat-0\n"
              "END CREATURES\n\n"
              "BAT MIGRATION BLOCKAGES\nEND BAT MIGRATION BLOCKAGES\n");

    orv::test::TempFolder temp;
    world.Write(temp.path / "world_xx.txt");
    // Write stores exactly what ToText returns.
    EXPECT_EQ(orv::test::ReadFile(temp.path / "world_xx.txt"), text);
    vrn::WorldFile back;
    StdoutOf([&] { back.Read(temp.path / "world_xx.txt"); });
    EXPECT_EQ(back.ToText(), text);
}

TEST(WorldFile, DenlessEntriesAndBareAttributesRoundTrip) {
    const std::string text = "ROOMS\nAB_C01 :: SHELTER\nEND ROOMS\n\nCREATURES\nAB_C01 : Fly, 3-Bat\nEND CREATURES\n\n";
    const vrn::WorldFile w = Parse(text);
    // An entry without a number keeps -1 and is written back without a den prefix, so the text
    // round-trips unchanged.
    EXPECT_EQ(w.dens[0].entries[0].den, -1);
    EXPECT_EQ(w.ToText(), text);
    const vrn::WorldFile back = Parse(w.ToText());
    EXPECT_TRUE(back.rooms[0].connections.empty());
    EXPECT_EQ(back.rooms[0].attribute, " SHELTER");
    EXPECT_EQ(back.dens[0].entries[0].creature, "Fly");
}

TEST(WorldFile, MissingFileAndInvalidWrite) {
    vrn::WorldFile world;
    std::string out = StdoutOf([&] { world.Read("no/world.txt"); });
    // A missing file prints the CheckFile warning followed by a failure line, and leaves the world
    // invalid.
    EXPECT_EQ(out, "[ \"no/world.txt\" not found. ]\nFAILED TO FIND WORLD FILE\n");
    EXPECT_FALSE(world.valid);
    orv::test::TempFolder temp;
    // Writing a world that is not valid prints a failure and creates no file.
    out = StdoutOf([&] { world.Write(temp.path / "w.txt"); });
    EXPECT_EQ(out, "FAILED TO WRITE WORLD FILE\n");
    EXPECT_FALSE(std::filesystem::exists(temp.path / "w.txt"));
}

}  // namespace
