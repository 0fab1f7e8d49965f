/*
 * Reads text files with CRLF folded to LF and replaces files through a sibling .tmp file that is
 * written, synced, closed and renamed over the target; any failing step goes through Fail, which
 * removes the temporary file and fills the caller's error record.
 */
#include "core/TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace orv {

namespace {

// Writes all of `data` to `fd`, retrying short and interrupted writes.
bool WriteAll(int fd, std::string_view data) {
    size_t done = 0;
    // A short write advances done by what was taken and sends the rest; EINTR retries without
    // advancing.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Fail(FileWriteError* error, FileWriteError::Step step, const std::filesystem::path& temp, std::string reason) {
    // After a failed open no temporary file was made here, so nothing is removed.
    if (step != FileWriteError::Step::Open) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    }
    if (error) *error = FileWriteError{step, temp, std::move(reason)};
    return false;
}

}  // namespace

void DropCarriageReturns(std::string& text) {
    size_t out = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        // Compacts in place, out never passing i: for a, CR, CR, LF, b only the second CR is
        // dropped.
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
}

bool ReadTextFile(const std::filesystem::path& path, std::string& text) {
    text.clear();
    // Binary mode keeps the stream from translating line ends itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    text.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(text.data(), size)) {
        text.clear();
        return false;
    }
    DropCarriageReturns(text);
    return true;
}

bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, FileWriteError* error) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, FileWriteError::Step::Open, temp, std::strerror(errno));
    bool ok = WriteAll(fd, bytes);
    // ok stands right of && so fsync and close still run after a failed write.
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (!ok) return Fail(error, FileWriteError::Step::Write, temp, "");
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) return Fail(error, FileWriteError::Step::Replace, temp, ec.message());
    return true;
}

}  // namespace orv
