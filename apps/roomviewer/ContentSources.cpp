/*
 * Builds the list of content sources and the palette registry from the game's data folder.
 * ScanContentSources resets both globals and puts the base game at index 0. It then adds each
 * folder under "mods/" whose modinfo.json yields an id and a name, walks every source's
 * "palettes/" folder in that order, and sorts the collected numbers; LoadContentSources loads the
 * placeholder texture first. Sources are scanned in order and the registry's map keeps the first
 * entry per number, so the base game wins a number over any mod, and an earlier mod over a later
 * one. PaletteRegistry maps positions in the sorted list to palette numbers for stepping through
 * them.
 */
#include "apps/roomviewer/ContentSources.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "apps/roomviewer/rwdata/Text.h"
#include "core/Split.h"
#include "core/platform/PathResolver.h"
#include "render/Texture.h"
#include "resources/Resources.h"

namespace rain {

std::vector<ContentSource> contentSources;
PaletteRegistry paletteRegistry;
orv::sptr<orv::Texture*> placeholderTexture;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    // A text of only whitespace trims to an empty view.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// The value of `"key": "value"` when `piece` starts with the quoted key: the text between the
// first two double quotes after the first ':'. False without a colon or a closed value.
bool ReadQuotedValue(std::string_view piece, std::string_view quotedKey, std::string& value) {
    // The key is matched with its closing quote, so "\"idx\"" does not pass for "\"id\"".
    if (piece.substr(0, quotedKey.size()) != quotedKey) return false;
    const size_t colon = piece.find(':');
    if (colon == std::string_view::npos) return false;
    const size_t open = piece.find('"', colon);
    if (open == std::string_view::npos) return false;
    const size_t close = piece.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    // For `"id": "abc"` the colon is at 4, and the text between the next two quotes is "abc".
    value.assign(piece.substr(open + 1, close - open - 1));
    return true;
}

// The first piece of the file carries the opening brace and maybe the rest of its line.
std::string_view DropOpening(std::string_view piece) {
    if (const size_t brace = piece.find('{'); brace != std::string_view::npos) {
        piece.remove_prefix(brace + 1);
        if (const size_t lineFeed = piece.find('\n'); lineFeed != std::string_view::npos)
            piece.remove_prefix(lineFeed + 1);
    }
    return piece;
}

// Entries of `folder` in name order (the game ran on NTFS, which lists sorted); a folder that
// cannot be read gives what was read before the error.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // A failed increment sets `error` and ends the loop, keeping the entries already read.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path().filename() < b.path().filename();
              });
    return entries;
}

bool IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

void AddMods(const fs::path& streamingAssets) {
    // Joined as text, which relies on `streamingAssets` ending in a separator, then matched
    // ignoring case.
    const fs::path mods = orv::ResolvePathCase(fs::path(streamingAssets.string() + "mods/"));
    if (!IsDirectory(mods)) return;
    for (const fs::directory_entry& entry : SortedEntries(mods)) {
        std::error_code error;
        // Plain files, and entries whose type cannot be read, are skipped.
        if (!entry.is_directory(error)) continue;
        std::string text;
        if (!vrn::ReadGameFile(entry.path() / "modinfo.json", true, text)) continue;
        ContentSource source;
        // Only a mod yielding both id and name becomes a source, and its position in
        // `contentSources` is its sourceIndex.
        if (ParseModInfo(text, source.id, source.name)) {
            source.path = entry.path();
            contentSources.push_back(std::move(source));
        }
    }
}

// The number of "palette<N>.png" from the stem: "palette" then an int read as a stream reads
// it, up to the first '.'. False for other names and negative or unreadable numbers.
bool PaletteNumber(const std::string& stem, int32_t& number) {
    if (stem.compare(0, 7, "palette") != 0 || stem.size() < 7) return false;
    // For stem "palette12" the digits are "12"; without a '.' the substring runs to the end.
    const std::string digits = stem.substr(7, stem.find('.', 7) - 7);
    std::istringstream stream(digits);
    // A negative number ("palette-3") or non-digits ("paletteX") are rejected.
    return static_cast<bool>(stream >> number) && number >= 0;
}

