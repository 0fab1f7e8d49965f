/*
 * Maps a path whose letter case may differ from the files on disk onto entries that exist.
 * ResolvePathCase walks the components, keeps each that exists as written, and otherwise asks
 * FindEntry for a match ignoring case in the folder resolved so far. Once a component matches
 * nothing, the rest are appended unchanged.
 */
#include "core/platform/PathResolver.h"

#include <string>
#include <system_error>

namespace orv {

namespace {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII letters are folded; any other byte, UTF-8 included, must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The entry of `folder` named `name` ignoring case, smallest name first; empty when none.
std::filesystem::path FindEntry(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    // An empty folder is the first component of a relative path: it is searched in the working
    // folder, and the result stays relative because an empty folder / best is just best.
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec);
    std::string best;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string entry = it->path().filename().string();
        // std::string compares bytewise, so with README and readme both present README wins, as
        // 'R' sorts before 'r'.
        if (EqualsIgnoreCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    return best.empty() ? std::filesystem::path() : folder / best;
}

}  // namespace

std::filesystem::path ResolvePathCase(const std::filesystem::path& path) {
    if (path.empty() || Exists(path)) return path;
    std::filesystem::path resolved = path.root_path();
    bool matching = true;
    for (const auto& part : path.relative_path()) {
        const std::string name = part.string();
        // "." and ".." are appended as written because no entry is searched for them; an empty
        // name comes from a trailing separator.
        if (!matching || name.empty() || name == "." || name == "..") {
            resolved /= part;
            continue;
        }
        std::filesystem::path exact = resolved / part;
        if (Exists(exact)) {
            resolved = exact;
            continue;
        }
        std::filesystem::path found = FindEntry(resolved, name);
        if (found.empty()) {
            matching = false;
            resolved = exact;
        } else {
            resolved = found;
        }
    }
    // Keep a trailing separator the caller wrote ("folder/" stays a folder path).
    if (!path.has_filename() && resolved.has_filename()) resolved /= "";
    return resolved;
}

}  // namespace orv
