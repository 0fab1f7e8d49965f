#include "gpu/VertexStructure.h"

#include <cstdio>

namespace orv {

namespace {
// Built before main (first in this file, so before anything below reads it); the pointer is a
// constant, so holders compare against it from the first instruction on.
VertexStructure defaultLayout(32, {POSITION_0, NORMAL_0, UV_0});
}  // namespace

VertexStructure* const defaultVertexStructure = &defaultLayout;
const VertexStructure wideVertexStructure(64, {POSITION_0, NORMAL_0, UV_0, IVEC4_1, VEC4_0});

VertexStructure::VertexStructure(uint16_t stride, std::initializer_list<uint8_t> list) : stride(stride) {
    for (uint8_t code : list)
        if (codes.empty() || code != _null) codes.push_back(code);
    // The first code is always stored; when none is given it is the filler.
    if (codes.empty()) codes.push_back(_null);
}

uint32_t VertexStructure::AttributeSize(uint8_t code) {
    if (code <= FLOAT) return 4;
    if (code == DOUBLE || code == VEC2) return 8;
    if (code == _null) return 0;
    if (code == VEC3) return 12;
    if (code == VEC4) return 16;
    if (code <= POSITION_9) return 12;
    if (code <= UV_9) return 8;
    if (code <= NORMAL_9) return 12;
    if (code <= VEC4_0) return 16;  // COLOR_0..9, IVEC4_0/1, VEC4_0
    std::fputs("UNSUPPORTED VERTEX STRUCTURE ATTRIBUTE\n", stdout);
    return 0;
}

int32_t VertexStructure::IndexOf(uint8_t code) const {
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int32_t>(i);
    return -1;
}

uint32_t VertexStructure::AttributeOffset(size_t index) const {
    uint32_t offset = 0;
    for (size_t i = 0; i < index && i < codes.size(); ++i) offset += AttributeSize(codes[i]);
    return offset;
}

int32_t VertexStructure::OffsetOf(uint8_t code) const {
    const int32_t index = IndexOf(code);
    return index < 0 ? -1 : static_cast<int32_t>(AttributeOffset(static_cast<size_t>(index)));
}

uint32_t VertexStructure::SizeOfAttributes() const { return AttributeOffset(codes.size()); }

}  // namespace orv
