#pragma once
// Gzip compression and inflation on zlib.
//
// Bytes travel as std::string (binary-safe). The functions may be called from any thread;
// each thread keeps one inflater, reset for every stream, so no call sees another's state.
// Inflation is bounded: output beyond maxOutput stops it, so a small hostile stream cannot exhaust
// memory.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kDefaultInflateLimit = 64u * 1024u * 1024u;

// True when the bytes begin with the gzip magic number 1F 8B.
bool isGzip(std::string_view bytes);

// A complete gzip member (header, deflate data, trailer) at the given zlib level
// (-1 is zlib's default). Empty input gives the gzip form of no bytes. nullopt only if
// zlib itself fails.
std::optional<std::string> gzipCompress(std::string_view bytes, int level = -1);

enum class CompressionFormat {
    Auto,  // gzip by its magic number, zlib by its header check, otherwise raw deflate
    Gzip,
    Zlib,
    Raw,
};

enum class InflateStatus {
    Ok,
    Truncated,  // the input ended before the stream did; bytes holds what was inflated
    Corrupt,    // not a stream of the format, or its data or check value is wrong
    TooLarge,   // the output would exceed maxOutput
};

struct InflateResult {
    InflateStatus status = InflateStatus::Ok;
    std::string bytes;  // the output so far for Truncated, empty for Corrupt and TooLarge
    bool ok() const { return status == InflateStatus::Ok; }
};

// Inflates one stream. Bytes after the end of the stream are ignored.
InflateResult inflateBytes(std::string_view bytes,
                           CompressionFormat format = CompressionFormat::Auto,
                           std::size_t maxOutput = kDefaultInflateLimit);

// As inflateBytes, into out: its bytes are replaced and its room is kept, so a caller that
// inflates stream after stream into one buffer allocates only when a stream is larger.
InflateStatus inflateInto(std::string_view bytes, CompressionFormat format, std::string& out,
                          std::size_t maxOutput = kDefaultInflateLimit);

// Sees each piece of output as soon as it is inflated (at most 16 KB; the pieces in order are
// the output). Returning false stops the inflation.
using InflateWatcher = std::function<bool(std::string_view piece)>;

// As inflateInto, showing each piece of output to watch as it is made, so a caller can bound
// what the output holds (a count of records, say) while it grows rather than after. A watch
// that returns false ends it with TooLarge, out emptied. Its room grows with the output
// (never sized ahead from what the stream's trailer claims).
InflateStatus inflateInto(std::string_view bytes, CompressionFormat format, std::string& out,
                          std::size_t maxOutput, const InflateWatcher& watch);

// Shorthand: the inflated gzip bytes, nullopt unless the stream is whole and sound.
std::optional<std::string> gzipUncompress(std::string_view bytes,
                                          std::size_t maxOutput = kDefaultInflateLimit);

}  // namespace platform
