// The demo game folder: written the same way every time, and each room reads as it is meant to
// through the game-data readers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include "apps/roomviewer/IconPlan.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "apps/roomviewer/rwdata/TileFlags.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "tests/core/TempFolder.h"
#include "tools/demogame/DemoGame.h"

namespace {

namespace fs = std::filesystem;
using orv::test::TempFolder;

// Reads the whole file in binary; a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

/// Every file below `root` by its relative path, with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
    // Keyed by relative path in a sorted map, so two trees compare equal exactly when they hold
    // the same files with the same bytes; folders are not entries, so an empty folder makes no
    // difference.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = Bytes(entry.path());
    return files;
}

// One demo game is written per suite and shared by every test; it is created in SetUpTestSuite and
// deleted in TearDownTestSuite, so tests only read it or write into their own TempFolder.
class DemoGameFolderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder();
        ASSERT_TRUE(demo::WriteDemoGame(folder->path));
    }
    static void TearDownTestSuite() { delete folder; }

    static fs::path Data() { return folder->path / "RainWorld_Data/StreamingAssets"; }

    /// Room `name` of `region` read as the viewer reads it: geometry, then settings.
    static std::unique_ptr<vrn::Room> Read(const std::string& region, const std::string& name, bool& geometry,
                                           const fs::path& data = Data()) {
        // The Instance gets the data folder and an output folder under the temp root; the room's
        // region, name and folders are filled in by hand before loading.
        vrn::Instance job(data, folder->path / "out");
        job.regionFolder = data / "world" / region;
        auto room = std::make_unique<vrn::Room>();
        room->region = region;
        room->name = name;
        room->roomFolder = data / "world" / (region + "-rooms/");  // joined as text
        room->regionFolder = job.regionFolder;
        // Stdout is captured and discarded to keep the readers' messages out of the test log.
        // Settings are read only after the geometry loads, so a room whose tiles fail keeps
        // default settings.
        testing::internal::CaptureStdout();
        geometry = room->LoadGeometry(job);
        if (geometry) room->LoadSettings(job);
        testing::internal::GetCapturedStdout();
        return room;
    }

    /// The icons and shortcut network the viewer plans for `room`.
    static rain::IconPlan Plan(const vrn::Room& room) {
        const vrn::RoomGeometry& g = room.geometry;
        // The same octree goes to PlanIcons and then to LinkShortcutNodes, so the linking works on
        // what planning left in it and in the plan; the order matters.
        orv::octree<int, 8> tree({-100, -100, -100}, {100, 100, 100}, 10);
        rain::IconPlan plan = rain::PlanIcons(g.width, g.height, [&](int x, int y) {
            // Tiles outside the room read as 0xFFFF, every flag bit set, and the lookup never
            // indexes past the tile array.
            if (x < 0 || y < 0 || x >= g.width || y >= g.height) return 0xFFFF;
            return int(g.tiles[size_t(room.TileIndex(x, y))]);
        }, tree);
        rain::LinkShortcutNodes(plan, tree);
        return plan;
    }

    static inline TempFolder* folder = nullptr;
};

// Writes the demo a second time into a fresh folder and compares every file byte for byte; the
// size floor keeps two empty or nearly empty outputs from passing as equal.
TEST_F(DemoGameFolderTest, TheSameBytesEveryRun) {
    TempFolder again;
    ASSERT_TRUE(demo::WriteDemoGame(again.path));
    const auto first = Files(folder->path), second = Files(again.path);
    EXPECT_GT(first.size(), 40u);
    EXPECT_TRUE(first == second) << "two runs wrote different files";
}

