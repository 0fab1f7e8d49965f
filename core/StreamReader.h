#pragma once
#include <cstdint>
#include <filesystem>
#include <ios>
#include <istream>
#include <memory>

namespace orv {

/// Reads bytes from a window of a file: a whole file on disk, or one entry inside the resource
/// pack, so a format reader works the same on loose and packed files. Positions given to and
/// returned by the reader are relative to the window's first byte.
///
/// A file or pack entry that cannot be opened is logged as an error and leaves the reader with
/// no stream: reads then give 0 bytes, and size() and tell() are 0.
///
/// Invariant while a stream is held: start <= current <= start + size, and the stream's read
/// position equals current. One thread at a time.
class StreamReader {
public:
    /// Where a pack entry lies in the pack file: absolute offset of its first byte (-1 when
    /// the pack has no such entry) and its size in bytes.
    struct PackEntry {
        int64_t offset = -1;
        uint64_t size = 0;
    };
    /// Looks an entry name up in the open resource pack. Installed by the resources module,
    /// which core cannot call directly.
    using PackLookup = PackEntry (*)(const std::filesystem::path& name);

    /// A reader with no stream and an empty window.
    StreamReader() = default;

    /// Opens `path` with `mode` (input is always added; callers pass binary). With `fromPack`
    /// the path names an entry of the resource pack (Orv::resourcePackName in the working
    /// folder) and the window is that entry; otherwise the window is the whole file.
    StreamReader(const std::filesystem::path& path, std::ios::openmode mode, bool fromPack);

    /// A window of `size` bytes at absolute offset `start` of an already opened `stream`, which
    /// the reader takes over; `name` is what GetPath reports. This is how a pack entry is read
    /// once the pack reader has found it. A null or failed stream, or a window that does not
    /// fit in a signed 64-bit file offset, is logged and leaves the reader with no stream.
    StreamReader(std::unique_ptr<std::istream> stream, uint64_t start, uint64_t size,
                 const std::filesystem::path& name);

    StreamReader(StreamReader&& other) noexcept;
    /// Takes the other reader's stream, window and path; the other is left with no stream, an
    /// empty window and an empty path. A stream this reader held before is closed.
    StreamReader& operator=(StreamReader&& other) noexcept;
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;
    ~StreamReader() = default;

    /// Reads up to `count` bytes at the current position into `destination` and returns how
    /// many were read. A request past the window's end is cut to the window with the warning
    /// "StreamReader read() out of bounds, returning last valid character." (the bytes beyond
    /// are left untouched). When the file itself ends inside the window, the part of the cut
    /// request that could not be read is set to zero. No stream: nothing happens, 0.
    uint64_t read(void* destination, uint64_t count);

    /// Moves to `offset` bytes from the window's start, clamped to the window's end.
    void seek(uint64_t offset);

    /// Bytes from the window's start to the current position.
    uint64_t tell() const { return current - start; }

    /// The window's length in bytes.
    uint64_t size() const { return windowSize; }

    /// Closes the stream and rewinds to the window's start; reads then do nothing.
    void close();

    /// Whether a stream is held (false after a failed open and after close).
    bool IsOpen() const { return stream != nullptr; }

    /// Whether the window is an entry of the resource pack.
    bool IsFromPack() const { return fromPack; }

    /// The path given at construction (for a pack entry, the entry's name).
    const std::filesystem::path& GetPath() const { return path; }

    /// Installs the pack lookup used by the pack-entry constructor (null uninstalls it).
    static void SetPackLookup(PackLookup lookup);

private:
    void OpenWindow(std::unique_ptr<std::istream> opened, uint64_t windowStart, uint64_t windowLength);
    void Reset();

    uint64_t start = 0;       ///< absolute offset of the window's first byte
    uint64_t windowSize = 0;  ///< window length, bytes
    uint64_t current = 0;     ///< absolute offset of the next byte to read
    std::unique_ptr<std::istream> stream;
    bool fromPack = false;
    std::filesystem::path path;
};

}  // namespace orv
