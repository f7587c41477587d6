/*
 * Turns a multipart/form-data request into named parts. multipartBoundary takes the boundary from
 * the content type, parseMultipart cuts the body at it, and MultipartBody::part looks a result up
 * by name. The parser moves one position forward through the body, from boundary to headers to
 * data to the next boundary, and returns nullopt at the first thing out of place, so a caller
 * never gets half a body. The parts own copies of their text and can outlive the request.
 */
#include "server/Multipart.h"

#include <algorithm>
#include <cctype>

namespace qvserver {
namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    // Checked first so that s[i] below stays in range.
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // tolower is undefined for a negative char, so bytes above 127 go through unsigned char.
        if (std::tolower(static_cast<unsigned char>(s[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// The value of a parameter such as name="file" in a Content-Disposition line.
std::optional<std::string> dispositionParam(std::string_view line, std::string_view param) {
    // The search goes from one ';' to the next, which skips the leading "form-data" word.
    std::size_t pos = 0;
    while ((pos = line.find(';', pos)) != std::string_view::npos) {
        ++pos;
        std::string_view rest = trimBlanks(line.substr(pos));
        // The '=' must follow the name at once, so a longer parameter that merely begins with the
        // same letters does not match.
        if (startsWithNoCase(rest, param) && rest.size() > param.size() &&
            rest[param.size()] == '=') {
            std::string_view value = rest.substr(param.size() + 1);
            if (!value.empty() && value.front() == '"') {
                std::size_t end = value.find('"', 1);
                if (end == std::string_view::npos) return std::nullopt;
                // For "file" in quotes the closing quote is at 5, so 4 characters are taken from
                // 1. An empty pair of quotes gives an empty string, not nullopt.
                return std::string(value.substr(1, end - 1));
            }
            std::size_t end = value.find(';');
            return std::string(trimBlanks(value.substr(0, end)));
        }
    }
    return std::nullopt;
}

}  // namespace

// The pointer points into parts: it is good only while this body lives and parts is not changed.
// Names compare with case.
const MultipartPart* MultipartBody::part(std::string_view name) const {
    for (const auto& p : parts) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

std::optional<std::string> multipartBoundary(std::string_view contentType) {
    if (!startsWithNoCase(trimBlanks(contentType), "multipart/form-data")) return std::nullopt;
    std::size_t pos = 0;
    while ((pos = contentType.find(';', pos)) != std::string_view::npos) {
        ++pos;
        // Without a further ';' the count is npos - pos, still huge, and substr cuts it to what is
        // left.
        std::string_view param =
            trimBlanks(contentType.substr(pos, contentType.find(';', pos) - pos));
        if (startsWithNoCase(param, "boundary=")) {
            std::string_view value = param.substr(9);
            // The size test keeps a lone quote from counting as both ends, which would make size()
            // - 2 wrap around.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            if (value.empty() || value.size() > 200) return std::nullopt;
            return std::string(value);
        }
    }
    return std::nullopt;
}

std::optional<MultipartBody> parseMultipart(std::string_view body, std::string_view boundary) {
    // With an empty boundary the delimiter would be CRLF and "--", which ordinary data can
    // contain.
    if (boundary.empty()) return std::nullopt;
    const std::string dashBoundary = "--" + std::string(boundary);
    // The CRLF belongs to the delimiter, so it is not counted into the data of the part before it.
    const std::string delimiter = "\r\n" + dashBoundary;

    // The first boundary line may open the body or follow a preamble.
    std::size_t pos;
    if (body.substr(0, dashBoundary.size()) == dashBoundary) {
        pos = dashBoundary.size();
    } else {
        std::size_t found = body.find(delimiter);
        if (found == std::string_view::npos) return std::nullopt;
        pos = found + delimiter.size();
    }

    MultipartBody result;
    // At the top of each pass pos is just past a boundary and at most body.size(), so substr
    // cannot throw.
    while (true) {
        // After a boundary: "--" closes the body, CRLF opens a part.
        if (body.substr(pos, 2) == "--") return result;
        if (body.substr(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;

        std::size_t headersEnd = body.find("\r\n\r\n", pos);
        // A part with no header lines starts straight with the blank line.
        bool noHeaders = body.substr(pos, 2) == "\r\n";
        if (!noHeaders && headersEnd == std::string_view::npos) return std::nullopt;
        std::string_view headerBlock =
            noHeaders ? std::string_view() : body.substr(pos, headersEnd - pos);
        pos = noHeaders ? pos + 2 : headersEnd + 4;

        MultipartPart part;
        bool named = false;
        std::size_t lineStart = 0;
        // The block excludes its final CRLF, so the last line is the one where no CRLF is found,
        // and the loop ends there.
        while (lineStart <= headerBlock.size() && !headerBlock.empty()) {
            std::size_t lineEnd = headerBlock.find("\r\n", lineStart);
            std::string_view line = headerBlock.substr(lineStart, lineEnd == std::string_view::npos
                                                                      ? std::string_view::npos
                                                                      : lineEnd - lineStart);
            std::size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string_view name = trimBlanks(line.substr(0, colon));
                std::string_view value = trimBlanks(line.substr(colon + 1));
                // The prefix match together with the length makes this an exact match that ignores
                // case.
                if (startsWithNoCase(name, "content-disposition") && name.size() == 19) {
                    if (auto n = dispositionParam(value, "name")) {
                        part.name = *n;
                        // Kept apart from part.name because name="" is accepted, while a missing
                        // name refuses the whole body.
                        named = true;
                    }
                    part.filename = dispositionParam(value, "filename");
                } else if (startsWithNoCase(name, "content-type") && name.size() == 12) {
                    part.contentType = std::string(value);
                }
            }
            if (lineEnd == std::string_view::npos) break;
            lineStart = lineEnd + 2;
        }
        if (!named) return std::nullopt;

        std::size_t end = body.find(delimiter, pos);
        if (end == std::string_view::npos) return std::nullopt;  // no closing boundary
        part.data = std::string(body.substr(pos, end - pos));
        result.parts.push_back(std::move(part));
        // Leaves pos where the next pass expects it: on "--" after the last part, on CRLF before
        // another.
        pos = end + delimiter.size();
    }
}

}  // namespace qvserver
