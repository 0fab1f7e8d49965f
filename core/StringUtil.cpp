/*
 * Provides string helpers: a null-aware C string comparison, ASCII trimming and lower-casing,
 * loose boolean parsing and list membership. It also formats byte counts and colour tags, which
 * share one six-decimal float printer.
 */
#include "core/StringUtil.h"

#include <cstdio>

namespace orv {

bool StrEqual(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    // The loop stops at the end of a or at the first differing byte. The final compare then checks
    // that both ended together, so "ab" against "abc" is false.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace orv

namespace orv::StringUtil {

namespace {
constexpr const char* kWhitespace = " \t\n\r\f\v";

// Prints with "%f" to six decimals, so 0.5f becomes "0.500000".
std::string Fixed6(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}
}  // namespace

std::string_view TrimView(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhitespace);
    // Empty or all-whitespace text gives an empty view.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kWhitespace);
    // Example: "  ab \n" has first 2 and last 3, giving substr(2, 2) = "ab".
    return text.substr(first, last - first + 1);
}

std::string Trim(const std::string& text) { return std::string(TrimView(text)); }

std::string ToLower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ParseBool(const std::string& text) {
    static const std::vector<std::string> yes = {"1", "on", "true", "t", "tr", "tru", "y", "ye", "yes"};
    // The match is exact after lower-casing: "TRUE" is true, while " yes" and "yess" are false.
    return IsInList(ToLower(text), yes, false);
}

bool IsInList(const std::string& text, const std::vector<std::string>& list, bool ignoreCase) {
    const std::string wanted = ignoreCase ? ToLower(text) : text;
    for (const std::string& entry : list)
        if ((ignoreCase ? ToLower(entry) : entry) == wanted) return true;
    return false;
}

std::string FormatBytes(uint64_t bytes, uint64_t kbFrom, uint64_t mbFrom, uint64_t gbFrom) {
    float x = static_cast<float>(bytes);
    const char* unit;
    // Thresholds are tested gb first, then mb, then below kb, so when gbFrom is below mbFrom the
    // gb unit wins. Each unit divides by a power of 1000.
    if (bytes >= gbFrom) {
        unit = "gb";
        x /= 1000000000.0f;
    } else if (bytes >= mbFrom) {
        unit = "mb";
        x /= 1000000.0f;
    } else if (bytes < kbFrom) {
        unit = "b";
    } else {
        unit = "kb";
        x /= 1000.0f;
    }
    std::string text = Fixed6(x);
    size_t point = text.find('.');
    // Example: 1536 bytes with kbFrom 1000 and higher mb and gb thresholds gives 1.536. That
    // prints as "1.536000", is cut to "1.53" and is returned as "1.53kb".
    if (point != std::string::npos && text.size() - point - 1 >= 3) text.resize(point + 3);
    return text + unit;
}

std::string ColorTag(float r, float g, float b, float a) {
    return "<c(" + Fixed6(r) + ", " + Fixed6(g) + ", " + Fixed6(b) + ", " + Fixed6(a) + ")>";
}

std::string ColorTag(const Color& color) { return ColorTag(color.r, color.g, color.b, color.a); }

std::string ColorTag(int r, int g, int b, int a) {
    // Scales 0..255 to 0..1, so 255 gives 1.000000 and 128 gives 0.501961.
    return ColorTag(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

}  // namespace orv::StringUtil
