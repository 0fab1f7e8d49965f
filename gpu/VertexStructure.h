#pragma once
// How one vertex is laid out in a raw vertex array: attribute codes in vertex order (attribute i
// feeds shader input location i) and a declared stride. Offsets are derived from the codes.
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
    POSITION_0 = 8,
    UV_0 = 18,
    NORMAL_0 = 28,
    COLOR_0 = 38,
    IVEC4_0 = 48,
    IVEC4_1 = 49,
    VEC4_0 = 50,
};

struct VertexStructure {
    /// `codes` in order; `_null` entries after the first are skipped, the first is always kept.
    VertexStructure(uint16_t stride, std::initializer_list<uint8_t> codes);

    /// Bytes of one attribute of `code`; 0 for `_null`, and 0 with "UNSUPPORTED VERTEX
    /// STRUCTURE ATTRIBUTE" on standard output for codes above 50.
    static uint32_t AttributeSize(uint8_t code);
    /// Index of the first attribute with `code`, -1 when absent.
    int32_t IndexOf(uint8_t code) const;
    uint16_t Stride() const { return stride; }
    bool operator==(const VertexStructure& other) const = default;

    std::vector<uint8_t> codes;
    uint16_t stride = 0;  ///< bytes per vertex as declared; never derived from the codes
};

}  // namespace orv
