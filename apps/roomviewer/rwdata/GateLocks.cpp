/*
 * Reads, merges and writes gate lock lists, one gate per line as name : karma : karma [: extra],
 * between [MERGE] and [ENDMERGE] lines. Merge lays a change list over a base list and matches each
 * change by name or by the base gate's flipped name. Base names whose flip is also listed go into
 * the shared gateFlipBlacklist, so those gates match only by exact name.
 */
#include "apps/roomviewer/rwdata/GateLocks.h"

#include "apps/roomviewer/rwdata/Text.h"
#include "core/Split.h"

namespace vrn {

std::vector<std::string> gateFlipBlacklist;

namespace {

// Mods mark the gates they add with "[ADD]" in front of an ordinary gate line.
constexpr std::string_view kAddMarker = "[ADD]";

// Every field past the third overwrites extra, so with more than four fields the last one is kept.
GateLock ParseLock(std::string_view line) {
    if (line.starts_with(kAddMarker)) line.remove_prefix(kAddMarker.size());
    GateLock lock;
    orv::SplitCursor fields(line, ':');
    std::string_view field;
    for (int n = 0; fields.Next(field); ++n) {
        if (n == 0) {
            lock.name = orv::RemoveBlanks(field);
        } else if (n <= 2) {
            int32_t& karma = n == 1 ? lock.karmaA : lock.karmaB;
            // A karma field that does not read as an int becomes 1 with a notice, and the rest of
            // the line is still parsed.
            if (!ReadInt(field, karma)) {
                Notice("Failed to parse gate lock karma requirement to int. defaulting to 1");
                karma = 1;
            }
        } else {
            lock.extra = orv::RemoveBlanks(field);
        }
    }
    return lock;
}

}  // namespace

std::vector<GateLock> Locks::Parse(std::string_view text) {
    std::vector<GateLock> locks;
    orv::SplitCursor lines(text, '\n');
    std::string_view line;
    while (lines.Next(line))
        if (line != "[MERGE]" && line != "[ENDMERGE]") locks.push_back(ParseLock(line));
    return locks;
}

std::vector<GateLock> Locks::Read(const std::string& path) {
    std::string text;
    if (!ReadGameFile(path, true, text)) return {};
    return Parse(text);
}

std::string Locks::ToText() const {
    std::string text = "[MERGE]\n";
    for (const GateLock& lock : locks) {
        // Locks with their valid flag clear are left out of the text; Merge sets the flag on each
        // base lock that a change replaced.
        if (!lock.valid) continue;
        text += lock.name + " : " + std::to_string(lock.karmaA) + " : " + std::to_string(lock.karmaB);
        if (!lock.extra.empty()) text += " : " + lock.extra;
        text += "\n";
    }
    return text + "[ENDMERGE]\n";
}

void Locks::Write(const std::filesystem::path& path) const {
    if (valid) WriteGameFile(path, ToText());
}

void Locks::Merge(const std::string& basePath, const std::string& changePath) {
    Merge(Read(basePath), Read(changePath));
}

void Locks::Merge(std::vector<GateLock> base, const std::vector<GateLock>& changes) {
    // The set counts as valid, so Write writes it, when either input has any lock; two empty or
    // unreadable files leave it invalid.
    valid = !base.empty() || !changes.empty();

    // A gate listed under both of its names cannot be told apart from its flip.
    for (size_t i = 0; i < base.size(); ++i) {
        const std::string flipped = FlipGateName(base[i].name);
        for (size_t j = 0; j < base.size(); ++j) {
            if (j != i && base[j].name == flipped) {
                // Example: with A_B_C and A_C_B both listed, both names are blacklisted, so a
                // change named A_C_B replaces only A_C_B itself.
                gateFlipBlacklist.push_back(base[i].name);
                break;
            }
        }
    }

    std::vector<GateLock> unmatched;
    for (const GateLock& change : changes) {
        GateLock* match = nullptr;
        for (GateLock& lock : base) {
            if (lock.name == change.name ||
                (!IsGateFlipBlacklisted(lock.name, false) && change.name == FlipGateName(lock.name))) {
                match = &lock;
                break;
            }
        }
        // The first matching base lock is replaced whole, name included; changes that match
        // nothing are appended after the base in their own order.
        if (match) {
            *match = change;
            match->valid = true;
        } else {
            unmatched.push_back(change);
        }
    }
    base.insert(base.end(), unmatched.begin(), unmatched.end());
    locks = std::move(base);
}

GateLock* Locks::Find(const std::string& name) {
    const std::string wanted = ToUpper(name);
    for (GateLock& lock : locks)
        if (lock.name == wanted) return &lock;
    return nullptr;
}

std::string FlipGateName(const std::string& name) {
    const std::vector<std::string> parts = orv::Split(name, '_', true);
    // Example: A_B_C becomes A_C_B and parts past the third are dropped; a name with fewer than
    // three parts comes back unchanged after a printed line.
    if (parts.size() > 2) return parts[0] + "_" + parts[2] + "_" + parts[1];
    PrintLine("[ Failed to flip gate name for '" + name + "']");
    return name;
}

bool IsGateFlipBlacklisted(const std::string& name, bool print) {
    for (const std::string& entry : gateFlipBlacklist) {
        if (entry != name) continue;
        if (print)
            Notice(name + " is blacklisted from having its gate name flipped.  required karma symbol on map will be "
                          "inverted, visual only");
        return true;
    }
    return false;
}

}  // namespace vrn
