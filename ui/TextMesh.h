#pragma once
// Text layout without meshes or devices: colour tags parsed out of a string, and the quads of
// its visible characters laid out in aligned lines. FontRenderer::BuildTextMesh hands the
// arrays to a mesh.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Color.h"
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace orv {

class Font;

/// The 40-byte text vertex: position (z always 0), atlas coordinates, atlas channel, linear colour.
struct TextVertex {
    Vector3 position;
    Vector2 uv;
    int32_t channel = 0;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};
static_assert(sizeof(TextVertex) == 40, "the text vertex layout is 40 bytes");

/// From `position` (an index into the tag-free text) on, characters take `color` (linear).
struct ColorChange {
    uint32_t position = 0;
    Color color;
};

/// A text with its colour tags cut out and the colour changes they made, in order of position,
/// the first being {0, white}.
struct TaggedText {
    std::string text;
    std::vector<ColorChange> changes;
};

/// Cuts the colour tags "<c(r, g, b)>" and "<c(r, g, b, a)>" out of `text` and records their
/// colours (sRGB components turned linear). Blanks and tabs inside a tag are skipped; a tag
/// with another name, a capital C, 2 or 5 components, or other text between ')' and '>' stays
/// as written; a complete tag whose numbers do not read is cut out without changing the colour;
/// a tag that never closes (the text ends, or '<' or '>' comes before its ')') stays visible
/// but still colours from its '<' on, opaque, when its first three numbers read.
TaggedText ParseColorTags(std::string_view text);

/// The quads of a text, as arrays a mesh takes over (new[]).
struct TextLayout {
    std::unique_ptr<uint8_t[]> vertices;  ///< vertexCount TextVertex records
    uint32_t vertexCount = 0;             ///< 0 when the text has nothing to draw
    std::unique_ptr<uint32_t[]> indices;  ///< two triangles per quad
    uint32_t indexCount = 0;
};

/// Lays `text` out in `font`: one quad per character other than line feed, carriage return and
/// blank (tabs reserve a quad that stays degenerate at the end), lines `size` high, scaled by
/// size / lineHeight. Horizontal 0 left, 1 centre, 2 right (others left); vertical 0 bottom,
/// 1 centre, 2 top (others top), around the object's origin. Colour tags are parsed when
/// `colorTags`, else every vertex is white. Unknown codes get zero glyphs, added to the font.
TextLayout LayoutText(std::string_view text, Font& font, float size, bool colorTags, uint8_t horizontal,
                      uint8_t vertical);

}  // namespace orv
