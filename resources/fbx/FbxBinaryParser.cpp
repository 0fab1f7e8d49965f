// Binary FBX 7.x, little-endian. After the 27-byte header come node records:
//   end offset, property count, property-list length (u32 each below 7500, u64 from 7500),
//   u8 name length, the name, the properties, then the children, closed by a null record
//   (a record header of zeros). The top-level list is closed the same way.
#include <cstring>

#include "resources/fbx/FbxDocument.h"
#include "resources/fbx/FbxParsers.h"

namespace orv::fbx {

// Walks the node records recursively by their absolute end offsets, adding nodes and properties to
// the document as views into `data_`. Array data is neither copied nor decoded here.
class BinaryParser {
public:
    BinaryParser(Document& document, std::span<const uint8_t> data, std::string& error)
        : doc_(document), data_(data), error_(error) {}

    // The version is the u32 at byte 23; ParseBinary has already checked that the header is
    // present. The version also selects the record field width used by every later read.
    bool Parse() {
        uint32_t version;
        std::memcpy(&version, data_.data() + 23, 4);
        if (version < Document::kMinVersion) return Fail("version " + std::to_string(version) + " is older than 7.0");
        doc_.version_ = version;
        wide_ = version >= Document::kWideRecordVersion;
        uint64_t position = kBinaryHeaderSize;
        return ParseList(position, data_.size(), 0, 0);
    }

private:
    /// Parses sibling records from `position` until a null record or `end`.
    bool ParseList(uint64_t& position, uint64_t end, int32_t parent, int depth) {
        if (depth > Document::kMaxDepth) return Fail("nodes are nested too deeply");
        int32_t lastChild = -1;
        // Three fields of 8 or 4 bytes plus the one-byte name length: 25 or 13 bytes.
        const uint64_t headerSize = wide_ ? 25 : 13;
        while (position < end) {
            // At the top level, a tail shorter than a record header is accepted as the end; inside
            // a node it is refused.
            if (end - position < headerSize) return parent == 0 || Fail("a node record is cut short");
            const uint64_t endOffset = ReadOffset(position);
            const uint64_t propertyCount = ReadOffset(position + (wide_ ? 8 : 4));
            const uint64_t propertyBytes = ReadOffset(position + (wide_ ? 16 : 8));
            const uint8_t nameLength = data_[position + headerSize - 1];
            // Only the end offset is tested to recognise the null record.
            if (endOffset == 0) {  // the null record closing this list
                position += headerSize;
                return true;
            }
            const uint64_t nameStart = position + headerSize;
            const uint64_t propertiesStart = nameStart + nameLength;
            // End offsets count from the file's start. These checks keep the record inside its
            // parent, the name before the end offset and the property list within it. Since the
            // name starts after the header, a record that passes always moves `position` forward.
            if (endOffset > end || propertiesStart > endOffset || propertyBytes > endOffset - propertiesStart)
                return Fail("a node record's lengths run past its end");
            const int32_t node = doc_.AddNode(parent, lastChild, View(nameStart, nameLength));
            if (!ParseProperties(node, propertiesStart, propertiesStart + propertyBytes, propertyCount)) return false;
            uint64_t childPosition = propertiesStart + propertyBytes;
            // The bytes between the property list and the end offset are the child list, parsed
            // only up to that offset. `position` then jumps to the end offset whether or not a
            // null record closed the children.
            if (childPosition < endOffset && !ParseList(childPosition, endOffset, node, depth + 1)) return false;
            position = endOffset;
        }
        return true;
    }

    bool ParseProperties(int32_t node, uint64_t position, uint64_t end, uint64_t count) {
        // Each property takes at least its one-byte type code, so a count above the list's byte
        // length cannot be met and is refused before the loop.
        if (count > end - position) return Fail("a node claims more properties than it holds");
        for (uint64_t i = 0; i < count; ++i) {
            if (position >= end) return Fail("a property list is cut short");
            Property property;
            property.type = static_cast<char>(data_[position++]);
            const uint64_t size = PayloadSize(property, position, end);
            if (size == kBad) return Fail(std::string("a property of type '") + property.type + "' is malformed");
            property.bytes = View(position, size);
            position += size;
            doc_.properties_.push_back(property);
            ++doc_.nodes_[node].propertyCount;
        }
        return true;
    }

    // No payload size can reach this value, because lengths are read as 32 bits, so it never
    // clashes with a real size.
    static constexpr uint64_t kBad = ~uint64_t{0};

    /// The payload's size after the type code (and reads the array or string header into
    /// `property`, leaving `position` after it); kBad when it does not fit before `end`.
    uint64_t PayloadSize(Property& property, uint64_t& position, uint64_t end) const {
        // Scalars have fixed sizes, 'S' and 'R' carry a u32 byte length, and arrays have a 12-byte
        // header of element count, encoding and stored length. For 'd' with count 4, the stored
        // length is the payload: 32 raw bytes, or the compressed size.
        uint64_t size;
        switch (property.type) {
            case 'C': size = 1; break;
            case 'Y': size = 2; break;
            case 'I': case 'F': size = 4; break;
            case 'D': case 'L': size = 8; break;
            case 'S': case 'R':
                if (end - position < 4) return kBad;
                size = ReadU32(position);
                position += 4;
                break;
            case 'f': case 'd': case 'l': case 'i': case 'b': case 'c':
                if (end - position < 12) return kBad;
                property.count = ReadU32(position);
                property.encoding = ReadU32(position + 4);
                size = ReadU32(position + 8);
                position += 12;
                break;
            default: return kBad;
        }
        // Each header read was bounds-checked before it happened, and the payload is checked last,
        // so nothing extends past `end`.
        return size <= end - position ? size : kBad;
    }

    uint32_t ReadU32(uint64_t position) const {
        uint32_t value;
        std::memcpy(&value, data_.data() + position, 4);
        return value;
    }
    // Record fields are 32 or 64 bits depending on `wide_`, and are returned as 64 bits either
    // way.
    uint64_t ReadOffset(uint64_t position) const {
        if (!wide_) return ReadU32(position);
        uint64_t value;
        std::memcpy(&value, data_.data() + position, 8);
        return value;
    }
    // A view into the caller's bytes, which must outlive the document.
    std::string_view View(uint64_t position, uint64_t size) const {
        return {reinterpret_cast<const char*>(data_.data()) + position, size};
    }
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    Document& doc_;
    std::span<const uint8_t> data_;
    std::string& error_;
    bool wide_ = false;
};

bool ParseBinary(Document& document, std::span<const uint8_t> data, std::string& error) {
    // Checked here because Parse reads the version from the header without testing the size.
    if (data.size() < kBinaryHeaderSize) {
        error = "the header is cut short";
        return false;
    }
    return BinaryParser(document, data, error).Parse();
}

}  // namespace orv::fbx
