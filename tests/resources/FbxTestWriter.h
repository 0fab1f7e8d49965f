#pragma once
// A small FBX writer for the reader's tests: the cases assimp's exporter does not make (old
// 32-bit records, zlib arrays, every layer mapping, foreign geometry classes, bad headers).
// Files it writes carry the Model node, Connections and Layer nodes that assimp needs, so the
// same bytes can be imported by both readers.
#include <zlib.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace orv::test::fbxw {

/// One property: binary type code and stored little-endian bytes (arrays: the raw elements).
struct Value {
    char type = 'I';
    std::string bytes;
    uint32_t count = 0;     ///< arrays: element count
    std::string ascii;      ///< the ASCII spelling
};

template <class T>
std::string Raw(const T& value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

inline Value I(int32_t v) { return {'I', Raw(v), 0, std::to_string(v)}; }
inline Value L(int64_t v) { return {'L', Raw(v), 0, std::to_string(v)}; }
inline Value S(const std::string& v) { return {'S', v, 0, "\"" + v + "\""}; }

template <class T>
Value Array(char type, const std::vector<T>& values) {
    Value v{type, {}, static_cast<uint32_t>(values.size()), {}};
    std::ostringstream text;
    text.precision(9);
    for (size_t i = 0; i < values.size(); ++i) {
        v.bytes += Raw(values[i]);
        text << (i ? "," : "") << values[i];
    }
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of + here.
    v.ascii.append("*").append(std::to_string(values.size())).append(" {\n a: ").append(text.str()).append("\n}");
    return v;
}
inline Value D(const std::vector<double>& v) { return Array('d', v); }
inline Value F(const std::vector<float>& v) { return Array('f', v); }
inline Value Ints(const std::vector<int32_t>& v) { return Array('i', v); }

struct Node {
    std::string name;
    std::vector<Value> values;
    std::vector<Node> children;
};

/// How a binary file is written.
struct BinaryOptions {
    uint32_t version = 7400;   ///< 7500 and above write 64-bit record fields
    bool compress = false;     ///< zlib-compress every array
    bool bigEndian = false;    ///< set the byte-order flag (nothing else is swapped)
};

inline std::string LE(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

inline std::string ValueBytes(const Value& v, const BinaryOptions& options) {
    std::string out(1, v.type);
    if (v.type == 'S') return out.append(LE(v.bytes.size(), 4)).append(v.bytes);
    if (v.type == 'I' || v.type == 'L') return out + v.bytes;
    std::string stored = v.bytes;
    if (options.compress) {
        uLongf size = compressBound(static_cast<uLong>(stored.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(stored.data()),
                 static_cast<uLong>(stored.size()));
        stored = packed.substr(0, size);
    }
    return out + LE(v.count, 4) + LE(options.compress ? 1 : 0, 4) + LE(stored.size(), 4) + stored;
}

inline std::string NodeBytes(const Node& node, uint64_t start, const BinaryOptions& options) {
    const int width = options.version >= 7500 ? 8 : 4;
    const size_t headerSize = 3 * width + 1;
    std::string properties;
    for (const Value& v : node.values) properties += ValueBytes(v, options);
    std::string body = node.name + properties;
    const uint64_t childrenStart = start + headerSize + body.size();
    std::string children;
    for (const Node& child : node.children) children += NodeBytes(child, childrenStart + children.size(), options);
    if (!node.children.empty()) children += std::string(headerSize, '\0');
    const uint64_t end = childrenStart + children.size();
    return LE(end, width) + LE(node.values.size(), width) + LE(properties.size(), width) +
           static_cast<char>(node.name.size()) + body + children;
}

inline std::string WriteBinary(const std::vector<Node>& top, const BinaryOptions& options = {}) {
    std::string out("Kaydara FBX Binary  \0\x1A", 22);
    out += options.bigEndian ? '\x01' : '\0';
    out += LE(options.version, 4);
    for (const Node& node : top) out += NodeBytes(node, out.size(), options);
    out += std::string(options.version >= 7500 ? 25 : 13, '\0');
    return out + std::string(16, '\0');  // a stand-in for the footer, which readers ignore
}

inline void WriteAsciiNode(const Node& node, std::string& out, int depth) {
    out += std::string(depth, '\t') + node.name + ": ";
    for (size_t i = 0; i < node.values.size(); ++i) out += (i ? ", " : "") + node.values[i].ascii;
    if (node.children.empty()) {
        out += "\n";
        return;
    }
    out += " {\n";
    for (const Node& child : node.children) WriteAsciiNode(child, out, depth + 1);
    out += std::string(depth, '\t') + "}\n";
}

inline std::string WriteAscii(const std::vector<Node>& top) {
    std::string out = "; FBX 7.4.0 project file\n; written by the reader's tests\n\n";
    for (const Node& node : top) WriteAsciiNode(node, out, 0);
    return out;
}

/// A normal or UV layer as stored.
struct LayerSpec {
    std::string mapping = "ByPolygonVertex";
    std::string reference = "Direct";
    std::vector<double> values;
    std::vector<int32_t> index;  ///< IndexToDirect only
};

/// One geometry: class, control points, polygon indices and optional layers.
struct GeometrySpec {
    std::string geometryClass = "Mesh";
    std::vector<double> positions;  ///< empty: the node has no Vertices
    std::vector<int32_t> polygons;
    LayerSpec* normals = nullptr;
    LayerSpec* uvs = nullptr;
};

inline Node LayerNode(const char* name, const char* valuesName, const char* indexName, const LayerSpec& layer) {
    Node node{name, {I(0)}, {{"Version", {I(101)}, {}}, {"Name", {S("")}, {}},
                             {"MappingInformationType", {S(layer.mapping)}, {}},
                             {"ReferenceInformationType", {S(layer.reference)}, {}},
                             {valuesName, {D(layer.values)}, {}}}};
    if (!layer.index.empty()) node.children.push_back({indexName, {Ints(layer.index)}, {}});
    return node;
}

/// A whole file: header, one Model per geometry (assimp only reads geometry attached to one),
/// the Objects and the Connections.
inline std::vector<Node> Document(const std::vector<GeometrySpec>& geometries, int32_t version = 7400) {
    Node header{"FBXHeaderExtension", {}, {{"FBXHeaderVersion", {I(1003)}, {}}, {"FBXVersion", {I(version)}, {}}}};
    Node globals{"GlobalSettings", {}, {{"Version", {I(1000)}, {}}}};
    Node objects{"Objects", {}, {}};
    Node connections{"Connections", {}, {}};
    int64_t id = 1000;
    for (const GeometrySpec& g : geometries) {
        const int64_t geometryId = ++id, modelId = ++id;
        Node geometry{"Geometry", {L(geometryId), S("Geometry::g"), S(g.geometryClass)}, {}};
        if (!g.positions.empty()) geometry.children.push_back({"Vertices", {D(g.positions)}, {}});
        if (!g.positions.empty()) geometry.children.push_back({"PolygonVertexIndex", {Ints(g.polygons)}, {}});
        geometry.children.push_back({"GeometryVersion", {I(124)}, {}});
        Node layer{"Layer", {I(0)}, {{"Version", {I(100)}, {}}}};
        if (g.normals) {
            geometry.children.push_back(LayerNode("LayerElementNormal", "Normals", "NormalsIndex", *g.normals));
            layer.children.push_back({"LayerElement", {}, {{"Type", {S("LayerElementNormal")}, {}}, {"TypedIndex", {I(0)}, {}}}});
        }
        if (g.uvs) {
            geometry.children.push_back(LayerNode("LayerElementUV", "UV", "UVIndex", *g.uvs));
            layer.children.push_back({"LayerElement", {}, {{"Type", {S("LayerElementUV")}, {}}, {"TypedIndex", {I(0)}, {}}}});
        }
        geometry.children.push_back(layer);
        objects.children.push_back(geometry);
        objects.children.push_back({"Model", {L(modelId), S("Model::m"), S("Mesh")}, {{"Version", {I(232)}, {}}}});
        connections.children.push_back({"C", {S("OO"), L(geometryId), L(modelId)}, {}});
        connections.children.push_back({"C", {S("OO"), L(modelId), L(0)}, {}});
    }
    return {header, globals, objects, connections};
}

}  // namespace orv::test::fbxw
