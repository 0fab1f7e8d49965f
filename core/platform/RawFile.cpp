/*
 * Thin POSIX wrappers: a deletion that treats a file that is already missing as gone, and an
 * append-only descriptor that writes each piece in full and then syncs it to disk.
 */
#include "core/platform/RawFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

// ENOENT counts as success, so deleting a missing path returns true.
bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

RawAppendFile::~RawAppendFile() { Close(); }

bool RawAppendFile::Open(const std::string& path) {
    Close();
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    return fd >= 0;
}

void RawAppendFile::Write(std::string_view piece) {
    if (fd < 0) return;
    const char* data = piece.data();
    size_t left = piece.size();
    while (left > 0) {
        ssize_t wrote = write(fd, data, left);
        if (wrote < 0 && errno == EINTR) continue;
        // Any other error, or a zero-byte write, abandons the rest of the piece.
        if (wrote <= 0) break;
        data += wrote;
        left -= static_cast<size_t>(wrote);
    }
    fsync(fd);
}

void RawAppendFile::Close() {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace Platform
