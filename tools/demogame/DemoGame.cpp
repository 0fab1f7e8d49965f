#include "tools/demogame/DemoGame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "tools/demogame/Grid.h"
#include "tools/demogame/ScreenPainter.h"
#include "tools/rainassets/RoomImage.h"

namespace demo {

namespace {

namespace fs = std::filesystem;

// ---- tiles ---------------------------------------------------------------------------------

using namespace cell;

/// Rock walls left, right and below `floorRow`, open sky above.
Grid Cave(int width, int height, int floorRow) {
    Grid grid(width, height);
    grid.Fill(0, 0, 1, height - 1, kSolid);
    grid.Fill(width - 2, 0, width - 1, height - 1, kSolid);
    grid.Fill(0, floorRow, width - 1, height - 1, kSolid);
    return grid;
}

/// ds_a01's upper half, the part its two screen images show: a ceiling open to the sky in two
/// places, rock ledges and a mound with slopes and grass, a column hanging from the ceiling,
/// walls in the layer behind, planks and poles, and three more shortcuts (one through the
/// column, one bending through the left ledge, one U-shaped through the right ledge).
void UpperRoom(Grid& g) {
    // Ceiling, ragged underneath, open over x 23..55 and 95..115; the side walls thickened.
    g.Fill(0, 0, 22, 2, kSolid), g.Fill(0, 3, 16, 3, kSolid), g.Fill(0, 4, 9, 4, kSolid), g.Fill(0, 5, 4, 6, kSolid);
    g.Fill(56, 0, 94, 2, kSolid), g.Fill(62, 3, 90, 3, kSolid), g.Fill(70, 4, 84, 4, kSolid);
    g.Fill(116, 0, 139, 2, kSolid), g.Fill(120, 3, 139, 3, kSolid), g.Fill(128, 4, 139, 5, kSolid);
    g.Fill(2, 8, 2, 50, kSolid), g.Fill(3, 12, 3, 21, kSolid), g.Fill(4, 14, 4, 19, kSolid), g.Fill(3, 30, 3, 39, kSolid);
    g.Fill(136, 0, 137, 39, kSolid), g.Fill(134, 6, 135, 16, kSolid), g.Fill(135, 28, 135, 39, kSolid);

    // Left: a ledge with a chamfered end; a shortcut enters its top and leaves its underside.
    g.Fill(3, 24, 14, 27, kSolid);
    g.At(15, 24) = kSlope;
    g.At(12, 24) = kEntrance;
    g.Fill(12, 25, 12, 26, kPassage), g.Fill(8, 26, 11, 26, kPassage);
    g.At(8, 27) = kEntrance;
    // A plank with a pole hanging from it, and a pole crossing another under the opening.
    g.Fill(22, 18, 30, 18, kFloor);
    g.Fill(26, 19, 26, 31, kVerticalPole);
    g.Fill(38, 0, 38, 31, kVerticalPole), g.Fill(31, 12, 45, 12, kHorizontalPole);
    g.At(38, 12) = kCrossedPoles;
    // A mound, stepped up with slopes on both sides.
    g.Fill(14, 34, 46, 44, kSolid), g.Fill(18, 33, 42, 33, kSolid), g.Fill(22, 32, 34, 32, kSolid);
    for (const auto& [x, y] : {std::pair{13, 34}, {17, 33}, {21, 32}, {35, 32}, {43, 33}, {47, 34}}) g.At(x, y) = kSlope;
    g.Fill(48, 28, 56, 28, kFloor);
    // A column from the ceiling with a straight shortcut across it.
    g.Fill(62, 3, 66, 26, kSolid), g.Fill(63, 27, 65, 27, kSolid), g.At(64, 28) = kSolid;
    g.At(62, 20) = kEntrance;
    g.Fill(63, 20, 65, 20, kPassage);
    g.At(66, 20) = kEntrance;

    // Right: a pole from the column, planks, the tall pole reaching up from the cave below.
    g.Fill(67, 20, 88, 20, kHorizontalPole);
    g.Fill(86, 26, 94, 26, kFloor), g.Fill(96, 24, 104, 24, kFloor);
    g.Fill(100, 25, 100, 39, kVerticalPole);
    // A ledge on the right wall, reached by a run of slopes, a U-shaped shortcut through it.
    g.Fill(120, 30, 135, 44, kSolid), g.Fill(116, 34, 119, 44, kSolid);
    g.Fill(117, 33, 119, 33, kSolid), g.Fill(118, 32, 119, 32, kSolid), g.At(119, 31) = kSolid;
    for (int i = 0; i < 4; ++i) g.At(116 + i, 33 - i) = kSlope;
    g.At(124, 30) = kEntrance;
    g.Fill(124, 31, 124, 34, kPassage), g.Fill(125, 34, 129, 34, kPassage), g.Fill(130, 31, 130, 34, kPassage);
    g.At(130, 30) = kEntrance;

    // Walls in the layer behind, with a window in the middle one.
    g.Behind(3, 5, 19, 33), g.Behind(20, 9, 21, 26);
    g.Behind(44, 14, 54, 39), g.Behind(55, 14, 60, 19), g.Behind(55, 27, 60, 39), g.Behind(61, 14, 84, 39);
    g.Behind(47, 11, 52, 13), g.Behind(66, 10, 78, 13);
    g.Behind(108, 6, 135, 39);
}

/// ds_a01: 140 x 80 tiles, every tile kind, a straight shortcut between two entrances, a bent
/// one (one quarter turn), an entrance leading to a room exit, and a den in the cave's floor;
/// the upper half as UpperRoom draws it.
Grid MainRoom() {
    Grid g = Cave(140, 80, 60);
    UpperRoom(g);
    // Straight: entrance (10, 60) to entrance (20, 60).
    g.At(10, 60) = kEntrance;
    g.Fill(11, 60, 19, 60, kPassage);
    g.At(20, 60) = kEntrance;
    // Bent: entrance (30, 60) down to (30, 65), then right to an entrance facing a cave pocket.
    g.At(30, 60) = kEntrance;
    g.Fill(30, 61, 30, 65, kPassage);
    g.Fill(31, 65, 35, 65, kPassage);
    g.At(36, 65) = kEntrance;
    g.Fill(37, 63, 41, 67, kAir);
    // Entrance (60, 60) down to the room exit on the bottom row.
    g.At(60, 60) = kEntrance;
    g.Fill(60, 61, 60, 78, kPassage);
    g.At(60, 79) = kRoomExit;
    // Entrance (80, 60) down to a den.
    g.At(80, 60) = kEntrance;
    g.Fill(80, 61, 80, 62, kPassage);
    g.At(80, 63) = kDen;
    // Poles crossing, slopes, a floor platform and the two rare features.
    g.Fill(100, 40, 100, 59, kVerticalPole);
    g.Fill(90, 45, 110, 45, kHorizontalPole);
    g.At(100, 45) = kCrossedPoles;
    g.Fill(112, 59, 114, 59, kSlope);
    g.Fill(115, 50, 125, 50, kFloor);
    g.At(5, 58) = kFeature9;
    g.At(6, 58) = kFeature10;
    return g;
}

/// ds_big: 300 x 100 tiles in blocks of 10 x 10, each dense in one mix of tile kinds, so every
/// kind and many shortcuts appear on every screen (icon and network load).
Grid LargeRoom() {
    Grid g = Cave(300, 100, 98);
    for (int bx = 0; bx < 30; ++bx) {
        for (int by = 0; by < 10; ++by) {
            const int x = bx * 10, y = by * 10;
            if (x < 2 || x + 9 >= 298 || y + 9 >= 98) continue;  // keep the cave walls whole
            switch ((bx + 3 * by) % 5) {
                case 0:  // rock, a floor and slopes
                    g.Fill(x + 1, y + 1, x + 4, y + 4, kSolid);
                    g.Fill(x + 1, y + 7, x + 8, y + 7, kFloor);
                    g.Fill(x + 6, y + 4, x + 8, y + 4, kSlope);
                    break;
                case 1:  // a crossing of poles
                    g.Fill(x + 2, y, x + 2, y + 9, kVerticalPole);
                    g.Fill(x, y + 5, x + 9, y + 5, kHorizontalPole);
                    g.At(x + 2, y + 5) = kCrossedPoles;
                    break;
                case 2:  // a straight shortcut between two entrances
                    g.At(x + 1, y + 5) = kEntrance;
                    g.Fill(x + 2, y + 5, x + 7, y + 5, kPassage);
                    g.At(x + 8, y + 5) = kEntrance;
                    break;
                case 3:  // a bent shortcut and an entrance to a den
                    g.At(x + 2, y + 1) = kEntrance;
                    g.Fill(x + 2, y + 2, x + 2, y + 6, kPassage);
                    g.Fill(x + 3, y + 6, x + 6, y + 6, kPassage);
                    g.At(x + 7, y + 6) = kEntrance;
                    g.At(x + 5, y + 1) = kEntrance;
                    g.At(x + 5, y + 2) = kPassage;
                    g.At(x + 5, y + 3) = kDen;
                    break;
                default:  // a ledge, a floor, a slope run and an entrance down to a room exit
                    g.Fill(x + 1, y + 8, x + 8, y + 9, kSolid);
                    g.Fill(x + 1, y + 3, x + 4, y + 3, kFloor);
                    g.At(x + 1, y + 7) = g.At(x + 2, y + 6) = g.At(x + 3, y + 5) = kSlope;
                    g.At(x + 6, y + 2) = kEntrance;
                    g.Fill(x + 6, y + 3, x + 6, y + 6, kPassage);
                    g.At(x + 6, y + 7) = kRoomExit;
                    g.At(x + 8, y + 2) = kFeature9;
                    break;
            }
        }
    }
    return g;
}

/// A one-screen room: 70 x 40 tiles with a platform.
Grid SmallRoom() {
    Grid g = Cave(70, 40, 32);
    g.Fill(20, 24, 30, 24, kFloor);
    g.Fill(45, 28, 50, 31, kSolid);
    return g;
}

/// A gate between two regions: a two-screen corridor under a ceiling, the gate's two doors
/// hanging from it, and at each end an entrance whose shortcut leads out through a room exit.
Grid GateRoom() {
    Grid g = Cave(140, 40, 30);
    g.Fill(0, 0, 139, 3, kSolid);
    g.Fill(44, 4, 46, 20, kSolid), g.Fill(93, 4, 95, 20, kSolid);
    g.At(0, 28) = kRoomExit, g.At(1, 28) = kPassage, g.At(2, 28) = kEntrance;
    g.At(139, 28) = kRoomExit, g.At(138, 28) = kPassage, g.At(137, 28) = kEntrance;
    return g;
}

// ---- room files ----------------------------------------------------------------------------

struct Camera {
    int x, y;  // pixels of the screen's top-left corner in the room
};

struct RoomFile {
    std::string name;            // as written in the file and its file name
    Grid grid;
    std::vector<Camera> cameras;
    int waterLevel = -1;         // tiles from the bottom; -1 none
    bool tileLine = true;        // false: a broken file without tile data
};

/// The geometry file's text, lines ending in `eol`.
std::string GeometryText(const RoomFile& room, const std::string& eol) {
    std::string cameras;
    for (size_t i = 0; i < room.cameras.size(); ++i)
        cameras += (i ? "|" : "") + std::to_string(room.cameras[i].x) + "," + std::to_string(room.cameras[i].y);
    std::string text = room.name + eol;
    text += std::to_string(room.grid.width) + "*" + std::to_string(room.grid.height) + "|" +
            std::to_string(room.waterLevel) + "|0" + eol;
    text += "-0.5*0.3|0|0" + eol;
    text += cameras + eol;
    text += "Border: Passable" + eol;
    if (room.tileLine) text += room.grid.TileLine() + eol;
    return text;
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.good()) {
        std::fprintf(stderr, "demogame: could not write '%s'\n", path.string().c_str());
        return false;
    }
    return true;
}

/// Writes `pixels` (row by row from the top) as an RGBA PNG.
bool WriteImage(const fs::path& path, int width, int height, const std::vector<Rgb>& pixels) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    orv::RawImage image(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixels[size_t(y) * size_t(width) + size_t(x)];
            // The image record counts y from its last row up; the file's top row comes last.
            image.SetPixel(x, height - 1 - y, orv::RawImage::Pixel(c.r, c.g, c.b, 255));
        }
    if (orv::Png::WriteFile(image, path, false)) return true;
    std::fprintf(stderr, "demogame: could not write '%s'\n", path.string().c_str());
    return false;
}

