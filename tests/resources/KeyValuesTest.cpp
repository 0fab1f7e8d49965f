// The key-value text parser: splitting, comments, quoted values over lines, escapes.
#include "PackTestSupport.h"
#include "resources/KeyValues.h"

namespace orv::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Flattens the parsed records to key-value pairs in order, so each case compares with one
// EXPECT_EQ.
Pairs Parse(const std::string& text) {
    Pairs pairs;
    for (const KeyValue& kv : ParseKeyValues(text)) pairs.emplace_back(kv.key, kv.value);
    return pairs;
}

class KeyValuesTest : public ResourceTest {};

TEST_F(KeyValuesTest, ParsesPairsCommentsAndQuotedValues) {
    struct Case {
        const char* name;
        std::string text;
        Pairs pairs;
    };
    // A line splits at its first colon; the line's leading spaces go but spaces before the colon
    // stay in the key, and the value loses only its leading spaces. A quoted value runs to its
    // closing quote across lines, keeps escapes as written and drops what follows the quote.
    const Case cases[] = {
        {"plain", "word: second", {{"word", "second"}}},
        {"space before the colon stays in the key", "word : second", {{"word ", "second"}}},
        {"first colon splits", "a:b:c", {{"a", "b:c"}}},
        {"key trimmed, value trimmed in front only", "  k:  v  \n", {{"k", "v  "}}},
        {"carriage return kept", "k: v\r\nn: w", {{"k", "v\r"}, {"n", "w"}}},
        {"comments dropped", "   // a comment\nk: v\n//x", {{"k", "v"}}},
        {"quoted over lines, tail dropped", "k: \"line one\nline two\" tail\nn: w", {{"k", "line one\nline two"}, {"n", "w"}}},
        {"quoted on one line", "k: \"a b\" c", {{"k", "a b"}}},
        {"escaped quote does not close", "k: \"a\\\"b\"", {{"k", "a\\\"b"}}},
        {"escaped backslash does", "k: \"a\\\\\" rest", {{"k", "a\\\\"}}},
        {"blank lines inside quotes are lost", "k: \"x\n\ny\"", {{"k", "x\ny"}}},
        {"unclosed quote runs to the end", "k: \"x\nn: w", {{"k", "x\nn: w"}}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.pairs) << c.name;
}

TEST_F(KeyValuesTest, ReportsLinesWithoutAColonAndPrintsEveryPair) {
    // A lone "/" is not a comment, so it and the line without a colon are each reported and
    // skipped, while "k: v" between them is still parsed.
    EXPECT_EQ(Parse("/\nk: v\n no colon "), (Pairs{{"k", "v"}}));
    const auto errors = LoggedErrors();
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[errors.size() - 2], "'/' : No comma separater.");
    EXPECT_EQ(errors.back(), "' no colon ' : No comma separater.");
    // Each parsed pair is printed as the key, " : ", then the value.
    EXPECT_TRUE(WasPrinted("k : v"));
}

}  // namespace
}  // namespace orv::test
