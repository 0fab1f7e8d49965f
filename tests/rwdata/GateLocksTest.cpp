/*
 * Checks the gate-lock reader, merger and writer. Parse turns each line, blank ones included, into
 * a GateLock with a name, two karma values and an extra field, skips merge markers, and prints
 * notices on stdout, which StdoutOf captures. Merge combines a base list with a change list, marks
 * the changed locks valid, and adds gate names to the global gateFlipBlacklist, so tests clear it
 * before merging. ToText and Write emit the valid locks between [MERGE] and [ENDMERGE].
 */
#include <gtest/gtest.h>

#include "apps/roomviewer/rwdata/GateLocks.h"
#include "tests/rwdata/RwTestSupport.h"

namespace {

using rwtest::StdoutOf;

// Traced rows: an unreadable first karma "x" becomes 1 with a notice; spaces are removed from
// names and extras, so "NAME ONLY" gives "NAMEONLY" and "  ab c " gives "abc"; with five fields
// the extra is the last one, "e2". A freshly parsed lock is never valid.
TEST(GateLocks, LinesRead) {
    struct Case {
        const char* line;
        const char* name;
        int32_t a, b;
        const char* extra;
        const char* notice;
    } cases[] = {
        {"GATE_SU_HI : 1 : 2", "GATE_SU_HI", 1, 2, "", ""},
        {"GATE_SU_HI:x:3:  ab c ", "GATE_SU_HI", 1, 3, "abc",
         "[ Failed to parse gate lock karma requirement to int. defaulting to 1 ]\n"},
        {"", "", 0, 0, "", ""},
        {"NAME ONLY", "NAMEONLY", 0, 0, "", ""},
        {"G : 1 : 2 : e1 : e2", "G", 1, 2, "e2", ""},
    };
    for (const Case& c : cases) {
        std::vector<vrn::GateLock> locks;
        const std::string out = StdoutOf([&] { locks = vrn::Locks::Parse(std::string(c.line) + "\n"); });
        ASSERT_EQ(locks.size(), 1u) << c.line;
        EXPECT_EQ(locks[0].name, c.name);
        EXPECT_EQ(locks[0].karmaA, c.a) << c.line;
        EXPECT_EQ(locks[0].karmaB, c.b) << c.line;
        EXPECT_EQ(locks[0].extra, c.extra);
        EXPECT_FALSE(locks[0].valid);
        EXPECT_EQ(out, c.notice);
    }
    // Merge markers are skipped; blank lines are locks.
    EXPECT_EQ(vrn::Locks::Parse("[MERGE]\nA:1:1\n\n[ENDMERGE]\n").size(), 2u);
    // An unreadable file gives an empty list.
    EXPECT_TRUE(vrn::Locks::Read("no/such/locks.txt").empty());
}

// Mods mark added gates with "[ADD]"; the marker is not part of the gate's name, and the
// writer writes the plain gate line.
TEST(GateLocks, AddMarkedLines) {
    std::vector<vrn::GateLock> locks;
    const std::string out = StdoutOf([&] {
        locks = vrn::Locks::Parse("[ADD]GATE_AB_CD : 2 : 4 : SWAPMAPSYMBOL\n[ADD] GATE_EF_GH:1:5\nGATE_IJ_KL : 3 : 3");
    });
    EXPECT_EQ(out, "");
    ASSERT_EQ(locks.size(), 3u);
    const struct {
        const char* name;
        int32_t a, b;
        const char* extra;
    } expected[] = {{"GATE_AB_CD", 2, 4, "SWAPMAPSYMBOL"}, {"GATE_EF_GH", 1, 5, ""}, {"GATE_IJ_KL", 3, 3, ""}};
    for (size_t i = 0; i < locks.size(); ++i) {
        EXPECT_EQ(locks[i].name, expected[i].name);
        EXPECT_EQ(locks[i].karmaA, expected[i].a) << expected[i].name;
        EXPECT_EQ(locks[i].karmaB, expected[i].b) << expected[i].name;
        EXPECT_EQ(locks[i].extra, expected[i].extra) << expected[i].name;
    }

    // A marked gate replaces the base gate of the same name, and is written without the marker.
    vrn::gateFlipBlacklist.clear();
    vrn::Locks merged;
    // The base GATE_AB_CD 1:1 is replaced by the marked 2:4 lock; Find matches the lowercase name,
    // and the written text has no [ADD].
    StdoutOf([&] { merged.Merge(vrn::Locks::Parse("GATE_AB_CD : 1 : 1\n"), {locks[0]}); });
    ASSERT_NE(merged.Find("gate_ab_cd"), nullptr);
    EXPECT_EQ(merged.Find("gate_ab_cd")->karmaB, 4);
    EXPECT_EQ(merged.ToText(), "[MERGE]\nGATE_AB_CD : 2 : 4 : SWAPMAPSYMBOL\n[ENDMERGE]\n");
}

TEST(GateLocks, FlipAndBlacklist) {
    // The two parts after "GATE_" are swapped; with three parts the third is dropped; one part is
    // returned unchanged with a notice.
    EXPECT_EQ(vrn::FlipGateName("GATE_SU_HI"), "GATE_HI_SU");
    EXPECT_EQ(vrn::FlipGateName("GATE_A_B_C"), "GATE_B_A");
    std::string flipped;
    const std::string out = StdoutOf([&] { flipped = vrn::FlipGateName("GATE_SU"); });
    EXPECT_EQ(flipped, "GATE_SU");
    EXPECT_EQ(out, "[ Failed to flip gate name for 'GATE_SU']\n");

    vrn::gateFlipBlacklist.push_back("GATE_X_Y");
    // Blacklist matching uses the exact name, so the reversed name does not match; the second
    // argument controls whether the notice is printed.
    EXPECT_FALSE(vrn::IsGateFlipBlacklisted("GATE_Y_X", true));
    EXPECT_EQ(StdoutOf([] { EXPECT_TRUE(vrn::IsGateFlipBlacklisted("GATE_X_Y", false)); }), "");
    EXPECT_EQ(StdoutOf([] { vrn::IsGateFlipBlacklisted("GATE_X_Y", true); }),
              "[ GATE_X_Y is blacklisted from having its gate name flipped.  required karma symbol on map will be "
              "inverted, visual only ]\n");
}

TEST(GateLocks, MergeReplacesChangedGatesUnderEitherName) {
    const auto dir = rwtest::Fixtures() / "regions";
    vrn::gateFlipBlacklist.clear();
    vrn::Locks merged;
    StdoutOf([&] { merged.Merge((dir / "LOCKS_BASE.txt").string(), (dir / "locks_change.txt").string()); });
    ASSERT_TRUE(merged.valid);
    // Both names of the E/F gate are in the base file, so neither may match the other's flip.
    EXPECT_EQ(vrn::gateFlipBlacklist, (std::vector<std::string>{"GATE_E_F", "GATE_F_E"}));

    std::vector<std::string> names;
    for (const auto& lock : merged.locks) names.push_back(lock.name + (lock.valid ? "*" : ""));
    // A star marks a valid lock; GATE_E_F and GATE_X_Y are unchanged and missing from the text,
    // which keeps the list order.
    EXPECT_EQ(names, (std::vector<std::string>{"GATE_B_A*", "GATE_C_D*", "GATE_E_F", "GATE_F_E*", "GATE_X_Y"}));
    EXPECT_EQ(merged.ToText(), "[MERGE]\nGATE_B_A : 2 : 3\nGATE_C_D : 5 : 5 : SPECIAL\nGATE_F_E : 9 : 9\n[ENDMERGE]\n");

    ASSERT_NE(merged.Find("gate_c_d"), nullptr);
    EXPECT_EQ(merged.Find("gate_c_d")->karmaA, 5);
    EXPECT_EQ(merged.Find("GATE_Q_Q"), nullptr);

    orv::test::TempFolder temp;
    merged.Write(temp.path / "locks.txt");
    // Write saves exactly what ToText produces.
    EXPECT_EQ(orv::test::ReadFile(temp.path / "locks.txt"), merged.ToText());
}

TEST(GateLocks, EmptyMergeWritesNothing) {
    vrn::Locks merged;
    // With both files missing the merge is not valid, and Write creates no file.
    merged.Merge("missing_a.txt", "missing_b.txt");
    EXPECT_FALSE(merged.valid);
    orv::test::TempFolder temp;
    merged.Write(temp.path / "locks.txt");
    EXPECT_FALSE(std::filesystem::exists(temp.path / "locks.txt"));
}

TEST(GateLocks, WriteFailureIsReported) {
    vrn::Locks locks;
    // valid is set by hand so Write tries the missing folder and reports failure on stdout.
    locks.valid = true;
    const std::string out = StdoutOf([&] { locks.Write("no/such/folder/locks.txt"); });
    EXPECT_EQ(out, "[ Could not write \"no/such/folder/locks.txt\" ]\n");
}

}  // namespace
