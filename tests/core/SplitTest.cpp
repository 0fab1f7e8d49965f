/*
 * Checks orv::Split against a table of text, delimiter, skipEmpty flag and exact expected pieces.
 * It then checks SplitCursor's piece-by-piece reading and RemoveBlanks.
 */
#include <gtest/gtest.h>

#include "core/Split.h"

namespace {

using Pieces = std::vector<std::string>;

struct SplitCase {
    const char* text;
    char delimiter;
    bool skipEmpty;
    Pieces expected;
};

// A trailing delimiter ends the last piece without adding an empty one, so "," gives one empty
// piece and "" gives none; skipEmpty drops only the empty pieces between delimiters.
TEST(Split, FollowsTheLineReaderRule) {
    const SplitCase cases[] = {
        {"a|b|", '|', false, {"a", "b"}},
        {"a||b", '|', false, {"a", "", "b"}},
        {"a||b", '|', true, {"a", "b"}},
        {"|a", '|', false, {"", "a"}},
        {"a,,b,", ',', false, {"a", "", "b"}},
        {"a,,b,", ',', true, {"a", "b"}},
        {"", ',', false, {}},
        {",", ',', false, {""}},
        {"abc", ',', false, {"abc"}},
        {"\n\n", '\n', false, {"", ""}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(orv::Split(c.text, c.delimiter, c.skipEmpty), c.expected) << c.text;
}

// Rest is the text after the last delimiter Next has passed, so once the final piece "y" is taken
// it is empty and Next returns false.
TEST(SplitCursor, RestIsTheTextAfterTheLastDelimiterPassed) {
    orv::SplitCursor cursor("AB : 1 : x:y", ':');
    std::string_view piece;
    ASSERT_TRUE(cursor.Next(piece));
    EXPECT_EQ(piece, "AB ");
    EXPECT_EQ(cursor.Rest(), " 1 : x:y");
    ASSERT_TRUE(cursor.Next(piece));
    ASSERT_TRUE(cursor.Next(piece));
    ASSERT_TRUE(cursor.Next(piece));
    EXPECT_EQ(piece, "y");
    EXPECT_EQ(cursor.Rest(), "");
    EXPECT_FALSE(cursor.Next(piece));
}

TEST(RemoveBlanks, RemovesOnlyBlanks) { EXPECT_EQ(orv::RemoveBlanks(" a b\tc "), "ab\tc"); }

}  // namespace
