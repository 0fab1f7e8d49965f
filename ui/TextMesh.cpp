/*
 * ParseColorTags classifies every '<' with ParseTagAt, records colour changes at their positions
 * in the tag-free text, then cuts the complete tags out. LayoutText counts the characters that get
 * quads and allocates default vertices. It then walks the lines, placing each visible character's
 * quad at a pen position scaled by size / lineHeight and shifted for alignment, coloured by the
 * last change at or before it. Indices come last, two triangles per quad.
 */
#include "ui/TextMesh.h"

#include <algorithm>
#include <new>
#include <sstream>

#include "core/Split.h"
#include "ui/Font.h"

namespace orv {

namespace {

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr int kMaxComponents = 4;

// ---- Colour tags ---------------------------------------------------------------------------

/// What one '<' turned out to start.
struct TagAttempt {
    enum Outcome { NotATag, Invalid, Unclosed, Complete } outcome = NotATag;
    std::string components[kMaxComponents];
    int count = 0;   ///< components begun
    size_t end = 0;  ///< index of the closing '>' of a complete tag
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// Parses the tag whose '<' is at `open`.
TagAttempt ParseTagAt(std::string_view text, size_t open) {
    TagAttempt tag;
    size_t i = open + 1;
    const size_t nameStart = i;
    for (;; ++i) {
        // A '<', '>' or the end of the text before any '(' means this '<' starts no tag, as in "a
        // < b".
        if (i >= text.size() || text[i] == '>' || text[i] == '<') return tag;
        if (text[i] == '(') break;
    }
    if (text.substr(nameStart, i - nameStart) != "c") return tag;
    tag.count = 1;
    for (++i;; ++i) {
        if (i >= text.size()) {
            tag.outcome = TagAttempt::Unclosed;
            return tag;
        }
        const char c = text[i];
        if (IsBlank(c)) continue;
        if (c == ',') {
            // A fifth component makes the tag Invalid, as in "<c(1,1,1,1,1)>".
            if (tag.count == kMaxComponents) {
                tag.outcome = TagAttempt::Invalid;
                return tag;
            }
            ++tag.count;
            continue;
        }
        if (c == ')') break;
        // The '<' or '>' is kept in the component, so "0>" can still read as 0 for an unclosed
        // tag.
        tag.components[tag.count - 1] += c;
        if (c == '<' || c == '>') {
            tag.outcome = TagAttempt::Unclosed;
            return tag;
        }
    }
    if (tag.count < 3) {
        tag.outcome = TagAttempt::Invalid;
        return tag;
    }
    for (++i; i < text.size() && IsBlank(text[i]); ++i) {
    }
    if (i >= text.size()) {
        tag.outcome = TagAttempt::Unclosed;
    } else if (text[i] == '>') {
        tag.outcome = TagAttempt::Complete;
        tag.end = i;
    } else {
        tag.outcome = TagAttempt::Invalid;
    }
    return tag;
}

/// A component as stream extraction reads it: a leading number is enough ("0>" is 0).
bool ReadComponent(const std::string& text, float& value) {
    std::istringstream in(text);
    in >> value;
    // Succeeds on any leading number, so "0.5abc" gives 0.5; fails for an empty component or one
    // like "x".
    return !in.fail();
}

/// The tag's colour from its first `count` components (alpha 1 unless a fourth is read).
bool ReadColor(const TagAttempt& tag, int count, Color& color) {
    float values[kMaxComponents] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < count; ++k)
        if (!ReadComponent(tag.components[k], values[k])) return false;
    color = Color(values[0], values[1], values[2], values[3]).ToLinear();
    return true;
}

// ---- Layout --------------------------------------------------------------------------------

bool IsUnquaddedWhitespace(char c) { return c == '\n' || c == '\r' || c == ' '; }
// A tab advances like a space but is not in IsUnquaddedWhitespace, so its reserved quad is counted
// yet never filled.
bool AdvancesLikeSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/// A code as the font keys it: bytes above 127 are negative.
int16_t GlyphCode(char c) { return int16_t(static_cast<signed char>(c)); }

/// Width of a line in font units, for centring and right alignment.
float LineWidth(std::string_view line, Font& font) {
    float width = 0.0f;
    // Sums each character's width plus letterSpacing, with spaceWidth for ' '; the result is in
    // font units and is scaled later with the pen.
    for (char c : line) width += (c == ' ' ? font.spaceWidth : font.GetGlyph(GlyphCode(c)).size.x) + font.letterSpacing;
    return width;
}

float HorizontalShift(std::string_view line, Font& font, uint8_t horizontal) {
    // Centring moves the line left by half its width, right alignment by all of it; the shift is
    // added to the pen before scaling.
    if (horizontal == 1) return -0.5f * LineWidth(line, font);
    if (horizontal == 2) return -LineWidth(line, font);
    return 0.0f;
}

float VerticalAnchor(size_t lineCount, float size, uint8_t vertical) {
    // Subtracted from every y. With 2 lines of size 1, bottom gives 0.5 - 2 = -1.5, centre gives 1
    // and top 0.5.
    if (vertical == 0) return 0.5f - float(lineCount) * size;
    if (vertical == 1) return float(lineCount) * size * 0.5f;
    return 0.5f;
}

}  // namespace

TaggedText ParseColorTags(std::string_view text) {
    TaggedText tagged;
    tagged.changes.push_back({0, kWhite});
    std::vector<std::pair<size_t, size_t>> cut;  // [first, last] character of each complete tag
    size_t covered = 0;                           // characters of complete tags so far
    // The search restarts just after each '<', so a '<' inside an unclosed tag is examined as a
    // tag of its own.
    for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
        const TagAttempt tag = ParseTagAt(text, open);
        // Index in the tag-free text: in "<c(1,0,0)>ab<c(0,1,0)>c" the first tag covers 10
        // characters, so the second '<' at 12 maps to 2, the final 'c'.
        const uint32_t position = uint32_t(open - covered);
        Color color;
        if (tag.outcome == TagAttempt::Complete) {
            cut.emplace_back(open, tag.end);
            covered += tag.end - open + 1;
            if (ReadColor(tag, tag.count, color)) tagged.changes.push_back({position, color});
        } else if (tag.outcome == TagAttempt::Unclosed && ReadColor(tag, 3, color)) {
            tagged.changes.push_back({position, color});
        }
    }
    tagged.text.reserve(text.size() - covered);
    size_t from = 0;
    // A complete tag contains no other '<', so the cuts are ascending and never overlap.
    for (const auto& [first, last] : cut) {
        tagged.text.append(text.substr(from, first - from));
        from = last + 1;
    }
    tagged.text.append(text.substr(from));
    return tagged;
}

