/*
 * Collects written bytes either in a heap buffer that grows on demand or in an output stream, and
 * tracks in `high` the furthest point written or sought. In memory mode `position` is the next
 * offset and `high` the count of valid bytes: position never exceeds high, and high never exceeds
 * capacity. write and seek keep this by growing through Grow and Reserve. In stream mode the
 * stream keeps its own put position, `high` is absolute, and length() subtracts streamStart. The
 * destructor and move assignment both reset every field through Release.
 */
#include "core/StreamWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/Log.h"

namespace {
// Headroom beyond what a growth needs, bytes.
constexpr uint64_t kGrowthHeadroom = 10000;
}  // namespace

namespace orv {

StreamWriter::StreamWriter(uint64_t capacity)
    : buffer(new uint8_t[capacity]), bufferCapacity(capacity) {}

StreamWriter::StreamWriter(std::ostream& target) : isStream(true), stream(&target) {
    std::streamoff put = target.tellp();
    // A failed tellp gives -1, which is taken as 0 so that length() counts from a non-negative
    // base.
    streamStart = put < 0 ? 0 : put;
    // The mark starts where the writer starts, so length() is 0 until something is written.
    high = streamStart;
}

StreamWriter::StreamWriter(const std::filesystem::path& path, std::ios::openmode mode)
    : isStream(true), ownsStream(true) {
    auto file = new std::ofstream(path, mode | std::ios::out);
    if (!file->is_open()) LogError("Could not open file for writing: '" + path.string() + "'.");
    stream = file;
}

StreamWriter::StreamWriter(StreamWriter&& other) noexcept { *this = std::move(other); }

StreamWriter& StreamWriter::operator=(StreamWriter&& other) noexcept {
    // Without this guard, Release would wipe the very fields that are about to be copied.
    if (this == &other) return *this;
    Release();
    position = other.position;
    isStream = other.isStream;
    ownsStream = other.ownsStream;
    stream = other.stream;
    streamStart = other.streamStart;
    buffer = std::move(other.buffer);
    bufferCapacity = other.bufferCapacity;
    high = other.high;
    // This writer now owns any owned stream; clearing the flag first keeps other.Release from
    // deleting it.
    other.ownsStream = false;
    other.Release();
    return *this;
}

StreamWriter::~StreamWriter() { Release(); }

void StreamWriter::Release() {
    // A stream passed in by reference is left to its owner, so only a file opened by the path
    // constructor is deleted.
    if (ownsStream) delete stream;
    position = 0;
    isStream = ownsStream = false;
    stream = nullptr;
    streamStart = 0;
    buffer.reset();
    bufferCapacity = 0;
    high = 0;
}

void StreamWriter::write(const void* data, uint64_t count) {
    if (isStream) {
        stream->write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
        high = std::max<int64_t>(high, stream->tellp());
        return;
    }
    // The subtraction cannot wrap because position never exceeds capacity. Example: capacity 100,
    // position 95, count 10; since 10 > 5, Grow(105) reserves max(10105, 200) = 10105 bytes.
    if (count > bufferCapacity - position) Grow(position + count);
    if (count > 0) std::memcpy(buffer.get() + position, data, count);
    position += count;
    high = std::max(high, static_cast<int64_t>(position));
}

void StreamWriter::seek(uint64_t offset) {
    if (isStream) {
        high = std::max(high, static_cast<int64_t>(offset));
        stream->seekp(static_cast<std::streamoff>(offset));
        // Seeking below the start moves the base down. A writer that started at 100 and then seeks
        // to 40 counts length from 40.
        streamStart = std::min(streamStart, static_cast<int64_t>(offset));
        return;
    }
    position = offset;
    if (offset >= bufferCapacity) Grow(offset);
    // Example: high 10 and seek(25) zero bytes 10 to 24 and set high to 25, so data() never
    // exposes unwritten bytes below length().
    if (static_cast<uint64_t>(high) < offset) {
        std::memset(buffer.get() + high, 0, offset - high);
        high = static_cast<int64_t>(offset);
    }
}

uint64_t StreamWriter::tell() const {
    if (!isStream) return position;
    std::streamoff put = stream->tellp();
    return put < 0 ? 0 : static_cast<uint64_t>(put);
}

int64_t StreamWriter::length() const { return isStream ? high - streamStart : high; }

// Reallocates for at least `needed` bytes plus headroom; at least doubling keeps a long run
// of small writes linear instead of copying the whole buffer every 10000 bytes.
void StreamWriter::Grow(uint64_t needed) { Reserve(std::max(needed + kGrowthHeadroom, bufferCapacity * 2)); }

void StreamWriter::Reserve(uint64_t capacity) {
    if (isStream) return;  // the stream holds the bytes; there is no buffer to size
    // Only the first high bytes are valid, so only they are copied. Raising the capacity to that
    // count keeps position and high inside the new buffer.
    uint64_t kept = static_cast<uint64_t>(high);
    capacity = std::max(capacity, kept);
    std::unique_ptr<uint8_t[]> replacement(new uint8_t[capacity]);
    if (kept > 0) std::memcpy(replacement.get(), buffer.get(), kept);
    buffer = std::move(replacement);
    bufferCapacity = capacity;
}

}  // namespace orv