bool WriteImage(const fs::path& path, int width, int height, const std::function<Rgb(int, int)>& texel) {
    std::vector<Rgb> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = texel(x, y);
    return WriteImage(path, width, height, pixels);
}

// ---- screens -------------------------------------------------------------------------------

/// Paints the room's first `count` screens from its tiles, the probe blocks over them.
bool WriteScreens(const fs::path& folder, const RoomFile& room, size_t count) {
    const ScreenPainter painter(room.grid);
    for (size_t i = 0; i < count && i < room.cameras.size(); ++i) {
        std::vector<Rgb> pixels = painter.Paint(room.cameras[i].x, room.cameras[i].y);
        for (const Probe& probe : ScreenProbes())
            for (int y = probe.y; y < probe.y + probe.height; ++y)
                std::fill_n(pixels.begin() + ptrdiff_t(y * kScreenWidth + probe.x), probe.width, probe.color);
        if (!WriteImage(folder / (room.name + "_" + std::to_string(i + 1) + ".png"), kScreenWidth, kScreenHeight, pixels))
            return false;
    }
    return true;
}

// ---- the folder ----------------------------------------------------------------------------

/// A 64 x 64 noise texture from a fixed-seed generator (the same bytes on every run).
bool WriteNoise(const fs::path& path) {
    uint32_t state = 0x2545F491u;
    return WriteImage(path, 64, 64, [&](int, int) {
        state = state * 1664525u + 1013904223u;
        const auto v = uint8_t(state >> 24);
        return Rgb{v, v, v};
    });
}

