// Resource lookup through the pack and the override folder, the loaders, listings, the
// "Shaders" guard and path normalisation. Each test runs in a temporary working folder holding
// "resources.grov" (packed from `packed/`) and, where a test writes one, "resources/".
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "PackTestSupport.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"

namespace orv::test {
namespace {

class ResourcesTest : public ResourceTest {
protected:
    // Each test starts the resources itself, so shutting down here leaves none running into the
    // next test.
    void TearDown() override { Resources::Shutdown(); }
    /// Packs `packed/` into resources.grov and starts the resources.
    void Start(bool override) {
        // Created even when a test puts no packed file, so PackFolder always has a folder to pack.
        fs::create_directories("packed");
        ASSERT_TRUE(GrovPack::PackFolder("packed", "resources.grov"));
        Resources::Init(override);
    }
    TempFolder temp_{true};  // the working folder during the test
};

TEST_F(ResourcesTest, MissingOrBrokenPackIsFatal) {
    try {
        // Without resources.grov in the working folder, Init throws instead of starting with
        // nothing.
        Resources::Init(false);
        FAIL() << "Init without a pack returned";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "resources.grov not found!");
    }
    // A file of the right name whose bytes are not a pack PackFolder wrote must also make Init
    // throw.
    PutFile("resources.grov", "MARZOK\x02");
    EXPECT_THROW(Resources::Init(false), std::runtime_error);
}

TEST_F(ResourcesTest, OverrideFolderWinsOnlyWhenEnabled) {
    PutFile("packed/a.txt", "from the pack");
    PutFile("packed/dir.txt", "pack file");
    PutFile("resources/a.txt", "from the disk");
    // The override folder holds a folder of this name; the pack's file must still be read, since
    // only files override.
    fs::create_directories("resources/dir.txt");  // a folder is not an override file
    Start(false);
    EXPECT_EQ(Resources::LoadText("a.txt"), "from the pack");
    // The resources are shut down before starting again with override on.
    Resources::Shutdown();

    Resources::Init(true);
    EXPECT_TRUE(WasPrinted("Resource Override Enabled at './resources/'."));
    EXPECT_EQ(Resources::LoadText("a.txt"), "from the disk");
    EXPECT_TRUE(WasPrinted("RESOURCE OVERRIDE: ./resources/a.txt"));
    EXPECT_EQ(Resources::LoadText("dir.txt"), "pack file");
}

TEST_F(ResourcesTest, OpenFilePositionsTheStreamAtTheContent) {
    PutFile("packed/x/y.bin", "0123456789");
    Start(false);
    std::ifstream stream;
    uint32_t size = 0;
    uint64_t offset = 0;
    ASSERT_TRUE(Resources::OpenFile("x/y.bin", stream, size, offset));
    EXPECT_EQ(size, 10u);
    // The offset handed back is the entry's offset in the pack, as GetFileInfo reports it.
    EXPECT_EQ(offset, static_cast<uint64_t>(Resources::GetFileInfo("x/y.bin").offset));
    std::string content(size, '\0');
    stream.read(content.data(), size);
    EXPECT_EQ(content, "0123456789");

    // A missing entry makes OpenFile return false and log the open error.
    EXPECT_FALSE(Resources::OpenFile("x/none.bin", stream, size, offset));
    EXPECT_EQ(LoggedErrors().back(), "Could not open file: 'x/none.bin'.");
}

TEST_F(ResourcesTest, LoadTextDropsOnlyCarriageReturnsBeforeLineFeeds) {
    struct Case {
        const char* name;
        std::string bytes, text;
    };
    // Only a carriage return right before a line feed is dropped: in "\r\r\n" the first one stays,
    // and a lone or final one is kept.
    const Case cases[] = {
        {"crlf.txt", "a\r\nb\r\n", "a\nb\n"},
        {"lone.txt", "a\rb", "a\rb"},
        {"last.txt", "ab\r", "ab\r"},
        {"double.txt", "\r\r\n", "\r\n"},
        {"empty.txt", "", ""},
    };
    for (const Case& c : cases) PutFile(fs::path("packed") / c.name, c.bytes);
    PutFile("disk.txt", "x\r\ny\r");
    Start(false);
    for (const Case& c : cases) EXPECT_EQ(Resources::LoadText(c.name), c.text) << c.name;
    // ReadDiskText reads the working folder, not the pack, and applies the same rule: "x\r\ny\r"
    // gives "x\ny\r".
    EXPECT_EQ(Resources::ReadDiskText("disk.txt"), "x\ny\r");
    // A missing file and a folder both give empty text and the open error.
    for (const char* path : {"missing.txt", "packed"}) {
        EXPECT_EQ(Resources::ReadDiskText(path), "");
        EXPECT_EQ(LoggedErrors().back(), "Could not open file: '" + std::string(path) + "'.");
    }
}

TEST_F(ResourcesTest, ShadersFolderIsReadOnlyThroughTheUncheckedLoader) {
    PutFile("packed/Shaders/x.shader", "SPIRV");
    Start(false);
    struct Case {
        const char* path;
        bool popup;
    };
    // Normalisation comes first, so no spelling of the path slips past the guard.
    for (const Case& c : {Case{"Shaders/x.shader", true}, Case{"./Shaders/x.shader", true},
                          Case{"a/../Shaders//x.shader", true}, Case{"/Shaders/x.shader", true},
                          Case{"\\Shaders\\x.shader", true}, Case{"Shaders/missing", false}}) {
        // The popup text goes to standard error, so it is captured for each case.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Resources::LoadBytes(c.path).empty()) << c.path;
        const std::string popup = testing::internal::GetCapturedStderr();
        EXPECT_EQ(popup.find("'Resources\\Shaders' folder is unsafe to read from") != std::string::npos, c.popup)
            << c.path;
    }
    // A missing file under Shaders gives the open error and no popup.
    EXPECT_EQ(LoggedErrors().back(), "Could not open file: 'Shaders/missing'.");
    // The unchecked loader skips the guard and returns the bytes.
    const std::vector<uint8_t> bytes = Resources::LoadBytesUnchecked("Shaders/x.shader");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "SPIRV");
}

