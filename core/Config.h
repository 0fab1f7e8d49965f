#pragma once
#include <map>
#include <string>

/// The process-wide config.ini store: key = value text lines in the data folder, read once at
/// start-up, saved whole (sorted by key) through config.ini.tmp and a rename. Main thread only.
namespace Config {

/// Fills the store from <data folder>/config.ini; a missing file leaves it empty, silently.
void Load();
/// Writes every pair to config.ini.tmp and renames it over config.ini. The old file is kept
/// (and an error logged) unless the temporary file was fully written and synced. Returns success.
bool Save();
/// Inserts or replaces a pair and marks the store dirty. A key or value holding a carriage
/// return or line feed would inject lines into the file: it is refused with a logged error.
void Set(const std::string& key, const std::string& value);
/// The stored value, or "null" when the key is absent.
std::string Get(const std::string& key);
/// Typed getters: "null" or unreadable text gives `def` (never clamped); a readable number is
/// clamped to [min, max]. Trailing text after the number is ignored ("12abc" is 12).
int GetInt(const std::string& key, int min, int max, int def);
float GetFloat(const std::string& key, float min, float max, float def);

/// Whether a Set happened since the last Save.
bool IsDirty();
/// Saves only when dirty (the frame end, the end of start-up and the close callback use this).
void SaveIfDirty();

/// The whole store, in key order (read-only view, for the console and tests).
const std::map<std::string, std::string>& Entries();
/// Empties the store and clears the dirty flag (tests only).
void ResetForTests();

}  // namespace Config
