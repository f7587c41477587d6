#pragma once
// URLs: parsing into parts, percent-encoding of query and form values, query strings and
// application/x-www-form-urlencoded bodies, and host matching.
//
// Guarantees:
//  - Pure functions and plain values: safe on any thread.
//  - URL::parse is strict like the phone's URL type: text with spaces, control characters,
//    non-ASCII bytes, backslashes or a malformed percent escape is not a URL.
//  - Encoding keeps only the RFC 3986 unreserved set (A-Z a-z 0-9 - . _ ~) plus the
//    characters a caller names; every other byte becomes %XX with upper-case hex.
//    Space is encoded as %20 (never "+"), which every form and query reader accepts.
//  - Host matching compares whole labels, never substrings: "evil-example.com" and
//    "example.com.evil.net" do not match "example.com"; "m.example.com" does.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Name and value pairs in order; names may repeat.
using QueryItems = std::vector<std::pair<std::string, std::string>>;

struct URL {
    std::string scheme;       // lower-cased, without ":"
    std::string user;         // user info before "@", as written (rarely present)
    std::string host;         // lower-cased; an IPv6 literal keeps its brackets
    std::optional<int> port;  // only when written in the URL
    std::string path;         // as written (still percent-encoded); "" or starting with "/"
    std::optional<std::string> query;     // after "?", as written
    std::optional<std::string> fragment;  // after "#", as written

    // Absent when the text is not a URL (see the guarantees above).
    static std::optional<URL> parse(std::string_view text);

    // The written port, else the scheme's default (80 for http, 443 for https, else -1).
    int effectivePort() const;
    bool isHTTP() const { return scheme == "http" || scheme == "https"; }
    // True when host equals domain or is a subdomain of it (case-insensitive).
    bool hostIsOrIsSubdomainOf(std::string_view domain) const;
};

// True when host equals domain or ends with "." + domain, comparing ASCII case-insensitively
// and ignoring one trailing dot on either. An empty host or domain matches nothing.
bool hostMatchesDomain(std::string_view host, std::string_view domain);
// Parses the URL and matches its host; false for text that is not a URL.
bool urlHostMatchesDomain(std::string_view url, std::string_view domain);

// Percent-encodes every byte outside the unreserved set and `keep`.
std::string percentEncode(std::string_view text, std::string_view keep = {});
// Replaces every %XX escape; with plusAsSpace, "+" becomes a space (form bodies). Absent
// when an escape is malformed or the result is not valid UTF-8.
std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace = false);

// "a=1&b=2" in the given order, names and values percent-encoded.
std::string buildQuery(const QueryItems& items);
// Splits at "&" and the first "=" of each pair and decodes; "+" stays "+". Empty pairs are
// skipped; a pair without "=" has an empty value; a part that does not decode is kept as
// written.
QueryItems parseQuery(std::string_view query);
// application/x-www-form-urlencoded: the same text as buildQuery.
std::string buildFormBody(const QueryItems& items);
// Like parseQuery, but "+" is a space.
QueryItems parseFormBody(std::string_view body);
// Appends an encoded query to a URL text: after "?" or, when the URL already has a query,
// after "&"; before any "#fragment". An empty query leaves the URL unchanged.
std::string appendQuery(std::string_view url, std::string_view query);

}  // namespace platform
