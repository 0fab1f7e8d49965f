// The PNG codec on hand-built files: refusals and their messages, the quirks it keeps, the
// encoder's layout and the file functions.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "core/image/Png.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

// The eight bytes every file built here starts with, and which the encoder's output is checked to
// begin with.
const Bytes kSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

void PutU32(Bytes& out, uint32_t v) {
    // Writes big-endian, most significant byte first: 0x01020304 gives 1, 2, 3, 4.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

Bytes Chunk(const std::string& type, const Bytes& data) {
    Bytes out;
    out.reserve(4 + type.size() + data.size() + 4);  // length, type, data, CRC
    PutU32(out, uint32_t(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the start 4 bytes in.
    PutU32(out, uint32_t(crc32(0, out.data() + 4, uInt(4 + data.size()))));
    return out;
}

Bytes Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
    Bytes data;
    PutU32(data, width);
    PutU32(data, height);
    // Compression method and filter method follow depth and colour type and are always 0 here; the
    // last byte is the interlace method, where 1 means Adam7.
    data.insert(data.end(), {depth, colorType, 0, 0, interlace});
    return Chunk("IHDR", data);
}

Bytes Zlib(const Bytes& raw) {
    // compressBound gives a size compress cannot exceed, and the vector is then cut down to the
    // length compress reports.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

// Joins the signature and the given chunks in order and adds no IEND of its own, so a test can
// leave IEND out.
Bytes File(std::initializer_list<Bytes> chunks) {
    Bytes out = kSignature;
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Filter byte 0 then rising sample values, for a width x height image of `channels` samples.
Bytes Scanlines(uint32_t width, uint32_t height, int channels) {
    Bytes out;
    for (uint32_t y = 0; y < height; ++y) {
        out.push_back(0);
        // For a 2 x 2 RGB image, row 0 gives 1 to 6 and row 1 gives 11 to 16. With filter 0 these
        // are the decoded samples themselves.
        for (uint32_t i = 0; i < width * channels; ++i) out.push_back(uint8_t(10 * y + i + 1));
    }
    return out;
}

// An IEND carries no data, so it is 12 bytes: a zero length, the type and the CRC.
const Bytes kIend = Chunk("IEND", {});

// A valid 2 x 2 RGB file.
Bytes ValidFile() { return File({Ihdr(2, 2, 8, 2), Chunk("IDAT", Zlib(Scanlines(2, 2, 3))), kIend}); }

// The decoder reports failures on standard output, so that output is captured and compared with
// the expected message.
std::unique_ptr<RawImage> DecodeQuietly(const Bytes& file, std::string& output) {
    testing::internal::CaptureStdout();
    std::unique_ptr<RawImage> image = Png::DecodeMemory(file, "case");
    output = testing::internal::GetCapturedStdout();
    return image;
}

// Copies all byteSize bytes, so whole images can be compared with one EXPECT_EQ.
Bytes Pixels(const RawImage& image) { return Bytes(image.pixels, image.pixels + image.byteSize); }

// The generic failure line printed after any more specific one; code -2 marks a file that has the
// right signature but cannot be decoded, against -1 for an unrecognised file.
const std::string kCorrupt = "File 'case' is corrupt or not recognizable. Err Code: -2\n";

struct RefusedCase {
    const char* what;
    Bytes file;
    std::string output;
};

TEST(PngDecode, RefusesBrokenAndUnsupportedFilesWithTheirMessages) {
    const Bytes valid = ValidFile();
    const Bytes idat = Chunk("IDAT", Zlib(Scanlines(2, 2, 3)));
    Bytes badSignature = valid;
    // Changing one signature byte makes the file unrecognised rather than corrupt, so it gets the
    // -1 message.
    badSignature[1] = 'Q';
    // Offset 33 lies past the 8 signature bytes and the 25-byte IHDR chunk (4 length, 4 type, 13
    // data, 4 CRC), so it is the first byte of the IDAT length. Setting it to 0xFF pushes the
    // length far past the end of the file.
    Bytes hugeLength = File({Ihdr(2, 2, 8, 2), idat, kIend});
    hugeLength[33] = 0xFF;  // the IDAT length's top byte
    Bytes damagedStream = Zlib(Scanlines(2, 2, 3));
    // Byte 2 is the first byte after the two-byte zlib header, so flipping it damages the deflate
    // data itself.
    damagedStream[2] ^= 0xFF;
    Bytes trailing = Zlib(Scanlines(2, 2, 3));
    // Three bytes after a complete stream, trailer included, are more than the trailer allows.
    trailing.insert(trailing.end(), {1, 2, 3});
    Bytes wideIhdr = Ihdr(2, 2, 8, 2);
    wideIhdr[3] = 14;  // claims 14 data bytes

    // Unsupported depth, colour type or size prints its own line before the generic corrupt line,
    // while structural damage prints only the corrupt line. For one byte short, 2 x 2 RGB needs
    // two rows of 1 + 6 bytes, 14 in all, but gets 13. The largest size passes the side limit, but
    // its IDAT holds far too few bytes.
    const RefusedCase cases[] = {
        {"wrong signature", badSignature, "File 'case' is not a recognized type. Err Code: -1\n"},
        {"shorter than a signature", Bytes(kSignature.begin(), kSignature.begin() + 4),
         "File 'case' is not a recognized type. Err Code: -1\n"},
        {"signature only", kSignature, kCorrupt},
        {"truncated inside IDAT", Bytes(valid.begin(), valid.end() - 20), kCorrupt},
        {"truncated chunk header", File({Ihdr(2, 2, 8, 2), Bytes(idat.begin(), idat.begin() + 5)}), kCorrupt},
        {"chunk length past the end", hugeLength, kCorrupt},
        {"missing IHDR", File({idat, kIend}), kCorrupt},
        {"IHDR not first", File({Chunk("tEXt", {'a', 0, 'b'}), Ihdr(2, 2, 8, 2), idat, kIend}), kCorrupt},
        {"IHDR of the wrong length", File({wideIhdr, idat, kIend}), kCorrupt},
        {"second IHDR", File({Ihdr(2, 2, 8, 2), Ihdr(2, 2, 8, 2), idat, kIend}), kCorrupt},
        {"16-bit", File({Ihdr(2, 2, 16, 2), idat, kIend}),
         "File 'case' has bit depth 16 and colour type 2; only 8-bit greyscale, grey + alpha, RGB and RGBA PNGs "
         "are supported.\n" + kCorrupt},
        {"4-bit grey", File({Ihdr(2, 2, 4, 0), idat, kIend}),
         "File 'case' has bit depth 4 and colour type 0; only 8-bit greyscale, grey + alpha, RGB and RGBA PNGs "
         "are supported.\n" + kCorrupt},
        {"colour type 5", File({Ihdr(2, 2, 8, 5), idat, kIend}),
         "File 'case' has bit depth 8 and colour type 5; only 8-bit greyscale, grey + alpha, RGB and RGBA PNGs "
         "are supported.\n" + kCorrupt},
        {"paletted", File({Ihdr(2, 2, 8, 3), Chunk("PLTE", {0, 0, 0}), idat, kIend}),
         "Paletted PNG not supported yet.\n" + kCorrupt},
        {"wider than 65535", File({Ihdr(70000, 2, 8, 2), idat, kIend}),
         "File 'case' is 70000 x 2 pixels; images above 65535 pixels on a side are not supported.\n" + kCorrupt},
        {"zero width", File({Ihdr(0, 2, 8, 2), idat, kIend}), kCorrupt},
        {"largest size, little data", File({Ihdr(65535, 65535, 8, 6), idat, kIend}), kCorrupt},
        {"no IDAT", File({Ihdr(2, 2, 8, 2), kIend}), kCorrupt},
        {"empty IDAT", File({Ihdr(2, 2, 8, 2), Chunk("IDAT", {}), kIend}), kCorrupt},
        {"damaged zlib stream", File({Ihdr(2, 2, 8, 2), Chunk("IDAT", damagedStream), kIend}), kCorrupt},
        {"bytes after the zlib stream", File({Ihdr(2, 2, 8, 2), Chunk("IDAT", trailing), kIend}), kCorrupt},
        {"one scanline short", File({Ihdr(2, 3, 8, 2), idat, kIend}), kCorrupt},
        {"one byte short", File({Ihdr(2, 2, 8, 2), Chunk("IDAT", Zlib(Bytes(13, 0))), kIend}), kCorrupt},
        // 5 x 5 RGB: 80 bytes plain, 82 with the Adam7 passes' filter bytes.
        {"Adam7 passes short", File({Ihdr(5, 5, 8, 2, 1), Chunk("IDAT", Zlib(Scanlines(5, 5, 3))), kIend}),
         kCorrupt},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string output;
        EXPECT_EQ(DecodeQuietly(c.file, output), nullptr);
        EXPECT_EQ(output, c.output);
    }
}

struct AcceptedCase {
    const char* what;
    Bytes file;
};

TEST(PngDecode, IgnoresWhatDoesNotChangeThePixels) {
    const Bytes stream = Zlib(Scanlines(2, 2, 3));
    // Offset 29 is the first byte of IHDR's CRC: 8 signature bytes, then 4 of length, 4 of type
    // and 13 of data.
    Bytes badCrcs = ValidFile();
    for (size_t at : {size_t(29), badCrcs.size() - 5}) badCrcs[at] ^= 0x55;  // IHDR's CRC and the IDAT's
    // The stream starts with an empty IDAT; then each stream byte gets its own IDAT, followed by
    // an empty one.
    Bytes bytewise = File({Ihdr(2, 2, 8, 2), Chunk("IDAT", {})});
    for (uint8_t b : stream) {
        const Bytes piece = File({Chunk("IDAT", {b}), Chunk("IDAT", {})});
        // File puts a signature in front of each piece, so its first 8 bytes are skipped.
        bytewise.insert(bytewise.end(), piece.begin() + 8, piece.end());
    }
    bytewise.insert(bytewise.end(), kIend.begin(), kIend.end());
    Bytes afterIend = ValidFile();
    afterIend.insert(afterIend.end(), {'j', 'u', 'n', 'k'});
    const Bytes idat = Chunk("IDAT", stream);

    // tRNS could mark a colour as transparent, but alpha stays 255 and fileHasAlpha stays 0. A
    // PLTE in an RGB file is only a suggestion and is passed over.
    const AcceptedCase cases[] = {
        {"wrong CRCs", badCrcs},
        {"IDAT one byte per chunk, empty ones between", bytewise},
        {"ancillary chunks, tRNS not applied",
         File({Ihdr(2, 2, 8, 2), Chunk("gAMA", {0, 0, 0xB1, 0x8F}), Chunk("tRNS", {0, 1, 0, 2, 0, 3}),
               Chunk("tEXt", {'k', 0, 'v'}), idat, kIend})},
        {"suggested palette in an RGB file", File({Ihdr(2, 2, 8, 2), Chunk("PLTE", {1, 2, 3}), idat, kIend})},
        {"no IEND", File({Ihdr(2, 2, 8, 2), idat})},
        {"bytes after IEND", afterIend},
    };
    // The Scanlines values, with alpha 255 added after each RGB pixel.
    const Bytes expected = {1, 2, 3, 255, 4, 5, 6, 255, 11, 12, 13, 255, 14, 15, 16, 255};
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string output;
        const std::unique_ptr<RawImage> image = DecodeQuietly(c.file, output);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Pixels(*image), expected);
        EXPECT_EQ(image->fileHasAlpha, 0);
        // None of these files may print anything.
        EXPECT_EQ(output, "");
    }
}

// A zlib stream of `raw` flushed to a byte boundary and left open: every byte of `raw` comes out,
// but the stream has no final block, no end and no trailer.
Bytes ZlibCutAfterTheData(const Bytes& raw) {
    z_stream zs{};
    deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    Bytes out(deflateBound(&zs, uLong(raw.size())) + 16);
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = uInt(raw.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // Z_FULL_FLUSH pushes out all input and aligns the output to a byte boundary. With no Z_FINISH
    // there is no final block, no end of stream and no Adler-32.
    deflate(&zs, Z_FULL_FLUSH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A zlib header (method 8) with the given window and flags, its check bits made right.
Bytes WithHeader(Bytes stream, uint8_t cmf, uint8_t flags) {
    // The low four bits of cmf are the method and the high four the window size. The bytes after
    // the header stay as they were.
    stream[0] = cmf;
    // The check needs cmf * 256 + flags to be a multiple of 31. For cmf 0x78 and flags 0, 30720 %
    // 31 is 30, so 1 is added. For flags 0x20 the sum 30752 is already a multiple, so nothing is
    // added.
    stream[1] = uint8_t(flags + (31 - (cmf * 256 + flags) % 31) % 31);
    return stream;
}

struct StreamCase {
    const char* what;
    Bytes stream;
    bool taken;
};

// What lies around the deflate data decides as zlib's streaming inflater would: the trailer is
// not checked, a stream that gave every byte is taken however it ends, more than the trailer
// after the end is refused.
TEST(PngDecode, JudgesTheZlibStreamAroundTheDeflateDataAsZlibWould) {
    const Bytes raw = Scanlines(2, 2, 3);
    const Bytes stream = Zlib(raw);
    Bytes wrongAdler = stream;
    // Flipping bits in the last byte breaks only the Adler-32, which the decoder does not check.
    wrongAdler.back() ^= 0x5A;
    Bytes longer = raw;
    // 100 extra bytes of 7: the decoder uses the 14 it needs and must ignore the rest.
    longer.insert(longer.end(), 100, 7);  // more bytes than the image has pixels for
    Bytes pastTrailer = stream;
    pastTrailer.push_back(0);
    Bytes badCheckBits = stream;
    // Flipping the low bit of the second header byte means cmf * 256 + flags is no longer a
    // multiple of 31.
    badCheckBits[1] ^= 1;

    // cmf 0x08 asks for the smallest window, 256 bytes; 0x88 asks for 64 KiB, beyond the deflate
    // limit; 0x77 names method 7. Cut to six bytes, the stream stops before all 14 scanline bytes
    // come out.
    const StreamCase cases[] = {
        {"wrong Adler-32", wrongAdler, true},
        {"Adler-32 cut in half", Bytes(stream.begin(), stream.end() - 2), true},
        {"no Adler-32", Bytes(stream.begin(), stream.end() - 4), true},
        {"cut after every byte came out", ZlibCutAfterTheData(raw), true},
        {"more data than the image needs", Zlib(longer), true},
        {"smallest window", WithHeader(stream, 0x08, 0), true},
        {"a byte past the trailer", pastTrailer, false},
        {"check bits wrong", badCheckBits, false},
        {"window above 32 KiB", WithHeader(stream, 0x88, 0), false},
        {"preset dictionary", WithHeader(stream, 0x78, 0x20), false},
        {"method other than deflate", WithHeader(stream, 0x77, 0), false},
        {"header alone", Bytes(stream.begin(), stream.begin() + 2), false},
        {"cut before the last byte", Bytes(stream.begin(), stream.begin() + 6), false},
    };
    const Bytes expected = {1, 2, 3, 255, 4, 5, 6, 255, 11, 12, 13, 255, 14, 15, 16, 255};
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string output;
        const std::unique_ptr<RawImage> image =
            DecodeQuietly(File({Ihdr(2, 2, 8, 2), Chunk("IDAT", c.stream), kIend}), output);
        if (c.taken) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(Pixels(*image), expected);
            EXPECT_EQ(output, "");
        } else {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(output, kCorrupt);
        }
    }
}

TEST(PngDecode, UnknownFilterTypeLeavesItsRowAndKeepsTheRowsAfterInPlace) {
    // Grey 3 x 2: row 0 has filter 7, row 1 is Up.
    const Bytes raw = {7, 10, 20, 30, 2, 1, 1, 1};
    const Bytes file = File({Ihdr(3, 2, 8, 0), Chunk("IDAT", Zlib(raw)), kIend});
    std::string output;
    const std::unique_ptr<RawImage> image = DecodeQuietly(file, output);
    ASSERT_NE(image, nullptr);
    // Filter 7 leaves row 0 as stored: 10, 20, 30. Row 1's Up filter adds those to 1, 1, 1, giving
    // 11, 21, 31. Each grey value lands in red, with green and blue 0.
    EXPECT_EQ(Pixels(*image), (Bytes{10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255,  //
                                     11, 0, 0, 255, 21, 0, 0, 255, 31, 0, 0, 255}));
}

TEST(PngDecode, ReadsFromAStreamAtAnOffset) {
    const Bytes png = ValidFile();
    // The PNG starts 13 bytes into the string; that offset is passed to Decode, together with the
    // PNG's own length as the count.
    std::string packed = "leading bytes";
    const uint64_t offset = packed.size();
    packed.append(png.begin(), png.end());
    packed += "trailing bytes";
    std::istringstream stream(packed);
    const std::unique_ptr<RawImage> image = Png::Decode(stream, int32_t(png.size()), offset, "packed");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->pixels[0], 1);

    // A count past the stream's end reads what is there (trailing bytes follow IEND).
    EXPECT_NE(Png::Decode(stream, std::numeric_limits<int32_t>::max(), offset, "packed"), nullptr);
    testing::internal::CaptureStdout();
    // An offset 5 bytes past the stream's end reads nothing, so the signature check fails with
    // code -1.
    EXPECT_EQ(Png::Decode(stream, int32_t(png.size()), packed.size() + 5, "packed"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File 'packed' is not a recognized type. Err Code: -1\n");
}

std::unique_ptr<RawImage> MakeRgba(int32_t width, int32_t height) {
    auto image = std::make_unique<RawImage>(width, height, true);
    // i * 7 + i / 5 makes neighbouring bytes differ, so swapped channels or rows would show up as
    // a mismatch.
    for (uint64_t i = 0; i < image->byteSize; ++i) image->pixels[i] = uint8_t(i * 7 + i / 5);
    return image;
}

TEST(PngEncode, WritesOneByOneRgbaAsSignatureHeaderIdatAndIend) {
    RawImage image(1, 1, true);
    std::copy_n(Bytes{9, 8, 7, 6}.begin(), 4, image.pixels);
    const Bytes file = Png::Encode(image, true);
    const Bytes header = Ihdr(1, 1, 8, 6);
    // The file must be longer than the signature, IHDR, the 12 bytes framing an IDAT and the
    // 12-byte IEND.
    ASSERT_GT(file.size(), 8 + header.size() + 12 + 12);
    EXPECT_TRUE(std::equal(kSignature.begin(), kSignature.end(), file.begin()));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin() + 8));
    // Bytes 33 to 36 are the length of the first chunk after IHDR, read big-endian. The size check
    // then leaves room for exactly one IDAT between IHDR and the IEND.
    const size_t idatLength = size_t(file[33]) << 24 | file[34] << 16 | file[35] << 8 | file[36];
    EXPECT_EQ(std::string(file.begin() + 37, file.begin() + 41), "IDAT");
    EXPECT_EQ(8 + header.size() + 12 + idatLength + kIend.size(), file.size());
    EXPECT_TRUE(std::equal(kIend.begin(), kIend.end(), file.end() - 12));
}

TEST(PngEncode, CutsTheStreamIntoIdatChunksOf65535Bytes) {
    RawImage image(300, 300, true);  // noise: the stream comes out larger than the pixels
    uint32_t state = 1;
    // Each step multiplies and adds, and the top byte of the state becomes the pixel, so the data
    // barely compresses.
    for (uint64_t i = 0; i < image.byteSize; ++i) image.pixels[i] = uint8_t((state = state * 1664525 + 1013904223) >> 24);
    const Bytes file = Png::Encode(image, true);
    std::vector<size_t> lengths;
    // Walks the chunks from offset 33, just past IHDR. Each chunk takes 12 bytes of length, type
    // and CRC plus its data, and only IDAT lengths are kept.
    for (size_t at = 33; at + 12 <= file.size(); ) {
        const size_t length = size_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        if (std::string(file.begin() + at + 4, file.begin() + at + 8) == "IDAT") lengths.push_back(length);
        at += 12 + length;
    }
    // 300 x 300 x 4 is 360,000 bytes, more than five full chunks of 65535, even before compression
    // adds to it.
    ASSERT_GE(lengths.size(), 5u);
    // Every IDAT except the last must be full.
    for (size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 0xFFFFu);
    EXPECT_LE(lengths.back(), 0xFFFFu);
    const std::unique_ptr<RawImage> back = Png::DecodeMemory(file, "noise");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Pixels(*back), Pixels(image));
}

TEST(PngEncode, RoundTripsWithAndWithoutAlpha) {
    const auto owned = MakeRgba(13, 6);
    const RawImage& image = *owned;
    const std::unique_ptr<RawImage> rgba = Png::DecodeMemory(Png::Encode(image, true), "rgba");
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(Pixels(*rgba), Pixels(image));
    // An RGBA file sets fileHasAlpha.
    EXPECT_EQ(rgba->fileHasAlpha, 1);

    const std::unique_ptr<RawImage> rgb = Png::DecodeMemory(Png::Encode(image, false), "rgb");
    ASSERT_NE(rgb, nullptr);
    Bytes opaque = Pixels(image);
    // The file was written as RGB, so decoding gives alpha 255 whatever the source held.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    EXPECT_EQ(Pixels(*rgb), opaque);
    EXPECT_EQ(rgb->fileHasAlpha, 0);

    // A 3-byte-per-pixel source is read with its own stride, never 4.
    RawImage three(2, 1, false);
    std::copy_n(Bytes{1, 2, 3, 4, 5, 6}.begin(), 6, three.pixels);
    const std::unique_ptr<RawImage> fromThree = Png::DecodeMemory(Png::Encode(three, true), "three");
    ASSERT_NE(fromThree, nullptr);
    // Writing with alpha from a three-byte source yields alpha 255 on decode.
    EXPECT_EQ(Pixels(*fromThree), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

class PngFiles : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder, named by process id and test name, so tests and parallel
        // runs never share files; TearDown removes the folder with its contents.
        dir_ = std::filesystem::temp_directory_path() /
               ("orv_png_" + std::to_string(::getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(PngFiles, WriteThenLoadGivesThePixelsBack) {
    const auto image = MakeRgba(5, 4);
    const auto path = dir_ / "out.png";
    ASSERT_TRUE(Png::WriteFile(*image, path, true));
    const std::unique_ptr<RawImage> back = Png::LoadFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Pixels(*back), Pixels(*image));
}

TEST_F(PngFiles, ReportFilesThatCannotBeOpenedOrDecoded) {
    const auto missing = dir_ / "missing.png";
    testing::internal::CaptureStdout();
    EXPECT_EQ(Png::LoadFile(missing), nullptr);
    // A file that cannot be opened is reported by its path.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open '" + missing.string() + "'\n");

    const auto broken = dir_ / "broken.png";
    // A valid signature followed by text that is not a chunk.
    std::ofstream(broken, std::ios::binary) << "\x89PNG\r\n\x1a\nnot chunks";
    testing::internal::CaptureStdout();
    EXPECT_EQ(Png::LoadFile(broken), nullptr);
    // In the corrupt message, LoadFile names the image by this fixed label rather than by its
    // path.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "File ''Generic Image'' is corrupt or not recognizable. Err Code: -2\n");

    const auto unwritable = dir_ / "no such folder" / "out.png";
    testing::internal::CaptureStdout();
    // The parent folder does not exist, so opening the file for writing fails.
    EXPECT_FALSE(Png::WriteFile(*MakeRgba(1, 1), unwritable, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "'" + unwritable.string() + "' could not be opened for writing.\n");
}

TEST_F(PngFiles, FailedEncodeLeavesTheFileAlone) {
    const auto path = dir_ / "keep.png";
    std::ofstream(path) << "keep";
    testing::internal::CaptureStdout();
    // A zero-size image encodes to an empty vector, and Encode prints the same failure line as
    // WriteFile.
    EXPECT_TRUE(Png::Encode(RawImage(0, 0, true), true).empty());
    // A 0 x 3 image also fails to encode, and the file already there keeps its content.
    EXPECT_FALSE(Png::WriteFile(RawImage(0, 3, true), path, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not encode PNG.\nCould not encode PNG.\n");
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST(PngHelpers, FlipVerticalKeepsTheMiddleRowOfAnOddHeight) {
    RawImage image(1, 3, true);
    std::copy_n(Bytes{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}.begin(), 12, image.pixels);
    Png::FlipVertical(image);
    // Rows 0 and 2 swap places; with height 3 the middle row maps onto itself.
    EXPECT_EQ(Pixels(image), (Bytes{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
}

TEST(PngHelpers, InflateReturnsTheStreamOrWhatACutStreamHolds) {
    Bytes raw(100000);
    // Adding i / 1000 to the repeating i % 251 shifts the pattern every thousand bytes.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i % 251 + i / 1000);
    Bytes stream = Zlib(raw);
    const Png::ByteBuffer whole = Png::Inflate(stream.data(), stream.size());
    ASSERT_EQ(whole.length, int64_t(raw.size()));
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), whole.bytes.get()));

    // Far more output than input: the buffer grows until it fits.
    const Bytes zeros(1 << 20, 0);
    const Bytes packed = Zlib(zeros);
    const Png::ByteBuffer big = Png::Inflate(packed.data(), packed.size());
    ASSERT_EQ(big.length, int64_t(zeros.size()));
    EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), big.bytes.get()));

    // Half a stream still yields a prefix of the data: a length of at least 0 and below 100000,
    // with every returned byte matching raw.
    const Png::ByteBuffer damaged = Png::Inflate(stream.data(), stream.size() / 2);  // cut short
    ASSERT_GE(damaged.length, 0);
    EXPECT_LT(damaged.length, int64_t(raw.size()));
    EXPECT_TRUE(std::equal(damaged.bytes.get(), damaged.bytes.get() + damaged.length, raw.begin()));
}

TEST(PngHelpers, ColorConversionScalesBy255AndClampsOnTheWayBack) {
    const Bytes bytes = {255, 0, 128, 255};
    Color color;
    // Each byte is divided by 255, so 255 gives 1, 0 gives 0 and 128 gives about 0.50196.
    EXPECT_EQ(Png::BytesToColors(bytes.data(), &color, 1, 1), 1);
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_FLOAT_EQ(color.g, 0.0f);
    EXPECT_NEAR(color.b, 0.50196f, 1e-5);

    const Color colors[2] = {{1.0f, 0.5f, 0.999f, -0.2f}, {1.7f, std::nanf(""), 0.0f, 1e30f}};
    Bytes back(8);
    EXPECT_EQ(Png::ColorsToBytes(colors, back.data(), 2, 1), 2);
    // Values are scaled by 255 and truncated, so 0.5 gives 127 and 0.999 gives 254. -0.2 and NaN
    // clamp to 0, and 1.7 and 1e30 clamp to 255.
    EXPECT_EQ(back, (Bytes{255, 127, 254, 0, 255, 0, 0, 255}));
}

}  // namespace
}  // namespace orv
