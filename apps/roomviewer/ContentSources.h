#pragma once
// Where the viewer's palettes come from: the base game and every installed mod (a content
// source each), and the registry of every usable "palette<N>.png" they hold.
//
//     rain::LoadContentSources(gameFolder / "RainWorld_Data/StreamingAssets/");
//     if (const rain::PaletteEntry* e = rain::FindPalette(12)) texture = Load(rain::PalettePath(*e));
//
// Filled once at start-up; main thread only. Folder walks go in name order (the order decides
// which source wins a palette number) and every game path is matched ignoring case.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sptr.h"

namespace orv {
class Texture;
}

namespace rain {

/// One place that provides game data: the base game or a mod.
struct ContentSource {
    std::string name;            ///< "Rain World", or the mod's "name" from "modinfo.json"
    std::string id;              ///< "Rain World", or the mod's "id" from "modinfo.json"
    std::filesystem::path path;  ///< the StreamingAssets folder, or the mod's folder
};

/// A registered palette: its number and the source that provides its file.
struct PaletteEntry {
    int32_t number = 0;       ///< the N of "palette<N>.png"
    int32_t sourceIndex = 0;  ///< position of the providing source in `contentSources`
};

/// Every usable palette file of every source.
struct PaletteRegistry {
    std::map<int32_t, PaletteEntry> entries;  ///< per number, the first source that provided it
    std::vector<int32_t> numbers;             ///< every accepted file's number, ascending, duplicates kept

    /// Position of the first `number` in `numbers`; -1 when it is not there.
    int32_t PositionOf(int32_t number) const;
    /// The number at `position` of `numbers`. A position outside the list (a stale index, or a
    /// palette number left where a position belongs) means palette 0's position, so 0.
    int32_t NumberAt(int32_t position) const;
    /// The position `step` (+1 or -1) entries on from `position`, wrapping at both ends. A
    /// position outside the list starts from what NumberAt shows for it, palette 0 (or the first
    /// entry when 0 is not registered). With an empty list `position` comes back unchanged.
    int32_t StepPosition(int32_t position, int32_t step) const;
};

/// The base game first, then each accepted mod in name order.
extern std::vector<ContentSource> contentSources;
/// The palettes of `contentSources`.
extern PaletteRegistry paletteRegistry;
/// Shown for missing or undecodable screen images and after a failed room load; from
/// LoadContentSources to ReleasePlaceholderTexture.
extern orv::sptr<orv::Texture*> placeholderTexture;

/// The id and name of a mod's "modinfo.json" text by the game's own loose rule (pieces between
/// commas, each key at the start of its piece; a value holding a comma is cut there). False
/// unless both were found.
bool ParseModInfo(std::string_view text, std::string& id, std::string& name);

/// Replaces `contentSources` and `paletteRegistry` by what `streamingAssets` (ending in a
/// separator) and its "mods/" folder provide. No GPU work; file-system errors skip the entry.
void ScanContentSources(const std::filesystem::path& streamingAssets);

/// Loads the placeholder texture ("placeholder.png" of the resources), then ScanContentSources.
/// Main thread (GPU upload).
void LoadContentSources(const std::filesystem::path& streamingAssets);

/// The registry's entry for palette `n`, or null.
const PaletteEntry* FindPalette(int32_t n);

/// The file of `e`: its source's "palettes/palette<N>.png" (not yet matched ignoring case).
std::filesystem::path PalettePath(const PaletteEntry& e);

/// Releases `placeholderTexture` (on exit).
void ReleasePlaceholderTexture();

}  // namespace rain
