// Inflation of outside bytes (gzip replies of both protocols, the analytics upload): the
// platform inflater in each format and the protocols' gzip reader.
//
// The first byte picks the format (Auto, Gzip, Zlib, Raw); the rest is the stream.

#include <cstdint>

#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Gzip.h"

using platform::InflateStatus;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = qvfuzz::splitInput(data, size, 4);
    auto format = static_cast<platform::CompressionFormat>(input.mode);
    std::string_view stream = input.payload;

    auto whole = platform::inflateBytes(stream, format);
    if (whole.status == InflateStatus::Corrupt || whole.status == InflateStatus::TooLarge)
        QV_FUZZ_CHECK(whole.bytes.empty());
    if (whole.ok()) {
        // The limit is inclusive: exactly the output fits, one byte less does not.
        QV_FUZZ_CHECK(platform::inflateBytes(stream, format, whole.bytes.size()).bytes ==
                      whole.bytes);
        if (!whole.bytes.empty()) {
            QV_FUZZ_CHECK(platform::inflateBytes(stream, format, whole.bytes.size() - 1).status ==
                          InflateStatus::TooLarge);
        }
        // A stream cut short gives a beginning of the same output (Auto needs two bytes to
        // tell the format).
        auto half = platform::inflateBytes(stream.substr(0, stream.size() / 2), format);
        bool sameFormat = format != platform::CompressionFormat::Auto || stream.size() >= 4;
        if (sameFormat && (half.status == InflateStatus::Truncated || half.ok()))
            QV_FUZZ_CHECK(whole.bytes.compare(0, half.bytes.size(), half.bytes) == 0);
    }

    if (input.mode == 1) {
        auto strict = platform::gzipUncompress(stream);
        auto lenient = QVGzipUncompress(stream);
        QV_FUZZ_CHECK(strict.has_value() == whole.ok());
        if (strict && !stream.empty()) QV_FUZZ_CHECK(lenient == strict);
        if (whole.status == InflateStatus::Truncated && !stream.empty())
            QV_FUZZ_CHECK(lenient == whole.bytes);
    }

    // The payload as plain bytes survives a round trip.
    auto packed = platform::gzipCompress(stream);
    QV_FUZZ_CHECK(packed && platform::isGzip(*packed) && QVIsGzipCompress(*packed));
    QV_FUZZ_CHECK(platform::gzipUncompress(*packed) == std::string(stream));
    return 0;
}
