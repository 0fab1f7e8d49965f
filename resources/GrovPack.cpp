/*
 * Loads a .grov pack's header into memory and answers path lookups from it. Open runs ReadHeader,
 * ParseListings, ReadRecordSizes and BuildChildIndex in that order, each needing what the previous
 * one filled in: header_, entries_, then the record checks. ParseListings walks the listings from
 * offset 12, collecting entries that view names inside header_. ReadRecordSizes reads each file's
 * u32 size from disk and marks whether its record fits in the file. BuildChildIndex hashes each
 * usable entry by listing, type and name into children_, which FindFile, FindDirectory and List
 * probe one path component at a time. ReadString and ReadBytes reopen the file by path for
 * content.
 */
#include "resources/GrovPack.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <unordered_set>

#include "core/Log.h"

namespace orv {

namespace {

// An entry is 1 type byte, 8 offset bytes and 2 length bytes, with the name right after. So for a
// name at header position p, the type byte is at p-11, the offset at p-10 and the length at p-2.
constexpr uint64_t kEntryFixedBytes = 11;  // type, u64 offset, u16 name length
constexpr uint64_t kRecordSizeBytes = 4;

// ReadLE copies the stored bytes straight into a uint64_t, which gives the stored value only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "pack fields are read in place");

/// A little-endian field of 1 to 8 bytes.
uint64_t ReadLE(const char* p, int bytes) {
    uint64_t value = 0;
    // The bytes land in the low end of a zeroed value; for example, the 2 bytes 0x01 0x00 give 1.
    std::memcpy(&value, p, static_cast<size_t>(bytes));
    return value;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

/// Steps through the components of a resource path: '\\' counts as '/', empty components are
/// skipped. Allocates nothing.
class ComponentCursor {
public:
    explicit ComponentCursor(std::string_view path) : rest_(path) {}
    bool Next(std::string_view& component) {
        // Leading separators are skipped first, so "a//b\\c" yields a, b, c in turn, and a path of
        // separators only yields nothing.
        size_t start = 0;
        while (start < rest_.size() && IsSeparator(rest_[start])) ++start;
        if (start == rest_.size()) return false;
        size_t end = start;
        while (end < rest_.size() && !IsSeparator(rest_[end])) ++end;
        component = rest_.substr(start, end - start);
        // The prefix is removed only through `end`, leaving the separator there for the next call
        // to skip.
        rest_.remove_prefix(end);
        return true;
    }

private:
    std::string_view rest_;
};

void LogOpenError(const std::string& reason) { LogError("Error Opening .grov: " + reason); }

}  // namespace

// Eight name bytes per multiply, seeded with the listing, type and length, then a final mix
// so the low bits the table uses depend on every input bit.
uint64_t GrovPack::ChildHash(uint64_t listing, uint8_t type, std::string_view name) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    // The seed mixes in the listing, the type in the top byte and the name length, so the same
    // name in another listing or of another type hashes apart.
    uint64_t h = (listing * kMul) ^ (static_cast<uint64_t>(type) << 56) ^ name.size();
    const char* p = name.data();
    size_t n = name.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMul;
        h ^= h >> 32;
    }
    if (n > 0) {
        uint64_t word = 0;
        // Tail bytes are assembled in the same order the full-word memcpy gives on this
        // little-endian host.
        for (size_t i = 0; i < n; ++i) word |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
        h = (h ^ word) * kMul;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

std::unique_ptr<GrovPack> GrovPack::Open(const std::filesystem::path& path) {
    std::unique_ptr<GrovPack> pack(new GrovPack());
    pack->path_ = path.string();
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        LogOpenError("Could not open '" + pack->path_ + "'.");
        return nullptr;
    }
    // On a header failure the half-filled pack is freed by the unique_ptr.
    if (!pack->ReadHeader(stream)) return nullptr;
    pack->ParseListings();
    pack->ReadRecordSizes(stream);
    pack->BuildChildIndex();
    return pack;
}

bool GrovPack::ReadHeader(std::ifstream& stream) {
    stream.seekg(0, std::ios::end);
    // If tellg fails it returns -1, which is clamped to 0, so every later range check against
    // fileSize_ rejects everything.
    fileSize_ = static_cast<uint64_t>(std::max<std::streamoff>(0, stream.tellg()));
    stream.seekg(0);
    // The 12 fixed bytes (magic, u16 version at 6, u32 header length at 8) end where the root
    // listing begins, so kRootListing doubles as their count.
    char fixed[kRootListing] = {};
    stream.read(fixed, sizeof fixed);
    const bool complete = stream.gcount() == static_cast<std::streamsize>(sizeof fixed);
    if (!complete || std::memcmp(fixed, kMagic, sizeof kMagic) != 0) {
        LogOpenError("Incorrect file header.");
        return false;
    }
    const uint64_t version = ReadLE(fixed + 6, 2);
    if (version != kVersion) {
        LogOpenError("Incorrect .grov version.  expected: 1. got: " + std::to_string(version) + ".");
        return false;
    }
    const uint64_t headerLength = ReadLE(fixed + 8, 4);
    // Any length below 13 leaves no room for the root's closing byte. The upper bound stops a
    // lying length from sizing header_ beyond the file.
    if (headerLength < kMinHeaderLength || headerLength > fileSize_) {
        LogOpenError("Header length " + std::to_string(headerLength) + " lies outside 13.." +
                     std::to_string(fileSize_) + ", the pack is truncated or corrupt.");
        return false;
    }
    // header_ keeps the 12 fixed bytes too, so offsets stored in the pack index it directly.
    header_.resize(headerLength);
    stream.seekg(0);
    stream.read(header_.data(), static_cast<std::streamsize>(headerLength));
    if (stream.gcount() != static_cast<std::streamsize>(headerLength)) {
        LogOpenError("Could not read the " + std::to_string(headerLength) + "-byte header.");
        return false;
    }
    return true;
}

// Every listing reachable from the root is parsed once, whatever number of directory entries
// point at it, so a hostile pack whose directories point back at their ancestors still ends.
void GrovPack::ParseListings() {
    std::vector<uint64_t> pending{kRootListing};
    while (!pending.empty()) {
        const uint64_t offset = pending.back();
        pending.pop_back();
        if (!listings_.contains(offset)) ParseListing(offset, pending);
    }
}

void GrovPack::ParseListing(uint64_t offset, std::vector<uint64_t>& pending) {
    Listing listing;
    // A listing is parsed in one pass, so its entries sit contiguously in entries_ from `first`.
    listing.first = static_cast<uint32_t>(entries_.size());
    const uint64_t end = header_.size();
    uint64_t pos = offset;
    // A listing offset at or past the header's end gives an empty listing, not a malformed one.
    while (pos < end) {
        const uint8_t type = static_cast<uint8_t>(header_[pos]);
        if (type != kTypeFile && type != kTypeDirectory) break;  // the closing 3, or garbage
        if (end - pos < kEntryFixedBytes) {
            listing.malformed = true;
            break;
        }
        const uint64_t nameLength = ReadLE(&header_[pos + 9], 2);
        // This is written as a subtraction so that pos + 11 + nameLength cannot overflow. For
        // example, with end 40 and pos 20, a name longer than 9 bytes marks the listing malformed.
        if (end - pos - kEntryFixedBytes < nameLength) {
            listing.malformed = true;
            break;
        }
        RawEntry entry;
        entry.type = type;
        entry.listing = offset;
        entry.offset = ReadLE(&header_[pos + 1], 8);
        entry.name = std::string_view(header_).substr(pos + kEntryFixedBytes, nameLength);
        entries_.push_back(entry);
        // Directory targets are queued even when already parsed; ParseListings skips those.
        if (type == kTypeDirectory) pending.push_back(entry.offset);
        pos += kEntryFixedBytes + nameLength;
    }
    listing.count = static_cast<uint32_t>(entries_.size()) - listing.first;
    listings_.emplace(offset, listing);
}

// Reads every file's record size once, in file order, and keeps only records that lie wholly
// inside the pack: lookups then need no disk access and never point past the end.
void GrovPack::ReadRecordSizes(std::ifstream& stream) {
    std::vector<uint32_t> files;
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].type == kTypeFile) files.push_back(i);
    // Sorting by record offset makes the reads below move forward through the file.
    std::sort(files.begin(), files.end(),
              [&](uint32_t a, uint32_t b) { return entries_[a].offset < entries_[b].offset; });
    // Clears any state left by ReadHeader's reads so the seeks below take effect.
    stream.clear();
    for (uint32_t i : files) {
        RawEntry& entry = entries_[i];
        // A record whose size field starts past the end keeps recordValid false, so lookups skip
        // it.
        if (entry.offset > fileSize_ || fileSize_ - entry.offset < kRecordSizeBytes) continue;
        char bytes[kRecordSizeBytes];
        stream.seekg(static_cast<std::streamoff>(entry.offset));
        stream.read(bytes, sizeof bytes);
        if (stream.gcount() != static_cast<std::streamsize>(sizeof bytes)) {
            // A short read leaves the stream failed; clearing it lets the next record's seek work.
            stream.clear();
            continue;
        }
        entry.size = static_cast<uint32_t>(ReadLE(bytes, 4));
        // For example, with a file of 100 bytes and a record at 90, 6 content bytes fit, so a size
        // of 6 is valid and 7 is not.
        entry.recordValid = entry.size <= fileSize_ - entry.offset - kRecordSizeBytes;
    }
}