bool WritePalette(const fs::path& path, int number) {
    return WriteImage(path, kPaletteWidth, kPaletteHeight, [&](int x, int y) { return PaletteTexel(number, x, y); });
}

/// A palette file cut after half its bytes: a PNG that fails to decode.
bool WriteTruncatedPalette(const fs::path& path, int number) {
    orv::RawImage image(kPaletteWidth, kPaletteHeight, false);
    for (int y = 0; y < kPaletteHeight; ++y)
        for (int x = 0; x < kPaletteWidth; ++x) {
            const Rgb c = PaletteTexel(number, x, y);
            image.SetPixel(x, kPaletteHeight - 1 - y, orv::RawImage::Pixel(c.r, c.g, c.b, 255));
        }
    std::vector<uint8_t> bytes = orv::Png::Encode(image, false);
    bytes.resize(bytes.size() / 2);
    return WriteText(path, std::string(bytes.begin(), bytes.end()));
}

struct Region {
    const char* code;         // lower case, as the viewer asks for it
    const char* roomsFolder;  // as the game's folder writes it
};

bool WriteSampleRooms(const fs::path& world) {
    // Every sample room the viewer may pick at random that the regions below do not hold.
    const std::array<const char*, 10> names = {"gw_b01", "gw_b08", "si_a09", "si_d07", "si_d01",
                                                "sl_ai",  "sl_c06", "sl_c11", "uw_a01", "uw_d01"};
    int palette = 0;
    for (const std::string name : names) {
        const fs::path folder = world / (name.substr(0, name.find('_')) + "-rooms");
        RoomFile room{name, SmallRoom(), {{0, 0}}};
        if (!WriteText(folder / (name + ".txt"), GeometryText(room, "\n")) ||
            !WriteText(folder / (name + "_settings.txt"), "Palette: " + std::to_string(palette++ % 3) + "\n") ||
            !WriteScreens(folder, room, 1))
            return false;
    }
    return true;
}

