#pragma once
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

class Instance;
class Room;

/// One item of a settings section line (a placed object, an ambient sound or a trigger).
struct SettingsEntry {
    std::string name;        ///< object or sound kind; for a trigger its text up to its position
    float x = 0.0f;          ///< x position (first number of a sound); kNoPosition for a trigger without one
    float y = 0.0f;          ///< y position (second number of a sound)
    std::string secondName;  ///< a sound's second field; empty otherwise
    std::string data;        ///< remaining fields joined by "><"; a trigger's text after its position
};

/// The settings part of a room: palette, effect colours, fade palette, clouds, waves, and the
/// placed objects, ambient sounds and triggers, with the lines around them kept for a rewrite.
class RoomSettings {
public:
    /// A trigger's x when the item has no position: the lowest float.
    static constexpr float kNoPosition = std::numeric_limits<float>::lowest();

    explicit RoomSettings(Room* owner) : owner(owner) {}

    Room* owner;                               ///< the room holding this part (not owned)
    float waveLength = 0.065789476f;           ///< "WaveLength"; 0.82631576 after every reset
    float waveAmplitude = 0.043478262f;        ///< "WaveAmplitude"
    float clouds = 0.0f;                       ///< "Clouds"
    int32_t palette = 0;                       ///< "Palette": palette image number
    int32_t effectColorA = 0;                  ///< "EffectColorA"
    int32_t effectColorB = 0;                  ///< "EffectColorB"
    int32_t fadePalette = 0;                   ///< first number of "FadePalette"
    std::vector<float> fadeAmounts;            ///< further numbers of "FadePalette"
    bool loaded = false;                       ///< a load has happened (the writer needs it)
    std::vector<SettingsEntry> placedObjects;  ///< items of the "PlacedObjects:" line
    std::vector<SettingsEntry> ambientSounds;  ///< items of the "AmbientSounds:" line
    std::vector<SettingsEntry> triggers;       ///< items of the "Triggers:" line
    std::string header;                        ///< lines before the first section line, each + "\n"
    std::string trailer;                       ///< lines after the last section line, each + "\n"

    /// Sets the key values to their reset values; lists, header, trailer and loaded stay.
    void ResetDefaults();
    /// Reads one settings file: reset, then (for a room's own file with a job) the region's
    /// "properties.txt", then the file's template, then the file's own keys and sections.
    void Load(const std::filesystem::path& path, bool isTemplate, const Instance* job);
    /// Loads the owner's regionFolder + templateName + ".txt" as a template.
    void LoadTemplate(const std::string& region, const std::string& templateName);
    /// Applies the text of a settings file (carriage returns dropped): header and trailer and
    /// the template for a room's own file, then keys and sections. Never throws on bad input.
    void ApplyText(std::string_view text, bool isTemplate);
    /// The text the writer writes: header, the non-empty sections, trailer.
    std::string ToText() const;
};

}  // namespace vrn
