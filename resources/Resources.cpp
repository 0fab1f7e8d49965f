#include "resources/Resources.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "core/EngineState.h"
#include "core/ErrorPopup.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "core/StreamReader.h"
#include "core/TextFile.h"
#include "gpu/ShaderModules.h"
#include "resources/FolderWalk.h"
#include "resources/GrovPack.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// The stream reader's pack-entry mode finds entries through this: core cannot call up into the
// resources module, so Init installs it. A directory is no readable entry.
StreamReader::PackEntry FindPackEntry(const fs::path& name) {
    const Resources::FileInfo info = Resources::GetFileInfo(name);
    if (info.isDirectory || info.offset == UINT64_MAX) return {};
    return {static_cast<int64_t>(info.offset), info.size};
}

// Shader bundles come from the resource folder "Shaders": the gpu layer reads them through these,
// installed by Init unless a shader folder on disk was chosen first.
std::vector<std::string> ListResourceShaders() {
    std::vector<Resources::ListEntry> entries;
    Resources::ListFiles("Shaders", true, entries);
    std::vector<std::string> paths;
    for (const Resources::ListEntry& entry : entries)
        if (entry.isFile) paths.push_back(entry.path);
    return paths;
}

std::vector<uint8_t> LoadResourceShaderBytes(const std::string& path) { return Resources::LoadBytesUnchecked(path); }

/// Fixed by Init, read-only afterwards.
std::unique_ptr<GrovPack> pack;
bool overrideEnabled = false;

constexpr size_t kOverrideFolderLength = 12;  // strlen("./resources/")

/// The normalised path, or nothing after an error naming the refused path: one whose ".."
/// climbs above the resource root. A leading separator only names the root, so "/a.txt" is
/// "a.txt" and never a path on the disk.
std::optional<std::string> Resolve(const fs::path& path) {
    std::optional<std::string> resolved = Resources::NormalizePath(path);
    if (!resolved)
        LogError("Refused resource path '" + path.string() + "': '..' may not climb above the resource root.");
    return resolved;
}

void LogMissing(const fs::path& path) { LogError("Could not open file: '" + path.string() + "'."); }

/// Exactly `size` bytes from the stream's position; empty (after an error) when fewer arrive.
std::vector<uint8_t> ReadExactly(std::ifstream& stream, uint64_t size, const fs::path& path) {
    std::vector<uint8_t> bytes(size);
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    const auto got = stream.gcount();
    if (got == static_cast<std::streamsize>(size)) return bytes;
    LogError("Could not read file: '" + path.string() + "' (" + std::to_string(got) + " of " + std::to_string(size) +
             " bytes).");
    return {};
}

/// OpenFile on an already normalised path; `shown` is the caller's path, for messages. The file
/// opened is named in `openedFile` when given.
bool OpenResolved(const std::string& resolved, const fs::path& shown, std::ifstream& stream, uint32_t& size,
                  uint64_t& offset, std::string* openedFile = nullptr) {
    if (overrideEnabled) {
        const std::string disk = Resources::kOverrideFolder + resolved;
        std::error_code error;
        if (fs::is_regular_file(disk, error)) {
            Log("RESOURCE OVERRIDE: " + disk);
            const uint64_t diskSize = fs::file_size(disk, error);
            if (error || diskSize > UINT32_MAX) {
                LogError("Could not open file: '" + disk + "' (unreadable, or 4 GiB or more).");
                return false;
            }
            stream.open(disk, std::ios::binary);
            if (!stream) {
                LogMissing(disk);
                return false;
            }
            size = static_cast<uint32_t>(diskSize);
            offset = 0;
            if (openedFile) *openedFile = disk;
            return true;
        }
    }
    size = 0;
    const int64_t found = pack ? pack->FindFile(resolved, size) : -1;
    if (found < 0) {
        LogMissing(shown);
        return false;
    }
    offset = static_cast<uint64_t>(found);
    stream.open(pack->FilePath(), std::ios::binary);
    stream.seekg(static_cast<std::streamoff>(offset));
    if (!stream) {
        LogError("Could not open file: '" + shown.string() + "' (the pack '" + pack->FilePath() + "' is unreadable).");
        return false;
    }
    if (openedFile) *openedFile = pack->FilePath();
    return true;
}