bool WriteRegionDs(const fs::path& world) {
    const fs::path region = world / "ds", rooms = world / "ds-rooms";
    RoomFile a01{"ds_a01", MainRoom(), {{0, 0}, {1400, 0}, {0, 800}}, 15};
    RoomFile a02{"ds_a02", SmallRoom(), {{0, 0}}};
    RoomFile b_a01{"ds_b_a01", SmallRoom(), {{0, 0}}};  // a room name holding "_"
    return WriteText(region / "properties.txt", "Palette: 2\nRoom Setting Templates: DS_Test Template\n") &&
           // The template sets effect colours only: no fade, so ds_a01's fade amounts stand alone.
           WriteText(region / "ds_testtemplate.txt", "EffectColorA: 3\nEffectColorB: 9\n") &&
           WriteText(rooms / "ds_a01.txt", GeometryText(a01, "\n")) &&
           WriteText(rooms / "ds_a01_settings.txt",
                     "Template: DS_Test Template\nPalette: 1\nEffectColorA: 4\nEffectColorB: 10\n"
                     "FadePalette: 2, 0.3, 0.6\n") &&
           WriteScreens(rooms, a01, 2) &&  // no third screen image: the viewer shows its placeholder
           WriteText(rooms / "ds_a02.txt", GeometryText(a02, "\n")) && WriteScreens(rooms, a02, 1) &&
           WriteText(rooms / "ds_b_a01.txt", GeometryText(b_a01, "\n")) &&
           WriteText(rooms / "ds_b_a01_settings.txt", "EffectColorA: 6\n") && WriteScreens(rooms, b_a01, 1);
}