void GrovPack::Close() {
    children_.clear();
    children_.shrink_to_fit();
    listings_.clear();
    entries_.clear();
    // With header_ empty, FindChild's listing check rejects every lookup before the now-empty
    // children_ could be probed.
    header_.clear();
    header_.shrink_to_fit();
}

void GrovPack::BuildChildIndex() {
    // The load factor stays at most 5/8: 10 entries fit in 16 slots, and 11 grow the table to 32.
    // Empty slots always remain, so probing always ends.
    size_t capacity = 16;
    while (capacity * 5 / 8 < entries_.size()) capacity *= 2;
    children_.assign(capacity, ChildSlot{});
    // Entries go in in listing order and a key already present is left alone, so of two
    // entries with the same name the first stays the one found. A file whose record does not
    // lie inside the pack is left out: it cannot be read.
    for (const RawEntry& entry : entries_) {
        if (entry.type == kTypeFile && !entry.recordValid) continue;
        const uint64_t hash = ChildHash(entry.listing, entry.type, entry.name);
        ChildSlot& slot = children_[ProbeChild(hash, entry.listing, entry.type, entry.name)];
        // ProbeChild stops on a matching key, so a nonzero tag means the key is already in the
        // table and this later entry is dropped.
        if (slot.tag == 0)
            slot = {SlotTag(hash), static_cast<uint32_t>(entry.listing),
                    static_cast<uint32_t>(entry.name.data() - header_.data()), entry.size};
    }
}

