#pragma once
#include <filesystem>

namespace orv {

/// The game's data were made for a file system that ignores case. Returns `path` itself when it
/// exists; otherwise walks it component by component and, where a component does not exist as
/// written, takes the entry of that folder whose name matches it ignoring ASCII case (the first
/// in name order when several do). Components after the first one that matches nothing are
/// kept as written, so the result also serves to create a file in a mixed-case folder.
/// File-system errors count as "no match".
std::filesystem::path ResolvePathCase(const std::filesystem::path& path);

}  // namespace orv