bool WriteRegionCc(const fs::path& world) {
    // Upper-case names and CRLF line ends, as the game's Windows files have them.
    const fs::path rooms = world / "CC-Rooms";
    RoomFile a15{"CC_A15", Cave(140, 40, 32), {{0, 0}, {1400, 0}}};
    RoomFile b02{"CC_B02", SmallRoom(), {{0, 0}}};
    RoomFile sixValues{"CC_Z01", SmallRoom(), {{0, 0}}};
    sixValues.grid.At(10, 10) = kSixValues;
    RoomFile noTiles{"CC_Z02", SmallRoom(), {{0, 0}}};
    noTiles.tileLine = false;
    RoomFile noCameras{"CC_Z03", SmallRoom(), {}};
    return WriteText(rooms / "CC_A15.txt", GeometryText(a15, "\r\n")) &&
           WriteText(rooms / "CC_A15_settings.txt", "Palette: 2\r\nEffectColorA: 7\r\nEffectColorB: 15\r\n") &&
           WriteScreens(rooms, a15, 2) &&
           WriteText(rooms / "CC_B02.txt", GeometryText(b02, "\r\n")) &&  // no screen images
           WriteText(rooms / "CC_Z01.txt", GeometryText(sixValues, "\r\n")) &&
           WriteText(rooms / "CC_Z02.txt", GeometryText(noTiles, "\r\n")) &&
           WriteText(rooms / "CC_Z03.txt", GeometryText(noCameras, "\r\n"));
}

bool WriteGates(const fs::path& world) {
    // Every region's gate rooms share one folder and are named GATE_<region>_<region>.
    const fs::path gates = world / "gates";
    RoomFile gate{"GATE_DS_CC", GateRoom(), {{0, 0}, {1400, 0}}};
    return WriteText(gates / "GATE_DS_CC.txt", GeometryText(gate, "\n")) &&
           WriteText(gates / "GATE_DS_CC_settings.txt", "Palette: 1\nEffectColorA: 12\n") &&
           WriteScreens(gates, gate, 2);
}

bool WritePalettesAndMods(const fs::path& data) {
    const fs::path palettes = data / "palettes", mods = data / "mods";
    for (int n = 0; n < 3; ++n)
        if (!WritePalette(palettes / ("palette" + std::to_string(n) + ".png"), n)) return false;
    return WriteTruncatedPalette(palettes / "palette3.png", 3) &&
           WriteImage(palettes / "effectcolors.png", kEffectColumns, kEffectRows, EffectTexel) &&
           WriteNoise(palettes / "noise.png") &&
           WriteText(mods / "testmod" / "modinfo.json",
                     "{\r\n  \"id\": \"testmod\",\r\n  \"name\": \"Test Mod\",\r\n  \"version\": \"1.0\"\r\n}\r\n") &&
           WritePalette(mods / "testmod" / "palettes" / "palette100.png", 100) &&
           // A mod folder without modinfo.json is not a mod: its palette is never offered.
           WritePalette(mods / "nomodinfo" / "palettes" / "palette101.png", 101);
}

uint8_t Scale(int value, float factor) { return uint8_t(std::clamp(int(float(value) * factor + 0.5f), 0, 255)); }

}  // namespace

Rgb ScreenPixel(bool lit, int band, int depth, int effect, uint8_t strength) {
    const orv::RawImage::Pixel p = rain::roomimage::Terrain(lit, band, depth, effect, strength);
    return Rgb{p.r, p.g, p.b};
}