std::vector<uint8_t> Load(const fs::path& path, bool guardShaders) {
    const std::optional<std::string> resolved = Resolve(path);
    if (!resolved) return {};
    std::ifstream stream;
    uint32_t size = 0;
    uint64_t offset = 0;
    if (!OpenResolved(*resolved, path, stream, size, offset)) return {};
    // Opened first on purpose: a missing file reports "Could not open file" without a popup,
    // and an override is announced before the guard refuses it.
    if (guardShaders && !Resources::IsSafePath(*resolved)) return {};
    return ReadExactly(stream, size, path);
}

/// Appends the entries of one override folder (and, when recursive, of its real subfolders)
/// in name order, parents before their contents.
void WalkOverrideFolder(const std::string& folder, bool recursive, std::unordered_set<std::string>& listed,
                        std::vector<Resources::ListEntry>& out) {
    std::error_code error;
    const auto entries = resources::ListFolderSorted(folder, error);
    if (error) LogError("Could not list '" + folder + "': " + error.message());
    for (const auto& entry : entries) {
        const std::string disk = folder + entry.path().filename().string();
        const std::string relative = disk.substr(kOverrideFolderLength);
        const resources::FolderEntryKind kind = resources::ClassifyEntry(entry);
        if (kind == resources::FolderEntryKind::Other) {
            LogError("'" + disk + "' could not be opened because it is neither a directory or a regular file.");
            continue;
        }
        const bool isFile = kind == resources::FolderEntryKind::File;
        if (listed.insert(relative).second) {
            const uint64_t size = isFile ? entry.file_size(error) : 0;
            out.push_back({relative, isFile, 0, static_cast<uint32_t>(std::min<uint64_t>(error ? 0 : size, UINT32_MAX))});
        }
        if (recursive && kind == resources::FolderEntryKind::Directory)
            WalkOverrideFolder(disk + "/", recursive, listed, out);
    }
}

}  // namespace

void Resources::Init(bool override) {
    const std::string packPath = Orv::resourcePackName;
    std::error_code error;
    if (!fs::exists(packPath, error)) FatalError(packPath + " not found!");
    pack = GrovPack::Open(packPath);
    // A pack that does not open is as good as missing: nothing could be loaded from it.
    if (!pack) FatalError(packPath + " could not be opened!");
    overrideEnabled = override;
    StreamReader::SetPackLookup(&FindPackEntry);
    if (!Graphics::shaderFileSource.listFiles) Graphics::shaderFileSource = {ListResourceShaders, LoadResourceShaderBytes};
    if (override) LogSuccess(std::string("Resource Override Enabled at '") + kOverrideFolder + "'.");
}

void Resources::Shutdown() {
    StreamReader::SetPackLookup(nullptr);
    if (Graphics::shaderFileSource.listFiles == ListResourceShaders) Graphics::shaderFileSource = {};
    if (pack) pack->Close();
    pack.reset();
    overrideEnabled = false;
}

bool Resources::OpenFile(const fs::path& path, std::ifstream& stream, uint32_t& size, uint64_t& offset) {
    const std::optional<std::string> resolved = Resolve(path);
    return resolved && OpenResolved(*resolved, path, stream, size, offset);
}

bool Resources::OpenFile(const fs::path& path, std::ifstream& stream, uint32_t& size, uint64_t& offset,
                         std::string& openedFile) {
    const std::optional<std::string> resolved = Resolve(path);
    return resolved && OpenResolved(*resolved, path, stream, size, offset, &openedFile);
}

Resources::FileInfo Resources::GetFileInfo(const fs::path& path) {
    const std::optional<std::string> resolved = Resolve(path);
    if (!resolved || !pack) return {};
    uint32_t size = 0;
    if (const int64_t file = pack->FindFile(*resolved, size); file >= 0)
        return {static_cast<uint64_t>(file), size, false};
    if (const int64_t directory = pack->FindDirectory(*resolved); directory >= 0)
        return {static_cast<uint64_t>(directory), 0, true};
    return {};
}

