#include "apps/roomviewer/rwdata/RoomSettings.h"

#include <algorithm>
#include <optional>

#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "apps/roomviewer/rwdata/Text.h"
#include "core/Log.h"
#include "core/Split.h"

namespace vrn {

namespace {

constexpr std::string_view kPlacedObjects = "PlacedObjects:";
constexpr std::string_view kAmbientSounds = "AmbientSounds:";
constexpr std::string_view kTriggers = "Triggers:";

struct KeyValue {
    std::string_view key;  // text before the first ':' (the whole line without one)
    std::string value;     // text after it with every blank removed
};

KeyValue SplitKey(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {line, orv::RemoveBlanks(line)};
    return {line.substr(0, colon), orv::RemoveBlanks(line.substr(colon + 1))};
}

// The items of a section line: the line without its keyword and one blank in front, and
// without the closing after its last item. Our writer closes with ", ", but files from other
// tools end in a bare "," or in nothing (often a last line without a line feed), so only the
// closing that is there is cut. Fewer than two characters after the keyword hold no items.
std::string_view SectionItems(std::string_view line, size_t keywordLength) {
    const size_t front = keywordLength + 1;
    if (line.size() < front + 2) return {};
    std::string_view items = line.substr(front);
    if (items.ends_with(", ")) items.remove_suffix(2);
    else if (items.ends_with(',')) items.remove_suffix(1);
    return items;
}

// Walks the items of a section line. Items are separated by ", "; a comma without a blank
// after it belongs to the item (older object kinds keep lists like "0,0,0.6" in their data).
// A last item that ends the text counts only when it is not empty, as with orv::SplitCursor.
class ItemCursor {
public:
    explicit ItemCursor(std::string_view items) : rest_(items) {}

    /// Moves to the next item and stores it in `item`; false when the text is used up.
    bool Next(std::string_view& item) {
        if (rest_.empty()) return false;
        const size_t end = rest_.find(", ");
        item = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 2);
        return true;
    }

private:
    std::string_view rest_;  // text after the last separator passed
};

std::string_view DropOne(std::string_view text, char c) {
    return !text.empty() && text.front() == c ? text.substr(1) : text;
}

void ReadAttribute(std::string_view field, size_t n, float& out) {
    double value;
    if (!ReadDouble(field, value)) {
        PrintLine("[ Failed to parse PlacedObject Attribute (" + std::to_string(n) + ")]");
        value = 0;
    }
    out = static_cast<float>(value);
}

// Placed objects (name, x, y, data...) and ambient sounds (name, secondName, x, y, data...):
// `xField` is the field number of x.
void ReadEntries(std::string_view items, size_t xField, std::vector<SettingsEntry>& out) {
    ItemCursor itemCursor(items);
    std::string_view item, field;
    while (itemCursor.Next(item)) {
        SettingsEntry entry;
        orv::SplitCursor fields(DropOne(item, ' '), '>');
        for (size_t n = 0; fields.Next(field); ++n) {
            field = DropOne(field, '<');
            if (n == 0) {
                entry.name = field;
            } else if (n < xField) {
                entry.secondName = field;
            } else if (n == xField) {
                ReadAttribute(field, n, entry.x);
            } else if (n == xField + 1) {
                ReadAttribute(field, n, entry.y);
            } else {
                if (n > xField + 2) entry.data += "><";
                entry.data += field;
            }
        }
        out.push_back(std::move(entry));
    }
}

float ReadTriggerNumber(std::string_view piece) {
    float value;
    if (!ReadFloat(piece.substr(0, piece.find('<')), value)) {
        PrintLine("[ Failed to parse trigger panPos to float. defaulting to 0]");
        value = 0;
    }
    return value;
}

// A trigger item: a prefix ending in "pos" and a four-character marker, x, "<tB>", y, and a
// suffix from the next "<tA>". Items without such a position keep their whole text as name.
SettingsEntry ReadTrigger(std::string_view item) {
    SettingsEntry entry;
    const std::vector<std::string> pieces = orv::Split(item, '>', true);
    size_t p = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (std::string_view(pieces[i]).substr(0, pieces[i].find('<')) == "pos") {
            p = i + 1;
            break;
        }
    }
    if (p + 1 >= pieces.size()) {
        // No position, or "pos" without two numbers after it: keep the item whole so a
        // rewrite gives it back unchanged.
        entry.name = item;
        entry.x = RoomSettings::kNoPosition;
        return entry;
    }
    entry.x = ReadTriggerNumber(pieces[p]);
    entry.y = ReadTriggerNumber(pieces[p + 1]);
    const size_t a = std::min(item.find("pos") + 7, item.size());
    entry.name = item.substr(0, a);
    const size_t suffix = item.find("<tA>", a);
    if (suffix != std::string_view::npos) entry.data = item.substr(suffix);
    return entry;
}

void ReadTriggers(std::string_view items, std::vector<SettingsEntry>& out) {
    ItemCursor itemCursor(items);
    std::string_view item;
    while (itemCursor.Next(item)) out.push_back(ReadTrigger(DropOne(item, ' ')));
}

// A template name becomes part of a path, so only a bare file name is taken.
bool IsBareFileName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

