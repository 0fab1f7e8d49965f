// The device-free half of the UI markup loader: lines to node records, node properties to
// element settings.
#include <algorithm>
#include <sstream>
#include <string_view>

#include "core/Log.h"
#include "core/Split.h"
#include "core/StringUtil.h"
#include "ui/UI.h"

namespace orv {

namespace {

// Shared detail for a property or value appearing while no element is open.
const std::string kNullElement = "reading value(s) into element which is null.";

/// Header line: trimmed, it begins with "[", holds a "]" and its first "{" is its last character.
bool IsHeader(std::string_view line) {
    // For example, "[panel: a]{" is a header, but "[panel: a]" is not, and neither is "[a]{ x"
    // because its '{' is not last.
    const std::string_view trimmed = StringUtil::TrimView(line);
    if (trimmed.empty() || trimmed.front() != '[' || trimmed.find(']') == std::string_view::npos) return false;
    return trimmed.find('{') == trimmed.size() - 1;
}

/// Classifies one line; false with `detail` set on a syntax error.
bool ClassifyLine(std::string_view text, UI::Line& line, std::string& detail) {
    line = UI::Line{};
    if (IsHeader(text)) {
        // The header keeps its untrimmed text; Open locates the brackets itself.
        line.parts[0].key = text;
        line.partCount = 1;
        return true;
    }
    // The pieces at ':' as delimited reads give them: a final ':' yields no empty piece.
    std::string_view pieces[2];
    // More than two pieces is an error: "pos: 1: 2" fails with "unexpected ':'", while "key:"
    // yields a single part, a property with no values.
    SplitCursor cursor(text, ':');
    std::string_view piece;
    while (cursor.Next(piece)) {
        if (line.partCount == 2) {
            detail = "unexpected ':'.";
            return false;
        }
        pieces[line.partCount++] = piece;
    }
    for (uint8_t j = 0; j < line.partCount; ++j) line.parts[j].key = StringUtil::TrimView(pieces[j]);
    if (line.partCount == 2) {
        const std::string& valueText = line.parts[1].key;
        std::vector<std::string>& values = line.parts[1].values;
        // The exact, case-sensitive key "text" keeps its value whole, so "text: Hello, world" has
        // one value; any other key splits at commas, giving "1, 2" as "1" and "2".
        if (line.parts[0].key == "text") {
            values.push_back(valueText);
        } else {
            SplitCursor commas(valueText, ',');
            while (commas.Next(piece)) values.emplace_back(StringUtil::TrimView(piece));
        }
    }
    return true;
}

/// The second pass's state: the nodes so far, the current and the most recently opened element.
struct Structure {
    // Records appended in header order; a node's parent index is always lower than its own.
    std::vector<UI::Node> nodes;
    // The node whose braces enclose the current line, -1 at top level.
    int32_t current = -1;
    // The node a following '{' enters.
    int32_t lastOpened = -1;

    /// A header part: opens a node; false with `detail` on a malformed header.
    bool Open(const std::string& part, std::string& detail) {
        // Kind lies between the first '[' and the first ':' after it, and name between that ':'
        // and the last ']'. For example, "[text: title]{" gives kind "text" and name "title". Open
        // is also reached for any key containing '[', not only for headers.
        const size_t close = part.rfind(']');
        if (close == std::string::npos) {
            detail = "opening '[' never closed.";
            return false;
        }
        const size_t open = part.find('[');
        const size_t colon = part.find(':', open);
        // A colon past the last "]" leaves no name between them.
        if (colon == std::string::npos || colon > close) {
            detail = "object '" + part + "' has no name.  ex. '[panel: myPanel]{' .";
            return false;
        }
        UI::Node node;
        // The parent is the element open before the header; the header's own '{' is applied
        // afterwards, in ApplyBraces.
        node.parent = current;
        node.index = int32_t(nodes.size());
        node.kind = StringUtil::Trim(part.substr(open + 1, colon - open - 1));
        node.name = StringUtil::Trim(part.substr(colon + 1, close - colon - 1));
        lastOpened = node.index;
        nodes.push_back(std::move(node));
        return true;
    }

    /// Applies every "{" and "}" of `text` in order.
    void ApplyBraces(const std::string& text) {
        for (char c : text) {
            // A '{' always enters the last opened node, even if it is already current; a '}' at
            // top level is ignored.
            if (c == '{') current = lastOpened;
            else if (c == '}' && current >= 0) current = nodes[size_t(current)].parent;
        }
    }

