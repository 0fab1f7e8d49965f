// Text meshes without a device: line and alignment spans, the quads reserved for blanks and
// tabs, the colour-tag grammar with its malformed forms, and the line splitter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Split.h"
#include "render/Mesh.h"
#include "ui/Font.h"
#include "ui/FontRenderer.h"
#include "ui/TextMesh.h"

namespace orv {
namespace {

constexpr float kLine = 0.1f;   // the test font's line height: every glyph is that tall
constexpr float kWidth = 0.05f; // and this wide

/// A font of every printable ASCII glyph, kLine tall and kWidth wide, at offset 0, with
/// texture coordinates that tell the glyphs apart; no atlas.
sptr<Font*> BoxFont() {
    sptr<Font*> font(new Font());
    for (int code = 33; code < 127; ++code) {
        FontGlyph glyph;
        glyph.size = {kWidth, kLine};
        const float u = float(code) / 128.0f;
        glyph.uv[0] = {u, 0.0f};
        glyph.uv[1] = {u + 0.005f, 0.0f};
        glyph.uv[2] = {u, 0.1f};
        glyph.uv[3] = {u + 0.005f, 0.1f};
        glyph.channel = uint8_t(code % 3);
        font->glyphs[int16_t(code)] = glyph;
    }
    font->lineHeight = kLine;
    return font;
}

/// The mesh's vertices as text vertices.
std::vector<TextVertex> Vertices(const Mesh& mesh) {
    const auto* first = reinterpret_cast<const TextVertex*>(mesh.vertices.Get());
    return {first, first + mesh.vertexCount};
}

sptr<Mesh*> Build(const std::string& text, uint8_t horizontal, uint8_t vertical, bool colorTags = true) {
    sptr<Mesh*> mesh;
    FontRenderer::BuildTextMesh(mesh, text, BoxFont(), 1.0f, colorTags, horizontal, vertical, 1.0f);
    return mesh;
}

/// Bottom and top of quad `q`.
std::pair<float, float> Span(const std::vector<TextVertex>& v, size_t q) {
    return {v[q * 4 + 2].position.y, v[q * 4].position.y};
}

TEST(TextMesh, LinesSpanTheirAlignment) {
    struct Case {
        const char* text;
        uint8_t vertical;
        std::vector<std::pair<float, float>> spans;  // per quad: bottom, top
    };
    const Case cases[] = {
        {"a", 2, {{-0.5f, 0.5f}}},
        {"a", 0, {{0.5f, 1.5f}}},
        {"a", 1, {{-0.5f, 0.5f}}},
        {"a", 9, {{-0.5f, 0.5f}}},  // anything else is top
        {"a\nb", 2, {{-0.5f, 0.5f}, {-1.5f, -0.5f}}},
        {"a\nb", 0, {{1.5f, 2.5f}, {0.5f, 1.5f}}},
        {"a\nb", 1, {{-1.0f, 0.0f}, {-2.0f, -1.0f}}},
        {"a\n", 0, {{0.5f, 1.5f}}},  // a trailing line feed adds no line
        {"a\n", 1, {{-0.5f, 0.5f}}},
        {"a\n\nb", 2, {{-0.5f, 0.5f}, {-2.5f, -1.5f}}},  // an empty line still advances
    };
    for (const Case& c : cases) {
        const std::vector<TextVertex> v = Vertices(*Build(c.text, 0, c.vertical));
        ASSERT_EQ(v.size(), c.spans.size() * 4) << c.text;
        for (size_t q = 0; q < c.spans.size(); ++q) {
            EXPECT_NEAR(Span(v, q).first, c.spans[q].first, 1e-5f) << c.text << " vertical " << int(c.vertical) << " quad " << q;
            EXPECT_NEAR(Span(v, q).second, c.spans[q].second, 1e-5f) << c.text << " vertical " << int(c.vertical) << " quad " << q;
        }
    }
}

TEST(TextMesh, HorizontalAlignmentShiftsByTheLineWidth) {
    const float scale = 1.0f / kLine;
    const float pair = 2 * (kWidth + 0.005f);                // "ab"
    const float spaced = pair + 0.04f + 0.005f;              // "a b": a blank counts spacing in the width
    struct Case {
        const char* text;
        uint8_t horizontal;
        float firstLeft, lastLeft;
    };
    const Case cases[] = {
        {"ab", 0, 0.0f, (kWidth + 0.005f) * scale},
        {"ab", 1, -0.5f * pair * scale, (-0.5f * pair + kWidth + 0.005f) * scale},
        {"ab", 2, -pair * scale, (-pair + kWidth + 0.005f) * scale},
        {"ab", 7, 0.0f, (kWidth + 0.005f) * scale},
        // ...but moves the pen by the space width alone.
        {"a b", 1, -0.5f * spaced * scale, (-0.5f * spaced + kWidth + 0.005f + 0.04f) * scale},
    };
    for (const Case& c : cases) {
        const std::vector<TextVertex> v = Vertices(*Build(c.text, c.horizontal, 2));
        ASSERT_EQ(v.size(), 8u) << c.text;
        EXPECT_NEAR(v[0].position.x, c.firstLeft, 1e-5f) << c.text << " horizontal " << int(c.horizontal);
        EXPECT_NEAR(v[4].position.x, c.lastLeft, 1e-5f) << c.text << " horizontal " << int(c.horizontal);
        EXPECT_NEAR(v[1].position.x - v[0].position.x, kWidth * scale, 1e-5f) << c.text;
    }
}

TEST(TextMesh, QuadsAreReservedForTabsButNotBlanksOrLineBreaks) {
    const sptr<Font*> font = BoxFont();
    struct Case {
        const char* text;
        uint32_t quads;
        uint32_t degenerate;  // reserved quads left at the end as default vertices
    };
    for (const Case& c : {Case{"a b", 2, 0}, Case{"a\tb", 3, 1}, Case{"a\r\nb", 2, 0}, Case{"\t\t", 2, 2}}) {
        const sptr<Mesh*> mesh = Build(c.text, 0, 2);
        ASSERT_EQ(mesh->vertexCount, c.quads * 4) << c.text;
        ASSERT_EQ(mesh->indexCount, c.quads * 6) << c.text;
        const std::vector<TextVertex> v = Vertices(*mesh);
        for (uint32_t q = c.quads - c.degenerate; q < c.quads; ++q)
            for (uint32_t k = 0; k < 4; ++k) {
                const TextVertex& vertex = v[q * 4 + k];
                EXPECT_EQ(vertex.position.x, 0.0f) << c.text;
                EXPECT_EQ(vertex.position.y, 0.0f) << c.text;
                EXPECT_EQ(vertex.color, Color(1, 1, 1, 1)) << c.text;
            }
        const uint32_t* indices = mesh->indices.Get();
        EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6), (std::vector<uint32_t>{2, 1, 0, 3, 1, 2})) << c.text;
        if (c.quads > 1) {
            EXPECT_EQ(indices[6], 6u) << c.text;
        }
    }
    // The second glyph of "a\tb" sits one glyph and one space to the right, in quad 1.
    const std::vector<TextVertex> v = Vertices(*Build("a\tb", 0, 2));
    EXPECT_NEAR(v[4].position.x, (kWidth + 0.005f + 0.04f) / kLine, 1e-5f);
    EXPECT_EQ(v[4].uv.x, float('b') / 128.0f);
    EXPECT_EQ(v[4].channel, int32_t('b' % 3));
}