TEST_F(ResourcesTest, IsSafePathAndSplitPath) {
    struct Case {
        const char* path;
        bool safe;
        std::vector<std::string> components;
    };
    // IsSafePath looks at the raw first component, case-sensitively: "/Shaders/x" splits to a
    // leading "" and counts as safe, so the loaders must normalise before checking. SplitPath
    // keeps inner empty components but drops a trailing one.
    const Case cases[] = {
        {"", true, {}},
        {"Shaders", false, {"Shaders"}},
        {"Shaders/x", false, {"Shaders", "x"}},
        {"Shaders\\x", false, {"Shaders", "x"}},
        {"shaders/x", true, {"shaders", "x"}},
        {"/Shaders/x", true, {"", "Shaders", "x"}},
        {"a//b/", true, {"a", "", "b"}},
    };
    // Standard error is captured and thrown away around these checks.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        EXPECT_EQ(Resources::IsSafePath(c.path), c.safe) << c.path;
        EXPECT_EQ(Resources::SplitPath(c.path), c.components) << c.path;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Resources::ToSlashPath("a\\b\\c"), "a/b/c");
}

TEST_F(ResourcesTest, PathsAreNormalisedAndEscapesRefused) {
    struct Case {
        const char* path;
        std::optional<std::string> normalised;
    };
    // ".." removes one earlier component; "a/b/../../c" removes b, then a, leaving "c", while
    // "a/../.." has nothing left to remove for its second "..", so the path is refused.
    const Case cases[] = {
        {"a/b.txt", "a/b.txt"},
        {"a\\b.txt", "a/b.txt"},
        {"./a/./b/", "a/b"},
        {"a//b", "a/b"},
        {"a/../b", "b"},
        {"a/b/../../c", "c"},
        {"", ""},
        {".", ""},
        {"..", std::nullopt},
        {"a/../..", std::nullopt},
        {"../resources.grov", std::nullopt},
        {"a/../../x", std::nullopt},
        // A leading separator names the root; only '..' can climb out of it.
        {"/", ""},
        {"\\", ""},
        {"/a/b/", "a/b"},
        {"/a.txt", "a.txt"},
        {"/Shaders/x", "Shaders/x"},
        {"/etc/passwd", "etc/passwd"},
        {"\\etc\\passwd", "etc/passwd"},
        {"/../x", std::nullopt},
        {"..\\x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Resources::NormalizePath(c.path), c.normalised) << c.path;
}

TEST_F(ResourcesTest, OverrideCannotReachOutsideTheResourceFolder) {
    PutFile("secret.txt", "secret");
    PutFile("resources/inside.txt", "inside");
    Start(true);
    for (const char* path : {"../secret.txt", "a/../../secret.txt", "..\\secret.txt"}) {
        // Each spelling that climbs above the root loads nothing and logs a refusal, not an open
        // error.
        EXPECT_EQ(Resources::LoadText(path), "") << path;
        EXPECT_NE(LoggedErrors().back().find("Refused resource path"), std::string::npos) << path;
    }
    // An absolute path is read under the resource root, not as the disk file, so it fails to open.
    EXPECT_EQ(Resources::LoadText((temp_.path / "secret.txt").string()), "");
    EXPECT_EQ(LoggedErrors().back(), "Could not open file: '" + (temp_.path / "secret.txt").string() + "'.");
    EXPECT_TRUE(Resources::List("..", true).empty());
    EXPECT_FALSE(Resources::Exists("../secret.txt"));
    // Normalising is done on the text: "sub/.." drops away even though no "sub" folder exists.
    EXPECT_EQ(Resources::LoadText("sub/../inside.txt"), "inside");
}

TEST_F(ResourcesTest, LeadingSeparatorsNameTheRootInThePackAndTheOverrideFolder) {
    PutFile("packed/a.txt", "pack a");
    PutFile("packed/a/b/c.txt", "pack c");
    PutFile("resources/disk.txt", "disk");
    PutFile("resources/a/b/d.txt", "disk d");
    Start(true);
    struct Case {
        const char* path;
        std::string text;   // the loaded text; empty when nothing loads
        std::string error;  // the error logged when nothing loads
    };
    const Case cases[] = {
        {"/a.txt", "pack a", ""},
        {"\\a.txt", "pack a", ""},
        {"//a/b/c.txt", "pack c", ""},
        {"/disk.txt", "disk", ""},
        {"/a/b/d.txt", "disk d", ""},
        // Read as "etc/passwd" under the root, never as the file on the disk.
        {"/etc/passwd", "", "Could not open file: '/etc/passwd'."},
        {"/../x", "", "Refused resource path '/../x': '..' may not climb above the resource root."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Resources::LoadText(c.path), c.text) << c.path;
        if (c.text.empty()) {
            EXPECT_EQ(LoggedErrors().back(), c.error) << c.path;
        }
    }
    EXPECT_TRUE(WasPrinted("RESOURCE OVERRIDE: ./resources/disk.txt"));
    EXPECT_TRUE(WasPrinted("RESOURCE OVERRIDE: ./resources/a/b/d.txt"));

    using E = Resources::ListEntry;
    // Pack entries come first, the pack's folder with a trailing '/' and its offset; the disk's
    // entries follow with offset 0, so "a" is listed by both.
    const std::vector<E> root = {
        {"a/", false, Resources::GetFileInfo("a").offset, 0},
        {"a.txt", true, Resources::GetFileInfo("a.txt").offset, 6},
        {"a", false, 0, 0},
        {"disk.txt", true, 0, 4},
    };
    // The empty path and both lone separators name the root and give the same list.
    for (const char* path : {"", "/", "\\"}) EXPECT_EQ(Resources::List(path, false), root) << path;
    const std::vector<E> folder = {
        {"a/b/c.txt", true, Resources::GetFileInfo("a/b/c.txt").offset, 6},
        {"a/b/d.txt", true, 0, 6},
    };
    // A non-recursive listing of a/b merges the pack's c.txt and the disk's d.txt under every
    // spelling.
    for (const char* path : {"a/b", "/a/b/", "\\a\\b\\"}) EXPECT_EQ(Resources::List(path, false), folder) << path;
    EXPECT_TRUE(Resources::GetFileInfo("/a/b/").isDirectory);
    // Leading and trailing separators do not change which entry GetFileInfo finds.
    EXPECT_EQ(Resources::GetFileInfo("/a/b/").offset, Resources::GetFileInfo("a/b").offset);
    EXPECT_TRUE(Resources::Exists("/"));
}

TEST_F(ResourcesTest, FileInfoAndExistsConsultThePackOnly) {
    PutFile("packed/d/f.txt", "abc");
    PutFile("resources/only_on_disk.txt", "x");
    Start(true);
    const Resources::FileInfo file = Resources::GetFileInfo("d/f.txt");
    EXPECT_EQ(file.size, 3u);
    EXPECT_FALSE(file.isDirectory);
    const Resources::FileInfo folder = Resources::GetFileInfo("d");
    // A folder entry has a real offset past the first 12 bytes, though its size is 0.
    EXPECT_GT(folder.offset, 12u);
    EXPECT_EQ(folder.size, 0u);
    EXPECT_TRUE(folder.isDirectory);
    const Resources::FileInfo missing = Resources::GetFileInfo("d/none");
    // UINT64_MAX marks an entry the pack does not hold.
    EXPECT_EQ(missing.offset, UINT64_MAX);
    EXPECT_EQ(missing.size, 0u);
    EXPECT_FALSE(missing.isDirectory);
    EXPECT_TRUE(Resources::Exists("d"));
    EXPECT_TRUE(Resources::Exists(""));
    // A file only in the override folder does not exist as far as these calls go, even with
    // override on.
    EXPECT_FALSE(Resources::Exists("only_on_disk.txt"));
}

TEST_F(ResourcesTest, ListingsMergeThePackAndTheOverrideFolder) {
    PutFile("packed/ui/a.txt", "a");
    PutFile("packed/top.txt", "t");
    PutFile("resources/ui/a.txt", "disk copy");
    PutFile("resources/ui/b.txt", "bb");
    PutFile("resources/ui/deep/c.txt", "c");
    PutFile("resources/z.txt", "z");
    // A named pipe is neither a folder nor a regular file, so the listing logs an error for it and
    // goes on.
    ASSERT_EQ(mkfifo("resources/ui/pipe", 0600), 0);
    Start(true);
    const uint64_t aOffset = Resources::GetFileInfo("ui/a.txt").offset;
    using E = Resources::ListEntry;
    const std::vector<E> all = Resources::List("", true);
    // ui/a.txt appears once, with the pack's size of 1, not the disk copy's 9.
    const std::vector<E> expected = {
        {"ui/", false, Resources::GetFileInfo("ui").offset, 0},
        {"top.txt", true, Resources::GetFileInfo("top.txt").offset, 1},
        {"ui/a.txt", true, aOffset, 1},
        // The disk's entries follow, those already listed left out; a folder in both is listed
        // twice, the pack's with a trailing '/'.
        {"ui", false, 0, 0},
        {"ui/b.txt", true, 0, 2},
        {"ui/deep", false, 0, 0},
        {"ui/deep/c.txt", true, 0, 1},
        {"z.txt", true, 0, 1},
    };
    EXPECT_EQ(all, expected);
    EXPECT_EQ(LoggedErrors().back(),
              "'./resources/ui/pipe' could not be opened because it is neither a directory or a regular file.");

    std::vector<E> files{{"kept", true, 0, 0}};
    // ListFiles appends to the given vector, lists files only, and here does not descend into
    // ui/deep.
    Resources::ListFiles("ui", false, files);
    EXPECT_EQ(files, (std::vector<E>{{"kept", true, 0, 0}, {"ui/a.txt", true, aOffset, 1}, {"ui/b.txt", true, 0, 2}}));
}

TEST_F(ResourcesTest, ShortReadsGiveAnErrorAndNothing) {
    PutFile("packed/big.bin", std::string(1000, 'b'));
    Start(false);
    // Cutting 10 bytes after Init leaves big.bin short; the expected message's 990 relies on its
    // bytes ending the pack file.
    fs::resize_file("resources.grov", fs::file_size("resources.grov") - 10);  // the pack changed under us
    EXPECT_TRUE(Resources::LoadBytes("big.bin").empty());
    EXPECT_EQ(LoggedErrors().back(), "Could not read file: 'big.bin' (990 of 1000 bytes).");
}

TEST_F(ResourcesTest, NothingIsFoundWithoutAPack) {
    // Without Init no pack is open: loads log the open error and nothing throws.
    EXPECT_TRUE(Resources::LoadBytes("a.txt").empty());
    EXPECT_EQ(LoggedErrors().back(), "Could not open file: 'a.txt'.");
    EXPECT_TRUE(Resources::List("", true).empty());
    EXPECT_FALSE(Resources::Exists(""));
}

// The build packs the resource tree beside the program; start-up opens it from there.
TEST_F(ResourcesTest, BuiltPackOpensAtStartUp) {
    // ORV_BINARY_DIR comes from the build; switching to its bin folder makes Init find the built
    // pack there.
    fs::current_path(fs::path(ORV_BINARY_DIR) / "bin");
    Resources::Init(false);
    EXPECT_FALSE(Resources::LoadBytes(".engine/Zedevar.ttf").empty());
    std::vector<Resources::ListEntry> shaders;
    // The recursive listing finds the shader files, which only the unchecked loader may then read.
    Resources::ListFiles("Shaders", true, shaders);
    ASSERT_FALSE(shaders.empty());
    EXPECT_FALSE(Resources::LoadBytesUnchecked(shaders.front().path).empty());
}

}  // namespace
}  // namespace orv::test
