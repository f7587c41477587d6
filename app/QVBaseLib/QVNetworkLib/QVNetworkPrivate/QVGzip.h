#pragma once
// Gzip for both protocols and the analytics upload. Stateless: any thread.

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char KQVContentEncodingTypeGZipFlag[] = "gzip";
inline constexpr const char KQVContentEncodingTypeZlibFlag[] = "deflate";
inline constexpr const char KQVContentEncodingTypeCompressFlag[] = "compress";

// At least 2 bytes beginning 1F 8B.
bool QVIsGzipCompress(std::string_view data);
// Empty input comes back unchanged; none on failure.
std::optional<std::string> QVGzipCompress(std::string_view data);
// Empty input comes back unchanged; bytes that are not gzip give none; a truncated stream
// gives what was inflated so far.
std::optional<std::string> QVGzipUncompress(std::string_view data);
// The same into out, whose room is kept for the next call; false where the above gives none.
bool QVGzipUncompress(std::string_view data, std::string& out);
// "compress" 0, "gzip" 1, "deflate" 2, anything else 4.
int QVGetContentEncodingType(std::string_view encoding);