TextLayout LayoutText(std::string_view source, Font& font, float size, bool colorTags, uint8_t horizontal,
                      uint8_t vertical) {
    TaggedText tagged = colorTags ? ParseColorTags(source) : TaggedText{std::string(source), {{0, kWhite}}};
    const std::string& text = tagged.text;
    const auto quads = uint32_t(std::count_if(text.begin(), text.end(), [](char c) { return !IsUnquaddedWhitespace(c); }));
    TextLayout layout;
    if (quads == 0) return layout;

    layout.vertexCount = quads * 4;
    layout.vertices.reset(new uint8_t[size_t(layout.vertexCount) * sizeof(TextVertex)]);
    auto* vertices = reinterpret_cast<TextVertex*>(layout.vertices.get());
    // Placement-new gives every vertex TextVertex's defaults (channel 0, white) inside the raw
    // byte array the mesh takes over.
    for (uint32_t v = 0; v < layout.vertexCount; ++v) new (vertices + v) TextVertex();

    const std::vector<std::string_view> lines = SplitToViews(text, '\n', false);
    // For example, size 1 with lineHeight 0.2 gives scale 5; pen, glyph sizes and baseY stay in
    // font units until multiplied by it.
    const float scale = size / font.lineHeight;
    const float anchor = VerticalAnchor(lines.size(), size, vertical);
    const std::vector<ColorChange>& changes = tagged.changes;
    size_t change = 0;     // the colour in force: the last change at or before the character
    size_t lineStart = 0;  // index of the line's first character in `text`
    uint32_t quadsUsed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const float shift = line.empty() ? 0.0f : HorizontalShift(line, font, horizontal);
        const float baseY = -font.lineHeight * float(i);
        float penX = 0.0f;
        uint32_t skipped = 0;
        for (size_t k = 0; k < line.size(); ++k) {
            const size_t j = lineStart + k;
            while (change + 1 < changes.size() && changes[change + 1].position <= j) ++change;
            const FontGlyph glyph = font.GetGlyph(GlyphCode(line[k]));
            if (AdvancesLikeSpace(line[k])) {
                penX += font.spaceWidth;
                ++skipped;
                continue;
            }
            const float x0 = (penX + shift + glyph.offset.x) * scale;
            const float x1 = (penX + shift + glyph.offset.x + glyph.size.x) * scale;
            const float yTop = (glyph.size.y + glyph.offset.y + baseY) * scale - anchor;
            const float yBottom = (glyph.offset.y + baseY) * scale - anchor;
            // The character's slot among drawn ones: in the line "a b" the 'b' is k 2 with one
            // skipped, so it fills quad quadsUsed + 1.
            TextVertex* quad = vertices + size_t(quadsUsed + k - skipped) * 4;
            const Vector3 corners[4] = {{x0, yTop, 0.0f}, {x1, yTop, 0.0f}, {x0, yBottom, 0.0f}, {x1, yBottom, 0.0f}};
            // Corners go top-left, top-right, bottom-left, bottom-right, matching the glyph's uv
            // order.
            for (int c = 0; c < 4; ++c) quad[c] = {corners[c], glyph.uv[c], int32_t(glyph.channel), changes[change].color};
            penX += glyph.size.x + font.letterSpacing;
        }
        lineStart += line.size() + 1;  // the line feed
        quadsUsed += uint32_t(line.size()) - skipped;
    }

    layout.indexCount = quads * 6;
    layout.indices.reset(new uint32_t[layout.indexCount]);
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t b = q * 4;
        // With corners 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right, the triangles
        // are (2, 1, 0) and (3, 1, 2).
        const uint32_t quadIndices[6] = {b + 2, b + 1, b, b + 3, b + 1, b + 2};
        std::copy(quadIndices, quadIndices + 6, layout.indices.get() + size_t(q) * 6);
    }
    return layout;
}

}  // namespace orv