    /// One classified line; false with `detail` on a syntax error.
    bool Read(const UI::Line& line, int lineNumber, std::string& detail) {
        for (uint8_t j = 0; j < line.partCount; ++j) {
            const UI::Property& part = line.parts[j];
            if (j == 1) {
                // A value part with no open element is an error.
                if (current < 0) return detail = kNullElement, false;
                std::vector<UI::Property>& properties = nodes[size_t(current)].properties;
                if (properties.empty()) {
                    // Values after a brace-only key with no property to take them.
                    if (!part.values.empty())
                        LogError("UI Parse Failure at line (" + std::to_string(lineNumber) +
                                 "): values with no property to hold them are ignored.");
                    continue;
                }
                // The values join the current node's last property. That is usually the key from
                // this same line, but it is an earlier property when part 0 held only braces, as
                // in "}: 5".
                std::vector<std::string>& values = properties.back().values;
                values.insert(values.end(), part.values.begin(), part.values.end());
            } else if (part.key.empty()) {
                // An empty key on a one-part line is a blank line and is skipped.
                if (line.partCount == 2) return detail = "left of ':' blank.", false;
            } else if (part.key.find('[') == std::string::npos) {
                // A key of only braces, such as "}", adds no property; its braces still apply
                // below.
                if (!UI::HasContent(part.key)) continue;
                if (current < 0) return detail = kNullElement, false;
                nodes[size_t(current)].properties.push_back({part.key, {}});
            } else if (!Open(part.key, detail)) {
                return false;
            }
        }
        // Braces in both parts count, after the parts are read, so a value text such as "text: a}"
        // also closes an element.
        ApplyBraces(line.partCount == 2 ? line.parts[0].key + line.parts[1].key : line.parts[0].key);
        return true;
    }
};

void LogParseFailure(size_t lineNumber, const std::string& detail) {
    LogError("UI Parse Failure at line (" + std::to_string(lineNumber) + "): " + detail);
}

/// Lower-cased without "_", "-" and ".": anchor and filter names.
std::string NormaliseName(const std::string& value) {
    // For example, "Top_Left" becomes "topleft".
    std::string out;
    for (char c : value)
        if (c != '_' && c != '-' && c != '.') out += c;
    return StringUtil::ToLower(out);
}

std::optional<UI::Anchor> ReadAnchor(const std::string& value) {
    static const char* const kNames[] = {"topleft", "topmiddle", "topright", "middleleft", "middle",
                                         "middleright", "bottomleft", "bottommiddle", "bottomright"};
    const std::string name = NormaliseName(value);
    // The table index matches the enum order, so "middle" gives Anchor(4), Middle.
    for (int i = 0; i < 9; ++i)
        if (name == kNames[i]) return UI::Anchor(i);
    return std::nullopt;
}

UI::ScaleMode ReadScaleMode(const std::string& x, const std::string& y) {
    // Unlike anchor names, this comparison is case-sensitive. For example, x "stretch" with y
    // "fixed" gives StretchX.
    const bool xFixed = x == "fixed", yFixed = y == "fixed";
    const bool xStretch = x == "stretch", yStretch = y == "stretch";
    if (!(xFixed || xStretch) || !(yFixed || yStretch)) return UI::ScaleMode::None;
    if (xFixed) return yFixed ? UI::ScaleMode::Fixed : UI::ScaleMode::StretchY;
    return yFixed ? UI::ScaleMode::StretchX : UI::ScaleMode::StretchXY;
}

/// An alignment value (blanks removed, any case) as 0, 1 or 2; nothing when unrecognised.
std::optional<uint8_t> ReadAlignment(const std::string& value, bool horizontal) {
    const std::string name = StringUtil::ToLower(RemoveBlanks(value));
    const char* const first[] = {"left", "l", "bottom", "b"};
    const char* const last[] = {"right", "r", "top", "t"};
    // Selects the horizontal words (left/l, right/r) or the vertical ones (bottom/b, top/t); the
    // centre words are shared. For example, vertical "T" gives 2.
    const int at = horizontal ? 0 : 2;
    if (name == first[at] || name == first[at + 1]) return uint8_t(0);
    if (name == "center" || name == "middle" || name == "c") return uint8_t(1);
    if (name == last[at] || name == last[at + 1]) return uint8_t(2);
    return std::nullopt;
}

Vector3 ReadVector3(const std::vector<std::string>& values) {
    // Callers have already required at least two values; a missing third component is 0.
    return {UI::ParseFloat(values[0]), UI::ParseFloat(values[1]),
            values.size() > 2 ? UI::ParseFloat(values[2]) : 0.0f};
}

/// Reads the scale values; a third is read (its message logged) but not applied.
Vector2 ReadScale(const std::vector<std::string>& values) {
    const Vector2 scale{UI::ParseFloat(values[0]), UI::ParseFloat(values[1])};
    if (values.size() > 2) UI::ParseFloat(values[2]);
    return scale;
}

/// One property into `s`; false when the element must be dropped.
bool ReadProperty(const UI::Property& property, bool panel, UI::ElementSettings& s) {
    // Keys match in any case; values keep their case here.
    const std::string key = StringUtil::ToLower(property.key);
    const std::vector<std::string>& v = property.values;
    const int given = int(v.size());
    auto need = [&](int needed) { return UI::RequireParams(given, needed, key); };
    if (key == "pos" || key == "lpos") {
        if (!need(2)) return false;
        s.position = ReadVector3(v);
        s.localPosition = key == "lpos";
    } else if (key == "origin") {
        if (!need(2)) return false;
        s.origin = ReadVector3(v);
    } else if (key == "scale" || key == "lscale") {
        if (!need(2)) return false;
        s.scale = ReadScale(v);
        s.localScale = key == "lscale";
    } else if (key == "scalemode") {
        if (!need(2)) return false;
        s.scaleMode = ReadScaleMode(v[0], v[1]);
    } else if (key == "anchor") {
        if (!need(1)) return false;
        const std::optional<UI::Anchor> anchor = ReadAnchor(v[0]);
        if (!anchor) LogError("UI Parse Failure: invalid value for anchor '" + v[0] + "'.");
        // An unrecognised anchor is logged but falls back to Middle, and the element is kept.
        s.anchor = anchor.value_or(UI::Anchor::Middle);
    } else if (panel && key == "image") {
        if (!need(1)) return false;
        s.image = v[0];
    } else if (panel && key == "imagefilter") {
        if (!need(1)) return false;
        const std::string filter = NormaliseName(v[0]);
        if (filter == "point" || filter == "nearest") s.filter = 0;
        else if (filter != "linear")
            LogError("UI Parse Failure: invalid value for imageFilter '" + v[0] + "'."), s.filter = 1;
    } else if (!panel && (key == "halign" || key == "valign")) {
        if (!need(1)) return false;
        const std::optional<uint8_t> alignment = ReadAlignment(v[0], key == "halign");
        if (!alignment) return false;  // dropped without a message
        (key == "halign" ? s.hAlign : s.vAlign) = *alignment;
    } else if (!panel && key == "text") {
        if (!need(1)) return false;
        s.text = v[0];
    }
    return true;
}

}  // namespace

std::vector<UI::Node> UI::Parse(const std::string& text) {
    // One walk over the lines. A classification error anywhere wins over a structure error on
    // an earlier line, so after a structure error the rest is still classified.
    Structure structure;
    // One record reused for every line; ClassifyLine resets it.
    Line line;
    std::string detail, structureDetail;
    // -1 means no structure error has been seen.
    long structureError = -1;
    SplitCursor lines(text, '\n');
    std::string_view lineText;
    // Counting starts at 0, so logged line numbers are zero-based.
    for (size_t i = 0; lines.Next(lineText); ++i) {
        if (!ClassifyLine(lineText, line, detail)) {
            LogParseFailure(i, detail);
            return {};
        }
        // After the first structure error, Read is no longer called, but classification continues
        // to the end.
        if (structureError < 0 && !structure.Read(line, int(i), structureDetail)) structureError = long(i);
    }
    if (structureError >= 0) {
        LogParseFailure(size_t(structureError), structureDetail);
        return {};
    }
    // A successful parse can still be empty, for instance for text with no headers.
    return std::move(structure.nodes);
}

std::optional<UI::ElementSettings> UI::ReadElement(const Node& node) {
    ElementSettings settings;
    // The kind is compared exactly; every kind other than "panel" is read with the text keys.
    const bool panel = node.kind == "panel";
    // Properties apply in order, so later keys overwrite earlier ones: "pos" followed by "lpos"
    // leaves localPosition true.
    for (const Property& property : node.properties)
        if (!ReadProperty(property, panel, settings)) return std::nullopt;
    return settings;
}

std::vector<std::string> UI::Split(const std::string& text, char delimiter) {
    return orv::Split(text, delimiter, false);
}

float UI::ParseFloat(const std::string& text) {
    // Leading whitespace is skipped and only a leading number is read: "12px" gives 12, while "px"
    // logs and gives 0.
    std::istringstream stream(text);
    float value = 0.0f;
    if (stream >> value) return value;
    LogError("UI Parse Failure: failed to parse string to float '" + text + "'.");
    return 0.0f;
}

bool UI::RequireParams(int given, int needed, const std::string& key) {
    // For example, a key with 1 value where 2 are needed logs "1 given, 2 needed".
    if (given >= needed) return true;
    LogError("UI Parse Failure at value '" + key + "' not enough params. " + std::to_string(given) +
             " given, " + std::to_string(needed) + " needed.");
    return false;
}

bool UI::HasContent(const std::string& text) {
    // Empty text and "{}" give false; "a}" gives true.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c != '[' && c != ']' && c != '{' && c != '}'; });
}

}  // namespace orv
