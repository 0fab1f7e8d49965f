// The UI markup without a device: syntax failures with their line numbers, the line and
// nesting rules, and the properties each element kind reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UI.h"

namespace orv {
namespace {

using test::Errors;

// Clears the log before every test, so Errors() returns only what that test logged.
class UiMarkupTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLogForTests(); }
};

/// Names of the nodes, with their parents' indices, as "name@parent".
std::vector<std::string> Tree(const std::vector<UI::Node>& nodes) {
    // Each entry reads kind, a colon, name, "@" and the parent's index, with -1 for a top-level
    // node. For example, "panel:outer@-1" is outer, and "text:inner@0" is nested in node 0.
    std::vector<std::string> out;
    for (const UI::Node& n : nodes) out.push_back(n.kind + ":" + n.name + "@" + std::to_string(n.parent));
    return out;
}

TEST_F(UiMarkupTest, SyntaxErrorsLogTheLineAndBuildNothing) {
    struct Case {
        const char* markup;
        std::string error;
    };
    const std::string prefix = "UI Parse Failure at line (";
    const Case cases[] = {
        // The header's brace alone on the next line: the header is a property line.
        {"[panel: a]{\n}\n[panel: b]\n{\n}", prefix + "2): opening '[' never closed."},
        {"[panel: a]{\n}\n  [panelb]{", prefix + "2): object '  [panelb]{' has no name.  ex. '[panel: myPanel]{' ."},
        {"[panel: a]{\ntext: a: b\n}", prefix + "1): unexpected ':'."},
        {"[panel: a]{\n: 1, 2\n}", prefix + "1): left of ':' blank."},
        {"\npos: 1, 2\n[panel: a]{\n}", prefix + "1): reading value(s) into element which is null."},
        {"[panel: a]{\n}\nscale", prefix + "2): reading value(s) into element which is null."},
        // A malformed line anywhere is reported before a misplaced one earlier.
        {"pos: 1\n[panel: a]{\ntext: a: b\n}", prefix + "2): unexpected ':'."},
        // A colon past the last "]" leaves no name.
        {"[panel] a: {", prefix + "0): object '[panel] a: {' has no name.  ex. '[panel: myPanel]{' ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        ResetLogForTests();
        // Any syntax error empties the whole result, so even the well-formed "[panel: a]{\n}"
        // before a fault is not returned.
        EXPECT_TRUE(UI::Parse(c.markup).empty());
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
    }
}

// Empty text, bare newlines and whitespace (spaces, tab, form feed) give no nodes and log nothing.
TEST_F(UiMarkupTest, EmptyAndBlankTextsParseQuietly) {
    for (const char* markup : {"", "\n\n", "  \t \n\f\n"}) {
        EXPECT_TRUE(UI::Parse(markup).empty());
    }
    EXPECT_TRUE(Errors().empty());
}

// A "}" anywhere on a line closes the current element, and surplus closing braces at top level are
// absorbed. Kind and name are trimmed, so "[panel : spaced name ]{" gives kind "panel" and name
// "spaced name". The parser accepts any kind and an empty name.
TEST_F(UiMarkupTest, NestingFollowsEveryBrace) {
    const std::vector<UI::Node> nodes = UI::Parse(
        "[panel: outer]{\n"
        "  [text: inner]{\n"
        "    text: closes here }\n"  // a brace in a value closes the element
        "  pos: 1, 2\n"              // so this belongs to outer
        "  [panel : spaced name ]{\n"
        "  }\n"
        "}\n"
        "}\n"                        // at top level a closing brace stays at top level
        "[odd kind: ]{\n"
        "}");
    EXPECT_EQ(Tree(nodes), (std::vector<std::string>{"panel:outer@-1", "text:inner@0", "panel:spaced name@0",
                                                     "odd kind:@-1"}));
    // Outer's single property is pos, because the line "text: closes here }" had already closed
    // inner.
    ASSERT_EQ(nodes[0].properties.size(), 1u);
    EXPECT_EQ(nodes[0].properties[0].key, "pos");
    // The brace that closed the element stays part of the value.
    EXPECT_EQ(nodes[1].properties[0].values, std::vector<std::string>{"closes here }"});
    // Each node's index equals its position in the returned vector.
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i].index, int(i));
    EXPECT_TRUE(Errors().empty());
}

