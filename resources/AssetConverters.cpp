/*
 * Holds the pack writer's converter table and the converters it runs. Table builds a static vector
 * once, on first use. Find scans it for an exact extension match, and Get indexes it, so an index
 * must come from Find. ConvertFbxToM3r reads the whole source into memory, passes M3R bytes
 * through unchanged, and otherwise imports FBX and encodes the model. ConvertPngImage decodes a
 * PNG, flips it and re-encodes it.
 */
#include "resources/AssetConverters.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "core/Log.h"
#include "core/StreamWriter.h"
#include "core/image/Png.h"
#include "resources/M3r.h"
#include "resources/fbx/FbxImport.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

/// The whole file, or nothing (with the reason) when it cannot be opened, read or is 4 GiB or
/// larger (the importer takes a 32-bit size).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    std::error_code error;
    // The error_code overload reports a missing or unreadable file in `error` instead of throwing,
    // and that message becomes `why`.
    const uintmax_t size = fs::file_size(path, error);
    if (error) {
        why = error.message();
        return false;
    }
    // The importer takes a uint32_t size, so anything above UINT32_MAX would be cut short by the
    // cast in ConvertFbxToM3r.
    if (size > UINT32_MAX) {
        why = "it is 4 GiB or larger";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(size);
    // A short read fails the stream, so a file that shrank after file_size is reported rather than
    // passed on partly filled.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        why = "it could not be read";
        return false;
    }
    return true;
}

}  // namespace

const std::vector<AssetConverter>& AssetConverters::Table() {
    static const std::vector<AssetConverter> table{{"fbx", ConvertFbxToM3r}};
    return table;
}

int AssetConverters::Find(std::string_view extension) {
    const auto& table = Table();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].extension == extension) return static_cast<int>(i);
    return -1;
}

// at() throws std::out_of_range for Find's -1 or any index past the table, so callers must check
// Find's result first.
const AssetConverter& AssetConverters::Get(int index) { return Table().at(static_cast<size_t>(index)); }

void ConvertFbxToM3r(const std::string& path, StreamWriter& writer) {
    std::vector<uint8_t> bytes;
    std::string why;
    // The model stays default-constructed on the read-failure path, and that empty model is what
    // gets encoded.
    ModelData model;
    if (ReadWholeFile(path, bytes, why)) {
        // Already M3R (a model made by a tool, under its FBX name): stored as it is, the same
        // magic test the model loader makes.
        if (bytes.size() >= 3 && std::memcmp(bytes.data(), "M3R", 3) == 0) {
            writer.write(bytes.data(), bytes.size());
            return;
        }
        model = Fbx::Import(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    } else {
        LogError("Could not convert '" + path + "' to M3R: " + why + ". It is packed as a model with no meshes.");
    }
    bytes = {};
    EncodeM3rToDisk(writer, model, -1);
}

void ConvertPngImage(const std::string& path, StreamWriter& writer) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    // The limit is INT32_MAX because Decode takes an int32_t size; a file_size error and a failed
    // open are caught by the same test.
    if (error || !in || size > INT32_MAX) {
        LogError("Could not convert the image '" + path + "': it cannot be read.");
        return;
    }
    std::unique_ptr<RawImage> image = Png::Decode(in, static_cast<int32_t>(size), 0, "'Generic Image'");
    // Nothing at all is written when decoding fails.
    if (!image) return;
    Png::FlipVertical(*image);
    // Alpha is written only when the source file had it.
    const std::vector<uint8_t> encoded = Png::Encode(*image, image->fileHasAlpha != 0);
    writer.write(encoded.data(), encoded.size());
}

}  // namespace orv