// Setting bit 0 keeps every real tag nonzero, so 0 can mark an empty slot.
uint32_t GrovPack::SlotTag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1u; }

// Listings always start inside the header, whose length is a u32, so the slot's 32-bit listing
// field loses nothing; lookups in a listing beyond the header never get here.
size_t GrovPack::ProbeChild(uint64_t hash, uint64_t listing, uint8_t type, std::string_view name) const {
    const size_t mask = children_.size() - 1;
    const uint32_t tag = SlotTag(hash);
    // The low hash bits pick the first slot, and probing walks forward, wrapping through `mask`.
    size_t index = hash & mask;
    for (; children_[index].tag != 0; index = (index + 1) & mask) {
        const ChildSlot& slot = children_[index];
        // The cheap tag and listing test runs first; only a match reads the entry's bytes from the
        // header.
        if (slot.tag != tag || slot.listing != listing) continue;
        const char* stored = header_.data() + slot.namePosition;
        // Per the entry layout, stored[-11] is the type byte and stored-2 holds the name length.
        if (static_cast<uint8_t>(stored[-static_cast<ptrdiff_t>(kEntryFixedBytes)]) == type &&
            ReadLE(stored - 2, 2) == name.size() && std::memcmp(stored, name.data(), name.size()) == 0)
            break;
    }
    return index;
}

const GrovPack::ChildSlot* GrovPack::FindChild(uint64_t listing, std::string_view name, uint8_t type) const {
    if (listing >= header_.size()) return nullptr;  // such a listing holds nothing
    const ChildSlot& slot = children_[ProbeChild(ChildHash(listing, type, name), listing, type, name)];
    return slot.tag == 0 ? nullptr : &slot;
}

uint64_t GrovPack::EntryOffset(const ChildSlot& slot) const {
    // namePosition - 10 is the u64 offset field just after the type byte.
    return ReadLE(header_.data() + slot.namePosition - (kEntryFixedBytes - 1), 8);
}

const GrovPack::ChildSlot* GrovPack::FindEntry(std::string_view path, uint8_t type) const {
    ComponentCursor cursor(path);
    std::string_view name;
    if (!cursor.Next(name)) return nullptr;
    uint64_t listing = kRootListing;
    // Every component but the last must be a directory, and `name` ends on the last one. For
    // "Textures/a.png", "Textures" is found in the root, and "a.png" is then sought in its listing
    // with the requested type.
    for (std::string_view next; cursor.Next(next); name = next) {
        const ChildSlot* directory = FindChild(listing, name, kTypeDirectory);
        if (!directory) return nullptr;
        listing = EntryOffset(*directory);
    }
    return FindChild(listing, name, type);
}