TEST(TextMesh, TextWithNothingToDrawIsOneTransparentVertex) {
    for (const char* text : {"", " ", "  \n \n", "\n"}) {
        const sptr<Mesh*> mesh = Build(text, 0, 2);
        ASSERT_EQ(mesh->vertexCount, 1u) << '"' << text << '"';
        ASSERT_EQ(mesh->indexCount, 1u);
        EXPECT_EQ(mesh->indices.Get()[0], 0u);
        EXPECT_EQ(Vertices(*mesh)[0].color, Color(0, 0, 0, 0));
        EXPECT_EQ(mesh->stride, 40);
    }
    sptr<Mesh*> mesh;
    FontRenderer::BuildTextMesh(mesh, "", sptr<Font*>(), 1.0f, true, 0, 2, 1.0f);  // no font needed
    EXPECT_EQ(mesh->vertexCount, 1u);
}

TEST(TextMesh, UnknownBytesGetZeroGlyphsAndOnlyLetterSpacing) {
    const sptr<Font*> font = BoxFont();
    const size_t before = font->glyphs.size();
    sptr<Mesh*> mesh;
    FontRenderer::BuildTextMesh(mesh, "\xE9x", font, 1.0f, false, 0, 2, 1.0f);
    const std::vector<TextVertex> v = Vertices(*mesh);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].position.x, v[1].position.x) << "a zero-size quad";
    EXPECT_NEAR(v[4].position.x, 0.005f / kLine, 1e-5f);
    EXPECT_EQ(font->glyphs.size(), before + 1);
}

