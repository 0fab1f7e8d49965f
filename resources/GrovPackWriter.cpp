#include "resources/GrovPackWriter.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/Log.h"
#include "core/Split.h"
#include "core/StreamWriter.h"
#include "resources/AssetConverters.h"
#include "resources/FolderWalk.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFourGiB = 1ull << 32;
constexpr size_t kCopyChunk = 64000;

void LogPackError(const std::string& text) { LogError("Grov: " + text); }

void AppendLE(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void WriteU32(StreamWriter& writer, uint64_t value) {
    std::string buffer;
    AppendLE(buffer, value, 4);
    writer.write(buffer.data(), 4);
}

/// Overwrites the u32 at `position` and returns to where the writer was.
void PatchU32(StreamWriter& writer, uint64_t position, uint64_t value) {
    const uint64_t back = writer.tell();
    writer.seek(position);
    WriteU32(writer, value);
    writer.seek(back);
}

/// The header as it is built: entries are appended with empty offsets, which are patched in
/// place once the listing or record they point at has a position. It is written to the file
/// last, in one piece.
class HeaderBuilder {
public:
    HeaderBuilder() {
        bytes_.append(GrovPack::kMagic, sizeof GrovPack::kMagic);
        AppendLE(bytes_, GrovPack::kVersion, 2);
        AppendLE(bytes_, 0, 4);  // header length, patched by Finish
    }
    uint64_t Position() const { return bytes_.size(); }
    /// Appends an entry and returns its position.
    uint64_t AddEntry(uint8_t type, const std::string& name) {
        const uint64_t position = bytes_.size();
        bytes_.push_back(static_cast<char>(type));
        AppendLE(bytes_, 0, 8);
        AppendLE(bytes_, name.size(), 2);
        bytes_ += name;
        return position;
    }
    void EndListing() { bytes_.push_back(static_cast<char>(GrovPack::kListingEnd)); }
    void PatchOffset(uint64_t entryPosition, uint64_t offset) {
        for (int i = 0; i < 8; ++i) bytes_[entryPosition + 1 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    }
    void Finish() {
        for (int i = 0; i < 4; ++i) bytes_[8 + i] = static_cast<char>((bytes_.size() >> (8 * i)) & 0xFF);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

/// Builds the tree: directories depth first through a stack (the last subdirectory of a folder
/// is walked next), each folder's entries sorted by name. Returns false when a folder could not
/// be read; what could be read is kept.
bool BuildTree(GrovPack::PackTree& tree, const fs::path& output) {
    bool complete = true;
    std::vector<GrovPack::DirectoryNode*> stack{&tree.root};
    while (!stack.empty()) {
        GrovPack::DirectoryNode* node = stack.back();
        stack.pop_back();
        const std::string folder = tree.FullPath(*node);
        std::error_code error;
        const auto entries = resources::ListFolderSorted(folder, error);
        if (error) {
            LogPackError("could not read the folder '" + folder + "': " + error.message());
            complete = false;
        }
        std::vector<GrovPack::DirectoryNode*> found;
        for (const auto& entry : entries) {
            const std::string name = entry.path().filename().string();
            switch (resources::ClassifyEntry(entry)) {
                case resources::FolderEntryKind::Directory:
                    found.push_back(tree.AddDirectory(name + "/", node));
                    break;
                case resources::FolderEntryKind::File:
                    // The pack being written may lie inside the folder: it must not pack itself.
                    if (!fs::equivalent(entry.path(), output, error)) tree.AddFile(name, node);
                    break;
                case resources::FolderEntryKind::LinkedDirectory:
                    LogWarning("Grov: '" + entry.path().string() + "' is a link to a folder and is not packed.");
                    break;
                case resources::FolderEntryKind::Other:
                    break;
            }
        }
        for (auto* directory : found) stack.push_back(directory);
    }
    return complete;
}

/// Lays out every listing, in the order BuildTree walked the folders, leaving file offsets for
/// WriteRecords.
void WriteListings(GrovPack::PackTree& tree, HeaderBuilder& header) {
    std::vector<GrovPack::DirectoryNode*> stack{&tree.root};
    while (!stack.empty()) {
        GrovPack::DirectoryNode* node = stack.back();
        stack.pop_back();
        if (node != &tree.root) header.PatchOffset(node->entryPosition, header.Position());
        for (auto* directory : node->subdirectories)
            directory->entryPosition = header.AddEntry(GrovPack::kTypeDirectory,
                                                       directory->name.substr(0, directory->name.size() - 1));
        for (auto* file : node->files) file->entryPosition = header.AddEntry(GrovPack::kTypeFile, file->name);
        header.EndListing();
        for (auto* directory : node->subdirectories) stack.push_back(directory);
    }
    header.Finish();
}

/// Writes one data record (u32 size, content) of the file at `source` at the writer's position.
/// A file that cannot be read whole, or of 4 GiB or more, keeps a record of the bytes actually
/// written (size 0 when none), so the records after it stay where the header says.
bool CopyFileData(StreamWriter& writer, const std::string& source) {
    const uint64_t recordPosition = writer.tell();
    std::error_code error;
    const uint64_t size = fs::file_size(source, error);
    std::ifstream in(source, std::ios::binary);
    bool ok = true;
    if (error || !in) {
        LogPackError("File '" + source + "' could not be read.");
        ok = false;
    } else if (size >= kFourGiB) {
        LogPackError("File '" + source + "' exceeds maximum file size of UINT32_MAX");
        ok = false;
    }
    const uint64_t expected = ok ? size : 0;
    WriteU32(writer, expected);
    uint64_t copied = 0;
    std::vector<char> chunk(kCopyChunk);
    while (copied < expected) {
        in.read(chunk.data(), static_cast<std::streamsize>(std::min<uint64_t>(kCopyChunk, expected - copied)));
        const auto got = in.gcount();
        if (got <= 0) break;
        writer.write(chunk.data(), static_cast<uint64_t>(got));
        copied += static_cast<uint64_t>(got);
    }
    if (copied != expected) {
        LogPackError("File '" + source + "' changed while it was packed; only " + std::to_string(copied) + " of " +
                     std::to_string(expected) + " bytes were packed.");
        PatchU32(writer, recordPosition, copied);
        ok = false;
    }
    return ok;
}

/// Writes a converted record: the converter writes the content after a 4-byte gap, which then
/// receives the content's length.
bool ConvertFileData(StreamWriter& writer, const AssetConverter& converter, const std::string& source) {
    const uint64_t recordPosition = writer.tell();
    writer.seek(recordPosition + 4);
    converter.convert(source, writer);
    const uint64_t end = writer.tell();
    const uint64_t length = end - recordPosition - 4;
    if (length >= kFourGiB) {
        LogPackError("File '" + source + "' exceeds maximum file size of UINT32_MAX once converted");
        PatchU32(writer, recordPosition, 0);
        writer.seek(recordPosition + 4);  // the next record overwrites the converted bytes
        return false;
    }
    PatchU32(writer, recordPosition, length);
    return true;
}

/// For a shader source under "Shaders", its compiled form in the shader cache beside the packed
/// folder ("VK shader cache/<path below Shaders>" with "shader" at the end of the name turned
/// into "orvshader"); empty when there is no cache folder or the file is not a shader there.
/// A cache folder that lacks the compiled file is reported, with a pause so the message is
/// seen in the build's output, and the source is packed as it is.
std::string FindCompiledShader(const GrovPack::PackTree& tree, const GrovPack::FileNode& file) {
    if (GrovPack::FileNode::GetExtension(file.name) != "shader") return {};
    const std::string relative = file.RelativePath();
    const std::vector<std::string> pieces = Split(relative, '/', true);
    const fs::path cache = fs::path(tree.rootPath) / ".." / "VK shader cache";
    std::error_code error;
    if (pieces.size() < 2 || pieces[0] != "Shaders" || !fs::is_directory(cache, error)) return {};
    fs::path compiled = cache;
    for (size_t i = 1; i < pieces.size(); ++i) compiled /= pieces[i];
    std::string name = compiled.filename().string();
    name.replace(name.size() - std::string_view("shader").size(), std::string_view::npos, "orvshader");
    compiled.replace_filename(name);
    if (fs::exists(compiled, error)) return compiled.string();
    LogError("Shader '" + relative + "' does not exist within shader cache.  Rebuild shader cache and try again.");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    return {};
}

/// Writes every file's record in header order and points its entry at it.
bool WriteRecords(GrovPack::PackTree& tree, HeaderBuilder& header, StreamWriter& writer) {
    bool ok = true;
    const size_t count = tree.files.size();
    for (size_t i = 0; i < count; ++i) {
        GrovPack::FileNode& file = tree.files[i];
        header.PatchOffset(file.entryPosition, writer.tell());
        const int converter = AssetConverters::Find(GrovPack::FileNode::GetExtension(file.name));
        if (converter >= 0) {
            ok = ConvertFileData(writer, AssetConverters::Get(converter), tree.FullPath(file)) && ok;
        } else {
            const std::string compiled = FindCompiledShader(tree, file);
            ok = CopyFileData(writer, compiled.empty() ? tree.FullPath(file) : compiled) && ok;
        }
        std::printf("%zu/%zu    |    %s\n", i + 1, count, file.RelativePath().c_str());
    }
    std::fflush(stdout);
    return ok;
}

/// Removes an old output and creates its parent folders.
bool PrepareOutput(const fs::path& output) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(output, error);  // a missing output is fine
    error.clear();
    if (fs::exists(status)) fs::remove(output, error);
    if (!error && output.has_parent_path()) fs::create_directories(output.parent_path(), error);
    if (error) LogPackError("could not prepare the output '" + output.string() + "': " + error.message());
    return !error;
}

}  // namespace

std::string GrovPack::DirectoryNode::RelativePath() const {
    return parent ? parent->RelativePath() + name : std::string();
}

std::string GrovPack::FileNode::RelativePath() const { return parent->RelativePath() + name; }

std::string GrovPack::FileNode::GetExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

namespace {
/// Creates a node owned by `all` and lists it among its parent's `siblings`.
template <class Node>
Node* AddNode(std::deque<Node>& all, std::vector<Node*>& siblings, const std::string& name,
              GrovPack::DirectoryNode* parent) {
    Node& node = all.emplace_back();
    node.name = name;
    node.parent = parent;
    siblings.push_back(&node);
    return &node;
}
}  // namespace

GrovPack::DirectoryNode* GrovPack::PackTree::AddDirectory(const std::string& name, DirectoryNode* parent) {
    return AddNode(directories, parent->subdirectories, name, parent);
}

GrovPack::FileNode* GrovPack::PackTree::AddFile(const std::string& name, DirectoryNode* parent) {
    return AddNode(files, parent->files, name, parent);
}

bool GrovPack::PackFolder(const std::string& sourceFolder, const std::string& outputFile) {
    std::string source = NormalizePath(sourceFolder);
    if (source.empty() || source.back() != '/') source += '/';
    const fs::path output(NormalizePath(outputFile));
    std::error_code error;
    if (!fs::is_directory(source, error)) {
        LogPackError("failed to pack '" + source + "' as it is not a directory.");
        return false;
    }
    if (!PrepareOutput(output)) return false;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out) {
        LogPackError("could not create '" + output.string() + "'.");
        return false;
    }

    PackTree tree;
    tree.rootPath = source;
    bool ok = BuildTree(tree, output);
    if (tree.directories.size() >= kFourGiB) {
        LogPackError("too many directories!!! Exceeded UINT32_MAX!");
        return false;
    }
    if (tree.files.size() >= kFourGiB) {
        LogPackError("too many files!!! Exceeded UINT32_MAX!");
        return false;
    }
    HeaderBuilder header;
    WriteListings(tree, header);
    if (header.Position() >= kFourGiB) {
        LogPackError("Header byte length exceeded UINT32_MAX.");
        return false;
    }
    // The header goes in twice: first to reserve its bytes, then again once every record
    // offset is known. Its length does not change in between.
    {
        StreamWriter writer(out);
        writer.write(header.Bytes().data(), header.Bytes().size());
        ok = WriteRecords(tree, header, writer) && ok;
        writer.seek(0);
        writer.write(header.Bytes().data(), header.Bytes().size());
    }
    out.close();
    if (!out) {
        LogPackError("could not write '" + output.string() + "'.");
        return false;
    }
    return ok;
}

}  // namespace orv