bool Resources::Exists(const fs::path& path) { return GetFileInfo(path).offset != UINT64_MAX; }

std::vector<Resources::ListEntry> Resources::List(const fs::path& path, bool recursive) {
    std::vector<ListEntry> result;
    const std::optional<std::string> resolved = Resolve(path);
    if (!resolved) return result;
    if (pack)
        for (GrovPack::Entry& entry : pack->List(*resolved, recursive))
            result.push_back({std::move(entry.path), !entry.isDirectory, entry.offset, entry.size});
    if (overrideEnabled) ListOverrideFolder(*resolved, recursive, result);
    return result;
}

void Resources::ListFiles(const fs::path& path, bool recursive, std::vector<ListEntry>& out) {
    for (ListEntry& entry : List(path, recursive))
        if (entry.isFile) out.push_back(std::move(entry));
}

void Resources::ListOverrideFolder(const fs::path& path, bool recursive, std::vector<ListEntry>& out) {
    const std::optional<std::string> resolved = Resolve(path);
    if (!resolved) return;
    std::string folder = kOverrideFolder + *resolved;
    if (folder.back() != '/') folder += '/';
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    std::unordered_set<std::string> listed;
    for (const ListEntry& entry : out) listed.insert(entry.path);
    WalkOverrideFolder(folder, recursive, listed, out);
}

std::vector<uint8_t> Resources::LoadBytes(const fs::path& path) { return Load(path, true); }

std::vector<uint8_t> Resources::LoadBytesUnchecked(const fs::path& path) { return Load(path, false); }

std::string Resources::LoadText(const fs::path& path) { return DropCarriageReturnsBeforeLineFeeds(LoadBytes(path)); }

bool Resources::IsSafePath(const fs::path& path) {
    const std::vector<std::string> components = SplitPath(path);
    if (components.empty() || components.front() != "Shaders") return true;
    Debug::ErrorPopup(
        "The 'Resources\\Shaders' folder is unsafe to read from as shaders will be compiled to SPIR-V, resulting in "
        "different files between editor mode and built mode.",
        "OrvEngine");
    return false;
}

std::vector<std::string> Resources::SplitPath(const fs::path& path) {
    const std::string text = ToSlashPath(path);
    std::vector<std::string> components;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        components.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string Resources::ToSlashPath(const fs::path& path) {
    std::string text = path.string();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::optional<std::string> Resources::NormalizePath(const fs::path& path) {
    // Empty components go, a leading one included: "/", "\\" and "" all name the root, and the
    // result never starts with '/', so joining it onto the override folder stays inside it.
    std::vector<std::string> kept;
    for (std::string& component : SplitPath(path)) {
        if (component.empty() || component == ".") continue;
        if (component != "..") {
            kept.push_back(std::move(component));
        } else if (kept.empty()) {
            return std::nullopt;
        } else {
            kept.pop_back();
        }
    }
    std::string normalised;
    for (const std::string& component : kept) normalised += (normalised.empty() ? "" : "/") + component;
    return normalised;
}

std::string Resources::ReadDiskText(const fs::path& path) {
    // A folder opens as a stream too, with an end position of 2^63 - 1.
    std::error_code error;
    std::ifstream stream;
    if (fs::is_regular_file(path, error)) stream.open(path, std::ios::binary | std::ios::ate);
    if (!stream.is_open()) {
        LogMissing(path);
        return {};
    }
    const std::streamoff size = stream.tellg();
    stream.seekg(0);
    if (size <= 0) return {};
    return DropCarriageReturnsBeforeLineFeeds(ReadExactly(stream, static_cast<uint64_t>(size), path));
}

std::string DropCarriageReturnsBeforeLineFeeds(const std::vector<uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    DropCarriageReturns(text);
    return text;
}

}  // namespace orv
