#pragma once
// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4).
//
// Bytes travel as std::string (binary-safe). All functions are pure and may be
// called from any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Encodes bytes. With lineLength > 0 a lineEnd follows every lineLength output
// characters, except after the last line (the phone's 64- and 76-character forms).
std::string base64Encode(std::string_view bytes, std::size_t lineLength = 0,
                         std::string_view lineEnd = "\r\n");

// Strict decoding: only the alphabet, the length a multiple of 4 and "=" only as the
// last one or two characters. Anything else gives nullopt.
std::optional<std::string> base64Decode(std::string_view text);

// Strict decoding as base64Decode, into out, which has room for text.size() / 4 * 3
// bytes: the number of bytes written, or nullopt. For a caller that decodes a long text
// a piece at a time (each piece but the last then holds no padding).
std::optional<std::size_t> base64DecodeInto(std::string_view text, char* out);

// Lenient decoding: every character outside the alphabet ("=", line breaks, blanks)
// is skipped; a final group of 2 or 3 characters yields 1 or 2 bytes. A single
// character left over cannot encode a byte and gives nullopt.
std::optional<std::string> base64DecodeLenient(std::string_view text);

}  // namespace platform