// Each line is placed alone in a text element. The key is what stands left of the first colon.
// Only the exact lowercase key "text" keeps the rest as one value; every other key is split at
// commas and its pieces are trimmed. A trailing comma adds no piece, but an empty piece between
// commas is kept. A blank after "text:" becomes one empty value, while after "scale:" it gives
// none.
TEST_F(UiMarkupTest, LineRulesSplitValues) {
    struct Case {
        const char* line;
        std::string key;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"text: a, b,c", "text", {"a, b,c"}},       // "text" keeps its commas
        {"Text: a, b,c", "Text", {"a", "b", "c"}},  // any other spelling is split
        {"pos: 1 ,2,", "pos", {"1", "2"}},          // no piece after a final comma
        {"pos: 1,,2", "pos", {"1", "", "2"}},
        {"text:", "text", {}},                      // a final colon yields no piece
        {"text: ", "text", {""}},                   // a blank after it is one empty value
        {"scale: ", "scale", {}},
        {"anchor", "anchor", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The property line must neither open nor close an element, leaving exactly one node with
        // one property.
        const std::vector<UI::Node> nodes = UI::Parse(std::string("[text: t]{\n") + c.line + "\n}");
        ASSERT_EQ(nodes.size(), 1u);
        ASSERT_EQ(nodes[0].properties.size(), 1u);
        EXPECT_EQ(nodes[0].properties[0].key, c.key);
        EXPECT_EQ(nodes[0].properties[0].values, c.values);
    }
    EXPECT_TRUE(Errors().empty());
}

// In "}: 2, 3" the brace closes p, and the values after the colon are appended to the last
// property read. Here they extend pos from {"1"} to {"1", "2", "3"}.
TEST_F(UiMarkupTest, BraceOnlyKeysAddValuesToTheLastProperty) {
    std::vector<UI::Node> nodes = UI::Parse("[panel: p]{\npos: 1\n}: 2, 3\n");
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].properties[0].values, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(Errors().empty());

    // With no property to take them the values are dropped, logged, and parsing goes on.
    nodes = UI::Parse("[panel: p]{\n{: 2, 3\npos: 4, 5\n}");
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0].properties.size(), 1u);
    EXPECT_EQ(nodes[0].properties[0].values, (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "UI Parse Failure at line (1): values with no property to hold them are ignored."});
}

/// The settings of a single element of `kind` with `body` as its property lines.
std::optional<UI::ElementSettings> Read(const std::string& kind, const std::string& body) {
    // Wraps the body in one element named e. Returns nullopt when parsing fails, and otherwise
    // whatever ReadElement returns, which may itself be nullopt.
    const std::vector<UI::Node> nodes = UI::Parse("[" + kind + ": e]{\n" + body + "\n}");
    EXPECT_EQ(nodes.size(), 1u);
    return nodes.empty() ? std::nullopt : UI::ReadElement(nodes[0]);
}

// A text element with no properties takes these values. By the alignment mapping tested below,
// hAlign 0 is left and vAlign 2 is top.
TEST_F(UiMarkupTest, DefaultsWithoutProperties) {
    const std::optional<UI::ElementSettings> s = Read("text", "");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, "Text");
    EXPECT_EQ(s->hAlign, 0);
    EXPECT_EQ(s->vAlign, 2);
    EXPECT_EQ(s->anchor, UI::Anchor::None);
    EXPECT_EQ(s->scaleMode, UI::ScaleMode::Fixed);
    EXPECT_FALSE(s->localPosition);
    EXPECT_FLOAT_EQ(s->scale.x, 1.0f);
}

