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

/// Why WriteFileReplacing failed.
struct FileWriteError {
    /// The step that failed: opening the temporary file, writing (and syncing) it, or renaming
    /// it over the target.
    enum class Step { None, Open, Write, Replace } step = Step::None;
    std::filesystem::path tempPath;  ///< the temporary file beside the target
    std::string reason;              ///< the system's text for the failure ("" for Write)
};

/// Replaces the file at `path` with `bytes` without ever leaving a half-written file: the bytes
/// go to `path` + ".tmp" (opened without following a symbolic link planted there), are synced,
/// and the temporary file is renamed over the target. False when any step fails; the target is
/// then untouched, the temporary file removed and `error` (when given) filled.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, FileWriteError* error = nullptr);

}  // namespace orv
