/*
 * Keeps config.ini in memory as a key-sorted map. Load fills it once, and loaded pairs are not
 * marked dirty. Set edits it and raises the dirty flag. Save rewrites the whole map through
 * WriteFileReplacing and clears the flag. The typed getters parse Get's text, whose "null" doubles
 * as the absence marker.
 */
#include "core/Config.h"

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"

namespace Config {

namespace {

std::map<std::string, std::string> store;
bool dirty = false;

std::filesystem::path ConfigPath(const char* name) { return std::filesystem::path(Orv::GetDataFolder()) / name; }

template <typename T>
T GetNumber(const std::string& key, T min, T max, T def) {
    std::string text = Get(key);
    // A key whose stored value is literally "null" also yields def.
    if (text == "null") return def;
    std::istringstream in(text);
    // The classic locale makes "1.5" parse with a dot whatever the global locale is.
    in.imbue(std::locale::classic());
    T value{};
    if (!(in >> value)) return def;
    // Only parsed values are clamped: with min 0 and max 10, "25" gives 10, while "abc" gives def
    // even when def is outside the range.
    if (value < min) value = min;
    if (value > max) value = max;
    return value;
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

void Load() {
    const std::filesystem::path path = ConfigPath("config.ini");
    if (!std::filesystem::exists(path)) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogError("Failed to open '" + path.string() + "'");
        return;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Text mode: a carriage return before the line feed is not part of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNumber;
        if (line.empty()) continue;
        const std::string trimmed = orv::StringUtil::Trim(line);
        // Comment markers are tested on the trimmed line, so an indented "# note" is also skipped.
        if (trimmed.rfind("#", 0) == 0 || trimmed.rfind("//", 0) == 0) continue;
        // The split is at the first '=', so "a = b=c" stores key "a" with value "b=c"; an empty
        // key is accepted.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            LogError("Failed to read config line " + std::to_string(lineNumber));
            continue;
        }
        std::string key = orv::StringUtil::Trim(line.substr(0, eq));
        std::string value = orv::StringUtil::Trim(line.substr(eq + 1));
        // The first occurrence of a key wins; each later duplicate is logged and dropped.
        if (store.count(key)) {
            LogError("config.ini : Failed to add duplicate key '" + key + "'.");
            continue;
        }
        store.emplace(std::move(key), std::move(value));
    }
}

bool Save() {
    // The flag is cleared before writing, so after a failed save SaveIfDirty does nothing until
    // the next Set.
    dirty = false;
    const std::filesystem::path path = ConfigPath("config.ini");

    std::string text;
    // The map iterates in key order, and the "key = value" form is read back by Load after
    // trimming.
    for (const auto& [key, value] : store) text += key + " = " + value + "\n";

    orv::FileWriteError error;
    if (orv::WriteFileReplacing(path, text, &error)) return true;
    // The Open and Write failures name the temporary file; any other step names config.ini itself.
    switch (error.step) {
        case orv::FileWriteError::Step::Open:
            LogError("config.ini : Failed to open '" + error.tempPath.string() + "' (" + error.reason + "); settings not saved.");
            break;
        case orv::FileWriteError::Step::Write:
            LogError("config.ini : Failed to write '" + error.tempPath.string() + "'; settings not saved.");
            break;
        default:
            LogError("config.ini : Failed to replace '" + path.string() + "' (" + error.reason + "); settings not saved.");
            break;
    }
    return false;
}

void Set(const std::string& key, const std::string& value) {
    if (HasLineBreak(key) || HasLineBreak(value)) {
        // The logged key is cut at its first line break so the log line stays a single line.
        LogError("config.ini : Refused a key or value holding a line break (key '" + key.substr(0, key.find_first_of("\r\n")) +
                 "').");
        return;
    }
    store[key] = value;
    dirty = true;
}

std::string Get(const std::string& key) {
    auto it = store.find(key);
    return it == store.end() ? std::string("null") : it->second;
}

int GetInt(const std::string& key, int min, int max, int def) { return GetNumber<int>(key, min, max, def); }
float GetFloat(const std::string& key, float min, float max, float def) { return GetNumber<float>(key, min, max, def); }

bool IsDirty() { return dirty; }

void SaveIfDirty() {
    if (dirty) Save();
}

const std::map<std::string, std::string>& Entries() { return store; }

void ResetForTests() {
    store.clear();
    dirty = false;
}

}  // namespace Config
