// The pack format through the writer and the reader: exact layouts, round trips, lookups,
// refused and hostile packs, and the writer's handling of awkward source trees.
#include <algorithm>
#include <map>
#include <set>

#include "PackTestSupport.h"
#include "resources/GrovPack.h"

namespace orv::test {
namespace {

// Little-endian encoding of the low `bytes` bytes of `value`, least significant first; every
// expected layout below is spelt with it, e.g. LE(2, 4) gives 02 00 00 00.
std::string LE(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

/// A listing entry as stored.
std::string EntryBytes(uint8_t type, uint64_t offset, const std::string& name) {
    // An entry is a 1-byte type (1 for a file, 2 for a directory here), an 8-byte offset and a
    // 2-byte name length before the name, so it takes 11 bytes plus the name: "a.txt" gives 16.
    return std::string(1, static_cast<char>(type)) + LE(offset, 8) + LE(name.size(), 2) + name;
}

// Six magic bytes, a 2-byte version and a 4-byte header length make 12 bytes, which is why the
// root listing, written straight after, sits at offset 12.
std::string Prologue(uint64_t headerLength) { return "MARZOK" + LE(1, 2) + LE(headerLength, 4); }

class GrovPackTest : public ResourceTest {
protected:
    /// Packs `source` to a file in the temporary folder and returns its bytes.
    std::string PackBytes(const fs::path& source, const std::string& name = "out.grov") {
        // EXPECT rather than ASSERT, so a failed pack still reads back whatever is at the output
        // path and the byte comparison reports it.
        const fs::path output = temp_ / name;
        EXPECT_TRUE(GrovPack::PackFolder(source.string(), output.string()));
        return ReadFile(output);
    }
    std::unique_ptr<GrovPack> OpenBytes(const std::string& bytes) {
        PutFile(temp_ / "given.grov", bytes);
        return GrovPack::Open(temp_ / "given.grov");
    }
    // Uses the fixed name out.grov, so a second call in one test writes over the first pack's
    // file.
    std::unique_ptr<GrovPack> PackAndOpen(const fs::path& source) {
        EXPECT_TRUE(GrovPack::PackFolder(source.string(), (temp_ / "out.grov").string()));
        return GrovPack::Open(temp_ / "out.grov");
    }
    /// Writes the files (path below the source folder -> content), packs and opens them.
    std::unique_ptr<GrovPack> PackFiles(const std::map<std::string, std::string>& files) {
        for (const auto& [path, content] : files) PutFile(temp_ / "src" / path, content);
        return PackAndOpen(temp_ / "src");
    }
    TempFolder temp_;
};

TEST_F(GrovPackTest, WorkedExampleIsReproducedByteForByte) {
    PutFile(temp_ / "src/a.txt", "hi");
    // Header of 29 bytes = 12 prologue + 16 for the entry + 1 closing byte 0x03; the file's record
    // starts at 29 with its 4-byte size, so 29 + 4 + 2 = 35 bytes in all.
    const std::string expected = Prologue(29) + EntryBytes(1, 29, "a.txt") + "\x03" + LE(2, 4) + "hi";
    ASSERT_EQ(expected.size(), 35u);
    EXPECT_EQ(PackBytes(temp_ / "src"), expected);

    auto pack = GrovPack::Open(temp_ / "out.grov");
    ASSERT_TRUE(pack);
    uint32_t size = 0;
    // FindFile answers the offset of the data, past the size field (29 + 4 = 33), and puts the
    // record's size in its out parameter.
    EXPECT_EQ(pack->FindFile("a.txt", size), 33);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(pack->ReadString(33, 2), "hi");
}

TEST_F(GrovPackTest, EmptyFolderGivesThirteenBytes) {
    fs::create_directories(temp_ / "empty");
    // With nothing to list, the header is the 12-byte prologue and the lone closing byte, and the
    // header length counts from the start of the file: 13.
    EXPECT_EQ(PackBytes(temp_ / "empty"), Prologue(13) + "\x03");
    auto pack = GrovPack::Open(temp_ / "out.grov");
    ASSERT_TRUE(pack);
    EXPECT_TRUE(pack->List("", true).empty());
    // The empty path names the root listing, which is found even when it holds no entries.
    EXPECT_EQ(pack->FindDirectory(""), 12);
}

// Root: folder A (holding f) and file g. The root listing holds A then g, A's listing follows at
// once, and g's record comes before f's. A directory's name is stored without its '/'.
TEST_F(GrovPackTest, ListingsAndRecordsFollowTheWalkOrder) {
    PutFile(temp_ / "src/A/f", "F");
    PutFile(temp_ / "src/g", "GG");
    // Each one-letter entry takes 11 + 1 = 12 bytes, so A's listing starts at 12 + 12 + 12 + 1 =
    // 37.
    const uint64_t aListing = 12 + 12 + 12 + 1;  // root entries A and g, then the closing byte
    // A's listing holds one 12-byte entry for f and its closing byte, so the header ends at 37 +
    // 13 = 50, where the first record goes.
    const uint64_t headerLength = aListing + 12 + 1;
    // Records follow the order of the listings: g's record (size 2) at 50, then f's at 50 + 4 + 2
    // = 56.
    const std::string expected = Prologue(headerLength) + EntryBytes(2, aListing, "A") +
                                 EntryBytes(1, headerLength, "g") + "\x03" +
                                 EntryBytes(1, headerLength + 4 + 2, "f") + "\x03" + LE(2, 4) + "GG" + LE(1, 4) + "F";
    EXPECT_EQ(PackBytes(temp_ / "src"), expected);
}

TEST_F(GrovPackTest, LastSubdirectoryIsListedFirst) {
    auto pack = PackFiles({{"A/x", "1"}, {"B/y", "2"}});
    ASSERT_TRUE(pack);
    // B's listing is written before A's in the header, and B's file record before A's, so both of
    // B's offsets compare lower.
    EXPECT_LT(pack->FindDirectory("B"), pack->FindDirectory("A"));
    uint32_t size = 0;
    EXPECT_LT(pack->FindFile("B/y", size), pack->FindFile("A/x", size));
}

TEST_F(GrovPackTest, PacksAreReproducibleWhateverTheSeparators) {
    for (const char* name : {"b.txt", "a.txt", "Z/c", "m/n/o", "m/a"}) PutFile(temp_ / "src" / name, name);
    const std::string plain = PackBytes(temp_ / "src", "1.grov");
    // A trailing '/' on the source path must not change a single byte of the output.
    EXPECT_EQ(PackBytes(temp_.path.string() + "/src/", "2.grov"), plain);
    std::string backslashed = (temp_ / "src").string();
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // Backslashes are read as '/', so this names the same folder.
    EXPECT_TRUE(GrovPack::PackFolder(backslashed, (temp_ / "3.grov").string()));
    EXPECT_EQ(ReadFile(temp_ / "3.grov"), plain);
}

// Write-then-read over generated trees: every file reads back, and a recursive listing names
// every file and folder exactly once.
TEST_F(GrovPackTest, RoundTripsGeneratedTrees) {
    // Per case, `folders` chains of `depth` nested folders, with `filesPerFolder` files in the
    // deepest folder of each chain.
    struct Case {
        const char* name;
        int folders, filesPerFolder, depth;
    };
    // "empty" packs a folder with nothing in it, "nested" gives 3 chains 4 deep with 2 files each,
    // and "many" gives 8 folders of 150 files, 1200 records under one header.
    for (const Case& c : {Case{"empty", 0, 0, 0}, Case{"nested", 3, 2, 4}, Case{"many", 8, 150, 1}}) {
        SCOPED_TRACE(c.name);
        const fs::path source = temp_ / c.name;
        fs::create_directories(source);
        std::map<std::string, std::string> files;
        std::set<std::string> folders;
        for (int f = 0; f < c.folders; ++f) {
            std::string folder;
            for (int d = 0; d < c.depth; ++d) {
                // Each prefix of the chain is recorded with its trailing '/', the form in which
                // List names directories.
                folder += "dir" + std::to_string(f) + "_" + std::to_string(d) + "/";
                folders.insert(folder);
            }
            for (int i = 0; i < c.filesPerFolder; ++i) {
                const std::string path = folder + "file" + std::to_string(i) + ".bin";
                // Sizes (i * 37 + f) % 300 run from 0 to 299, so empty records occur (i = 0, f = 0
                // gives 0 bytes), and the fill letter changes with i so swapped records would
                // show.
                files[path] = std::string(static_cast<size_t>((i * 37 + f) % 300), static_cast<char>('a' + i % 26));
                PutFile(source / path, files[path]);
            }
        }
        auto pack = PackAndOpen(source);
        ASSERT_TRUE(pack);
        for (const auto& [path, content] : files) {
            uint32_t size = 0;
            const int64_t offset = pack->FindFile(path, size);
            // ASSERT stops this case before a -1 offset would be cast to unsigned and read.
            ASSERT_GE(offset, 0) << path;
            EXPECT_EQ(pack->ReadString(static_cast<uint64_t>(offset), static_cast<int>(size)), content) << path;
        }
        std::set<std::string> listedFiles, listedFolders;
        for (const GrovPack::Entry& entry : pack->List("", true))
            EXPECT_TRUE((entry.isDirectory ? listedFolders : listedFiles).insert(entry.path).second) << entry.path;
        std::set<std::string> expectedFiles;
        for (const auto& file : files) expectedFiles.insert(file.first);
        EXPECT_EQ(listedFiles, expectedFiles);
        EXPECT_EQ(listedFolders, folders);
    }
}

TEST_F(GrovPackTest, LookupsNormaliseSeparatorsAndCompareBytes) {
    auto pack = PackFiles({{"a/b/c.txt", "abc"}, {"Shaders/s", "s"}, {"empty.txt", ""}});
    ASSERT_TRUE(pack);
    const int64_t ab = pack->FindDirectory("a/b");
    ASSERT_GT(ab, 12);
    struct Case {
        const char* path;
        int64_t directory;
    };
    // Leading, trailing, doubled and backslash separators all reduce to the same lookup; names
    // compare case-sensitively, and a file's path is not a directory.
    for (const Case& c : {Case{"", 12}, Case{"/", 12}, Case{"\\", 12}, Case{"a\\b", ab}, Case{"/a/b/", ab},
                          Case{"a//b", ab}, Case{"shaders", -1}, Case{"a/b/c.txt", -1}, Case{"a/x", -1}}) {
        EXPECT_EQ(pack->FindDirectory(c.path), c.directory) << c.path;
    }
    uint32_t size = 99;
    // A directory's path is not a file, even though the name exists.
    EXPECT_EQ(pack->FindFile("a/b", size), -1);
    EXPECT_EQ(size, 99u) << "a failed lookup leaves the size alone";
    // Case counts here too: "Shaders" was packed, not "SHADERS".
    EXPECT_EQ(pack->FindFile("SHADERS/s", size), -1);
    EXPECT_GT(pack->FindFile("\\a//b\\c.txt", size), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_GT(pack->FindFile("empty.txt", size), 0);
    // An empty file still has a record, found at a positive offset with size 0.
    EXPECT_EQ(size, 0u);
}

TEST_F(GrovPackTest, ListsOneLevelOrAllWithDirectoryPathsEndingInSlash) {
    auto pack = PackFiles({{"top.txt", "t"}, {"d/inner.txt", "i"}, {"d/e/deep.txt", "d"}});
    ASSERT_TRUE(pack);
    auto paths = [&](std::string_view path, bool recursive) {
        std::vector<std::string> out;
        for (const auto& entry : pack->List(path, recursive)) out.push_back(entry.path);
        return out;
    };
    using V = std::vector<std::string>;
    // Within one listing directories come before files, and directories are named by their full
    // path with a trailing '/'.
    EXPECT_EQ(paths("/", false), (V{"d/", "top.txt"}));
    // A recursive listing goes listing by listing: all of the root's entries, then those of d,
    // then those of d/e.
    EXPECT_EQ(paths("", true), (V{"d/", "top.txt", "d/e/", "d/inner.txt", "d/e/deep.txt"}));
    EXPECT_EQ(paths("d", false), (V{"d/e/", "d/inner.txt"}));
    EXPECT_TRUE(paths("missing", true).empty());
    const auto entries = pack->List("d/e", false);
    ASSERT_EQ(entries.size(), 1u);
    uint32_t size = 0;
    // A List entry carries the same data offset and size that FindFile gives.
    EXPECT_EQ(entries[0].offset, static_cast<uint64_t>(pack->FindFile("d/e/deep.txt", size)));
    EXPECT_EQ(entries[0].size, 1u);
    EXPECT_FALSE(entries[0].isDirectory);
}

TEST_F(GrovPackTest, RefusesPacksWithBadHeaders) {
    const std::string good = Prologue(29) + EntryBytes(1, 29, "a.txt") + "\x03" + LE(2, 4) + "hi";
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    std::string wrongMagic = good;
    // Index 5 is the last magic byte, so only the case of one letter differs.
    wrongMagic[5] = 'k';
    const Case cases[] = {
        {"empty file", "", "Error Opening .grov: Incorrect file header."},
        {"magic only", "MARZOK", "Error Opening .grov: Incorrect file header."},
        {"wrong magic", wrongMagic, "Error Opening .grov: Incorrect file header."},
        {"version 2", "MARZOK" + LE(2, 2) + good.substr(8),
         "Error Opening .grov: Incorrect .grov version.  expected: 1. got: 2."},
        {"header length 12", Prologue(12) + good.substr(12), "Error Opening .grov: Header length 12 lies outside"},
        {"header past the end", Prologue(36) + good.substr(12), "Error Opening .grov: Header length 36 lies outside"},
        {"truncated header", good.substr(0, 20), "Error Opening .grov: Header length 29 lies outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(OpenBytes(c.bytes));
        const auto errors = LoggedErrors();
        ASSERT_FALSE(errors.empty());
        // rfind at position 0 can only match at the start, so this checks that the last error
        // begins with c.error; text after "lies outside" is left unchecked.
        EXPECT_EQ(errors.back().rfind(c.error, 0), 0u) << errors.back();
    }
    // The untouched bytes open, so each refusal above comes from its own change.
    EXPECT_TRUE(OpenBytes(good));
}

// A record must lie wholly in the file: its 4-byte size field, then that many bytes. The bound
// is exact, so a record claiming one byte more than the file holds is refused.
TEST_F(GrovPackTest, RecordSizeIsBoundedByTheBytesAfterItsSizeField) {
    const struct {
        uint32_t claimed;
        int64_t found;
    } cases[] = {{4, 29}, {5, 29}, {6, -1}, {9, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claimed);
        auto pack = OpenBytes(Prologue(25) + EntryBytes(1, 25, "a") + "\x03" + LE(c.claimed, 4) + "12345");
        ASSERT_TRUE(pack);
        uint32_t size = 0;
        EXPECT_EQ(pack->FindFile("a", size), c.found);
        // List also drops an entry whose record does not fit, rather than listing it.
        EXPECT_EQ(pack->List("", false).size(), c.found < 0 ? 0u : 1u);
    }
}

// Packs that open but lie: every lookup answers "not found" or an empty list, never reads
// outside the file and never loops.
TEST_F(GrovPackTest, HostilePacksGiveNotFoundNeverACrash) {
    uint32_t size = 7;
    {
        SCOPED_TRACE("record offset beyond the end");
        // The entry points far past the 25-byte file, which holds no record at all.
        auto pack = OpenBytes(Prologue(25) + EntryBytes(1, 9999, "a") + "\x03");
        ASSERT_TRUE(pack);
        EXPECT_EQ(pack->FindFile("a", size), -1);
        EXPECT_TRUE(pack->List("", false).empty());
    }
    {
        SCOPED_TRACE("record size beyond the end");
        auto pack = OpenBytes(Prologue(25) + EntryBytes(1, 25, "a") + "\x03" + LE(100, 4) + "short");
        ASSERT_TRUE(pack);
        EXPECT_EQ(pack->FindFile("a", size), -1);
        // ReadString gives an empty string for a range running past the end rather than a short
        // read.
        EXPECT_TRUE(pack->ReadString(29, 100).empty());
    }
    {
        SCOPED_TRACE("entry running past the header");
        // Its offset is written in below, once the record's place is known.
        const std::string okEntry = EntryBytes(1, 0, "a");
        // The second entry is cut after 14 of its 20 bytes: type, offset, the length 9 and only
        // three letters of the name, and no closing byte follows.
        std::string bytes = Prologue(0) + okEntry + EntryBytes(1, 0, "long name").substr(0, 14);
        // The header length becomes the 38 bytes written so far, so the cut entry lies inside the
        // header.
        bytes.replace(8, 4, LE(bytes.size(), 4));
        const uint64_t record = bytes.size();
        // Byte 13 starts the first entry's offset field (12 is its type byte), which now points at
        // the record appended at 38.
        bytes.replace(13, 8, LE(record, 8));
        bytes += LE(1, 4) + "A";
        auto pack = OpenBytes(bytes);
        ASSERT_TRUE(pack);
        // The record sits at 38, so its data starts at 38 + 4 = 42.
        EXPECT_EQ(pack->FindFile("a", size), static_cast<int64_t>(record + 4)) << "entries before it are found";
        EXPECT_TRUE(pack->List("", false).empty()) << "a malformed listing lists nothing";
    }
    {
        SCOPED_TRACE("directories pointing back at their own listing");
        // Root listing at 12: directory "d" -> 12 (itself), twice; file "f".
        auto pack = OpenBytes(Prologue(12 + 12 * 3 + 1) + EntryBytes(2, 12, "d") + EntryBytes(2, 12, "d") +
                              EntryBytes(1, 49, "f") + "\x03" + LE(1, 4) + "F");
        ASSERT_TRUE(pack);
        // Each "d" leads back to the root listing, so any depth of d's resolves to 12.
        EXPECT_EQ(pack->FindDirectory("d/d/d/d"), 12);
        // f's record sits at 49, right after the 49-byte header, and its data at 53.
        EXPECT_EQ(pack->FindFile("d/d/f", size), 53);
        // The two d entries and f make up the 3; reaching the root listing again through either d
        // adds nothing.
        EXPECT_EQ(pack->List("", true).size(), 3u) << "each listing is listed once";
    }
    {
        SCOPED_TRACE("duplicate names: the first one is found");
        // Header 12 + 2 * 12 + 1 = 37; the records sit at 37 and 42, with data at 41 and 46.
        auto pack = OpenBytes(Prologue(37) + EntryBytes(1, 37, "x") + EntryBytes(1, 42, "x") + "\x03" + LE(1, 4) +
                              "1" + LE(1, 4) + "2");
        ASSERT_TRUE(pack);
        EXPECT_EQ(pack->FindFile("x", size), 41);
    }
}

TEST_F(GrovPackTest, CloseLeavesNothingToFind) {
    auto pack = PackFiles({{"a.txt", "hi"}});
    ASSERT_TRUE(pack);
    pack->Close();
    uint32_t size = 0;
    EXPECT_EQ(pack->FindFile("a.txt", size), -1);
    // After Close even the root listing is not found.
    EXPECT_EQ(pack->FindDirectory(""), -1);
    EXPECT_TRUE(pack->List("", true).empty());
}

TEST_F(GrovPackTest, MissingSourceFailsAndWritesNothing) {
    EXPECT_FALSE(GrovPack::PackFolder((temp_ / "nope").string(), (temp_ / "out.grov").string()));
    EXPECT_FALSE(fs::exists(temp_ / "out.grov"));
    // The message names the source with a '/' appended.
    EXPECT_EQ(LoggedErrors().back(), "Grov: failed to pack '" + (temp_ / "nope/").string() + "' as it is not a directory.");
    PutFile(temp_ / "file", "x");
    // A regular file as the source is refused too.
    EXPECT_FALSE(GrovPack::PackFolder((temp_ / "file").string(), (temp_ / "out.grov").string()));
}

TEST_F(GrovPackTest, OutputInsideThePackedFolderIsNotPackedIntoItself) {
    PutFile(temp_ / "src/a.txt", "hi");
    PutFile(temp_ / "src/out/res.grov", "an older pack");
    const fs::path output = temp_ / "src/out/res.grov";
    ASSERT_TRUE(GrovPack::PackFolder((temp_ / "src").string(), output.string()));
    auto pack = GrovPack::Open(output);
    ASSERT_TRUE(pack);
    uint32_t size = 0;
    // The older pack lying at the output path is left out of the new one, while the rest of the
    // folder is packed.
    EXPECT_EQ(pack->FindFile("out/res.grov", size), -1);
    EXPECT_GT(pack->FindFile("a.txt", size), 0);
}

TEST_F(GrovPackTest, LinksToFoldersAreNotFollowed) {
    PutFile(temp_ / "src/real/a.txt", "a");
    PutFile(temp_ / "elsewhere/b.txt", "b");
    fs::create_directory_symlink(temp_ / "src", temp_ / "src/real/loop");
    fs::create_directory_symlink(temp_ / "elsewhere", temp_ / "src/other");
    fs::create_symlink(temp_ / "elsewhere/b.txt", temp_ / "src/b_link.txt");
    auto pack = PackAndOpen(temp_ / "src");
    ASSERT_TRUE(pack);
    std::vector<std::string> paths;
    for (const auto& entry : pack->List("", true)) paths.push_back(entry.path);
    // Neither directory link appears, not even as an entry, so the loop back to src adds nothing;
    // the link to a file is packed under its own name as a file.
    EXPECT_EQ(paths, (std::vector<std::string>{"real/", "b_link.txt", "real/a.txt"}));
}

TEST_F(GrovPackTest, FileOfFourGiBGetsAnEmptyRecordAndFailsThePack) {
    PutFile(temp_ / "src/small.txt", "x");
    {
        std::ofstream(temp_ / "src/big.bin");
    }
    // 2^32 is one more than UINT32_MAX, the largest value a 4-byte record size field holds.
    fs::resize_file(temp_ / "src/big.bin", 1ull << 32);  // sparse: no disk space used
    EXPECT_FALSE(GrovPack::PackFolder((temp_ / "src").string(), (temp_ / "out.grov").string()));
    EXPECT_NE(LoggedErrors().back().find("exceeds maximum file size of UINT32_MAX"), std::string::npos);
    auto pack = GrovPack::Open(temp_ / "out.grov");
    // The pack is still written and opens even though packing reported failure.
    ASSERT_TRUE(pack);
    uint32_t size = 99;
    EXPECT_GT(pack->FindFile("big.bin", size), 0);
    // The oversized file keeps its entry, with a record of size 0.
    EXPECT_EQ(size, 0u);
    const int64_t small = pack->FindFile("small.txt", size);
    EXPECT_EQ(pack->ReadString(static_cast<uint64_t>(small), static_cast<int>(size)), "x");
    // small.txt's one data byte ends the file, so no byte of big.bin was copied in.
    EXPECT_EQ(fs::file_size(temp_ / "out.grov"), static_cast<uintmax_t>(small) + 1) << "nothing follows";
}

}  // namespace
}  // namespace orv::test