void AddPalettes(int32_t sourceIndex) {
    const fs::path dir = orv::ResolvePathCase(contentSources[size_t(sourceIndex)].path / "palettes/");
    if (!IsDirectory(dir)) return;
    for (const fs::directory_entry& entry : SortedEntries(dir)) {
        std::error_code error;
        if (!entry.is_regular_file(error) || entry.path().extension() != ".png") continue;
        int32_t number = 0;
        if (!PaletteNumber(entry.path().stem().string(), number)) continue;
        const PaletteEntry e{number, sourceIndex};
        // "palette07.png" reads as 7 but only counts when "palette7.png" is there too.
        if (!IsRegularFile(orv::ResolvePathCase(PalettePath(e)))) continue;
        // emplace leaves an existing number's entry in place, so the earlier source keeps it,
        // while `numbers` records every accepted file and may hold duplicates.
        paletteRegistry.entries.emplace(number, e);
        paletteRegistry.numbers.push_back(number);
    }
}

}  // namespace

int32_t PaletteRegistry::PositionOf(int32_t number) const {
    const auto it = std::find(numbers.begin(), numbers.end(), number);
    return it == numbers.end() ? -1 : int32_t(it - numbers.begin());
}

int32_t PaletteRegistry::NumberAt(int32_t position) const {
    if (position < 0 || size_t(position) >= numbers.size()) return 0;
    return numbers[size_t(position)];
}

int32_t PaletteRegistry::StepPosition(int32_t position, int32_t step) const {
    // Counted in 64 bits so `at + step` cannot overflow.
    const auto count = int64_t(numbers.size());
    if (count == 0) return position;
    int64_t at = position;
    if (at < 0 || at >= count) at = std::max(PositionOf(0), 0);
    // The double modulo wraps negative steps. With numbers {0,3,5}, position 0 and step -1 give
    // (-1 % 3 + 3) % 3 = 2, which is palette 5; position 2 and step +1 give 0.
    return int32_t(((at + step) % count + count) % count);
}

bool ParseModInfo(std::string_view text, std::string& id, std::string& name) {
    bool haveId = false;
    bool haveName = false;
    bool first = true;
    for (const std::string& raw : orv::Split(text, ',', true)) {
        std::string_view piece = raw;
        // For `{\n  "id": "m",\n  "name": "M"\n}` the first piece drops "{\n", leaving `"id": "m"`
        // after trimming; the second trims to `"name": "M"\n}` and gives name "M".
        if (first) piece = DropOpening(piece);
        first = false;
        piece = Trim(piece);
        // The read comes before `||` so it runs on every piece; a later piece with the same key
        // overwrites the earlier value until both are found.
        haveId = ReadQuotedValue(piece, "\"id\"", id) || haveId;
        haveName = ReadQuotedValue(piece, "\"name\"", name) || haveName;
        // Returns at the first piece that completes the pair, so later pieces cannot change it.
        if (haveId && haveName) return true;
    }
    return false;
}

void ScanContentSources(const fs::path& streamingAssets) {
    contentSources.clear();
    // Both are reset first, so a second scan does not pile up sources or numbers.
    paletteRegistry = {};
    contentSources.push_back({"Rain World", "Rain World", streamingAssets});
    AddMods(streamingAssets);
    // By index, because each entry records the position of its source.
    for (size_t i = 0; i < contentSources.size(); ++i) AddPalettes(int32_t(i));
    // Sorted once all sources are in, so duplicate numbers end up next to each other.
    std::sort(paletteRegistry.numbers.begin(), paletteRegistry.numbers.end());
}

void LoadContentSources(const fs::path& streamingAssets) {
    const uint8_t linear = 1;
    placeholderTexture = orv::Resources::LoadTexture("placeholder.png", linear, nullptr);
    ScanContentSources(streamingAssets);
}

const PaletteEntry* FindPalette(int32_t n) {
    const auto it = paletteRegistry.entries.find(n);
    // The pointer is into the map and lasts until the next scan replaces the registry.
    return it == paletteRegistry.entries.end() ? nullptr : &it->second;
}

fs::path PalettePath(const PaletteEntry& e) {
    // Built without case matching; AddPalettes resolves it before checking that the file exists.
    return contentSources[size_t(e.sourceIndex)].path / "palettes" / ("palette" + std::to_string(e.number) + ".png");
}

void ReleasePlaceholderTexture() { placeholderTexture = nullptr; }

}  // namespace rain
