#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace orv {

/// Reads a whole file from the disk as Windows text mode would: every carriage return directly
/// before a line feed is dropped. False (and `text` emptied) when the file cannot be read.
bool ReadTextFile(const std::filesystem::path& path, std::string& text);

/// Drops every carriage return that directly precedes a line feed, in place.
void DropCarriageReturns(std::string& text);

/// Replaces the file at `path` with `bytes` without ever leaving a half-written file: the bytes
/// go to a temporary file beside it, which is then renamed over the target. False when any
/// step fails; the target is then untouched and the temporary file removed.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace orv
