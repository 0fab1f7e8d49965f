/*
 * Turns an FBX file's mesh geometries into MeshData. Import parses the bytes into a Document,
 * collects the Geometry nodes under Objects whose third property is "Mesh", and runs one
 * MeshImporter over each in turn. The importer reads positions, polygon indices, the normal layer
 * and the UV layer of set 0, emits one vertex per polygon corner and fan-triangulates each
 * polygon. Welding, when requested, then merges identical corners through Mesh::CalcIndices. Any
 * failure logs its reason and yields an empty model rather than a partial one.
 */
#include "resources/fbx/FbxImport.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "render/Mesh.h"
#include "resources/fbx/FbxDocument.h"

namespace orv::Fbx {

namespace {

// Byte offsets inside each vertex: three position floats, three normal floats, then two UV floats.
constexpr uint32_t kPositionOffset = 0;
constexpr uint32_t kNormalOffset = 12;
constexpr uint32_t kUvOffset = 24;

/// Which element of a layer's data a polygon corner uses.
enum class Mapping { ByPolygonVertex, ByControlPoint, ByPolygon, AllSame, None };

// "ByVertice" and "ByVertex" both mean one element per control point; any other text gives None,
// which leaves the layer at zeros.
Mapping ParseMapping(std::string_view text) {
    if (text == "ByPolygonVertex") return Mapping::ByPolygonVertex;
    if (text == "ByVertice" || text == "ByVertex") return Mapping::ByControlPoint;
    if (text == "ByPolygon") return Mapping::ByPolygon;
    if (text == "AllSame") return Mapping::AllSame;
    return Mapping::None;
}

/// A normal or UV layer: its values, `width` floats each, and how corners find theirs. A layer
/// that is missing or of a kind not read here has Mapping::None and gives zeros.
struct Layer {
    Mapping mapping = Mapping::None;
    bool indexed = false;  ///< IndexToDirect: the element is values[index[key]]
    // Set by ReadLayer (3 for normals, 2 for UVs) before any of its early returns.
    uint32_t width = 0;
    std::vector<double> values;
    std::vector<int32_t> index;

    /// The values of the corner with that corner, control point and polygon number, or null.
    const double* Find(size_t corner, size_t controlPoint, size_t polygon) const {
        size_t key;
        switch (mapping) {
            case Mapping::ByPolygonVertex: key = corner; break;
            case Mapping::ByControlPoint: key = controlPoint; break;
            case Mapping::ByPolygon: key = polygon; break;
            case Mapping::AllSame: key = 0; break;
            default: return nullptr;
        }
        if (indexed) {
            // An index list too short for the key, or a negative index, leaves the corner at
            // zeros.
            if (key >= index.size() || index[key] < 0) return nullptr;
            key = static_cast<size_t>(index[key]);
        }
        // The bound counts whole elements, so a trailing partial one is never read: with width 2
        // and 7 values there are 3 elements, and key 3 gives null. The width is non-zero here,
        // because only ReadLayer sets a mapping, after setting the width.
        return key < values.size() / width ? &values[key * width] : nullptr;
    }
};

class MeshImporter {
public:
    explicit MeshImporter(const fbx::Document& document) : doc_(document) {}

