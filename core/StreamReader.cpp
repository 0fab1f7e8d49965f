/*
 * Opens a loose file or an entry of the resource pack as a byte window of an input stream, then
 * reads and seeks only inside that window. Both opening constructors end in OpenWindow, which
 * checks the stream and the window's bounds and moves the stream to the window's start; any
 * failure is logged and leaves the reader with no stream. read and seek keep the stream's position
 * equal to current, clearing stream errors so that a short read or an earlier end of file does not
 * leave the stream unusable. The pack lookup is one shared function pointer set through
 * SetPackLookup.
 */
#include "core/StreamReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "core/EngineState.h"
#include "core/Log.h"

namespace {

// Atomic: installed on the main thread at start-up, read by readers on worker threads.
std::atomic<orv::StreamReader::PackLookup> packLookup{nullptr};

// Largest offset seekg accepts; OpenWindow refuses a window reaching past it.
constexpr uint64_t kMaxStreamOffset = static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max());

void LogOpenFailure(const std::filesystem::path& path) {
    LogError("Could not open file: '" + path.string() + "'.");
}

std::unique_ptr<std::istream> OpenFile(const std::filesystem::path& file, std::ios::openmode mode) {
    auto opened = std::make_unique<std::ifstream>(file, mode | std::ios::in);
    if (!opened->is_open()) return nullptr;
    return opened;
}

}  // namespace

namespace orv {

StreamReader::StreamReader(const std::filesystem::path& path, std::ios::openmode mode, bool fromPack)
    : fromPack(fromPack), path(path) {
    if (fromPack) {
        PackLookup lookup = packLookup.load();
        // Without an installed lookup the entry counts as absent (offset -1), so the pack is never
        // opened and the failure is logged under the entry's name.
        PackEntry entry = lookup ? lookup(path) : PackEntry{};
        std::unique_ptr<std::istream> pack = entry.offset >= 0 ? OpenFile(Orv::resourcePackName, mode) : nullptr;
        if (!pack) {
            LogOpenFailure(path);
            return;
        }
        OpenWindow(std::move(pack), static_cast<uint64_t>(entry.offset), entry.size);
        return;
    }
    std::error_code error;
    // The error_code overload lets a missing file fail without throwing; on error the file is not
    // opened.
    uint64_t fileSize = std::filesystem::file_size(path, error);
    std::unique_ptr<std::istream> file = error ? nullptr : OpenFile(path, mode);
    if (!file) {
        LogOpenFailure(path);
        return;
    }
    OpenWindow(std::move(file), 0, fileSize);
}

StreamReader::StreamReader(std::unique_ptr<std::istream> stream, uint64_t start, uint64_t size,
                           const std::filesystem::path& name)
    : fromPack(true), path(name) {
    OpenWindow(std::move(stream), start, size);
}

void StreamReader::OpenWindow(std::unique_ptr<std::istream> opened, uint64_t windowStart, uint64_t windowLength) {
    // Every position must fit the stream's signed offset type.
    bool fits = windowStart <= kMaxStreamOffset && windowLength <= kMaxStreamOffset - windowStart;
    if (!opened || !*opened || !fits) {
        LogOpenFailure(path);
        return;
    }
    stream = std::move(opened);
    // Positions are absolute in the stream; tell() subtracts start.
    start = current = windowStart;
    windowSize = windowLength;
    stream->seekg(static_cast<std::streamoff>(start));
}

StreamReader::StreamReader(StreamReader&& other) noexcept { *this = std::move(other); }

StreamReader& StreamReader::operator=(StreamReader&& other) noexcept {
    if (this == &other) return *this;
    start = other.start;
    windowSize = other.windowSize;
    current = other.current;
    stream = std::move(other.stream);
    fromPack = other.fromPack;
    path = std::move(other.path);
    other.Reset();
    return *this;
}

void StreamReader::Reset() {
    start = windowSize = current = 0;
    stream.reset();
    fromPack = false;
    path.clear();
}

uint64_t StreamReader::read(void* destination, uint64_t count) {
    if (!stream) return 0;
    // Written so it cannot wrap: current never passes start + windowSize.
    uint64_t remaining = windowSize - (current - start);
    if (count > remaining) {
        count = remaining;
        LogWarning("StreamReader read() out of bounds, returning last valid character.");
    }
    if (count == 0) return 0;
    char* bytes = static_cast<char*>(destination);
    stream->read(bytes, static_cast<std::streamsize>(count));
    uint64_t got = static_cast<uint64_t>(stream->gcount());
    current += got;
    if (got < count) {
        // The file ended inside the window (a truncated file, or a pack entry reaching past the
        // pack's end): no stale bytes for the caller, and a usable stream in step with current.
        LogWarning("StreamReader read() reached the end of '" + path.string() + "' early.");
        std::memset(bytes + got, 0, count - got);
        // The short read set the stream's end-of-file and fail bits, and a failed stream ignores
        // seekg, so they are cleared first.
        stream->clear();
        stream->seekg(static_cast<std::streamoff>(current));
    }
    return got;
}

void StreamReader::seek(uint64_t offset) {
    if (!stream) return;
    // Example: start 100, windowSize 50, offset 80 gives current 150, the window's end, where
    // reads then return 0.
    current = start + std::min(offset, windowSize);
    // An earlier end of file would otherwise make this seekg fail.
    stream->clear();
    stream->seekg(static_cast<std::streamoff>(current));
}

void StreamReader::close() {
    stream.reset();
    // Rewinding makes tell() report 0 after close.
    current = start;
}

void StreamReader::SetPackLookup(PackLookup lookup) { packLookup.store(lookup); }

}  // namespace orv
