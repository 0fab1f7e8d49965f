/*
 * Text helpers shared by the room readers: file checks and reads that print bracketed notices
 * unless quiet, stream-like number parsing built on from_chars, and float formatting without
 * trailing zeros. ReadInt, ReadFloat and ReadDouble set the value to 0 and return false when the
 * text cannot begin a number, and set it to the type's limit and return false on overflow, so
 * callers can fall back to their own defaults.
 */
#include "apps/roomviewer/rwdata/Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "core/platform/PathResolver.h"

namespace vrn {

namespace {

// The path as a stream writes it: in double quotes, with '"' and '\' escaped by a backslash.
std::string QuotedPath(const std::filesystem::path& path) {
    std::string out = "\"";
    for (char c : path.string()) {
        // For example a path C:\a"b becomes "C:\\a\"b".
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// The same six characters isspace accepts in the "C" locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Start of the number after stream-style white space and an optional '+'; null when what
// follows cannot begin a number. A '-' is left for from_chars.
const char* NumberStart(std::string_view text, bool allowPoint) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p)) ++p;
    const char* first = p;
    // from_chars rejects a leading '+', so it is skipped; a '-' stays at p while first moves past
    // it, so " -5" gives p at '-' and checks '5'.
    if (first < end && *first == '+') p = ++first;
    else if (first < end && *first == '-') ++first;
    if (first >= end) return nullptr;
    // allowPoint lets ".5" or "-.5" start a real; an integer needs a digit.
    if (IsDigit(*first) || (allowPoint && *first == '.')) return p;
    return nullptr;
}

template <typename T>
bool ReadReal(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const char* p = NumberStart(text, true);
    value = 0;
    if (!p) return false;
    // from_chars reads the longest matching prefix, so "1.5abc" gives 1.5 and true; trailing text
    // is ignored.
    auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec == std::errc()) return true;
    if (ec != std::errc::result_out_of_range) {
        value = 0;
        return false;
    }
    // Out of range covers both overflow (a stream fails with the largest value) and underflow
    // (a stream takes the tiny or zero value); strtod tells them apart.
    std::string digits(p, ptr);
    const double wide = std::strtod(digits.c_str(), nullptr);
    const T limit = std::numeric_limits<T>::max();
    // For a float, "1e39" reads as 1e39 in double, above the float maximum, so value becomes that
    // maximum and false is returned; "1e-50" passes on to strtof.
    if (std::isinf(wide) || std::fabs(wide) > static_cast<double>(limit)) {
        value = wide < 0 ? -limit : limit;
        return false;
    }
    // strtof rounds once from the decimal text instead of narrowing the double a second time.
    if constexpr (std::is_same_v<T, float>)
        value = std::strtof(digits.c_str(), nullptr);
    else
        value = wide;
    return true;
}

}  // namespace

bool CheckFile(const std::filesystem::path& path, bool quiet) {
    std::error_code ec;
    // The error-code form means a failing lookup counts as not found instead of throwing.
    const auto status = std::filesystem::status(orv::ResolvePathCase(path), ec);
    if (ec || !std::filesystem::exists(status)) {
        if (!quiet) Notice(QuotedPath(path) + " not found.");
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        if (!quiet) Notice(QuotedPath(path) + " is not a file. May be a directory");
        return false;
    }
    return true;
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ToLower(std::string_view text) { return orv::StringUtil::ToLower(std::string(text)); }

std::string TrimFloatString(const std::string& number) {
    const size_t point = number.find('.');
    if (point == std::string::npos) return number;
    size_t end = number.size();
    while (end > point + 1 && number[end - 1] == '0') --end;
    // When only zeros follow the point, the point goes too: "2.000000" becomes "2", "1.500000"
    // becomes "1.5".
    if (end == point + 1) --end;
    return number.substr(0, end);
}

std::string FormatFloat(float value) {
    char buffer[64];
    // "%f" always gives six decimals, so 0.0000001f prints as "0.000000" and is trimmed to "0".
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return TrimFloatString(buffer);
}

bool ReadInt(std::string_view text, int32_t& value) {
    const char* end = text.data() + text.size();
    const char* p = NumberStart(text, false);
    value = 0;
    if (!p) return false;
    auto [ptr, ec] = std::from_chars(p, end, value);
    if (ec == std::errc()) return true;
    if (ec == std::errc::result_out_of_range) {
        // p still points at a '-' for negative text, so "-99999999999" gives the minimum and
        // "99999999999" the maximum.
        value = *p == '-' ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        return false;
    }
    value = 0;
    return false;
}

bool ReadFloat(std::string_view text, float& value) { return ReadReal(text, value); }
bool ReadDouble(std::string_view text, double& value) { return ReadReal(text, value); }

int32_t TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // 2147483648.0f is 2^31 exactly, while the int32 maximum cannot be held by a float; clamping
    // here keeps the cast below within range, so 3e9 gives the maximum.
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

void PrintLine(std::string_view text) {
    // Writing by size needs no terminator and writes embedded null characters as they are.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void Notice(std::string_view text) {
    std::string line = "[ ";
    line += text;
    line += " ]";
    PrintLine(line);
}

bool ReadGameFile(const std::filesystem::path& path, bool quiet, std::string& text) {
    // Cleared first so any failure leaves the text empty.
    text.clear();
    if (!CheckFile(path, quiet)) return false;
    if (!orv::ReadTextFile(orv::ResolvePathCase(path), text)) {
        if (!quiet) Notice("Could not read " + QuotedPath(path));
        return false;
    }
    return true;
}

bool WriteGameFile(const std::filesystem::path& path, std::string_view text) {
    if (orv::WriteFileReplacing(orv::ResolvePathCase(path), text)) return true;
    // Write failures always print a notice; there is no quiet mode here.
    Notice("Could not write " + QuotedPath(path));
    return false;
}

}  // namespace vrn