    /// Fills `mesh` from a "Mesh" geometry node; false with the error set when it is malformed.
    bool Import(const fbx::Node& geometry, MeshData& mesh) {
        // A geometry without vertices counts as success and leaves `mesh` as it was.
        const fbx::Node* vertices = doc_.Child(geometry, "Vertices");
        if (!vertices) return true;
        const fbx::Node* polygons = doc_.Child(geometry, "PolygonVertexIndex");
        // The importer's buffers are reused across meshes: ReadArray replaces `positions_`,
        // `polygonIndex_` is cleared because it may not be read, and ReadLayer resets each layer.
        if (!doc_.ReadArray(*vertices, positions_, error_)) return false;
        polygonIndex_.clear();
        if (polygons && !doc_.ReadArray(*polygons, polygonIndex_, error_)) return false;
        // A missing PolygonVertexIndex leaves no corners, so the mesh comes out empty.
        if (positions_.size() % 3 != 0) return Fail("a mesh's vertex array is not made of whole positions");
        if (!ReadLayer(doc_.Child(geometry, "LayerElementNormal"), "Normals", "NormalsIndex", 3, normals_) ||
            !ReadLayer(FindUvLayer(geometry), "UV", "UVIndex", 2, uvs_))
            return false;
        return BuildCorners(mesh);
    }
    const std::string& Error() const { return error_; }

private:
    const fbx::Node* FindUvLayer(const fbx::Node& geometry) const {
        const fbx::Node* found = nullptr;
        doc_.ForEachChild(geometry, [&](const fbx::Node& child) {
            // The first property is the layer's set number; the -1 fallback keeps layers without
            // one from matching.
            if (!found && child.name == "LayerElementUV" && doc_.GetInteger(child, 0, -1) == 0) found = &child;
        });
        return found;
    }

    bool ReadLayer(const fbx::Node* element, const char* valuesName, const char* indexName, uint32_t width, Layer& layer) {
        layer = Layer();
        layer.width = width;
        if (!element) return true;
        const fbx::Node* mapping = doc_.Child(*element, "MappingInformationType");
        const fbx::Node* reference = doc_.Child(*element, "ReferenceInformationType");
        const fbx::Node* values = doc_.Child(*element, valuesName);
        const std::string_view referenceText = reference ? doc_.GetString(*reference, 0) : std::string_view();
        // An unusable layer is not an error; it stays unmapped and gives zeros. Only malformed
        // arrays fail the import.
        if (!mapping || !values || (referenceText != "Direct" && referenceText != "IndexToDirect")) return true;
        layer.mapping = ParseMapping(doc_.GetString(*mapping, 0));
        if (layer.mapping == Mapping::None) return true;
        if (!doc_.ReadArray(*values, layer.values, error_)) return false;
        layer.indexed = referenceText == "IndexToDirect";
        const fbx::Node* index = doc_.Child(*element, indexName);
        // An IndexToDirect layer without its index node keeps an empty index, so every lookup
        // misses.
        return !layer.indexed || !index || doc_.ReadArray(*index, layer.index, error_);
    }

    /// One vertex per polygon corner, and the fan triangles of every polygon.
    bool BuildCorners(MeshData& mesh) {
        const size_t corners = polygonIndex_.size();
        const size_t controlPoints = positions_.size() / 3;
        std::vector<uint32_t> indices;
        indices.reserve(corners * 3);
        auto vertices = std::make_unique<uint8_t[]>(corners * MeshData::kVertexSize);  // zeroed: missing layers
        size_t polygon = 0, first = 0;
        for (size_t c = 0; c < corners; ++c) {
            // Widened to int64 so that decoding -stored - 1 cannot overflow for the most negative
            // int32.
            const int64_t stored = polygonIndex_[c];
            // A negative entry marks the polygon's last corner and holds its control point as
            // -(point) - 1, so "0, 1, -3" is one triangle on points 0, 1, 2.
            const bool closes = stored < 0 || c + 1 == corners;  // an unclosed last polygon ends with the array
            const auto controlPoint = static_cast<size_t>(stored < 0 ? -stored - 1 : stored);
            if (controlPoint >= controlPoints)
                return Fail("a polygon uses vertex " + std::to_string(controlPoint) + " of " + std::to_string(controlPoints));
            uint8_t* vertex = vertices.get() + c * MeshData::kVertexSize;
            Store(vertex + kPositionOffset, &positions_[controlPoint * 3], 3);
            Store(vertex + kNormalOffset, normals_.Find(c, controlPoint, polygon), 3);
            Store(vertex + kUvOffset, uvs_.Find(c, controlPoint, polygon), 2);
            if (!closes) continue;
            // Triangles use corner numbers, not control points, because each corner is its own
            // vertex. A quad on corners 4 to 7 gives (4,5,6) and (4,6,7); a polygon of fewer than
            // three corners gives none.
            for (size_t k = first + 1; k + 1 <= c; ++k) {
                indices.push_back(static_cast<uint32_t>(first));
                indices.push_back(static_cast<uint32_t>(k));
                indices.push_back(static_cast<uint32_t>(k + 1));
            }
            first = c + 1;
            // The polygon number used by ByPolygon layers, advanced as each polygon closes.
            ++polygon;
        }
        mesh.vertices = std::move(vertices);
        mesh.vertexCount = static_cast<uint32_t>(corners);
        // Copied into an array of exactly the triangle count, since the reservation may be larger.
        mesh.indices = std::make_unique_for_overwrite<uint32_t[]>(indices.size());
        std::copy(indices.begin(), indices.end(), mesh.indices.get());
        mesh.indexCount = static_cast<uint32_t>(indices.size());
        return true;
    }

