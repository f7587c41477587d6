/*
 * Wraps the platform's gzip functions and fixes the edge cases: empty input succeeds with empty
 * output, and a truncated stream counts as success. The optional form calls the buffer form, so
 * both follow the same rules.
 */
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"

#include "platform/foundation/Gzip.h"

bool QVIsGzipCompress(std::string_view data) {
    // Without the casts, 0x8B in a signed char is -117 and would never equal 139.
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1F &&
           static_cast<unsigned char>(data[1]) == 0x8B;
}

std::optional<std::string> QVGzipCompress(std::string_view data) {
    if (data.empty()) return std::string();
    return platform::gzipCompress(data);
}

bool QVGzipUncompress(std::string_view data, std::string& out) {
    if (data.empty()) {
        out.clear();
        return true;
    }
    switch (platform::inflateInto(data, platform::CompressionFormat::Gzip, out)) {
        case platform::InflateStatus::Ok:
        // Accepted with the partial output, so a caller can't tell a cut stream from a whole one.
        case platform::InflateStatus::Truncated:
            return true;
        case platform::InflateStatus::Corrupt:
        case platform::InflateStatus::TooLarge:
            break;
    }
    return false;
}

std::optional<std::string> QVGzipUncompress(std::string_view data) {
    std::string out;
    if (!QVGzipUncompress(data, out)) return std::nullopt;
    return out;
}

// The match is exact: "GZIP" or "gzip, deflate" gives 4.
int QVGetContentEncodingType(std::string_view encoding) {
    if (encoding == KQVContentEncodingTypeCompressFlag) return 0;
    if (encoding == KQVContentEncodingTypeGZipFlag) return 1;
    if (encoding == KQVContentEncodingTypeZlibFlag) return 2;
    return 4;
}
