#include "platform/foundation/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace platform {
namespace {

constexpr std::size_t kChunk = 16 * 1024;

bool isZlibHeader(std::string_view b) {
    if (b.size() < 2) return false;
    auto cmf = static_cast<unsigned char>(b[0]);
    auto flg = static_cast<unsigned char>(b[1]);
    return (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

int windowBitsFor(CompressionFormat format, std::string_view bytes) {
    switch (format) {
        case CompressionFormat::Gzip:
            return 15 + 16;
        case CompressionFormat::Zlib:
            return 15;
        case CompressionFormat::Raw:
            return -15;
        case CompressionFormat::Auto:
            break;
    }
    if (isGzip(bytes)) return 15 + 16;
    if (isZlibHeader(bytes)) return 15;
    return -15;
}

// One inflater per thread, reset between streams: its state and 32 KB window are set up
// once instead of for every reply.
class ThreadInflater {
  public:
    ~ThreadInflater() {
        if (ready_) inflateEnd(&stream_);
    }
    // The stream, reset for the window; null when zlib cannot set one up.
    z_stream* begin(int windowBits) {
        if (ready_ && inflateReset2(&stream_, windowBits) == Z_OK) return &stream_;
        if (ready_) inflateEnd(&stream_);
        stream_ = z_stream{};
        ready_ = inflateInit2(&stream_, windowBits) == Z_OK;
        return ready_ ? &stream_ : nullptr;
    }

  private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace

bool isGzip(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

std::optional<std::string> gzipCompress(std::string_view bytes, int level) {
    if (bytes.size() > UINT_MAX) return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // deflateBound guarantees one call with Z_FINISH completes.
    int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

namespace {

// Both forms of inflateInto; watch may be null.
InflateStatus inflateWatched(std::string_view bytes, CompressionFormat format, std::string& out,
                             std::size_t maxOutput, const InflateWatcher* watch) {
    out.clear();
    if (bytes.size() > UINT_MAX) return InflateStatus::TooLarge;
    const int windowBits = windowBitsFor(format, bytes);
    thread_local ThreadInflater inflater;
    z_stream* const zs = inflater.begin(windowBits);
    if (zs == nullptr) return InflateStatus::Corrupt;
    z_stream& stream = *zs;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());

    // Inflated straight into the result, sized at once where the gzip trailer says how long
    // the output is: no chunk copied over and no growing for a reply of ordinary size.
    const std::size_t cap = maxOutput == SIZE_MAX ? SIZE_MAX : maxOutput + 1;
    std::size_t expected = kChunk;
    if (windowBits == 15 + 16 && bytes.size() >= 18 && watch == nullptr) {
        const auto* trailer =
            reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 4);
        const std::size_t stated = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) |
                                   (static_cast<std::size_t>(trailer[3]) << 24);
        // A stated size is a hint only: a hostile one gets no more than the input could
        // plausibly hold.
        expected = std::clamp<std::size_t>(stated, 1, bytes.size() * 16 + kChunk);
    }
    out.resize(std::min(cap, expected));
    std::size_t produced = 0;
    InflateStatus status = InflateStatus::Truncated;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= cap) {
                status = InflateStatus::TooLarge;
                break;
            }
            out.resize(std::min(cap, std::max(out.size() * 2, kChunk)));
        }
        // A watcher sees the output piece by piece.
        const std::size_t room =
            std::min<std::size_t>(out.size() - produced, watch ? kChunk : UINT_MAX);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(room);
        int rc = inflate(&stream, Z_NO_FLUSH);
        const std::size_t made = room - stream.avail_out;
        produced += made;
        if (produced > maxOutput ||
            (watch && made > 0 &&
             !(*watch)(std::string_view(out.data() + produced - made, made)))) {
            status = InflateStatus::TooLarge;
            break;
        }
        if (rc == Z_STREAM_END) {
            status = InflateStatus::Ok;
            break;
        }
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
            status = InflateStatus::Corrupt;
            break;
        }
        // Z_BUF_ERROR or no progress with input used up: the stream was cut short.
        if (rc == Z_BUF_ERROR || (stream.avail_in == 0 && made < room)) {
            status = InflateStatus::Truncated;
            break;
        }
    }
    out.resize(status == InflateStatus::Ok || status == InflateStatus::Truncated ? produced : 0);
    return status;
}

}  // namespace

InflateStatus inflateInto(std::string_view bytes, CompressionFormat format, std::string& out,
                          std::size_t maxOutput) {
    return inflateWatched(bytes, format, out, maxOutput, nullptr);
}

InflateStatus inflateInto(std::string_view bytes, CompressionFormat format, std::string& out,
                          std::size_t maxOutput, const InflateWatcher& watch) {
    return inflateWatched(bytes, format, out, maxOutput, watch ? &watch : nullptr);
}

InflateResult inflateBytes(std::string_view bytes, CompressionFormat format,
                           std::size_t maxOutput) {
    InflateResult result;
    result.status = inflateInto(bytes, format, result.bytes, maxOutput);
    return result;
}

std::optional<std::string> gzipUncompress(std::string_view bytes, std::size_t maxOutput) {
    auto result = inflateBytes(bytes, CompressionFormat::Gzip, maxOutput);
    if (!result.ok()) return std::nullopt;
    return std::move(result.bytes);
}

}  // namespace platform
