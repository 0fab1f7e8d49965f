#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/image/RawImage.h"

/// The engine's PNG codec: 8-bit greyscale, grey + alpha, RGB and RGBA images, plain or Adam7,
/// decoded to RGBA; RGB or RGBA images encoded with zlib. Its messages go straight to standard
/// output (one line each), not through the engine's log: the codec runs on worker threads and in
/// the tooling, where the console does not exist. Safe to call from any thread.
namespace orv::Png {

/// Decodes the `byteCount` bytes of a PNG file that start `offset` bytes into `stream` (opened
/// in binary). `name` is used only in messages. Returns a 4-channel image whose array holds the
/// file's top row first, with fileHasAlpha set for grey + alpha and RGBA files; or null after
/// printing why. Leaves the stream open.
std::unique_ptr<RawImage> Decode(std::istream& stream, int32_t byteCount, uint64_t offset, const std::string& name);

/// Decode for a PNG file already held in memory.
std::unique_ptr<RawImage> DecodeMemory(std::span<const uint8_t> file, const std::string& name);

/// Decodes the PNG file at `path` under the name "'Generic Image'"; null (after a message) when
/// it cannot be opened or decoded.
std::unique_ptr<RawImage> LoadFile(const std::filesystem::path& path);

/// The bytes of a PNG file holding `image` (3 or 4 bytes per pixel, rows in array order): RGBA
/// (colour type 6) when `writeAlpha`, else RGB (colour type 2; alpha dropped, or never there).
/// Empty after printing "Could not encode PNG." when the image is empty or compression fails.
std::vector<uint8_t> Encode(const RawImage& image, bool writeAlpha);

/// Encodes `image` and writes it to `path` (created or truncated). False, after a message and
/// without touching the file, when encoding fails; false when the file cannot be written.
bool WriteFile(const RawImage& image, const std::filesystem::path& path, bool writeAlpha);

/// Swaps the image's rows top to bottom in place; an odd height keeps its middle row.
void FlipVertical(RawImage& image);

/// Bytes produced by inflation; `length` < 0 is an error code (-2) and then `bytes` is null.
struct ByteBuffer {
    /// The inflated bytes.
    std::unique_ptr<uint8_t[]> bytes;
    /// Number of bytes in `bytes`, or a negative error code.
    int64_t length = 0;
};

/// Inflates the whole zlib stream in `bytes`; whatever a damaged stream yielded before the
/// damage is returned.
ByteBuffer Inflate(const uint8_t* bytes, size_t size);

/// Converts width x height RGBA pixels of 8-bit bytes to colours (byte / 255). Returns the
/// pixel count.
int64_t BytesToColors(const uint8_t* bytes, Color* colors, uint32_t width, uint32_t height);

/// Converts width x height colours back to 8-bit RGBA bytes: component x 255 truncated toward
/// zero, clamped to 0..255 (NaN gives 0). Returns the pixel count.
int64_t ColorsToBytes(const Color* colors, uint8_t* bytes, uint32_t width, uint32_t height);

}  // namespace orv::Png
