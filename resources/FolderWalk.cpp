/*
 * Lists one directory level in a fixed, locale-independent order, and sorts each entry into the
 * kind a walk acts on without following directory links. Filesystem failures come back through
 * error codes rather than exceptions.
 */
#include "resources/FolderWalk.h"

#include <algorithm>

namespace orv::resources {

namespace fs = std::filesystem;

std::vector<fs::directory_entry> ListFolderSorted(const fs::path& folder, std::error_code& error) {
    std::vector<fs::directory_entry> entries;
    error.clear();
    fs::directory_iterator it(folder, error);
    // increment(error) is used instead of ++, so an error partway through stops the loop and is
    // reported rather than thrown.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
    // A partial listing is dropped, so callers get either every entry or none.
    if (error) return {};
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        // The native strings are compared code unit by code unit, so the order does not depend on
        // locale.
        return a.path().filename().native() < b.path().filename().native();
    });
    return entries;
}

FolderEntryKind ClassifyEntry(const fs::directory_entry& entry) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a directory is not reported as
    // Directory here.
    const fs::file_status own = entry.symlink_status(error);
    if (error) return FolderEntryKind::Other;
    if (fs::is_directory(own)) return FolderEntryKind::Directory;
    // Only links are followed; a dangling link ends as Other, whether status reports an error or a
    // not-found type.
    const fs::file_status target = fs::is_symlink(own) ? entry.status(error) : own;
    if (error) return FolderEntryKind::Other;
    if (fs::is_directory(target)) return FolderEntryKind::LinkedDirectory;
    if (fs::is_regular_file(target)) return FolderEntryKind::File;
    return FolderEntryKind::Other;
}

}  // namespace orv::resources
