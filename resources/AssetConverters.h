#pragma once
// Converters the pack writer runs on files whose extension has an entry in the table, so a
// packed game reads engine formats instead of interchange formats.
//
//   int i = orv::AssetConverters::Find("fbx");          // 0
//   orv::AssetConverters::Get(i).convert(path, writer); // writes M3R
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class StreamWriter;

/// One table entry: files with `extension` (no dot, compared byte for byte, so "FBX" is not
/// "fbx") are written by `convert` (source file path, writer at the record's content start).
struct AssetConverter {
    std::string extension;
    std::function<void(const std::string& sourcePath, StreamWriter& writer)> convert;
};

/// The converter table: one entry, "fbx" -> ConvertFbxToM3r. Built once, read-only; any thread.
class AssetConverters {
public:
    /// Index of the entry for `extension`, or -1.
    static int Find(std::string_view extension);
    /// The entry at an index Find returned.
    static const AssetConverter& Get(int index);

private:
    static const std::vector<AssetConverter>& Table();
};

/// Reads the FBX file at `path`, imports it with welding and writes it as M3R at the writer's
/// position; a file that already holds M3R (its magic) is written unchanged. A file that cannot be opened or read is logged and written as an M3R model with no
/// meshes, so the pack always holds a readable model.
void ConvertFbxToM3r(const std::string& path, StreamWriter& writer);

/// Decodes the PNG file at `path`, flips it top to bottom and writes it re-encoded (with alpha
/// when the file had it). Writes nothing when the file cannot be decoded (the codec says why).
/// No table entry uses it.
void ConvertPngImage(const std::string& path, StreamWriter& writer);

}  // namespace orv