// ds_a01 is 140 by 80 tiles with three cameras at pixel offsets (0, 0), (1400, 0) and (0, 800):
// top left, top right and below the first.
TEST_F(DemoGameFolderTest, MainRoomHoldsEveryTileKindThreeCamerasAndWater) {
    bool geometry = false;
    const auto room = Read("ds", "ds_a01", geometry);
    ASSERT_TRUE(geometry);
    const vrn::RoomGeometry& g = room->geometry;
    EXPECT_EQ(g.width, 140);
    EXPECT_EQ(g.height, 80);
    EXPECT_EQ(g.waterLevel, 15);
    ASSERT_EQ(g.cameras.size(), 3u);
    const std::pair<int, int> cameras[] = {{0, 0}, {1400, 0}, {0, 800}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.cameras[i].x, cameras[i].first) << i;
        EXPECT_EQ(g.cameras[i].y, cameras[i].second) << i;
    }
    // ORing every tile's flags gives a mask with a bit for each flag that appears at least once
    // anywhere in the room.
    uint16_t seen = 0;
    for (int i = 0; i < g.tileCount; ++i) seen |= g.tiles[size_t(i)];
    namespace F = vrn::TileFlags;
    for (uint16_t flag : {F::Solid, F::RoomExit, F::Den, F::HorizontalPole, F::VerticalPole, F::Shortcut,
                          F::ShortcutEntrance, F::Feature10, F::Feature9, F::Floor, F::Slope})
        EXPECT_TRUE(seen & flag) << "no tile with flag " << flag;
    // The settings' own fade amounts stand: the template has no FadePalette line.
    const vrn::RoomSettings& s = room->settings;
    EXPECT_EQ(s.palette, 1);
    EXPECT_EQ(s.effectColorA, 4);
    EXPECT_EQ(s.effectColorB, 10);
    EXPECT_EQ(s.fadePalette, 2);
    EXPECT_EQ(s.fadeAmounts, (std::vector<float>{0.3f, 0.6f}));
    // Two screen images, no third.
    const fs::path rooms = Data() / "world/ds-rooms";
    // Three cameras but only two screen images: the third camera has no picture on disk.
    EXPECT_TRUE(fs::exists(rooms / "ds_a01_1.png"));
    EXPECT_TRUE(fs::exists(rooms / "ds_a01_2.png"));
    EXPECT_FALSE(fs::exists(rooms / "ds_a01_3.png"));
}

TEST_F(DemoGameFolderTest, ShortcutsRunStraightBentToAnExitAndToADen) {
    bool geometry = false;
    const auto room = Read("ds", "ds_a01", geometry);
    ASSERT_TRUE(geometry);
    auto flags = [&](int x, int y) { return room->geometry.tiles[size_t(room->TileIndex(x, y))]; };
    namespace F = vrn::TileFlags;
    // Entrances at both ends of the straight one, passages between.
    EXPECT_TRUE(flags(10, 60) & F::ShortcutEntrance);
    EXPECT_TRUE(flags(20, 60) & F::ShortcutEntrance);
    for (int x = 11; x < 20; ++x) EXPECT_TRUE(flags(x, 60) & F::Shortcut) << x;
    // The bent one turns once, at (30, 65).
    EXPECT_TRUE(flags(30, 64) & F::Shortcut);
    EXPECT_TRUE(flags(31, 65) & F::Shortcut);
    EXPECT_TRUE(flags(36, 65) & F::ShortcutEntrance);
    EXPECT_FALSE(flags(37, 65) & F::Solid) << "the far entrance opens into a cave";
    // Ends of the other shortcuts: a room exit on the bottom row (79 is the last of 80 rows) and a
    // den.
    EXPECT_TRUE(flags(60, 79) & F::RoomExit);
    EXPECT_TRUE(flags(80, 63) & F::Den);
    // The upper half's three: through the column, bending through the left ledge, U-shaped
    // through the right ledge. The walk from every entrance ends at another entrance, a room
    // exit or a den.
    for (const auto& [x, y] : {std::pair{62, 20}, {66, 20}, {12, 24}, {8, 27}, {124, 30}, {130, 30}})
        EXPECT_TRUE(flags(x, y) & F::ShortcutEntrance) << x << ", " << y;
    // Twelve entrances in all. Each walk must cover more than two nodes and its last node must
    // have kind 1, 2 or 3; the message prints both ends' coordinates.
    const rain::IconPlan plan = Plan(*room);
    EXPECT_EQ(plan.entrances.size(), 12u);
    for (const int32_t e : plan.entrances) {
        const std::vector<int> walk = rain::WalkShortcut(plan.nodes, e);
        const rain::ShortcutNode& end = plan.nodes[size_t(walk.back())];
        EXPECT_TRUE(walk.size() > 2 && end.kind >= 1 && end.kind <= 3)
            << "from " << plan.nodes[size_t(e)].x << ", " << plan.nodes[size_t(e)].y << " to " << end.x << ", " << end.y;
    }
}