    /// Writes `count` values as floats; nothing (the zeros stay) when there are none.
    static void Store(uint8_t* destination, const double* values, int count) {
        if (!values) return;
        for (int i = 0; i < count; ++i) {
            // Narrowed from double to float for the vertex format.
            const auto value = static_cast<float>(values[i]);
            std::memcpy(destination + i * sizeof(float), &value, sizeof(float));
        }
    }

    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    const fbx::Document& doc_;
    std::string error_;
    std::vector<double> positions_;
    std::vector<int32_t> polygonIndex_;
    Layer normals_, uvs_;
};

/// The "Mesh" geometries under the top-level Objects node, in file order.
std::vector<const fbx::Node*> FindMeshGeometries(const fbx::Document& document) {
    std::vector<const fbx::Node*> found;
    const fbx::Node* objects = document.Child(document.Root(), "Objects");
    if (!objects) return found;
    document.ForEachChild(*objects, [&](const fbx::Node& node) {
        if (node.name == "Geometry" && document.GetString(node, 2) == "Mesh") found.push_back(&node);
    });
    return found;
}

/// Merges the mesh's corners with identical bytes into one vertex each.
void WeldMesh(MeshData& mesh) {
    uint8_t* vertices = nullptr;
    uint32_t* indices = nullptr;
    uint32_t vertexCount = 0, indexCount = 0;
    // CalcIndices fills these out-parameters, and the mesh then takes ownership of the arrays
    // through reset.
    Mesh::CalcIndices(mesh.vertices.get(), mesh.vertexCount, mesh.indices.get(), mesh.indexCount, nullptr, vertices,
                      vertexCount, indices, indexCount);
    if (!vertices && vertexCount == 0 && mesh.indexCount > 0) return;  // refused (logged): keep the corners
    mesh.vertices.reset(vertices);
    mesh.vertexCount = vertexCount;
    mesh.indices.reset(indices);
    mesh.indexCount = indexCount;
}

// Logs the reason, and the caller returns this empty model.
ModelData Fail(const std::string& why) {
    LogError("FBX: could not import the model (" + why + "); it is loaded with no meshes.");
    return ModelData();
}

}  // namespace

ModelData Import(const uint8_t* data, uint32_t size, bool weld) {
    fbx::Document document;
    std::string error;
    // A null pointer is read as an empty span whatever `size` says, so parsing fails.
    if (!document.Parse(std::span<const uint8_t>(data, data ? size : 0), error)) return Fail(error);
    const std::vector<const fbx::Node*> geometries = FindMeshGeometries(document);
    ModelData model(static_cast<uint32_t>(geometries.size()));
    MeshImporter importer(document);
    for (size_t i = 0; i < geometries.size(); ++i) {
        // One malformed mesh abandons the whole model.
        if (!importer.Import(*geometries[i], model.meshes[i])) return Fail(importer.Error());
        // Meshes with no vertices are not welded.
        if (weld && model.meshes[i].vertexCount > 0) WeldMesh(model.meshes[i]);
    }
    return model;
}

}  // namespace orv::Fbx
