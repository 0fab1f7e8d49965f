#pragma once
// Pieces of the PNG codec shared by its decoder and encoder: the file layout, the zlib
// streams, the scanline filters and the Adam7 pass geometry. Not for use outside the codec.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace orv::Png {

/// The eight bytes every PNG file starts with.
inline constexpr std::array<uint8_t, 8> kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
/// Bytes of IHDR's data.
inline constexpr uint32_t kHeaderLength = 13;
/// Bytes around a chunk's data: length and type before it, CRC after it.
inline constexpr uint32_t kChunkFrame = 12;
/// Largest width or height decoded: textures take 16-bit sizes.
inline constexpr uint32_t kMaxDimension = 65535;

/// The image header, the 13 data bytes of IHDR in host order.
struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    uint8_t colorType = 0;
    uint8_t compression = 0;
    uint8_t filter = 0;
    uint8_t interlace = 0;
};

/// Bytes per pixel of an 8-bit colour type: 0 grey 1, 2 RGB 3, 4 grey + alpha 2, 6 RGBA 4;
/// 0 for any other type.
int ChannelsOf(uint8_t colorType);

/// One Adam7 pass: the pixels (x0 + i x dx, y0 + j x dy) of the image, stored as a sub-image of
/// width x height pixels whose filtered data starts `offset` bytes into the inflated data.
struct InterlacePass {
    uint32_t x0 = 0, y0 = 0, dx = 1, dy = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    /// Filtered bytes of the pass: height x (1 + width x channels), 0 for an empty pass.
    uint64_t byteSize = 0;
    /// Start of the pass in the inflated data.
    uint64_t offset = 0;
};

/// Filtered bytes of a sub-image of width x height pixels: a filter byte before every row.
uint64_t FilteredSize(uint32_t width, uint32_t height, int channels);

/// The seven Adam7 passes of a width x height image, laid end to end from offset 0.
std::array<InterlacePass, 7> Adam7Passes(uint32_t width, uint32_t height, int channels);

/// Deflate cannot expand data more than about 1032 times (two bits per 258-byte match); more
/// output than that from a given input is refused before anything is allocated, so a tiny file
/// cannot claim gigabytes.
inline constexpr uint64_t kMaxInflateRatio = 1032;
inline constexpr uint64_t kInflateSlack = 4096;

/// Inflates the IDAT pieces, in file order, as one zlib stream into `out` (`size` bytes). True
/// when the stream holds at least `size` bytes and is not damaged: a broken stream, or more than
/// its 4-byte trailer after its end, is refused; a stream that ends early but has given all
/// `size` bytes is taken, and output past `size` is dropped. The Adler-32 trailer is not
/// verified, as chunk CRCs are not.
bool InflateIdat(std::span<const std::span<const uint8_t>> pieces, uint8_t* out, uint64_t size);

/// Compresses `rows` scanlines produced by `makeRow(index, buffer)` (each `rowBytes` long) as one
/// zlib stream. Empty when compression fails.
std::vector<uint8_t> Deflate(uint32_t rows, size_t rowBytes, const std::function<void(uint32_t, uint8_t*)>& makeRow);

/// CRC-32 of a chunk's type and data, as stored after them.
uint32_t Crc32(const uint8_t* bytes, size_t length);

/// Reverses the scanline filter of one row in place: `row` holds `rowBytes` bytes after the filter
/// byte, `prior` the row above, already unfiltered (zeros for a first row), `bpp` 1 to 4. Unknown
/// filter types leave the row as it is.
void UnfilterRow(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t rowBytes, int bpp);

/// Unfilters `rowCount` (1 to 4) consecutive rows of 3- or 4-byte pixels, all of one filter
/// type, straight into RGBA: `line` points at the first row's filter byte and the other rows
/// follow it. Pixel i of row r goes to outRgba[r] + i x pixelStep; `priorRgba` is the row above
/// the first in the same layout (zeros for a first row). False, with nothing written, where this
/// path is not built (grey images, or no SSE2): the caller then unfilters in place and expands.
bool UnfilterRowsToRgba(const uint8_t* line, const uint8_t* priorRgba, uint8_t* const* outRgba, int rowCount,
                        uint32_t width, int channels, size_t pixelStep);

/// Expands `count` pixels of `channels` bytes to RGBA, writing pixel i at dst + i x dstStep:
/// grey g -> (g, 0, 0, 255), grey + alpha -> (g, 0, 0, a), RGB -> (r, g, b, 255).
void ExpandToRgba(const uint8_t* src, uint8_t* dst, uint32_t count, int channels, size_t dstStep);

/// Writes one line (with its line break) to standard output; the codec's only way to report.
void Say(std::string_view line);

}  // namespace orv::Png
