#pragma once
// How one vertex is laid out in a raw vertex array: attribute codes in vertex order (attribute i
// feeds shader input location i) and a declared stride. Offsets are derived from the codes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orv {

/// Attribute codes. Channelled kinds take ten consecutive codes (channel = code - first code).
enum VertexAttribute : uint8_t {
    INT = 0,
    UINT = 1,
    FLOAT = 2,
    DOUBLE = 3,
    _null = 4,  ///< no attribute: the filler of the constructor
    VEC2 = 5,
    VEC3 = 6,
    VEC4 = 7,
    // position channels 0-9, 3 floats each
    POSITION_0 = 8, POSITION_1 = 9, POSITION_2 = 10, POSITION_3 = 11, POSITION_4 = 12,
    POSITION_5 = 13, POSITION_6 = 14, POSITION_7 = 15, POSITION_8 = 16, POSITION_9 = 17,
    // texture coordinate channels 0-9, 2 floats each
    UV_0 = 18, UV_1 = 19, UV_2 = 20, UV_3 = 21, UV_4 = 22,
    UV_5 = 23, UV_6 = 24, UV_7 = 25, UV_8 = 26, UV_9 = 27,
    // normal channels 0-9, 3 floats each
    NORMAL_0 = 28, NORMAL_1 = 29, NORMAL_2 = 30, NORMAL_3 = 31, NORMAL_4 = 32,
    NORMAL_5 = 33, NORMAL_6 = 34, NORMAL_7 = 35, NORMAL_8 = 36, NORMAL_9 = 37,
    // colour channels 0-9, 4 floats each (r, g, b, a)
    COLOR_0 = 38, COLOR_1 = 39, COLOR_2 = 40, COLOR_3 = 41, COLOR_4 = 42,
    COLOR_5 = 43, COLOR_6 = 44, COLOR_7 = 45, COLOR_8 = 46, COLOR_9 = 47,
    IVEC4_0 = 48,
    IVEC4_1 = 49,
    VEC4_0 = 50,
};

/// A vertex layout. Plain data: copies are independent (a holder never shares its own object).
///
///     VertexStructure text(40, {POSITION_0, UV_0, INT, COLOR_0});
///     text.OffsetOf(INT);  // 20: the sizes of POSITION_0 and UV_0
struct VertexStructure {
    /// `codes` in order; `_null` entries after the first are skipped, the first is always kept
    /// (an empty list keeps one `_null`: the omitted first code). `stride` is stored as given,
    /// never checked against the codes.
    VertexStructure(uint16_t stride, std::initializer_list<uint8_t> codes);

    /// Bytes of one attribute of `code`; 0 for `_null`, and 0 with "UNSUPPORTED VERTEX
    /// STRUCTURE ATTRIBUTE" on standard output for codes above 50.
    static uint32_t AttributeSize(uint8_t code);
    /// Index of the first attribute with `code`, -1 when absent.
    int32_t IndexOf(uint8_t code) const;
    /// Byte offset of attribute `index` inside a vertex: the sizes of the attributes before it.
    uint32_t AttributeOffset(size_t index) const;
    /// Byte offset of the first attribute with `code`, -1 when absent.
    int32_t OffsetOf(uint8_t code) const;
    /// Sum of the sizes of all attributes: the packed vertex size, which may differ from Stride.
    uint32_t SizeOfAttributes() const;
    /// The declared bytes per vertex.
    uint16_t Stride() const { return stride; }
    /// Same codes in the same order and the same stride.
    bool operator==(const VertexStructure& other) const = default;

    std::vector<uint8_t> codes;
    uint16_t stride = 0;  ///< bytes per vertex as declared; never derived from the codes
};

/// The default layout (stride 32: POSITION_0, NORMAL_0, UV_0), one object for the whole
/// program. It doubles as the marker of that layout: a holder whose structure pointer is this
/// object has the default layout and never frees it, and a null structure pointer means it.
extern VertexStructure* const defaultVertexStructure;
/// The predefined 64-byte layout: POSITION_0, NORMAL_0, UV_0, IVEC4_1 (four ints), VEC4_0
/// (four floats), stride 64.
extern const VertexStructure wideVertexStructure;

/// `structure`, or the default layout for null.
inline const VertexStructure& StructureOrDefault(const VertexStructure* structure) {
    return structure ? *structure : *defaultVertexStructure;
}

}  // namespace orv