const std::vector<Probe>& ScreenProbes() {
    // A row of 40 x 40 blocks below the marker, inside the part of the screen the viewer shows
    // (it crops 17 pixels left and right and 16 above and below).
    static const std::vector<Probe> probes = [] {
        std::vector<Probe> list{{"marker", 20, 20, 40, 40, ScreenPixel(true, 2, 0)}};
        const std::vector<std::pair<const char*, Rgb>> row = {
            {"sky", kSky},
            {"lit down", ScreenPixel(true, 0, 5)},     {"lit neutral", ScreenPixel(true, 1, 5)},
            {"lit up", ScreenPixel(true, 2, 5)},       {"shade down", ScreenPixel(false, 0, 5)},
            {"shade neutral", ScreenPixel(false, 1, 5)}, {"shade up", ScreenPixel(false, 2, 5)},
            {"effect A", ScreenPixel(true, 1, 3, 1, 255)}, {"effect B", ScreenPixel(true, 1, 3, 2, 255)},
            {"far", ScreenPixel(true, 1, 28)},
        };
        for (size_t i = 0; i < row.size(); ++i)
            list.push_back({row[i].first, 80 + int(i) * 60, 80, 40, 40, row[i].second});
        return list;
    }();
    return probes;
}

Rgb PaletteTexel(int number, int x, int y) {
    // Five base hues; palette n takes hue n mod 5 and a brightness step by n.
    static const Rgb hues[5] = {{200, 120, 90}, {90, 170, 210}, {150, 200, 110}, {210, 190, 90}, {170, 110, 200}};
    const Rgb hue = hues[number % 5];
    const float tone = 1.0f - 0.08f * float(number % 4);
    if (y == 0) {
        switch (x) {
            case 0: return {Scale(120, tone), Scale(170, tone), Scale(230, tone)};  // sky
            case 1: return {Scale(hue.r, 0.7f), Scale(hue.g, 0.7f), Scale(hue.b, 0.8f)};  // fog
            case 2: return {uint8_t(10 + number % 40), 8, 14};                     // black
            case 9: return {uint8_t(160 + (number * 7) % 60), 0, 0};               // 1 - fog amount
            case 10: return {230, uint8_t(180 - (number * 13) % 90), 60};          // shortcuts
            default: return {0, 0, 0};
        }
    }
    if (y >= 2 && y <= 7) {
        // Lit up, neutral, down, then shade up, neutral, down; darker with depth (column).
        static const float rowLight[6] = {1.0f, 0.85f, 0.7f, 0.5f, 0.4f, 0.3f};
        const float f = rowLight[y - 2] * tone * (1.0f - float(std::min(x, 30)) / 45.0f);
        return {Scale(hue.r, f), Scale(hue.g, f), Scale(hue.b, f)};
    }
    // Row 1 and the rain look (rows 8..15): a pattern the viewer never shows, distinct from row 0.
    return {uint8_t(x * 7 + y * 11 + number * 13), uint8_t(40 + y * 9), uint8_t(90 + x * 5)};
}

Rgb EffectTexel(int x, int y) {
    const int n = x / 2;
    const bool lit = x % 2 == 0;
    const Rgb base{uint8_t((n * 53 + 60) % 256), uint8_t((n * 97 + 30) % 256), uint8_t((n * 151 + 90) % 256)};
    const float f = (lit ? 1.0f : 0.6f) * (y == 0 ? 1.0f : 0.75f);
    return {Scale(base.r, f), Scale(base.g, f), Scale(base.b, f)};
}

bool WriteLargeRoom(const fs::path& gameFolder) {
    const fs::path rooms = gameFolder / "RainWorld_Data" / "StreamingAssets" / "world" / "ds-rooms";
    RoomFile big{"ds_big", LargeRoom(), {}, 30};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) big.cameras.push_back({x * kScreenWidth, y * kScreenHeight});
    return WriteText(rooms / "ds_big.txt", GeometryText(big, "\n")) &&
           WriteText(rooms / "ds_big_settings.txt", "Palette: 1\n") && WriteScreens(rooms, big, big.cameras.size());
}

bool WriteDemoGame(const fs::path& gameFolder) {
    const fs::path data = gameFolder / "RainWorld_Data" / "StreamingAssets";
    const fs::path world = data / "world";
    return WriteRegionDs(world) && WriteRegionCc(world) && WriteGates(world) && WriteSampleRooms(world) &&
           WritePalettesAndMods(data);
}

}  // namespace demo
