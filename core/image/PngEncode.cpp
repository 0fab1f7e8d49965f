// The PNG encoder: one IHDR, the zlib stream of unfiltered scanlines in IDAT chunks, IEND.
#include <cstring>
#include <fstream>

#include "core/image/Png.h"
#include "core/image/PngFormat.h"

namespace orv::Png {
namespace {

// Largest IDAT chunk the encoder writes.
constexpr size_t kMaxIdatBytes = 0xFFFF;
constexpr uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Length, type, data and the CRC over type and data.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t length) {
    PutU32(out, uint32_t(length));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    PutU32(out, Crc32(out.data() + typeAt, 4 + length));
}

void PutHeader(std::vector<uint8_t>& out, const RawImage& image, bool writeAlpha) {
    uint8_t data[kHeaderLength] = {};
    const uint32_t size[2] = {uint32_t(image.width), uint32_t(image.height)};
    for (int i = 0; i < 8; ++i) data[i] = uint8_t(size[i / 4] >> (24 - 8 * (i % 4)));
    data[8] = 8;                      // bit depth
    data[9] = writeAlpha ? 6 : 2;     // RGBA or RGB; compression, filter, interlace stay 0
    PutChunk(out, "IHDR", data, sizeof(data));
}

// Filter byte 0 (None), then each pixel's r, g, b and, with alpha written, its alpha byte
// (255 when the image has none).
void MakeScanline(const RawImage& image, bool writeAlpha, uint32_t row, uint8_t* out) {
    const size_t width = size_t(image.width);
    const uint8_t* src = image.pixels + size_t(row) * width * image.channels;
    *out++ = 0;
    if (!writeAlpha && image.channels == 3) {
        std::memcpy(out, src, width * 3);
    } else if (writeAlpha && image.channels == 4) {
        std::memcpy(out, src, width * 4);
    } else {
        for (size_t x = 0; x < width; ++x, src += image.channels) {
            *out++ = src[0];
            *out++ = src[1];
            *out++ = src[2];
            if (writeAlpha) *out++ = image.channels == 4 ? src[3] : 255;
        }
    }
}

// '<path>' (built by appending: GCC 12 warns falsely on "'" + std::string).
std::string QuotedPath(const std::filesystem::path& path) {
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

}  // namespace

std::vector<uint8_t> Encode(const RawImage& image, bool writeAlpha) {
    std::vector<uint8_t> compressed;
    if (image.width > 0 && image.height > 0 && image.pixels != nullptr) {
        const size_t rowBytes = 1 + size_t(image.width) * (writeAlpha ? 4 : 3);
        compressed = Deflate(uint32_t(image.height), rowBytes,
                             [&](uint32_t row, uint8_t* out) { MakeScanline(image, writeAlpha, row, out); });
    }
    if (compressed.empty()) {
        Say("Could not encode PNG.");
        return {};
    }
    std::vector<uint8_t> file(kSignature.begin(), kSignature.end());
    file.reserve(compressed.size() + compressed.size() / kMaxIdatBytes * kChunkFrame + 64);
    PutHeader(file, image, writeAlpha);
    for (size_t at = 0; at < compressed.size(); at += kMaxIdatBytes)
        PutChunk(file, "IDAT", compressed.data() + at, std::min(kMaxIdatBytes, compressed.size() - at));
    file.insert(file.end(), std::begin(kIend), std::end(kIend));
    return file;
}

bool WriteFile(const RawImage& image, const std::filesystem::path& path, bool writeAlpha) {
    const std::vector<uint8_t> bytes = Encode(image, writeAlpha);
    if (bytes.empty()) return false;  // the encoder said why; the file is left alone
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        Say(QuotedPath(path) + " could not be opened for writing.");
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        Say(QuotedPath(path) + " could not be written.");
        return false;
    }
    return true;
}

}  // namespace orv::Png
