/*
 * Stores the parsed tree as two flat vectors, nodes linked by index and properties grouped by
 * node, and serves every read from them. Parse resets the document, chooses the binary or ASCII
 * parser from the first bytes, and clears everything again on failure. The parsers build the tree
 * only through AddNode and by appending each node's properties right after it. Array values are
 * decoded only in DecodeArray, which parses ASCII text or converts binary data (inflated with
 * libdeflate when zlib-encoded) and checks every element against the output type.
 */
#include "resources/fbx/FbxDocument.h"

#include <libdeflate.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "resources/fbx/FbxParsers.h"

namespace orv::fbx {

namespace {

/// Bytes per element of a binary array type; 0 when `type` is not one.
size_t ArrayElementSize(char type) {
    // The byte sizes of the binary array codes; the 0 lets DecodeArray reject scalars and strings
    // with one test.
    switch (type) {
        case 'd': case 'l': return 8;
        case 'f': case 'i': return 4;
        case 'b': case 'c': return 1;
        default: return 0;
    }
}

template <class Out, class Stored>
bool ConvertElement(Stored value, Out& out) {
    if constexpr (std::is_integral_v<Out> && std::is_floating_point_v<Stored>) {
        return false;  // integer data (indices) stored as floats is not accepted
    } else if constexpr (std::is_integral_v<Out>) {
        // std::in_range compares across signedness exactly, so an int64 of 3000000000 is refused
        // for int32 instead of wrapping.
        if (!std::in_range<Out>(value)) return false;
        out = static_cast<Out>(value);
        return true;
    } else {
        // Conversion to a floating type always succeeds, rounding when needed.
        out = static_cast<Out>(value);
        return true;
    }
}

/// Converts `count` little-endian elements of type `Stored` at `bytes`.
template <class Stored, class Out>
bool ConvertElements(const uint8_t* bytes, uint32_t count, std::vector<Out>& out) {
    // Sized first so that both branches can write through `out.data()`.
    out.resize(count);
    if constexpr (std::is_same_v<Stored, Out>) {
        // Matching types are copied as one block; DecodeArray has already checked that `bytes`
        // holds count elements.
        std::memcpy(out.data(), bytes, size_t{count} * sizeof(Stored));
        return true;
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            Stored value;
            // memcpy per element, because the stored bytes need not be aligned for `Stored`.
            std::memcpy(&value, bytes + size_t{i} * sizeof(Stored), sizeof(Stored));
            if (!ConvertElement(value, out[i])) return false;
        }
        return true;
    }
}

template <class Out>
bool ConvertBinaryArray(char type, const uint8_t* bytes, uint32_t count, std::vector<Out>& out) {
    // Reached only with a type that ArrayElementSize accepted, so the default covers just 'b' and
    // 'c', both read as unsigned bytes.
    switch (type) {
        case 'd': return ConvertElements<double>(bytes, count, out);
        case 'f': return ConvertElements<float>(bytes, count, out);
        case 'l': return ConvertElements<int64_t>(bytes, count, out);
        case 'i': return ConvertElements<int32_t>(bytes, count, out);
        default: return ConvertElements<uint8_t>(bytes, count, out);  // 'b', 'c'
    }
}

bool IsValueSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// Parses the comma-separated numbers of an ASCII array; exactly `count` of them.
template <class Out>
bool ParseAsciiArray(std::string_view text, uint32_t count, std::vector<Out>& out) {
    out.clear();
    // Each number needs at least one character and a separator, so the reservation is capped near
    // half the text length. This keeps a huge claimed count from allocating: "1,2,3" with a count
    // of 1000000 reserves 3.
    out.reserve(std::min<size_t>(count, text.size() / 2 + 1));
    const char* p = text.data();
    const char* end = p + text.size();
    while (true) {
        while (p < end && IsValueSeparator(*p)) ++p;
        if (p == end) break;
        // Integer outputs parse as int64, so "1.5" leaves ".5", which the next from_chars refuses;
        // floating outputs parse as double.
        std::conditional_t<std::is_integral_v<Out>, int64_t, double> value;
        const auto [next, ec] = std::from_chars(p, end, value);
        // One value beyond `count` fails at once, before the rest of the text is read.
        if (ec != std::errc() || out.size() == count) return false;
        Out converted;
        if (!ConvertElement(value, converted)) return false;
        out.push_back(converted);
        p = next;
    }
    // Too few values fail here.
    return out.size() == count;
}

}  // namespace

void Document::Clear() {
    // One default node stays as the root, so Root() is valid even after a failed parse.
    nodes_.assign(1, Node{});
    properties_.clear();
    version_ = 0;
    binary_ = false;
}

bool Document::Parse(std::span<const uint8_t> data, std::string& error) {
    Clear();
    // At most as many bytes as the magic; a shorter file compares unequal and goes to the ASCII
    // parser.
    const std::string_view head(reinterpret_cast<const char*>(data.data()), std::min(data.size(), kBinaryMagic.size()));
    // The byte after 0x1A tells the byte order: 0 little-endian, anything else big-endian.
    const bool binary = head.size() == kBinaryMagic.size() && head.substr(0, 21) == kBinaryMagic.substr(0, 21) &&
                        head[21] == kBinaryMagic[21];
    binary_ = binary;
    if (binary && head[22] != 0) {
        error = "big-endian files are not supported";
    } else if (binary ? ParseBinary(*this, data, error)
                      : ParseAscii(*this, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error)) {
        return true;
    }
    // Every failure, including the big-endian refusal, drops the partial tree and resets the
    // binary flag.
    Clear();
    return false;
}

