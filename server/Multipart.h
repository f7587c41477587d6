#pragma once
// multipart/form-data bodies as the app sends them. Its body closes with "--boundary--"
// and no CRLF after it, which cpp-httplib's own parser rejects, so qv-server reads the raw
// body here. Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvserver {

struct MultipartPart {
    std::string name;
    std::optional<std::string> filename;
    std::string contentType;  // as sent; empty when none
    std::string data;
};

struct MultipartBody {
    std::vector<MultipartPart> parts;
    // The first part of that name.
    const MultipartPart* part(std::string_view name) const;
};

// The boundary parameter of a "multipart/form-data; boundary=..." content type (quotes
// removed); nullopt when the type is not multipart/form-data or has no boundary.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// Parses the body. Accepts the closing line with or without a final CRLF and ignores a
// preamble and an epilogue. nullopt when the body is not a whole multipart body: no
// opening boundary, a part without its header block, a part name missing, or no closing
// boundary.
std::optional<MultipartBody> parseMultipart(std::string_view body, std::string_view boundary);

}  // namespace qvserver
