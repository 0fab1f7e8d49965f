// The loaders that decode what they read: images, textures and models from resource paths,
// and images and textures from files on the disk.
#include <fstream>
#include <system_error>

#include "core/Log.h"
#include "core/image/Image.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include "resources/LoaderParts.h"
#include "resources/Resources.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// A null image, after a failed open or decode, gives an empty texture without calling MakeTexture,
// so both texture loaders fail exactly where their image loader failed.
sptr<Texture*> TextureOf(sptr<Image*> image, uint8_t filter, const TextureSettings* settings) {
    return image ? resources::MakeTexture(*image, filter, settings) : sptr<Texture*>();
}

}  // namespace

sptr<Image*> Resources::LoadImage(const fs::path& path) {
    std::ifstream stream;
    uint32_t size = 0;
    uint64_t offset = 0;
    if (!resources::OpenSafeResource(path, stream, size, offset)) return {};
    // The decoder's owning pointer is released and handed to the returned sptr.
    return sptr<Image*>(resources::DecodeImage(stream, size, offset, path.string()).release());
}

sptr<Texture*> Resources::LoadTexture(const fs::path& path, const uint8_t& filter, const TextureSettings* settings) {
    return TextureOf(LoadImage(path), filter, settings);
}

std::vector<sptr<Mesh*>> Resources::LoadModel(const fs::path& path) {
    std::ifstream stream;
    uint32_t size = 0;
    uint64_t offset = 0;
    if (!resources::OpenSafeResource(path, stream, size, offset)) return {};
    // `size` and `offset` confine decoding to this resource's bytes in the opened file, which for
    // the pack is not at its start.
    ModelData model = resources::DecodeModel(stream, size, offset);
    return resources::MakeMeshes(model);
}

sptr<Image*> Resources::LoadDiskImage(const fs::path& path) {
    // A folder opens as a stream too: only a regular file is read.
    std::error_code error;
    std::ifstream stream;
    uint64_t size = 0;
    // A folder or missing path fails is_regular_file and leaves the stream closed, so both reach
    // the one error below. The error_code overloads keep the filesystem calls from throwing.
    if (fs::is_regular_file(path, error)) {
        size = fs::file_size(path, error);
        if (!error) stream.open(path, std::ios::binary);
    }
    if (!stream.is_open()) {
        LogError("Could not open file: '" + path.string() + "'.");
        return {};
    }
    // DecodeImage takes a 32-bit size, so a larger file is refused rather than cut short by the
    // cast.
    if (size > UINT32_MAX) {
        LogError("Could not open file: '" + path.string() + "' (4 GiB or more).");
        return {};
    }
    // Offset 0, because a disk file holds only the image.
    return sptr<Image*>(resources::DecodeImage(stream, static_cast<uint32_t>(size), 0, path.string()).release());
}

sptr<Texture*> Resources::LoadDiskTexture(const fs::path& path, const uint8_t& filter,
                                          const TextureSettings* settings) {
    return TextureOf(LoadDiskImage(path), filter, settings);
}

}  // namespace orv