// The large room is written into its own folder and read through Read's data argument, so the
// shared demo folder stays untouched.
TEST_F(DemoGameFolderTest, LargeRoomIsDenseInEveryKindAndInShortcuts) {
    TempFolder large;
    ASSERT_TRUE(demo::WriteLargeRoom(large.path));
    bool geometry = false;
    const auto room = Read("ds", "ds_big", geometry, large.path / "RainWorld_Data/StreamingAssets");
    ASSERT_TRUE(geometry);
    const vrn::RoomGeometry& g = room->geometry;
    EXPECT_EQ(g.width, 300);
    EXPECT_EQ(g.height, 100);
    ASSERT_EQ(g.cameras.size(), 8u);
    // One screen image per camera, ds_big_1.png to ds_big_8.png.
    for (size_t i = 1; i <= 8; ++i)
        EXPECT_TRUE(fs::exists(large.path / "RainWorld_Data/StreamingAssets/world/ds-rooms" /
                               ("ds_big_" + std::to_string(i) + ".png")))
            << i;
    uint16_t seen = 0;
    for (int i = 0; i < g.tileCount; ++i) seen |= g.tiles[size_t(i)];
    namespace F = vrn::TileFlags;
    // The same flag check as for ds_a01, without Feature10.
    for (uint16_t flag : {F::Solid, F::RoomExit, F::Den, F::HorizontalPole, F::VerticalPole, F::Shortcut,
                          F::ShortcutEntrance, F::Feature9, F::Floor, F::Slope})
        EXPECT_TRUE(seen & flag) << "no tile with flag " << flag;

    // The network it makes: hundreds of entrances, every one walked, every walk ended.
    const rain::IconPlan plan = Plan(*room);
    // Only lower bounds on the counts; beyond them, every entrance node must have visited set once
    // the plan is linked.
    EXPECT_GT(plan.entrances.size(), 200u);
    EXPECT_GT(plan.icons.size(), 5000u);
    for (const int32_t e : plan.entrances) EXPECT_TRUE(plan.nodes[size_t(e)].visited) << e;
}

