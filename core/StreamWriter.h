#pragma once
#include <cstdint>
#include <filesystem>
#include <ios>
#include <memory>
#include <ostream>

namespace orv {

/// Writes bytes either into a growing memory buffer (memory mode) or into an output stream
/// (stream mode: its own file, or a stream the caller keeps owning), and keeps the high-water
/// mark of what it wrote. Write errors of the underlying stream are not detected. One thread at
/// a time.
class StreamWriter {
public:
    /// Memory mode with a buffer of `capacity` bytes (contents undefined until written).
    explicit StreamWriter(uint64_t capacity);

    /// Stream mode on `target`, which the caller keeps owning and must keep alive. Offset 0 of
    /// what this writer wrote is the stream's put position now.
    explicit StreamWriter(std::ostream& target);

    /// Stream mode on its own file at `path`, opened with `mode` (output is always added;
    /// callers pass binary) and closed when the writer goes. A file that cannot be opened is
    /// logged as an error; writes to it are then lost.
    StreamWriter(const std::filesystem::path& path, std::ios::openmode mode);

    StreamWriter(StreamWriter&& other) noexcept;
    /// Takes every field of the other writer, releasing what this one held; the other is left
    /// in memory mode with no buffer, no stream and all counters zero.
    StreamWriter& operator=(StreamWriter&& other) noexcept;
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;
    ~StreamWriter();

    /// Writes `count` bytes of `data` at the current position and advances it. In memory mode
    /// the buffer grows as needed.
    void write(const void* data, uint64_t count);

    /// Moves the write position. Stream mode: an absolute stream position. Memory mode: a
    /// buffer offset; seeking past the written length zero-fills the gap.
    void seek(uint64_t offset);

    /// The write position, in the same terms as seek.
    uint64_t tell() const;

    /// Bytes written: the highest position written or sought, counted from where this writer
    /// started (stream mode) or from the buffer's start (memory mode). Never negative.
    int64_t length() const;

    /// The buffer (memory mode; null in stream mode). Its first length() bytes are valid.
    uint8_t* data() { return buffer.get(); }
    const uint8_t* data() const { return buffer.get(); }

    /// Bytes allocated for the buffer (memory mode).
    uint64_t capacity() const { return bufferCapacity; }

    /// Replaces the buffer by one of `capacity` bytes keeping the written bytes; a capacity
    /// below length() is raised to length() so nothing written is lost. Memory mode only.
    void Reserve(uint64_t capacity);

    /// Whether the writer is in stream mode.
    bool IsStream() const { return isStream; }

private:
    void Grow(uint64_t needed);
    void Release();

    uint64_t position = 0;  ///< memory mode: next write offset in the buffer
    bool isStream = false;
    bool ownsStream = false;
    std::ostream* stream = nullptr;
    int64_t streamStart = 0;  ///< stream mode: stream position counting as offset 0
    std::unique_ptr<uint8_t[]> buffer;
    uint64_t bufferCapacity = 0;
    int64_t high = 0;  ///< high-water mark; stream mode: absolute stream position
};

}  // namespace orv
