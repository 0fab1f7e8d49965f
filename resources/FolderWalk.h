#pragma once
#include <filesystem>
#include <system_error>
#include <vector>

namespace orv::resources {

/// What a folder walk does with an entry. Symbolic links to folders are told apart so walks
/// never descend through them: a link back to an ancestor would make the walk endless.
enum class FolderEntryKind {
    Directory,        ///< a real directory: walked into
    LinkedDirectory,  ///< a symbolic link to a directory: never walked into
    File,             ///< a regular file, or a symbolic link to one
    Other,            ///< sockets, devices, dangling links...
};

/// One level of `folder`, sorted by name byte for byte, so everything built from a walk (packs,
/// listings) comes out the same on every machine. On failure `error` is set and the result is
/// empty.
std::vector<std::filesystem::directory_entry> ListFolderSorted(const std::filesystem::path& folder,
                                                               std::error_code& error);

/// The kind of a walked entry (a failed status query gives Other).
FolderEntryKind ClassifyEntry(const std::filesystem::directory_entry& entry);

}  // namespace orv::resources
