#pragma once
// The node tree of an FBX 7.x file, binary or ASCII, read from bytes held in memory.
//
//   fbx::Document doc;
//   std::string error;
//   if (!doc.Parse(bytes, error)) { ... }
//   const fbx::Node* objects = doc.Child(doc.Root(), "Objects");
//   doc.ForEachChild(*objects, [&](const fbx::Node& n) { ... });
//
// Parsing builds only the tree: names and property values stay views into the caller's
// bytes, which must outlive the document, and arrays are decoded (inflated, converted) only
// when ReadArray asks for them. Every read is bounds-checked; nothing here aborts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv::fbx {

/// One property of a node as stored.
struct Property {
    /// Binary files: the type code ('Y', 'C', 'I', 'F', 'D', 'L', 'S', 'R', and the arrays 'f',
    /// 'd', 'l', 'i', 'b', 'c'). ASCII files: 'S' for a quoted string, 'n' for a bare token
    /// (a number or a word), 'a' for an array.
    char type = 0;
    uint32_t count = 0;     ///< arrays: element count
    uint32_t encoding = 0;  ///< binary arrays: 0 raw, 1 zlib
    /// Binary: the value's bytes (an array's stored, possibly compressed, elements). ASCII: the
    /// token's text without quotes; for an array, the text of its values.
    std::string_view bytes;
};

/// One node: a name, its properties and its children, linked by index into the document.
struct Node {
    std::string_view name;
    uint32_t firstProperty = 0;  ///< index into the document's properties
    uint32_t propertyCount = 0;
    int32_t firstChild = -1;   ///< node index, -1 when there are none
    int32_t nextSibling = -1;  ///< node index, -1 for the last child
};

class Document {
public:
    /// Binary files below this version, and every ASCII file of an older major version, are
    /// refused.
    static constexpr uint32_t kMinVersion = 7000;
    /// Binary files from this version on store record offsets and lengths in 64 bits.
    static constexpr uint32_t kWideRecordVersion = 7500;
    /// Nodes nested deeper than this are refused (real files nest about 6 levels).
    static constexpr int kMaxDepth = 64;

    /// Parses a binary or ASCII FBX file. Returns false with `error` set when the file is
    /// big-endian, older than 7.0 or malformed; the tree is then empty.
    bool Parse(std::span<const uint8_t> data, std::string& error);

    /// The node above the file's top-level nodes (it has no name and no properties).
    const Node& Root() const { return nodes_[0]; }
    /// The file's version (7400 for 7.4).
    uint32_t Version() const { return version_; }
    /// Whether the file was binary.
    bool IsBinary() const { return binary_; }

    /// The first child of `parent` called `name`, or null.
    const Node* Child(const Node& parent, std::string_view name) const;
    /// Calls `visit(const Node&)` for each child of `parent` in file order.
    template <class Visit>
    void ForEachChild(const Node& parent, Visit&& visit) const {
        for (int32_t i = parent.firstChild; i >= 0; i = nodes_[i].nextSibling) visit(nodes_[i]);
    }

    /// Property `index` of `node`, or null when it has fewer.
    const Property* GetProperty(const Node& node, uint32_t index) const;
    /// The property as text: a string's bytes, an ASCII token's text; empty otherwise.
    std::string_view GetString(const Node& node, uint32_t index) const;
    /// The property as an integer (binary 'Y', 'C', 'I', 'L', or an ASCII integer token);
    /// `fallback` when it is missing or not an integer.
    int64_t GetInteger(const Node& node, uint32_t index, int64_t fallback) const;

    /// Decodes the array held by the node's first property into `out` (replacing its
    /// contents), converting each element. Returns false with `error` set when the node holds
    /// no numeric array, its zlib data does not inflate to exactly count x element size, or an
    /// element does not fit the output type.
    bool ReadArray(const Node& node, std::vector<double>& out, std::string& error) const;
    bool ReadArray(const Node& node, std::vector<int32_t>& out, std::string& error) const;

private:
    friend class BinaryParser;
    friend class AsciiParser;

    /// Appends a node as the last child of `parent` (whose last child is `lastChild`) and
    /// returns its index.
    int32_t AddNode(int32_t parent, int32_t& lastChild, std::string_view name);
    void Clear();
    template <class Out>
    bool DecodeArray(const Node& node, std::vector<Out>& out, std::string& error) const;

    std::vector<Node> nodes_ = std::vector<Node>(1);  ///< [0] is the root
    std::vector<Property> properties_;
    uint32_t version_ = 0;
    bool binary_ = false;
};

}  // namespace orv::fbx