// geometry says whether tile data was read; palette is compared only then, since Read skips the
// settings otherwise. A room without a settings file is expected to give palette 0.
TEST_F(DemoGameFolderTest, RoomsReadAsIntended) {
    struct Case {
        const char* region;
        const char* name;
        bool geometry;   // tile data found
        int cameras;
        int palette;
    };
    const Case cases[] = {
        {"ds", "ds_a02", true, 1, 0},   // no settings file: the defaults
        {"cc", "cc_a15", true, 2, 2},   // CC-Rooms, upper-case names, CRLF
        {"cc", "cc_b02", true, 1, 0},   // no screen images
        {"cc", "cc_z02", false, 1, 0},  // no tile line
        {"cc", "cc_z03", true, 0, 0},   // no cameras
        {"gw", "gw_b01", true, 1, 0},
        {"uw", "uw_d01", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool geometry = false;
        const auto room = Read(c.region, c.name, geometry);
        EXPECT_EQ(geometry, c.geometry);
        EXPECT_EQ(int(room->geometry.cameras.size()), c.cameras);
        if (geometry) { EXPECT_EQ(room->settings.palette, c.palette); }
    }
    // cc_a15 again, for its effect colours, which must come through whole although its lines end
    // in CRLF.
    bool geometry = true;
    const auto room = Read("cc", "cc_a15", geometry);
    EXPECT_EQ(room->settings.effectColorA, 7) << "CRLF settings read whole";
    EXPECT_EQ(room->settings.effectColorB, 15);
}

// cc_z01 holds a cell with six values, and the geometry reader must reject the whole room.
TEST_F(DemoGameFolderTest, SixValueCellIsRefused) {
    bool geometry = true;
    const auto room = Read("cc", "cc_z01", geometry);
    EXPECT_FALSE(geometry);
}

// Each probe is a coloured rectangle at a known place on the first screen; both its top-left and
// bottom-right pixels are checked, so a shifted or flipped image fails.
TEST_F(DemoGameFolderTest, ScreensCarryTheProbesAndPalettesTellRowsApart) {
    std::unique_ptr<orv::RawImage> screen(orv::Png::LoadFile(Data() / "world/ds-rooms/ds_a01_1.png"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width, demo::kScreenWidth);
    EXPECT_EQ(screen->height, demo::kScreenHeight);
    // The decoder keeps the file's rows in file order: row 0 is the file's top row.
    auto pixel = [&](int x, int row) {
        // Row-major offset (row * width + x) * channels; the first three channels are taken as
        // RGB.
        const uint8_t* p = screen->pixels + (size_t(row) * size_t(screen->width) + size_t(x)) * screen->channels;
        return demo::Rgb{p[0], p[1], p[2]};
    };
    for (const demo::Probe& probe : demo::ScreenProbes()) {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(pixel(probe.x, probe.y), probe.color);
        EXPECT_EQ(pixel(probe.x + probe.width - 1, probe.y + probe.height - 1), probe.color);
    }
    // The screens are painted from the room's tiles, each where its camera puts it.
    std::unique_ptr<orv::RawImage> right(orv::Png::LoadFile(Data() / "world/ds-rooms/ds_a01_2.png"));
    ASSERT_TRUE(right);
    const auto layerAt = [](const orv::RawImage& image, int x, int row) {  // -1 sky, 0 near .. 2 far
        const uint8_t* p = image.pixels + (size_t(row) * size_t(image.width) + size_t(x)) * image.channels;
        if (demo::Rgb{p[0], p[1], p[2]} == demo::kSky) return -1;
        // Lit colours carry 90 more red than shaded ones; after taking that off, (r - 1) % 30 / 10
        // gives the layer. Red 115 becomes 25, then 24 % 30 = 24 and 24 / 10 = 2, the far layer;
        // red 12 gives 11 / 10 = 1.
        const int r = p[0] > 90 ? p[0] - 90 : p[0];
        return (r - 1) % 30 / 10;
    };
    // Screen pixel of tile (tx, ty) at (dx, dy) within it, for the camera at (cx, cy).
    const auto at = [](int t, int d, int camera) { return t * demo::kTilePixels + d - camera; };
    struct Spot {
        const orv::RawImage* image;
        int x, y, layer;
        const char* what;
    };
    const Spot spots[] = {
        {screen.get(), 700, 5, -1, "sky through the opening in the ceiling"},
        {screen.get(), 5, demo::kScreenHeight - 5, 0, "the rock wall at the left"},
        {screen.get(), at(30, 10, 0), at(36, 10, 0), 0, "the mound's rock"},
        {screen.get(), at(50, 10, 0), at(20, 10, 0), 1, "the wall in the layer behind"},
        {screen.get(), at(24, 10, 0), at(25, 10, 0), 2, "the far wall"},
        {right.get(), at(100, 10, 1400), at(30, 10, 0), 0, "the pole (100, 30) on the second screen"},
        {right.get(), at(100, 1, 1400), at(30, 10, 0), 2, "beside the pole, the far wall"},
    };
    for (const Spot& spot : spots) EXPECT_EQ(layerAt(*spot.image, spot.x, spot.y), spot.layer) << spot.what;
    // Lit and shaded surfaces, grass in effect colour A and lichen in effect colour B.
    std::map<std::string, int> seen;
    // Counts the pixels that are not sky: red above 90 means lit, otherwise shaded, and the low
    // two bits of green mark effect colour A (1) or B (2).
    for (int row = 0; row < screen->height; ++row)
        for (int x = 0; x < screen->width; ++x) {
            const demo::Rgb c = pixel(x, row);
            if (c == demo::kSky) continue;
            ++seen[c.r > 90 ? "lit" : "shaded"];
            if ((c.g & 3) == 1) ++seen["effect A"];
            if ((c.g & 3) == 2) ++seen["effect B"];
        }
    for (const char* kind : {"lit", "shaded", "effect A", "effect B"}) EXPECT_GT(seen[kind], 500) << kind;
    // For palettes 0, 1, 2 and 100, columns 2 and 10 must differ between the first and the last
    // row, so the row check below can tell a palette read upside down.
    for (int n : {0, 1, 2, 100}) {
        SCOPED_TRACE(n);
        EXPECT_NE(demo::PaletteTexel(n, 2, 0), demo::PaletteTexel(n, 2, demo::kPaletteHeight - 1));
        EXPECT_NE(demo::PaletteTexel(n, 10, 0), demo::PaletteTexel(n, 10, demo::kPaletteHeight - 1));
    }
    std::unique_ptr<orv::RawImage> palette(orv::Png::LoadFile(Data() / "palettes/palette1.png"));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->width, demo::kPaletteWidth);
    EXPECT_EQ(palette->height, demo::kPaletteHeight);
    // The file's top and bottom rows must match PaletteTexel for the same rows, which pins the row
    // order of both the writer and the decoder.
    for (int row : {0, demo::kPaletteHeight - 1}) {
        const uint8_t* p = palette->pixels + size_t(row) * size_t(palette->width) * palette->channels + 2 * palette->channels;
        EXPECT_EQ((demo::Rgb{p[0], p[1], p[2]}), demo::PaletteTexel(1, 2, row)) << "file row " << row;
    }
    // palette3.png is expected to fail decoding; the decoder's message is captured and discarded.
    testing::internal::CaptureStdout();
    std::unique_ptr<orv::RawImage> truncated(orv::Png::LoadFile(Data() / "palettes/palette3.png"));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(truncated) << "palette3.png must fail to decode";
    std::unique_ptr<orv::RawImage> effects(orv::Png::LoadFile(Data() / "palettes/effectcolors.png"));
    ASSERT_TRUE(effects);
    EXPECT_EQ(effects->width, 44);
    EXPECT_EQ(effects->height, 4);
    // The test mod has both a "modinfo.json" and a palette, while nomodinfo has no "modinfo.json".
    EXPECT_TRUE(fs::exists(Data() / "mods/testmod/modinfo.json"));
    EXPECT_TRUE(fs::exists(Data() / "mods/testmod/palettes/palette100.png"));
    EXPECT_FALSE(fs::exists(Data() / "mods/nomodinfo/modinfo.json"));
}

}  // namespace
