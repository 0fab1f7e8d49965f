#include "resources/LoaderParts.h"

#include <climits>
#include <cstring>
#include <optional>

#include "core/Log.h"
#include "core/image/Image.h"
#include "core/image/Png.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "resources/fbx/FbxImport.h"

namespace orv::resources {

bool IsSafeResource(const std::filesystem::path& path) {
    const std::optional<std::string> normalised = Resources::NormalizePath(path);
    return !normalised || Resources::IsSafePath(*normalised);
}

bool OpenSafeResource(const std::filesystem::path& path, std::ifstream& stream, uint32_t& size, uint64_t& offset) {
    return Resources::OpenFile(path, stream, size, offset) && IsSafeResource(path);
}

std::unique_ptr<Image> DecodeImage(std::istream& stream, uint32_t size, uint64_t offset, const std::string& name) {
    // The decoder counts bytes in a signed 32-bit value; no PNG the engine could use is larger.
    if (size > INT32_MAX) {
        LogError("Could not decode '" + name + "': " + std::to_string(size) + " bytes is too large for an image.");
        return nullptr;
    }
    std::unique_ptr<RawImage> raw = Png::Decode(stream, static_cast<int32_t>(size), offset, name);
    return raw ? std::make_unique<Image>(std::move(raw)) : nullptr;
}

ModelData DecodeModel(std::istream& stream, uint32_t size, uint64_t offset) {
    char magic[3] = {};
    stream.seekg(static_cast<std::streamoff>(offset));
    stream.read(magic, sizeof magic);
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(offset));
    if (size >= sizeof magic && std::memcmp(magic, "M3R", sizeof magic) == 0)
        return Resources::DecodeM3r(stream, size, -1);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    stream.read(reinterpret_cast<char*>(bytes.get()), size);
    if (stream.gcount() != static_cast<std::streamsize>(size)) {
        LogError("Could not read a model: " + std::to_string(stream.gcount()) + " of " + std::to_string(size) +
                 " bytes.");
        return {};
    }
    return Fbx::Import(bytes.get(), size, true);
}

sptr<Texture*> MakeTexture(Image& image, uint8_t filter, const TextureSettings* settings) {
    image.ownsPixels = 0;  // the texture takes the array over
    return sptr<Texture*>(new Texture(image.pixels, image.width, image.height, &filter, &filter, settings));
}

std::vector<sptr<Mesh*>> MakeMeshes(ModelData& model) {
    std::vector<sptr<Mesh*>> meshes;
    meshes.reserve(model.meshCount);
    for (uint32_t i = 0; i < model.meshCount; ++i) {
        MeshData& data = model.meshes[i];
        // A null array with a count of 0 is the empty mesh; an array with a count of 0 is fatal.
        std::unique_ptr<uint8_t[]> vertices = data.TakeVertices();
        std::unique_ptr<uint32_t[]> indices = data.TakeIndices();
        sptr<Mesh*> mesh(new Mesh());
        mesh->SetVertices(data.vertexCount ? vertices.release() : nullptr, data.vertexCount, MeshData::kVertexSize,
                          nullptr);
        mesh->SetIndices(data.indexCount ? indices.release() : nullptr, data.indexCount);
        // An empty mesh has no positions to bound (and no stride to read them with).
        mesh->Apply(data.vertexCount != 0);
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

}  // namespace orv::resources
