// The zlib streams of the PNG codec: IDAT inflation, whole-stream inflation and deflation.
// libdeflate does the work: it inflates and deflates whole buffers several times faster than
// zlib. It cannot say how far a broken stream was good, though, and that decides what the codec
// accepts (a stream cut after its last needed byte is taken) and what Inflate returns for a cut
// stream; so whatever libdeflate refuses is run again through zlib's streaming inflater, which
// decides. Well-formed files never take that path.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/image/Png.h"
#include "core/image/PngFormat.h"

namespace orv::Png {
namespace {

using Pieces = std::span<const std::span<const uint8_t>>;

// zlib counts in 32-bit uInt; larger inputs are fed in slices of this size.
constexpr size_t kMaxFeed = size_t(1) << 30;
// What may follow the end of the deflate data: the zlib stream's Adler-32 trailer (whole or cut).
constexpr size_t kTrailerBytes = 4;
// Output blocks of a stream whose size is not known beforehand.
constexpr size_t kBlockBytes = 32000;

// Where an inflate step writes: `Window` offers output space, `Commit` is told how much of it the
// step filled.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void Window(Bytef*& out, uInt& avail) = 0;
    virtual void Commit(size_t written) = 0;
};

// A caller's buffer of fixed capacity; output past it is inflated into scratch and dropped.
class FixedSink final : public OutputSink {
public:
    FixedSink(uint8_t* out, uint64_t capacity) : out_(out), capacity_(capacity) {}
    void Window(Bytef*& out, uInt& avail) override {
        const uint64_t room = capacity_ - produced_;
        inScratch_ = room == 0;
        out = inScratch_ ? scratch_ : out_ + produced_;
        avail = uInt(inScratch_ ? sizeof(scratch_) : std::min<uint64_t>(room, kMaxFeed));
    }
    void Commit(size_t written) override {
        if (!inScratch_) produced_ += written;
    }
    uint64_t Produced() const { return produced_; }

private:
    uint8_t* out_;
    uint64_t capacity_;
    uint64_t produced_ = 0;
    bool inScratch_ = false;
    Bytef scratch_[kBlockBytes];
};

// A buffer that grows by doubling, for streams of unknown size.
class GrowingSink final : public OutputSink {
public:
    void Window(Bytef*& out, uInt& avail) override {
        if (capacity_ - size_ < kBlockBytes) Grow(std::max<uint64_t>(capacity_ * 2, size_ + kBlockBytes));
        out = bytes_.get() + size_;
        avail = uInt(std::min<uint64_t>(capacity_ - size_, kMaxFeed));
    }
    void Commit(size_t written) override { size_ += written; }
    ByteBuffer Take() { return ByteBuffer{std::move(bytes_), int64_t(size_)}; }

private:
    void Grow(uint64_t capacity) {
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[capacity]);
        if (size_ != 0) std::memcpy(bigger.get(), bytes_.get(), size_);
        bytes_ = std::move(bigger);
        capacity_ = capacity;
    }
    std::unique_ptr<uint8_t[]> bytes_;
    uint64_t size_ = 0;
    uint64_t capacity_ = 0;
};

// Reads the pieces in order as one input, skipping empty ones.
class PieceReader {
public:
    explicit PieceReader(Pieces pieces) : pieces_(pieces) {}
    // Hands zlib the next slice of input; false when every piece is used up.
    bool Feed(z_stream& zs) {
        while (piece_ < pieces_.size() && used_ == pieces_[piece_].size()) {
            ++piece_;
            used_ = 0;
        }
        if (piece_ == pieces_.size()) return false;
        const size_t take = std::min(pieces_[piece_].size() - used_, kMaxFeed);
        zs.next_in = const_cast<Bytef*>(pieces_[piece_].data() + used_);
        zs.avail_in = uInt(take);
        used_ += take;
        return true;
    }
    // Whether input remains beyond what zlib still holds unread (`unread` bytes).
    bool AnyLeft(uInt unread) const {
        if (unread != 0) return true;
        if (piece_ < pieces_.size() && used_ < pieces_[piece_].size()) return true;
        for (size_t i = piece_ + 1; i < pieces_.size(); ++i)
            if (!pieces_[i].empty()) return true;
        return false;
    }

private:
    Pieces pieces_;
    size_t piece_ = 0;
    size_t used_ = 0;
};