int64_t GrovPack::FindDirectory(std::string_view path) const {
    if (header_.empty()) return -1;
    std::string_view first;
    // A path with no components, such as "" or "//", means the root.
    if (!ComponentCursor(path).Next(first)) return static_cast<int64_t>(kRootListing);
    const ChildSlot* entry = FindEntry(path, kTypeDirectory);
    return entry ? static_cast<int64_t>(EntryOffset(*entry)) : -1;
}

int64_t GrovPack::FindFile(std::string_view path, uint32_t& size) const {
    const ChildSlot* entry = FindEntry(path, kTypeFile);
    if (!entry) return -1;
    size = entry->size;
    // Adding 4 skips the record's size field, so the offset points at the first content byte.
    return static_cast<int64_t>(EntryOffset(*entry) + kRecordSizeBytes);
}

std::vector<GrovPack::Entry> GrovPack::List(std::string_view path, bool recursive) const {
    std::vector<Entry> result;
    std::vector<std::string> stack{std::string(path)};
    // A listing is listed once per call, so hostile packs (duplicate or cyclic directories)
    // cannot make a recursive listing run away.
    std::unordered_set<uint64_t> visited;
    while (!stack.empty()) {
        std::string prefix = std::move(stack.back());
        stack.pop_back();
        // Normalises the prefix so entry paths concatenate: "/" becomes the root's "", and
        // "Textures" becomes "Textures/".
        if (prefix.size() == 1 && prefix[0] == '/') prefix.clear();  // the root
        if (!prefix.empty() && !IsSeparator(prefix.back())) prefix += '/';
        const int64_t offset = FindDirectory(prefix);
        // A missing starting directory, or a listing already listed in this call, is skipped; for
        // the starting path this gives an empty result.
        if (offset < 0 || !visited.insert(static_cast<uint64_t>(offset)).second) continue;
        const Listing& listing = listings_.at(static_cast<uint64_t>(offset));
        // A malformed listing or unusable record discards everything collected so far.
        if (listing.malformed) return {};
        std::vector<std::string> subdirectories;
        for (uint32_t i = listing.first; i < listing.first + listing.count; ++i) {
            const RawEntry& entry = entries_[i];
            std::string entryPath = prefix + std::string(entry.name);
            if (entry.type == kTypeFile) {
                if (!entry.recordValid) return {};
                result.push_back({std::move(entryPath), entry.offset + kRecordSizeBytes, entry.size, false});
            } else {
                entryPath += '/';
                if (recursive) subdirectories.push_back(entryPath);
                result.push_back({std::move(entryPath), entry.offset, 0, true});
            }
        }
        // These are pushed after the listing is done, so they are popped in reverse: the last
        // subdirectory is listed first.
        for (auto& sub : subdirectories) stack.push_back(std::move(sub));
    }
    return result;
}

bool GrovPack::ReadAt(uint64_t offset, char* out, uint64_t count) const {
    // This is written as a subtraction so offset + count cannot overflow. Each call opens its own
    // stream, so concurrent reads share no stream state.
    if (offset > fileSize_ || fileSize_ - offset < count) return false;
    std::ifstream stream(path_, std::ios::binary);
    stream.seekg(static_cast<std::streamoff>(offset));
    stream.read(out, static_cast<std::streamsize>(count));
    return stream.gcount() == static_cast<std::streamsize>(count);
}

std::string GrovPack::ReadString(uint64_t offset, int count) const {
    // A negative count becomes 0, which reads nothing and returns an empty string without logging.
    std::string text(static_cast<size_t>(std::max(count, 0)), '\0');
    if (ReadAt(offset, text.data(), text.size())) return text;
    LogError("Grov: could not read " + std::to_string(count) + " bytes at offset " + std::to_string(offset) +
             " of '" + path_ + "'.");
    return {};
}

std::vector<uint8_t> GrovPack::ReadBytes(uint64_t offset, int count) const {
    // ReadBytes copies ReadString's result, so a failed read gives an empty vector after the same
    // log.
    const std::string text = ReadString(offset, count);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string GrovPack::NormalizePath(std::string path) {
    // Only backslashes change; repeated or leading separators stay as they are.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace orv
