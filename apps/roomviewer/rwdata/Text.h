#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Text helpers every reader and writer of the game's files shares: the file test, case
// conversion, number reading and writing, notices and whole-file reads and writes.

namespace vrn {

/// True when `path` names an existing regular file (found ignoring case, as on Windows).
/// Otherwise false, and unless `quiet` the notice "[ "<path>" not found. ]" or
/// "[ "<path>" is not a file. May be a directory ]". File-system errors count as not found.
bool CheckFile(const std::filesystem::path& path, bool quiet);

/// Copy with 'a'-'z' turned to 'A'-'Z'; every other byte unchanged.
std::string ToUpper(std::string_view text);
/// Copy with 'A'-'Z' turned to 'a'-'z'; every other byte unchanged.
std::string ToLower(std::string_view text);

/// The number text without trailing zeros after the decimal point, and without the point when
/// nothing follows it: "1.500000" -> "1.5", "2.000000" -> "2"; texts without '.' are unchanged.
std::string TrimFloatString(const std::string& number);
/// A float as every writer of these files writes it: printf's "%f", then TrimFloatString.
std::string FormatFloat(float value);

// Number reads behave like formatted stream extraction: leading white space is skipped, the
// longest prefix that forms a number of the type is taken and the rest ignored ("12abc" -> 12,
// "1.5" as an integer -> 1). They return false when no number can be taken (`value` = 0) or
// when it lies outside the type's range (`value` = the type's largest or lowest value).

/// Reads an int32 from the start of `text`.
bool ReadInt(std::string_view text, int32_t& value);
/// Reads a float from the start of `text`.
bool ReadFloat(std::string_view text, float& value);
/// Reads a double from the start of `text`.
bool ReadDouble(std::string_view text, double& value);

/// `value` cut toward zero to an int32; out-of-range values clamp to the type's limits and NaN
/// gives 0 (a plain cast would be undefined for them).
int32_t TruncateToInt(float value);

/// Writes `text` and a line feed straight to standard output (not through the engine log).
void PrintLine(std::string_view text);
/// Writes the bracketed notice "[ " + text + " ]" and a line feed to standard output.
void Notice(std::string_view text);

/// Reads a game file (found ignoring case) as Windows text mode would. When it is not a regular
/// file, gives false with the CheckFile notice unless `quiet`.
bool ReadGameFile(const std::filesystem::path& path, bool quiet, std::string& text);
/// Replaces the file at `path` (folders matched ignoring case) with `text` through a temporary
/// file; on failure prints "[ Could not write "<path>" ]" and gives false.
bool WriteGameFile(const std::filesystem::path& path, std::string_view text);

}  // namespace vrn