// How a zlib inflation ended.
enum class InflateEnd {
    StreamEnd,       // the zlib stream ended exactly at the end of the input
    InputExhausted,  // the input ran out before the stream's end
    Damaged,         // a broken stream, bytes after its end, or zlib could not start
};

// zlib's streaming inflater over the pieces: exact about how far a broken stream was good.
InflateEnd RunInflate(Pieces pieces, OutputSink& sink) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        Say("Fucked up");
        return InflateEnd::Damaged;
    }
    inflateValidate(&zs, 0);  // the Adler-32 check is skipped, as chunk CRCs are
    PieceReader input(pieces);
    InflateEnd end = InflateEnd::InputExhausted;
    while (zs.avail_in != 0 || input.Feed(zs)) {
        sink.Window(zs.next_out, zs.avail_out);
        const uInt room = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        sink.Commit(room - zs.avail_out);
        if (rc == Z_STREAM_END) {
            // Bytes after the end of the stream mean the data is not what it claims to be.
            end = input.AnyLeft(zs.avail_in) ? InflateEnd::Damaged : InflateEnd::StreamEnd;
            break;
        }
        if (rc != Z_OK) {
            end = InflateEnd::Damaged;
            break;
        }
    }
    inflateEnd(&zs);
    return end;
}

// --- libdeflate: whole buffers -----------------------------------------------------------------

// libdeflate's compressor level: 7 is the lowest whose files come out no larger than zlib's
// default level (6) on room screens, in about half its time; its level 6 falls 3-4 % short on
// size.
constexpr int kDeflateLevel = 7;

// One decompressor and one compressor per thread, made on first use and kept: decoding runs on
// the worker threads, and a compressor's tables (about a megabyte) cost more to set up afresh
// than a screen-sized image takes to compress.
libdeflate_decompressor* Decompressor() {
    struct Owner {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        ~Owner() { libdeflate_free_decompressor(decompressor); }
    };
    thread_local Owner owner;
    return owner.decompressor;
}

libdeflate_compressor* Compressor() {
    struct Owner {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
        ~Owner() { libdeflate_free_compressor(compressor); }
    };
    thread_local Owner owner;
    return owner.compressor;
}

// The 2-byte zlib header as zlib's inflate checks it: deflate, a window of at most 32 KiB, the
// check bits right, and no preset dictionary.
bool IsZlibHeader(std::span<const uint8_t> stream) {
    if (stream.size() < 2) return false;
    const unsigned cmf = stream[0];
    const unsigned flg = stream[1];
    return (cmf << 8 | flg) % 31 == 0 && (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 && (flg & 0x20) == 0;
}

// Inflates the deflate data after the zlib header into `capacity` bytes of `out`; `used` gets
// the input bytes the data took (up to its last byte) and `produced` the output bytes.
libdeflate_result InflateRaw(std::span<const uint8_t> stream, uint8_t* out, size_t capacity, size_t& used,
                             size_t& produced) {
    libdeflate_decompressor* decompressor = Decompressor();
    if (decompressor == nullptr) return LIBDEFLATE_BAD_DATA;  // out of memory: zlib gets its turn
    return libdeflate_deflate_decompress_ex(decompressor, stream.data() + 2, stream.size() - 2, out, capacity, &used,
                                            &produced);
}

enum class Verdict { Taken, Refused, AskZlib };

// The IDAT stream through libdeflate, mapped onto what the streaming inflater would decide:
// a bad header, too little output or more than the trailer after the data are refused. More
// output than `size` (which zlib drops) and a broken or cut stream (which zlib may still take,
// if every byte came out before the break) are left to zlib.
Verdict InflateIdatFast(std::span<const uint8_t> stream, uint8_t* out, uint64_t size) {
    if (!IsZlibHeader(stream)) return Verdict::Refused;
    size_t used = 0;
    size_t produced = 0;
    if (InflateRaw(stream, out, size, used, produced) != LIBDEFLATE_SUCCESS) return Verdict::AskZlib;
    const bool excess = stream.size() - 2 - used > kTrailerBytes;
    return produced == size && !excess ? Verdict::Taken : Verdict::Refused;
}

// A stream of unknown output size, into a buffer that doubles until the stream fits, never past
// the most its input can expand to. False when libdeflate cannot inflate it whole.
bool InflateUnknownSize(std::span<const uint8_t> stream, ByteBuffer& result) {
    if (!IsZlibHeader(stream)) return false;
    const uint64_t limit = stream.size() * kMaxInflateRatio + kInflateSlack;
    for (uint64_t capacity = std::min<uint64_t>(limit, stream.size() * 4 + kBlockBytes);;
         capacity = std::min(limit, capacity * 2)) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
        size_t used = 0;
        size_t produced = 0;
        const libdeflate_result rc = InflateRaw(stream, out.get(), capacity, used, produced);
        if (rc == LIBDEFLATE_SUCCESS) {
            result = ByteBuffer{std::move(out), int64_t(produced)};
            return true;
        }
        if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || capacity == limit) return false;
    }
}