// pos and lpos write one shared position, and scale and lscale one shared scale. The later line
// wins and sets the local flag to match. Missing components are zero (lpos "4, 5" leaves z at 0),
// and extra values such as the third of lscale are ignored.
TEST_F(UiMarkupTest, LastOfPositionAndScaleWins) {
    std::optional<UI::ElementSettings> s = Read("panel", "pos: 1, 2, 3\nlpos: 4, 5\nscale: 6, 7\nlscale: 8, 9, 10");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->localPosition);
    EXPECT_FLOAT_EQ(s->position.x, 4.0f);
    EXPECT_FLOAT_EQ(s->position.z, 0.0f);
    EXPECT_TRUE(s->localScale);
    EXPECT_FLOAT_EQ(s->scale.y, 9.0f);
    // With the order reversed, the absolute forms win. Key matching ignores case here ("POS"), and
    // origin is read as two floats.
    s = Read("panel", "lpos: 4, 5\nPOS: 1, 2, 3\nlscale: 8, 9\nscale: 6, 7\norigin: -0.5, 0.5");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->localPosition);
    EXPECT_FLOAT_EQ(s->position.z, 3.0f);
    EXPECT_FALSE(s->localScale);
    EXPECT_FLOAT_EQ(s->scale.x, 6.0f);
    EXPECT_FLOAT_EQ(s->origin.x, -0.5f);
}

// Anchor names are matched ignoring case and the characters '-', '_' and '.', so "middle_Le.ft" is
// MiddleLeft. An unknown name falls back to Middle and logs one error quoting it. Filter names
// follow the same normalising: "Point" and "near-est" give 0, "LINEAR" gives 1, and an unknown
// "cubic" gives 1 with one error.
TEST_F(UiMarkupTest, AnchorsAndFiltersAreNormalised) {
    struct Case {
        const char* value;
        UI::Anchor anchor;
        bool logged;
    };
    const Case cases[] = {
        {"topleft", UI::Anchor::TopLeft, false},
        {"Bottom-Right", UI::Anchor::BottomRight, false},
        {"middle_Le.ft", UI::Anchor::MiddleLeft, false},
        {"TOP_MIDDLE", UI::Anchor::TopMiddle, false},
        {"centre", UI::Anchor::Middle, true},  // unrecognised: middle, logged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ResetLogForTests();
        const std::optional<UI::ElementSettings> s = Read("panel", std::string("anchor: ") + c.value);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->anchor, c.anchor);
        EXPECT_EQ(Errors().size(), c.logged ? 1u : 0u);
        if (c.logged) { EXPECT_EQ(Errors()[0], std::string("UI Parse Failure: invalid value for anchor '") + c.value + "'."); }
    }
    struct Filter {
        const char* value;
        uint8_t filter;
        bool logged;
    };
    for (const Filter& f : {Filter{"Point", 0, false}, Filter{"near-est", 0, false}, Filter{"LINEAR", 1, false},
                            Filter{"cubic", 1, true}}) {
        SCOPED_TRACE(f.value);
        ResetLogForTests();
        const std::optional<UI::ElementSettings> s = Read("panel", std::string("imagefilter: ") + f.value);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->filter, f.filter);
        EXPECT_EQ(Errors().size(), f.logged ? 1u : 0u);
    }
}

// scalemode takes two words, x first and y second: "stretch, fixed" stretches only x. Unlike
// anchors, the words are compared case-sensitively ("Fixed" gives None). A pair that is not
// recognised gives None without logging.
TEST_F(UiMarkupTest, ScaleModePairs) {
    struct Case {
        const char* values;
        UI::ScaleMode mode;
    };
    const Case cases[] = {
        {"fixed, fixed", UI::ScaleMode::Fixed},      {"fixed, stretch", UI::ScaleMode::StretchY},
        {"stretch, fixed", UI::ScaleMode::StretchX}, {"stretch, stretch", UI::ScaleMode::StretchXY},
        {"Fixed, fixed", UI::ScaleMode::None},       {"fixed, wide", UI::ScaleMode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        const std::optional<UI::ElementSettings> s = Read("panel", std::string("scalemode: ") + c.values);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->scaleMode, c.mode);
    }
    EXPECT_TRUE(Errors().empty());
}