void ApplyKey(RoomSettings& s, std::string_view key, const std::string& value) {
    if (key == "Palette") {
        if (!ReadInt(value, s.palette)) s.palette = 0;
    } else if (key == "EffectColorA") {
        if (!ReadInt(value, s.effectColorA)) s.effectColorA = 0;
    } else if (key == "EffectColorB") {
        if (!ReadInt(value, s.effectColorB)) s.effectColorB = 0;
    } else if (key == "Clouds") {
        if (!ReadFloat(value, s.clouds)) s.clouds = 0.25f;
    } else if (key == "WaveAmplitude") {
        if (!ReadFloat(value, s.waveAmplitude)) s.waveAmplitude = 0;
    } else if (key == "WaveLength") {
        if (!ReadFloat(value, s.waveLength)) s.waveLength = 0;
    } else if (key == "FadePalette") {
        const std::vector<std::string> numbers = orv::Split(value, ',', true);
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (i == 0) {
                if (!ReadInt(numbers[i], s.fadePalette)) s.fadePalette = 0;
                continue;
            }
            float amount;
            if (!ReadFloat(numbers[i], amount)) amount = 0;
            s.fadeAmounts.push_back(amount);
        }
    }
}

}  // namespace

void RoomSettings::ResetDefaults() {
    waveLength = 0.82631576f;
    waveAmplitude = 0.043478262f;
    clouds = 0;
    palette = 0;
    effectColorA = 0;
    effectColorB = 0;
    fadePalette = 0;
    fadeAmounts.clear();
}

void RoomSettings::Load(const std::filesystem::path& path, bool isTemplate, const Instance* job) {
    ResetDefaults();
    if (!CheckFile(path, true)) return;
    if (!isTemplate && job) {
        const std::filesystem::path properties = job->regionFolder / "properties.txt";
        if (CheckFile(properties, false)) {
            LogSuccess(properties.string());
            Load(properties, true, nullptr);
        }
    }
    std::string text;
    if (!ReadGameFile(path, true, text)) return;
    ApplyText(text, isTemplate);
}

void RoomSettings::LoadTemplate(const std::string& region, const std::string& templateName) {
    const std::string folder = owner ? owner->regionFolder.string() : std::string();
    Load(folder + templateName + ".txt", true, nullptr);
}

void RoomSettings::ApplyText(std::string_view text, bool isTemplate) {
    const std::vector<std::string> lines = orv::Split(text, '\n', true);
    const size_t count = lines.size();
    std::optional<size_t> placed, sounds, trigs;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view line = lines[i];
        if (line.substr(0, kPlacedObjects.size()) == kPlacedObjects) placed = i;
        else if (line.substr(0, kAmbientSounds.size()) == kAmbientSounds) sounds = i;
        else if (line.substr(0, kTriggers.size()) == kTriggers) trigs = i;
    }
    size_t first = count, last = count;
    bool anySection = false;
    for (const auto& index : {placed, sounds, trigs}) {
        if (!index) continue;
        first = anySection ? std::min(first, *index) : *index;
        last = anySection ? std::max(last, *index) : *index;
        anySection = true;
    }

    if (!isTemplate) {
        for (size_t i = 0; i < first; ++i) header += lines[i] + "\n";
        for (size_t i = anySection ? last + 1 : count; i < count; ++i) trailer += lines[i] + "\n";

        std::string templateName = "none";
        for (size_t i = 0; i < first; ++i) {
            const KeyValue kv = SplitKey(lines[i]);
            if (kv.key != "Template") continue;
            templateName = ToLower(kv.value);
            break;
        }
        if (templateName != "none") {
            if (IsBareFileName(templateName)) {
                LogSuccess("Template found: " + templateName);
                LoadTemplate(owner ? owner->region : std::string(), templateName);
            } else {
                Notice("Template name '" + templateName + "' is not a plain file name; using no template");
            }
        }
    }

    for (const std::string& line : lines) {
        const KeyValue kv = SplitKey(line);
        ApplyKey(*this, kv.key, kv.value);
    }
    if (placed) ReadEntries(SectionItems(lines[*placed], kPlacedObjects.size()), 1, placedObjects);
    if (sounds) ReadEntries(SectionItems(lines[*sounds], kAmbientSounds.size()), 2, ambientSounds);
    if (trigs) ReadTriggers(SectionItems(lines[*trigs], kTriggers.size()), triggers);
}

std::string RoomSettings::ToText() const {
    std::string text = header;
    if (!placedObjects.empty()) {
        text += "PlacedObjects: ";
        for (const SettingsEntry& e : placedObjects)
            text += e.name + "><" + FormatFloat(e.x) + "><" + FormatFloat(e.y) + "><" + e.data + ", ";
        text += "\n";
    }
    if (!ambientSounds.empty()) {
        text += "AmbientSounds: ";
        for (const SettingsEntry& e : ambientSounds)
            text += e.name + "><" + e.secondName + "><" + FormatFloat(e.x) + "><" + FormatFloat(e.y) + "><" +
                    e.data + ", ";
        text += "\n";
    }
    if (!triggers.empty()) {
        text += "Triggers: ";
        for (const SettingsEntry& e : triggers) {
            if (e.x == kNoPosition) text += e.name;
            else text += e.name + FormatFloat(e.x) + "<tB>" + FormatFloat(e.y) + e.data;
            text += ", ";
        }
        text += "\n";
    }
    return text + trailer;
}

void Room::LoadSettings(const Instance& job) {
    settings.Load(roomFolder.string() + name + "_settings.txt", false, &job);
    settings.loaded = true;
}

void Room::WriteSettings(const std::filesystem::path& root) const {
    if (!settings.loaded) return;
    WriteGameFile(root / (RoomKindFolder(kind, region) + name + "_settings.txt"), settings.ToText());
}

}  // namespace vrn
