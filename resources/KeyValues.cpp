#include "resources/KeyValues.h"

#include <algorithm>
#include <sstream>

#include "core/Log.h"
#include "core/StringUtil.h"

namespace orv {

namespace {

/// Position of the first double quote at or after `from` that an even number of backslashes
/// (none included) precedes, or npos.
size_t FindClosingQuote(const std::string& text, size_t from) {
    for (size_t i = text.find('"', from); i != std::string::npos; i = text.find('"', i + 1)) {
        size_t backslashes = 0;
        while (backslashes < i && text[i - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return i;
    }
    return std::string::npos;
}

/// Appends `piece` to a quoted value up to its closing quote; returns whether the value is
/// still open.
bool AppendQuoted(std::string& value, const std::string& piece) {
    const size_t close = FindClosingQuote(piece, 0);
    value += piece.substr(0, close);
    return close == std::string::npos;
}

}  // namespace

std::vector<KeyValue> ParseKeyValues(const std::string& text) {
    std::vector<KeyValue> pairs;
    bool inQuotedValue = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line, '\n');) {
        if (line.empty()) continue;
        if (inQuotedValue) {
            inQuotedValue = AppendQuoted(pairs.back().value, "\n" + line);
            continue;
        }
        const std::string trimmed = StringUtil::Trim(line);
        if (trimmed.size() >= 2 && trimmed.compare(0, 2, "//") == 0) continue;
        const size_t colon = trimmed.find(':');
        if (colon == std::string::npos) {
            LogError("'" + line + "' : No comma separater.");
            continue;
        }
        KeyValue& pair = pairs.emplace_back();
        pair.key = trimmed.substr(0, colon);
        std::string value = line.substr(line.find(':') + 1);
        value.erase(0, std::min(value.find_first_not_of(" \t\n\r\f\v"), value.size()));
        if (!value.empty() && value.front() == '"')
            inQuotedValue = AppendQuoted(pair.value, value.substr(1));
        else
            pair.value = std::move(value);
    }
    for (const KeyValue& pair : pairs) Log(pair.key + " : " + pair.value);
    return pairs;
}

}  // namespace orv
