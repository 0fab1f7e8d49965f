// The PNG decoder: chunk walk, header checks, inflation, unfiltering and expansion to RGBA.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

#include "core/image/Png.h"
#include "core/image/PngFormat.h"

namespace orv::Png {
namespace {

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

// Unfilters the `rows` rows of a (sub-)image `width` pixels wide from `filtered` into RGBA, in
// one pass: row j goes to rowTarget(j), pixel i of it `pixelStep` bytes after pixel i - 1.
// Colour rows go straight to RGBA; grey rows are unfiltered in place and then expanded.
template <typename RowTarget>
void UnfilterRows(uint8_t* filtered, uint32_t width, int channels, uint64_t rows, const uint8_t* zeros,
                  RowTarget rowTarget, size_t pixelStep) {
    const size_t rowBytes = size_t(width) * channels;
    const size_t stride = rowBytes + 1;
    for (uint64_t j = 0; j < rows;) {
        uint8_t* line = filtered + j * stride;
        // Up to four rows of one filter type go together: their chains overlap.
        uint8_t* targets[4] = {rowTarget(j)};
        int run = 1;
        while (run < 4 && j + run < rows && line[run * stride] == line[0]) targets[run] = rowTarget(j + run), ++run;
        if (UnfilterRowsToRgba(line, j == 0 ? zeros : rowTarget(j - 1), targets, run, width, channels, pixelStep)) {
            j += run;
            continue;
        }
        UnfilterRow(line[0], line + 1, j == 0 ? zeros : line - stride + 1, rowBytes, channels);
        ExpandToRgba(line + 1, rowTarget(j), width, channels, pixelStep);
        ++j;
    }
}

// Unfilters the inflated data of a plain image, or of each Adam7 pass, straight into its place in
// the RGBA image: rows, and pixels within a pass's row, are spread by the pass's steps.
void UnfilterImage(const Header& h, uint8_t* filtered, uint8_t* rgba) {
    const int channels = ChannelsOf(h.colorType);
    const std::vector<uint8_t> zeros(size_t(h.width) * 4 + 1);  // the row above a first row
    const size_t rgbaRow = size_t(h.width) * 4;
    const auto passes = Adam7Passes(h.width, h.height, channels);
    InterlacePass whole;  // a plain image: one pass of every pixel
    whole.width = h.width;
    whole.height = h.height;
    const std::span<const InterlacePass> each =
        h.interlace == 1 ? std::span<const InterlacePass>(passes) : std::span<const InterlacePass>(&whole, 1);
    for (const InterlacePass& pass : each) {
        if (pass.width == 0 || pass.height == 0) continue;
        auto rowTarget = [&](uint64_t j) { return rgba + (pass.y0 + j * pass.dy) * rgbaRow + size_t(pass.x0) * 4; };
        UnfilterRows(filtered + pass.offset, pass.width, channels, pass.height, zeros.data(), rowTarget,
                     size_t(pass.dx) * 4);
    }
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
    if (!InflateIdat(file.idat, filtered.get(), size)) return nullptr;
    UnfilterImage(h, filtered.get(), rgba.get());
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
