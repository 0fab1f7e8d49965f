#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Gate-lock files: one gate per line, "name : karmaA : karmaB[ : extra]", optionally inside
// "[MERGE]" ... "[ENDMERGE]" blocks; mods may put "[ADD]" in front of a gate line.

namespace vrn {

/// One line of a locks file.
struct GateLock {
    bool valid = false;  ///< the lock goes into a written merge block
    std::string name;    ///< gate name, e.g. "GATE_SU_HI", blanks removed
    int32_t karmaA = 0;  ///< first karma requirement
    int32_t karmaB = 0;  ///< second karma requirement
    std::string extra;   ///< the optional further field, blanks removed
};

/// Gate names whose flip must not be matched in merges. Merges add to it; nothing empties it.
extern std::vector<std::string> gateFlipBlacklist;

/// The locks of a merge, and whether there is anything to write.
struct Locks {
    bool valid = false;           ///< a merge produced something to write
    std::vector<GateLock> locks;  ///< base locks (changed ones valid), then unmatched changes

    /// The locks of a file, in file order; empty without a message when the file is missing.
    static std::vector<GateLock> Read(const std::string& path);
    /// The locks of the text of a locks file (carriage returns already dropped).
    static std::vector<GateLock> Parse(std::string_view text);
    /// Writes a merge block of the valid locks to `path` when `valid`.
    void Write(const std::filesystem::path& path) const;
    /// The text Write writes.
    std::string ToText() const;
    /// Fills this object from a base file and a file of changes.
    void Merge(const std::string& basePath, const std::string& changePath);
    /// Merges lists already read (what Merge does after reading the two files).
    void Merge(std::vector<GateLock> base, const std::vector<GateLock>& changes);
    /// The first lock whose name equals `name` in upper case, or null; the list keeps it.
    GateLock* Find(const std::string& name);
};

/// The gate name with its two region codes exchanged: "GATE_A_B" -> "GATE_B_A". A name with
/// fewer than three '_'-separated parts is returned unchanged with a notice.
std::string FlipGateName(const std::string& name);

/// Whether gateFlipBlacklist holds `name`; with `print`, says so on standard output.
bool IsGateFlipBlacklisted(const std::string& name, bool print);

}  // namespace vrn