// Horizontal names give left 0, middle 1, right 2, and vertical names give bottom 0, centre 1, top
// 2. Single letters and any case are accepted, and spaces are dropped ("mid dle"). A name from the
// other axis makes ReadElement return nullopt.
TEST_F(UiMarkupTest, AlignmentsAndKindSpecificKeys) {
    struct Case {
        const char* body;
        int hAlign;  // -1: the element is dropped
        int vAlign;
    };
    const Case cases[] = {
        {"halign: Right\nvalign: B", 2, 0},
        {"halign: mid dle\nvalign: c", 1, 1},
        {"halign: l\nvalign: TOP", 0, 2},
        {"halign: top", -1, 0},   // a vertical name is no horizontal alignment
        {"valign: left", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::optional<UI::ElementSettings> s = Read("text", c.body);
        // A case's hAlign of -1 stands for an element that is expected to be dropped.
        ASSERT_EQ(bool(s), c.hAlign >= 0);
        if (!s) continue;
        EXPECT_EQ(s->hAlign, c.hAlign);
        EXPECT_EQ(s->vAlign, c.vAlign);
    }
    EXPECT_TRUE(Errors().empty());  // a bad alignment drops the element silently

    // Keys of the other kind are ignored, even without values.
    std::optional<UI::ElementSettings> s = Read("panel", "halign: nowhere\ntext\nimage: ui/a.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->image, "ui/a.png");
    EXPECT_EQ(s->text, "Text");
    s = Read("text", "image\nimagefilter: cubic\ntext: a, b");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->image, "");
    EXPECT_EQ(s->text, "a, b");
    EXPECT_TRUE(Errors().empty());
}

// A property with too few values makes ReadElement return nullopt and log one error. The error
// gives the key in lowercase ("POS" becomes 'pos') with the given and needed counts: pos and
// scalemode need 2, text and anchor need 1. Reading stops there, so "pos: x" after the bare anchor
// logs no float error.
TEST_F(UiMarkupTest, MissingValuesDropOneElement) {
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"POS: 1", "UI Parse Failure at value 'pos' not enough params. 1 given, 2 needed."},
        {"text:", "UI Parse Failure at value 'text' not enough params. 0 given, 1 needed."},
        {"scalemode: fixed", "UI Parse Failure at value 'scalemode' not enough params. 1 given, 2 needed."},
        {"anchor\npos: x", "UI Parse Failure at value 'anchor' not enough params. 0 given, 1 needed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ResetLogForTests();
        EXPECT_FALSE(Read("text", c.body));
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error});  // later properties are not read
    }
    // Its siblings still read.
    ResetLogForTests();
    // Parsing still returns both nodes, and only the element whose own pos is short fails to read.
    const std::vector<UI::Node> nodes = UI::Parse("[text: a]{\npos: 1\n}\n[text: b]{\npos: 1, 2\n}");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_FALSE(UI::ReadElement(nodes[0]));
    EXPECT_TRUE(UI::ReadElement(nodes[1]));
}

// ParseFloat reads the leading number and ignores whatever follows, so "-2e1px" gives -20 and "3
// 4" gives 3. No leading number ("x1") or a value beyond float range ("1e99") returns 0 and logs
// one error quoting the text.
TEST_F(UiMarkupTest, FloatsReadTheirLeadingNumber) {
    struct Case {
        const char* text;
        float value;
        bool logged;
    };
    const Case cases[] = {
        {"1.5", 1.5f, false}, {"-2e1px", -20.0f, false}, {"3 4", 3.0f, false},
        {"x1", 0.0f, true},   {"", 0.0f, true},          {"1e99", 0.0f, true},  // out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ResetLogForTests();
        EXPECT_FLOAT_EQ(UI::ParseFloat(c.text), c.value);
        EXPECT_EQ(Errors().size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(Errors()[0], std::string("UI Parse Failure: failed to parse string to float '") + c.text + "'.");
        }
    }
}

}  // namespace
}  // namespace orv
