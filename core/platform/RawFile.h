#pragma once
#include <string>
#include <string_view>

namespace Platform {

/// Removes a file (a symbolic link itself, never its target). Returns whether it is gone.
bool DeleteFile(const std::string& path);

/// A file written piece by piece straight to the operating system, each piece followed by a
/// flush to disk, so that a crash while writing leaves every finished piece on disk. Used for
/// the crash log, which is written while the process may be in a bad state.
class RawAppendFile {
public:
    RawAppendFile() = default;
    ~RawAppendFile();
    RawAppendFile(const RawAppendFile&) = delete;
    RawAppendFile& operator=(const RawAppendFile&) = delete;

    /// Opens `path` for appending, creating it (mode 0644) when absent. A symbolic link is
    /// refused, so a planted link cannot redirect the write. Returns whether it is open.
    bool Open(const std::string& path);
    /// Writes `piece` at the end of the file with one write (retried for short writes) and
    /// flushes it to disk. Failures are ignored: a partial report beats none.
    void Write(std::string_view piece);
    /// Closes the file; further writes do nothing.
    void Close();

private:
    int fd = -1;
};

}  // namespace Platform
