#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

/// An opened resource pack (".grov"): a header of nested directory listings followed by one
/// data record (u32 size, then the content) per file. All integers are little-endian; every
/// stored offset is absolute.
///
/// Layout: "MARZOK", u16 version 1, u32 header length, then listings back to back from offset
/// 12 (the root's first). A listing is a run of entries {u8 type (1 file, 2 directory), u64
/// offset, u16 name length, name bytes} closed by the byte 3. A file entry's offset points at
/// its data record, a directory entry's at its own listing.
///
/// Open reads the header once, checks every record it references against the file, and indexes
/// the tree by path, so lookups touch no disk. The object is immutable after Open: lookups may
/// run on any thread. The pack file must stay in place and unchanged while the pack is open,
/// since content reads reopen it by path.
class GrovPack {
public:
    /// One result of List.
    struct Entry {
        std::string path;      ///< relative to the pack root; directories end in '/'
        uint64_t offset = 0;   ///< first content byte of a file, listing offset of a directory
        uint32_t size = 0;     ///< content size in bytes (0 for a directory)
        bool isDirectory = false;
    };

    static constexpr char kMagic[6] = {'M', 'A', 'R', 'Z', 'O', 'K'};  ///< first bytes of a pack
    static constexpr uint16_t kVersion = 1;                             ///< the only version read
    static constexpr uint64_t kRootListing = 12;      ///< offset of the root's listing
    static constexpr uint64_t kMinHeaderLength = 13;  ///< an empty root listing: its closing byte only
    static constexpr uint8_t kTypeFile = 1;           ///< entry type of a file
    static constexpr uint8_t kTypeDirectory = 2;      ///< entry type of a directory
    static constexpr uint8_t kListingEnd = 3;         ///< the byte closing a listing

    /// Opens and indexes the pack at `path`. A wrong magic, a wrong version, a header length
    /// outside 13..file size or an unreadable header is logged ("Error Opening .grov: ...") and
    /// gives null.
    static std::unique_ptr<GrovPack> Open(const std::filesystem::path& path);

    /// Releases the header and index; every lookup afterwards finds nothing.
    void Close();

    /// Offset of the directory's listing (12 for the root: an empty path or separators only),
    /// or -1. '\\' counts as '/', and empty components are ignored.
    int64_t FindDirectory(std::string_view path) const;
    /// Offset of the file's first content byte with `size` set to its byte count, or -1 (size
    /// untouched) when there is no such file or its record does not lie inside the pack.
    int64_t FindFile(std::string_view path, uint32_t& size) const;
    /// The entries of the directory at `path` (all levels below it when recursive), each
    /// listing in stored order, a subdirectory's contents after its parent's listing (the last
    /// subdirectory first). Empty for a missing directory, or when any visited entry is
    /// malformed.
    std::vector<Entry> List(std::string_view path, bool recursive) const;

    /// `count` bytes of the pack file at `offset`; empty (with a logged error) when they are not
    /// all there.
    std::string ReadString(uint64_t offset, int count) const;
    std::vector<uint8_t> ReadBytes(uint64_t offset, int count) const;

    /// Path of the pack file, as given to Open.
    const std::string& FilePath() const { return path_; }
    /// Byte length of the pack file when it was opened.
    uint64_t FileSize() const { return fileSize_; }

    /// Packs the folder `source` into the pack file `output` (replaced when it exists). Folder
    /// walks are sorted by name, so the same tree always gives the same bytes. Files with an
    /// entry in AssetConverters are stored converted under their own name (x.fbx holds M3R);
    /// shader sources under "Shaders" are replaced by their compiled ".orvshader" form from the
    /// folder "VK shader cache" beside `source` when that folder exists. Prints one progress
    /// line per file to standard output. Returns false, after logging why, when the
    /// pack could not be written whole: then callers must not report success.
    static bool PackFolder(const std::string& source, const std::string& output);

    /// The writer's in-memory tree (defined in GrovPackWriter.h).
    struct DirectoryNode;
    struct FileNode;
    struct PackTree;
    /// `path` with every '\\' turned into '/'.
    static std::string NormalizePath(std::string path);

private:
    /// One stored listing entry, as read from the header.
    struct RawEntry {
        uint8_t type = 0;
        uint64_t listing = 0;    ///< offset of the listing that holds the entry
        uint64_t offset = 0;     ///< record offset of a file, listing offset of a directory
        std::string_view name;   ///< view into header_
        uint32_t size = 0;       ///< files: the record's size field
        bool recordValid = false;  ///< files: the record lies wholly inside the pack file
    };
    /// A parsed listing: its entries up to the closing byte (or the first entry that runs past
    /// the header, which marks the listing malformed).
    struct Listing {
        uint32_t first = 0, count = 0;  ///< range in entries_
        bool malformed = false;
    };
    /// One slot of the child index, an open-addressing table (linear probing) from (listing,
    /// type, name) to the first entry with that key. Slots are 16 bytes so the table of a pack
    /// with thousands of files stays in cache; a probe then touches one slot and the entry's
    /// own bytes in the header (type, offset, name length and name lie together there).
    struct ChildSlot {
        uint32_t tag = 0;           ///< high hash bits with bit 0 set; 0: empty slot
        uint32_t listing = 0;       ///< offset of the listing holding the entry
        uint32_t namePosition = 0;  ///< of the entry's name in header_
        uint32_t size = 0;          ///< files: the record's size field
    };
    static uint64_t ChildHash(uint64_t listing, uint8_t type, std::string_view name);
    static uint32_t SlotTag(uint64_t hash);

    bool ReadHeader(std::ifstream& stream);
    void ParseListings();
    void ParseListing(uint64_t offset, std::vector<uint64_t>& pending);
    void ReadRecordSizes(std::ifstream& stream);
    void BuildChildIndex();
    /// The slot holding the entry with that key, or the empty slot where it would go.
    size_t ProbeChild(uint64_t hash, uint64_t listing, uint8_t type, std::string_view name) const;
    /// The entry of that type named by the normalised path, or null.
    const ChildSlot* FindEntry(std::string_view path, uint8_t type) const;
    const ChildSlot* FindChild(uint64_t listing, std::string_view name, uint8_t type) const;
    /// The entry's offset field (record or listing offset).
    uint64_t EntryOffset(const ChildSlot& slot) const;
    bool ReadAt(uint64_t offset, char* out, uint64_t count) const;

    std::string path_;
    uint64_t fileSize_ = 0;
    std::string header_;                              ///< bytes 0..header length
    std::vector<RawEntry> entries_;                   ///< of every parsed listing
    std::unordered_map<uint64_t, Listing> listings_;  ///< by listing offset
    /// First entry of each (listing, type, name): lookups resolve one path component per
    /// probe. Its size is a power of two at least twice the entry count.
    std::vector<ChildSlot> children_;
};

}  // namespace orv
