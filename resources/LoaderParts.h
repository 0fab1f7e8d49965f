#pragma once
// What every image, texture, model and font loader shares, synchronous or not: the "Shaders"
// guard on the path as it will be looked up, decoding the bytes of an opened resource into CPU records
// (any thread), and turning those records into GPU objects (main thread). Keeping one copy of
// each means a texture or a mesh fetched from a worker is made exactly as the synchronous loader
// makes it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "core/Sptr.h"
#include "resources/ModelData.h"

namespace orv {
class Image;
class Mesh;
class Texture;
struct TextureSettings;
}  // namespace orv

namespace orv::resources {

/// Resources::IsSafePath on the normalised path, so no spelling ("./Shaders/x", "a/../Shaders")
/// slips past the guard. A path that does not normalise passes here: the lookup refuses it.
bool IsSafeResource(const std::filesystem::path& path);

/// Resources::OpenFile, then IsSafeResource: the way every loader that reads a resource as data
/// (images, textures, models, fonts) opens it. The guard comes after the open, so a missing file
/// reports "Could not open file" and shows no popup. Main thread.
bool OpenSafeResource(const std::filesystem::path& path, std::ifstream& stream, uint32_t& size, uint64_t& offset);

/// The PNG file of `size` bytes at `offset` in `stream`, decoded as an RGBA image; null after
/// the decoder's message. `name` appears only in messages. Any thread.
std::unique_ptr<Image> DecodeImage(std::istream& stream, uint32_t size, uint64_t offset, const std::string& name);

/// The model of `size` bytes at `offset` in `stream`: M3R when it starts with "M3R", otherwise
/// FBX, imported with welding. Content that does not decode (or cannot be read whole) is logged
/// and gives a model with no meshes. Any thread.
ModelData DecodeModel(std::istream& stream, uint32_t size, uint64_t offset);

/// A texture taking over the image's pixels (the image no longer owns them), with `filter` as
/// both filters; null settings mean the defaults. Main thread.
sptr<Texture*> MakeTexture(Image& image, uint8_t filter, const TextureSettings* settings);

/// One applied mesh per mesh of `model`, in order, each taking over its arrays (default
/// layout, bounds calculated). A mesh with no vertices or no indices becomes an empty mesh
/// (without bounds).
/// Main thread.
std::vector<sptr<Mesh*>> MakeMeshes(ModelData& model);

}  // namespace orv::resources
