// The zlib streams of the PNG codec: IDAT inflation, whole-stream inflation and deflation.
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
// Output space offered per inflate step: big enough to keep zlib's fast path busy, small enough
// that the rows it produces are still in cache when the caller unfilters them.
constexpr size_t kStepBytes = 64 * 1024;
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
    FixedSink(uint8_t* out, uint64_t capacity, const std::function<void(uint64_t)>& onProgress)
        : out_(out), capacity_(capacity), onProgress_(onProgress) {}
    void Window(Bytef*& out, uInt& avail) override {
        const uint64_t room = capacity_ - produced_;
        inScratch_ = room == 0;
        out = inScratch_ ? scratch_ : out_ + produced_;
        avail = uInt(inScratch_ ? sizeof(scratch_) : std::min<uint64_t>(room, kStepBytes));
    }
    void Commit(size_t written) override {
        if (inScratch_ || written == 0) return;
        produced_ += written;
        if (onProgress_) onProgress_(produced_);
    }
    uint64_t Produced() const { return produced_; }

private:
    uint8_t* out_;
    uint64_t capacity_;
    const std::function<void(uint64_t)>& onProgress_;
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

}  // namespace

InflateEnd InflateIdat(Pieces pieces, uint8_t* out, uint64_t capacity, uint64_t& produced,
                       const std::function<void(uint64_t)>& onProgress) {
    auto sink = std::make_unique<FixedSink>(out, capacity, onProgress);  // holds a 32 KB scratch
    const InflateEnd end = RunInflate(pieces, *sink);
    produced = sink->Produced();
    return end;
}

ByteBuffer Inflate(const uint8_t* bytes, size_t size) {
    const std::span<const uint8_t> whole(bytes, size);
    GrowingSink sink;
    RunInflate(Pieces(&whole, 1), sink);
    return sink.Take();
}

std::vector<uint8_t> Deflate(uint32_t rows, size_t rowBytes, const std::function<void(uint32_t, uint8_t*)>& makeRow) {
    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) {
        Say("Fucked up");
        return {};
    }
    std::vector<uint8_t> out(deflateBound(&zs, uLong(rows) * rowBytes));
    std::vector<uint8_t> row(rowBytes);
    int rc = Z_OK;
    for (uint32_t r = 0; r < rows && rc == Z_OK; ++r) {
        makeRow(r, row.data());
        zs.next_in = row.data();
        zs.avail_in = uInt(rowBytes);
        const int flush = r + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            if (zs.total_out == out.size()) out.resize(out.size() * 2);
            zs.next_out = out.data() + zs.total_out;
            zs.avail_out = uInt(std::min<size_t>(out.size() - zs.total_out, kMaxFeed));
            rc = deflate(&zs, flush);
        } while (rc == Z_OK && (zs.avail_in != 0 || flush == Z_FINISH));
    }
    const bool finished = rc == Z_STREAM_END;
    out.resize(finished ? zs.total_out : 0);
    deflateEnd(&zs);
    return out;
}

}  // namespace orv::Png