// The pieces as one span: the piece itself when only one holds data, else a joined copy.
std::span<const uint8_t> JoinPieces(Pieces pieces, std::vector<uint8_t>& joined) {
    size_t total = 0;
    const std::span<const uint8_t>* only = nullptr;
    for (const auto& piece : pieces) {
        if (piece.empty()) continue;
        only = total == 0 ? &piece : nullptr;
        total += piece.size();
    }
    if (total == 0) return {};
    if (only != nullptr) return *only;
    joined.reserve(total);
    for (const auto& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

}  // namespace

bool InflateIdat(Pieces pieces, uint8_t* out, uint64_t size) {
    std::vector<uint8_t> joined;
    switch (InflateIdatFast(JoinPieces(pieces, joined), out, size)) {
    case Verdict::Taken: return true;
    case Verdict::Refused: return false;
    case Verdict::AskZlib: break;
    }
    auto sink = std::make_unique<FixedSink>(out, size);  // holds a 32 KB scratch
    const InflateEnd end = RunInflate(pieces, *sink);
    return end != InflateEnd::Damaged && sink->Produced() == size;
}

ByteBuffer Inflate(const uint8_t* bytes, size_t size) {
    const std::span<const uint8_t> whole(bytes, size);
    ByteBuffer result;
    if (InflateUnknownSize(whole, result)) return result;
    GrowingSink sink;
    RunInflate(Pieces(&whole, 1), sink);
    return sink.Take();
}

std::vector<uint8_t> Deflate(uint32_t rows, size_t rowBytes, const std::function<void(uint32_t, uint8_t*)>& makeRow) {
    libdeflate_compressor* compressor = Compressor();
    if (compressor == nullptr) {
        Say("Fucked up");
        return {};
    }
    // The scanlines are gathered in a buffer kept per thread: fresh pages of an image's size cost
    // more to fault in than the compression of a screen takes. It holds the largest image the
    // thread has encoded.
    thread_local std::vector<uint8_t> scanlines;
    const size_t size = size_t(rows) * rowBytes;
    if (scanlines.size() < size) scanlines.resize(size);
    for (uint32_t r = 0; r < rows; ++r) makeRow(r, scanlines.data() + size_t(r) * rowBytes);
    const size_t bound = libdeflate_zlib_compress_bound(compressor, size);
    std::unique_ptr<uint8_t[]> out(new uint8_t[bound]);
    const size_t written = libdeflate_zlib_compress(compressor, scanlines.data(), size, out.get(), bound);
    return std::vector<uint8_t>(out.get(), out.get() + written);  // empty when it did not fit, which the bound rules out
}

uint32_t Crc32(const uint8_t* bytes, size_t length) { return libdeflate_crc32(0, bytes, length); }

}  // namespace orv::Png
