#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Color.h"

namespace orv {

/// Whether two C strings hold the same bytes up to and including their terminating zero (so
/// bytes after a zero never count). Null equals only null. The material push-constant lookup of
/// writers and readers alike goes through it, so what one finds the other finds too.
bool StrEqual(const char* a, const char* b);

}  // namespace orv

namespace orv::StringUtil {

/// Copy without leading and trailing " \t\n\r\f\v".
std::string Trim(const std::string& text);
/// The same as a view into `text`.
std::string_view TrimView(std::string_view text);
/// Copy with ASCII "A".."Z" lowered; every other byte (UTF-8 included) unchanged.
std::string ToLower(const std::string& text);
/// True for the lower-cased texts "1", "on", "true", "t", "tr", "tru", "y", "ye", "yes"; no trimming.
bool ParseBool(const std::string& text);
/// Whether some entry equals the text (compared lower-cased with ignoreCase).
bool IsInList(const std::string& text, const std::vector<std::string>& list, bool ignoreCase);
/// Byte count with a unit ("b", "kb", "mb", "gb") and two decimals, cut, not rounded.
std::string FormatBytes(uint64_t bytes, uint64_t kbFrom, uint64_t mbFrom, uint64_t gbFrom);
/// Colour tags "<c(r, g, b, a)>" with six decimals per component; no clamping.
std::string ColorTag(const Color& color);
std::string ColorTag(int r, int g, int b, int a);
std::string ColorTag(float r, float g, float b, float a);

}  // namespace orv::StringUtil