// ---- Colour tags ---------------------------------------------------------------------------------

/// Colours by letter: w white, r red, g green, h red at half alpha, s the sRGB-decoded mix below.
Color Named(char c) {
    switch (c) {
        case 'r': return {1, 0, 0, 1};
        case 'g': return {0, 1, 0, 1};
        case 'h': return {1, 0, 0, 0.5f};
        case 's': return Color(0.5f, 0.1f, -1.0f, 1.0f).ToLinear();
        default: return {1, 1, 1, 1};
    }
}

TEST(TextMesh, ColourTagsFollowTheGrammar) {
    struct Case {
        const char* text;
        bool tags;
        const char* shown;    // the text left once complete tags are cut out
        const char* colours;  // one letter per quad (per character other than a blank)
    };
    const Case cases[] = {
        {"<c(1, 0, 0)>red<c(0,1,0)>green", true, "redgreen", "rrrggggg"},
        {"<c(1, 0, 0, .5)>x", true, "x", "h"},
        {"<c( 0.5 , 1 e-1,\t-1 )  >x", true, "x", "s"},  // blanks skipped everywhere: "1 e-1" is 0.1
        {"a<c(0,1,0)><c(1,0,0)>b", true, "ab", "wr"},     // changes at one place: the last wins
        {"<c(1, 0)>x", true, "<c(1, 0)>x", "wwwwwwwww"},
        {"<c(1,0,0,1,1)>x", true, "<c(1,0,0,1,1)>x", "wwwwwwwwwwwwwww"},
        {"<c(1,0,0)x>y", true, "<c(1,0,0)x>y", "wwwwwwwwwwww"},
        {"<b(1,0,0)>x", true, "<b(1,0,0)>x", "wwwwwwwwwww"},
        {"<C(1,0,0)>x", true, "<C(1,0,0)>x", "wwwwwwwwwww"},
        {"<c(a,0,0)>x", true, "x", "w"},                   // cut out, but no colour
        {"<c(1,0,0>xy", true, "<c(1,0,0>xy", "rrrrrrrrrrr"},  // '>' before ')': visible, red from '<'
        {"x<c(0,1,0", true, "x<c(0,1,0", "wgggggggg"},      // never closed: visible, green from '<'
        {"<c(1,0,0)>x", false, "<c(1,0,0)>x", "wwwwwwwwwww"},
        {"<c(0,1,0)>a b<c(1,0,0)>", true, "a b", "gg"},
    };
    for (const Case& c : cases) {
        if (c.tags) {
            EXPECT_EQ(ParseColorTags(c.text).text, c.shown) << c.text;
        }
        const std::vector<TextVertex> v = Vertices(*Build(c.text, 0, 2, c.tags));
        const std::string colours = c.colours;
        ASSERT_EQ(v.size(), colours.size() * 4) << c.text;
        for (size_t q = 0; q < colours.size(); ++q)
            for (size_t k = 0; k < 4; ++k) {
                const Color got = v[q * 4 + k].color, want = Named(colours[q]);
                EXPECT_TRUE(got == want) << c.text << " quad " << q << ": (" << got.r << ", " << got.g << ", "
                                         << got.b << ", " << got.a << ")";
            }
    }
}

TEST(SplitToViews, PiecesBetweenSeparators) {
    using Pieces = std::vector<std::string_view>;
    struct Case {
        const char* text;
        bool dropEmpty;
        Pieces pieces;
    };
    const Case cases[] = {
        {"a\nb", false, {"a", "b"}},   {"a\n", false, {"a"}},          {"a\n\nb", false, {"a", "", "b"}},
        {"a\n\nb", true, {"a", "b"}},  {"", false, {""}},              {"", true, {}},
        {"\n", false, {""}},           {"\na", false, {"", "a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitToViews(c.text, '\n', c.dropEmpty), c.pieces) << '"' << c.text << "\" dropEmpty " << c.dropEmpty;
}

}  // namespace
}  // namespace orv
