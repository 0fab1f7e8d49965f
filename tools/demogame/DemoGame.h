#pragma once
// The demo game folder: a small Rain World installation made from our own rules, so the room
// viewer runs and is tested without the game. Nothing in it is copied from the game.
//
//     demo::WriteDemoGame("build/Release/demo-game/");   // what the build runs
//
// Screens use the game's room-image encoding: sky is (255, 255, 255); otherwise red carries
// light (R > 90 lit), the facing band (0 down, 1 neutral, 2 up) and the depth 0..29, green's two
// low bits an effect colour (1 A, 2 B, 3 white) with strength blue / 255. Screens are painted
// from their room's tiles (tools/demogame/ScreenPainter.h); every screen carries the same
// uniform probe blocks over that, so a test can compare what is drawn with the palette.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace demo {

/// One pixel, 8 bits a channel.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

/// A uniform block of every demo screen image: pixels from the image's top-left corner.
struct Probe {
    const char* name;
    int x, y, width, height;
    Rgb color;  ///< encoded screen pixel
};

/// Size of a screen image, pixels; one tile is 20 x 20 pixels.
inline constexpr int kScreenWidth = 1400, kScreenHeight = 800, kTilePixels = 20;
/// Palette images: 32 x 16; effect colour table: 22 effects of 2 x 4 texels.
inline constexpr int kPaletteWidth = 32, kPaletteHeight = 16;
inline constexpr int kEffectColumns = 44, kEffectRows = 4;

/// A screen pixel in the room encoding (tools/rainassets/RoomImage.h): `lit`, facing `band` (0 down, 1 neutral, 2 up), `depth`
/// 0 (nearest) .. 29, effect colour `effect` (0 none, 1 A, 2 B, 3 white) at `strength`.
Rgb ScreenPixel(bool lit, int band, int depth, int effect = 0, uint8_t strength = 0);
/// The encoded sky pixel.
inline constexpr Rgb kSky{255, 255, 255};

/// The probe blocks painted on every demo screen, the top-left marker first.
const std::vector<Probe>& ScreenProbes();

/// Texel (x, y) of "palette<number>.png", y = 0 the file's top row.
Rgb PaletteTexel(int number, int x, int y);
/// Texel (x, y) of "effectcolors.png", y = 0 the file's top row.
Rgb EffectTexel(int x, int y);

/// Writes the demo game folder under `gameFolder` (the folder that would hold the game's
/// executable), replacing files already there. The same bytes on every run. False, after a
/// message on standard error, when a file could not be written.
bool WriteDemoGame(const std::filesystem::path& gameFolder);

/// Writes the large room "ds_big" (300 x 100 tiles dense in every tile kind and in shortcuts,
/// eight screens with their images) into the demo folder under `gameFolder`, for load and draw
/// measurements; the default demo folder leaves it out. False, after a message, on a write
/// failure.
bool WriteLargeRoom(const std::filesystem::path& gameFolder);

}  // namespace demo
