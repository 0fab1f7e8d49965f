// The PNG decoder: chunk walk, header checks, inflation, unfiltering and expansion to RGBA.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

#include "core/image/Png.h"
#include "core/image/PngFormat.h"

namespace orv::Png {
namespace {

// Deflate cannot expand data more than about 1032 times (two bits per 258-byte match); a header
// asking for more pixels than the compressed data can hold is refused before anything is
// allocated, so a tiny file cannot claim gigabytes.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 4096;

enum class Failure { None, NotPng, Corrupt, Paletted, Unsupported, TooLarge };

struct ParsedFile {
    Header header;
    std::vector<std::span<const uint8_t>> idat;
    uint64_t idatBytes = 0;
};

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool IsType(const uint8_t* type, const char (&name)[5]) { return std::memcmp(type, name, 4) == 0; }

Header ParseHeader(const uint8_t* data) {
    Header h;
    h.width = ReadU32(data);
    h.height = ReadU32(data + 4);
    h.bitDepth = data[8];
    h.colorType = data[9];
    h.compression = data[10];
    h.filter = data[11];
    h.interlace = data[12];
    return h;
}

Failure CheckHeader(const Header& h) {
    if (h.colorType == 3) return Failure::Paletted;
    if (h.bitDepth != 8 || ChannelsOf(h.colorType) == 0) return Failure::Unsupported;
    if (h.width == 0 || h.height == 0) return Failure::Corrupt;
    if (h.width > kMaxDimension || h.height > kMaxDimension) return Failure::TooLarge;
    return Failure::None;
}

// Walks the chunks after the signature. IHDR must come first and only once; every chunk, its
// data and CRC included, must lie inside the file. CRCs are not compared. The walk ends at IEND
// or at the end of the file.
Failure WalkChunks(std::span<const uint8_t> file, ParsedFile& out) {
    size_t pos = kSignature.size();
    bool sawHeader = false;
    while (pos < file.size()) {
        if (file.size() - pos < kChunkFrame) return Failure::Corrupt;
        const uint32_t length = ReadU32(file.data() + pos);
        const uint8_t* type = file.data() + pos + 4;
        if (length > file.size() - pos - kChunkFrame) return Failure::Corrupt;
        const uint8_t* data = type + 4;
        const bool isHeader = IsType(type, "IHDR");
        if (isHeader == sawHeader) return Failure::Corrupt;
        if (isHeader) {
            if (length != kHeaderLength) return Failure::Corrupt;
            out.header = ParseHeader(data);
            if (Failure f = CheckHeader(out.header); f != Failure::None) return f;
            sawHeader = true;
        } else if (IsType(type, "IDAT")) {
            out.idat.emplace_back(data, length);
            out.idatBytes += length;
        } else if (IsType(type, "IEND")) {
            break;
        }
        // PLTE in an RGB or RGBA file is a suggested palette: skipped like any other chunk.
        pos += kChunkFrame + size_t(length);
    }
    return sawHeader ? Failure::None : Failure::Corrupt;
}

void Report(Failure failure, const std::string& name, const Header& h) {
    switch (failure) {
    case Failure::None: return;
    case Failure::NotPng: Say("File '" + name + "' is not a recognized type. Err Code: -1"); return;
    case Failure::Paletted: Say("Paletted PNG not supported yet."); break;
    case Failure::Unsupported:
        Say("File '" + name + "' has bit depth " + std::to_string(h.bitDepth) + " and colour type " +
            std::to_string(h.colorType) + "; only 8-bit greyscale, grey + alpha, RGB and RGBA PNGs are supported.");
        break;
    case Failure::TooLarge:
        Say("File '" + name + "' is " + std::to_string(h.width) + " x " + std::to_string(h.height) +
            " pixels; images above 65535 pixels on a side are not supported.");
        break;
    case Failure::Corrupt: break;
    }
    Say("File '" + name + "' is corrupt or not recognizable. Err Code: -2");
}

// Unfilters the rows of a (sub-)image `width` pixels wide from `filtered` into RGBA: row j goes
// to rowTarget(j), pixel i of it `pixelStep` bytes after pixel i - 1. Colour rows go straight
// to RGBA; grey rows are unfiltered in place and then expanded. `filtered` holds `rowsReady`
// complete rows; rows below `rowsDone` are finished already.
template <typename RowTarget>
void UnfilterRows(uint8_t* filtered, uint32_t width, int channels, uint64_t rowsDone, uint64_t rowsReady,
                  const uint8_t* zeros, RowTarget rowTarget, size_t pixelStep) {
    const size_t rowBytes = size_t(width) * channels;
    const size_t stride = rowBytes + 1;
    for (uint64_t j = rowsDone; j < rowsReady;) {
        uint8_t* line = filtered + j * stride;
        const bool pair = j + 1 < rowsReady && line[stride] == line[0];
        if (UnfilterRowsToRgba(line, j == 0 ? zeros : rowTarget(j - 1), rowTarget(j), pair ? rowTarget(j + 1) : nullptr,
                               width, channels, pixelStep)) {
            j += pair ? 2 : 1;
            continue;
        }
        UnfilterRow(line[0], line + 1, j == 0 ? zeros : line - stride + 1, rowBytes, channels);
        ExpandToRgba(line + 1, rowTarget(j), width, channels, pixelStep);
        ++j;
    }
}

// A plain image: rows are unfiltered as inflation produces them, while still in cache.
bool DecodePlain(const ParsedFile& file, uint8_t* filtered, uint64_t size, uint8_t* rgba) {
    const Header& h = file.header;
    const int channels = ChannelsOf(h.colorType);
    const uint64_t stride = 1 + uint64_t(h.width) * channels;
    const std::vector<uint8_t> zeros(size_t(h.width) * 4 + 1);  // the row above the first
    const size_t rgbaRow = size_t(h.width) * 4;
    auto rowTarget = [&](uint64_t j) { return rgba + j * rgbaRow; };
    uint64_t rowsDone = 0;
    auto onProgress = [&](uint64_t produced) {
        const uint64_t ready = std::min<uint64_t>(produced / stride, h.height);
        UnfilterRows(filtered, h.width, channels, rowsDone, ready, zeros.data(), rowTarget, 4);
        rowsDone = ready;
    };
    uint64_t produced = 0;
    const InflateEnd end = InflateIdat(file.idat, filtered, size, produced, onProgress);
    return end != InflateEnd::Damaged && produced == size;
}

// An Adam7 image: inflate everything, then unfilter each pass and scatter it into place.
bool DecodeAdam7(const ParsedFile& file, uint8_t* filtered, uint64_t size, uint8_t* rgba) {
    const Header& h = file.header;
    const int channels = ChannelsOf(h.colorType);
    uint64_t produced = 0;
    const InflateEnd end = InflateIdat(file.idat, filtered, size, produced, nullptr);
    if (end == InflateEnd::Damaged || produced != size) return false;
    const std::vector<uint8_t> zeros(size_t(h.width) * 4 + 1);  // the row above each pass's first
    const size_t rgbaRow = size_t(h.width) * 4;
    for (const InterlacePass& pass : Adam7Passes(h.width, h.height, channels)) {
        if (pass.byteSize == 0) continue;
        auto rowTarget = [&](uint64_t j) { return rgba + (pass.y0 + j * pass.dy) * rgbaRow + size_t(pass.x0) * 4; };
        UnfilterRows(filtered + pass.offset, pass.width, channels, 0, pass.height, zeros.data(), rowTarget,
                     size_t(pass.dx) * 4);
    }
    return true;
}

uint64_t InflatedSize(const Header& h) {
    const int channels = ChannelsOf(h.colorType);
    if (h.interlace != 1) return FilteredSize(h.width, h.height, channels);
    const auto passes = Adam7Passes(h.width, h.height, channels);
    return passes.back().offset + passes.back().byteSize;
}

std::unique_ptr<RawImage> DecodeParsed(const ParsedFile& file) {
    const Header& h = file.header;
    const uint64_t size = InflatedSize(h);
    if (file.idatBytes == 0 || size > file.idatBytes * kMaxInflateRatio + kInflateSlack) return nullptr;
    std::unique_ptr<uint8_t[]> filtered(new uint8_t[size]);
    std::unique_ptr<uint8_t[]> rgba(new uint8_t[uint64_t(h.width) * h.height * 4]);
    const bool ok = h.interlace == 1 ? DecodeAdam7(file, filtered.get(), size, rgba.get())
                                     : DecodePlain(file, filtered.get(), size, rgba.get());
    if (!ok) return nullptr;
    auto image = std::make_unique<RawImage>(int32_t(h.width), int32_t(h.height), true, rgba.release());
    image->fileHasAlpha = (h.colorType & 4) ? 1 : 0;
    return image;
}

}  // namespace

std::unique_ptr<RawImage> DecodeMemory(std::span<const uint8_t> file, const std::string& name) {
    ParsedFile parsed;
    if (file.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), file.begin())) {
        Report(Failure::NotPng, name, parsed.header);
        return nullptr;
    }
    if (Failure f = WalkChunks(file, parsed); f != Failure::None) {
        Report(f, name, parsed.header);
        return nullptr;
    }
    std::unique_ptr<RawImage> image = DecodeParsed(parsed);
    if (!image) Report(Failure::Corrupt, name, parsed.header);
    return image;
}

std::unique_ptr<RawImage> Decode(std::istream& stream, int32_t byteCount, uint64_t offset, const std::string& name) {
    // Never allocate more than the stream holds past the offset, whatever the caller's count.
    stream.clear();
    stream.seekg(0, std::ios::end);
    const std::streamoff end = std::max<std::streamoff>(stream.tellg(), 0);
    const uint64_t available = offset < uint64_t(end) ? uint64_t(end) - offset : 0;
    const size_t count = size_t(std::min<uint64_t>(uint64_t(std::max(byteCount, 0)), available));
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[count]);
    stream.seekg(std::streamoff(offset));
    stream.read(reinterpret_cast<char*>(bytes.get()), std::streamsize(count));
    const size_t got = stream.gcount() > 0 ? size_t(stream.gcount()) : 0;
    return DecodeMemory({bytes.get(), got}, name);
}

std::unique_ptr<RawImage> LoadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Say("Could not open '" + path.string() + "'");
        return nullptr;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = std::max<std::streamoff>(file.tellg(), 0);
    const int32_t byteCount = int32_t(std::min<std::streamoff>(size, std::numeric_limits<int32_t>::max()));
    return Decode(file, byteCount, 0, "'Generic Image'");
}

}  // namespace orv::Png