// The node's first property is the current end of the property list, so every property appended
// before the next AddNode belongs to it. `lastChild` is the caller's cursor: when it is negative
// the node becomes `parent`'s first child, otherwise the previous sibling's next, and it is then
// advanced to the new node.
int32_t Document::AddNode(int32_t parent, int32_t& lastChild, std::string_view name) {
    const auto index = static_cast<int32_t>(nodes_.size());
    Node& node = nodes_.emplace_back();
    node.name = name;
    node.firstProperty = static_cast<uint32_t>(properties_.size());
    if (lastChild < 0) nodes_[parent].firstChild = index;
    else nodes_[lastChild].nextSibling = index;
    lastChild = index;
    return index;
}

const Node* Document::Child(const Node& parent, std::string_view name) const {
    // A linear walk of the sibling chain; with repeated names, the first in file order wins.
    for (int32_t i = parent.firstChild; i >= 0; i = nodes_[i].nextSibling)
        if (nodes_[i].name == name) return &nodes_[i];
    return nullptr;
}

const Property* Document::GetProperty(const Node& node, uint32_t index) const {
    // A node's properties are contiguous from firstProperty, so only propertyCount bounds the
    // index.
    return index < node.propertyCount ? &properties_[node.firstProperty + index] : nullptr;
}

std::string_view Document::GetString(const Node& node, uint32_t index) const {
    const Property* property = GetProperty(node, index);
    // Numbers and binary 'R' data give an empty view, as does a missing property.
    if (!property || (property->type != 'S' && property->type != 'n')) return {};
    return property->bytes;
}

int64_t Document::GetInteger(const Node& node, uint32_t index, int64_t fallback) const {
    const Property* property = GetProperty(node, index);
    if (!property) return fallback;
    const auto* bytes = reinterpret_cast<const uint8_t*>(property->bytes.data());
    // PayloadSize sized each binary scalar, so every read has its bytes; 'C' is sign-extended
    // through int8_t. An ASCII token must be wholly an integer: "7400" reads 7400, while "7.4" or
    // "12abc" give the fallback.
    switch (property->type) {
        case 'C': return static_cast<int8_t>(bytes[0]);
        case 'Y': { int16_t v; std::memcpy(&v, bytes, 2); return v; }
        case 'I': { int32_t v; std::memcpy(&v, bytes, 4); return v; }
        case 'L': { int64_t v; std::memcpy(&v, bytes, 8); return v; }
        case 'n': {
            int64_t v;
            const char* end = property->bytes.data() + property->bytes.size();
            const auto [next, ec] = std::from_chars(property->bytes.data(), end, v);
            return ec == std::errc() && next == end ? v : fallback;
        }
        default: return fallback;
    }
}

template <class Out>
bool Document::DecodeArray(const Node& node, std::vector<Out>& out, std::string& error) const {
    const Property* property = GetProperty(node, 0);
    const std::string name(node.name);
    // The ASCII parser left the array as text, and it is parsed here against its declared count.
    if (property && property->type == 'a') {
        if (ParseAsciiArray(property->bytes, property->count, out)) return true;
        error = "the array '" + name + "' does not hold " + std::to_string(property->count) + " numbers";
        return false;
    }
    const size_t elementSize = property ? ArrayElementSize(property->type) : 0;
    if (elementSize == 0) {
        error = "'" + name + "' holds no array";
        return false;
    }
    // The count is widened before multiplying, so where size_t is 64 bits, 4000000000 doubles give
    // 32000000000 bytes rather than a wrapped product.
    const size_t byteCount = size_t{property->count} * elementSize;
    const auto* stored = reinterpret_cast<const uint8_t*>(property->bytes.data());
    std::unique_ptr<uint8_t[]> inflated;
    // Encoding 1 is zlib. For 1000000 doubles, byteCount is 8000000 and 8000000 / 1032 is 7751, so
    // fewer than 7750 stored bytes are refused.
    if (property->encoding == 1) {
        // Deflate expands at most about 1032:1, so a larger claim is a lie; refusing it here
        // keeps a hostile count from allocating gigabytes.
        if (byteCount / 1032 > property->bytes.size() + 1) {
            error = "the compressed array '" + name + "' claims more elements than it can hold";
            return false;
        }
        // Sized to exactly the expected bytes, with one byte for an empty array.
        inflated.reset(new uint8_t[byteCount ? byteCount : 1]);
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        // With a null actual-size pointer, libdeflate succeeds only when the output fills exactly
        // `byteCount`, so data that is too short or too long fails. A failed decompressor
        // allocation also counts as failure.
        const libdeflate_result result = decompressor
            ? libdeflate_zlib_decompress(decompressor, stored, property->bytes.size(), inflated.get(), byteCount, nullptr)
            : LIBDEFLATE_INSUFFICIENT_SPACE;
        // Freed before the result is checked, on every path.
        libdeflate_free_decompressor(decompressor);
        if (result != LIBDEFLATE_SUCCESS) {
            error = "the compressed array '" + name + "' does not inflate to " + std::to_string(byteCount) + " bytes";
            return false;
        }
        stored = inflated.get();
    } else if (property->encoding != 0 || property->bytes.size() != byteCount) {
        error = "the array '" + name + "' has an unknown encoding or a wrong length";
        return false;
    }
    // Only integer outputs can fail: float-typed data, or values outside int32.
    if (ConvertBinaryArray(property->type, stored, property->count, out)) return true;
    error = "the array '" + name + "' holds a value out of range";
    return false;
}

// These two overloads are the only instantiations of DecodeArray.
bool Document::ReadArray(const Node& node, std::vector<double>& out, std::string& error) const {
    return DecodeArray(node, out, error);
}

bool Document::ReadArray(const Node& node, std::vector<int32_t>& out, std::string& error) const {
    return DecodeArray(node, out, error);
}

}  // namespace orv::fbx
