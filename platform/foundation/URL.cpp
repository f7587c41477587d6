/*
 * Splits URL text into parts, converts between raw bytes and percent escapes, and compares hosts
 * by whole labels. URL::parse checks the character set and escapes of the whole text first, then
 * cuts it up in a fixed order: scheme, fragment, query, and last the authority and path. The parts
 * it returns are still escaped; decoding is a separate step in percentDecode, which parsePairs
 * applies to single names and values after splitting. No state is kept between calls.
 */
#include "platform/foundation/URL.h"

#include <cstdint>

namespace platform {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller checks isHex first: a character outside that set reaches the last line and gives a
// meaningless number, such as 16 for 'G'.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}
char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = toLower(c);
    return out;
}

// Characters a URL may hold anywhere: unreserved, reserved and "%" (escapes checked apart).
bool isURLChar(char c) {
    if (isUnreserved(c) || isSubDelim(c)) return true;
    return std::string_view(":/?#[]@%").find(c) != std::string_view::npos;
}

bool escapesWellFormed(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        // Both digits must exist, so "%4" at the end of the text fails while "%41" as its last
        // three characters passes.
        if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
        i += 2;
    }
    return true;
}

// Collects the payload bits of the lead byte and shifts in six more per continuation byte: C3 A9
// gives 3, then 3 * 64 + 41 = 233 (U+00E9). The lead byte tests are loose; C0 and F5 pass them and
// are turned away by the range check on the finished code point.
bool validUTF8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<std::uint8_t>(s[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // Proves that the last continuation byte exists, so the loop below can index without
        // further checks.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto c = static_cast<std::uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
            (extra == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool validRegName(std::string_view host) {
    for (char c : host)
        if (!isUnreserved(c) && !isSubDelim(c)) return false;
    return true;
}

bool validIPv6Literal(std::string_view inner) {
    if (inner.empty()) return false;
    for (char c : inner)
        if (!isHex(c) && c != ':' && c != '.') return false;
    return true;
}

std::string_view stripTrailingDot(std::string_view s) {
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return s;
}

// Splits before decoding, so an escaped "%26" or "%3D" inside a value becomes "&" or "=" without
// being taken for a separator.
QueryItems parsePairs(std::string_view text, bool plusAsSpace) {
    QueryItems items;
    // A part that fails to decode is kept whole, so with plusAsSpace "a+%zz" keeps its plus as
    // well.
    auto decodeOrKeep = [plusAsSpace](std::string_view part) {
        auto decoded = percentDecode(part, plusAsSpace);
        return decoded ? *decoded : std::string(part);
    };
    std::size_t start = 0;
    // The bound includes text.size() so that the tail after the last "&" gets its turn; after it,
    // start becomes size + 1 and the loop ends. Empty text makes one pass with an empty pair,
    // which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(start, end - start);
        if (!pair.empty()) {
            std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                items.emplace_back(decodeOrKeep(pair), std::string());
            else
                items.emplace_back(decodeOrKeep(pair.substr(0, eq)),
                                   decodeOrKeep(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return items;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // From here on the text is known to be plain ASCII, so byte offsets and character offsets are
    // the same.
    for (char c : text)
        if (!isURLChar(c)) return std::nullopt;
    if (!escapesWellFormed(text)) return std::nullopt;

    URL url;
    std::size_t colon = text.find(':');
    // A scheme is required, so "example.com" alone is refused. "example.com:80" does parse, since
    // dots are allowed in a scheme: it gives scheme "example.com", path "80" and an empty host.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    url.scheme = lowered(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    // The fragment is cut off before the query is looked for, because a "?" after "#" belongs to
    // the fragment: "a:b#c?d" has no query.
    std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (fragment.find('#') != std::string_view::npos) return std::nullopt;
        url.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        url.path =
            slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));

        // The last "@" ends the user info, so in "a@b@c" the host is "c" and the user is "a@b".
        // This must come before the search for the port, as the user info may hold a colon.
        std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            url.user = std::string(authority.substr(0, at));
            authority = authority.substr(at + 1);
        }
        std::string_view portText;
        bool hasPort = false;
        // A bracketed literal has colons of its own, so its port is looked for after the closing
        // bracket. In "[::1]:80" close is 4, the inner text is "::1" and the port text is "80".
        if (!authority.empty() && authority[0] == '[') {
            std::size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            if (!validIPv6Literal(authority.substr(1, close - 1))) return std::nullopt;
            url.host = lowered(authority.substr(0, close + 1));
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return std::nullopt;
                hasPort = true;
                portText = after.substr(1);
            }
        } else {
            std::size_t portColon = authority.find(':');
            std::string_view host = authority.substr(0, portColon);
            if (!validRegName(host)) return std::nullopt;
            url.host = lowered(host);
            if (portColon != std::string_view::npos) {
                hasPort = true;
                portText = authority.substr(portColon + 1);
            }
        }
        if (hasPort && !portText.empty()) {
            // Five digits reach at most 99999, so the sum below cannot overflow an int. Leading
            // zeros count: "00080" is 80, "000080" is refused.
            if (portText.size() > 5) return std::nullopt;
            int port = 0;
            for (char c : portText) {
                if (!isDigit(c)) return std::nullopt;
                port = port * 10 + (c - '0');
            }
            if (port > 65535) return std::nullopt;
            url.port = port;
        }
    } else {
        // Without "//" there is no authority: "mailto:x" gets path "x" and an empty host, which
        // matches no domain.
        url.path = std::string(rest);
    }
    return url;
}

int URL::effectivePort() const {
    if (port) return *port;
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return -1;
}

bool URL::hostIsOrIsSubdomainOf(std::string_view domain) const {
    return hostMatchesDomain(host, domain);
}

bool hostMatchesDomain(std::string_view host, std::string_view domain) {
    host = stripTrailingDot(host);
    domain = stripTrailingDot(domain);
    if (host.empty() || domain.empty()) return false;
    std::string h = lowered(host);
    std::string d = lowered(domain);
    if (h == d) return true;
    // The size test comes first because the subtractions would wrap for a shorter host. For
    // "m.example.com" (13) and "example.com" (11) the tail is compared from index 2, and index 1
    // must hold the dot.
    return h.size() > d.size() && h.compare(h.size() - d.size(), d.size(), d) == 0 &&
           h[h.size() - d.size() - 1] == '.';
}

bool urlHostMatchesDomain(std::string_view url, std::string_view domain) {
    auto parsed = URL::parse(url);
    return parsed && hostMatchesDomain(parsed->host, domain);
}

std::string percentEncode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        if (isUnreserved(c) || (!keep.empty() && keep.find(c) != std::string_view::npos)) {
            out.push_back(c);
        } else {
            // The unsigned copy matters: a byte such as 0xE9 may be negative as a char and would
            // then give a wrong index into kHex.
            auto b = static_cast<std::uint8_t>(c);
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

// Makes a single pass over the input, so decoded output is not decoded again: "%2541" becomes
// "%41". An escaped plus, "%2B", stays a plus even with plusAsSpace.
std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return std::nullopt;
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    // Checked on the finished bytes, since one character may be spread over several escapes, as in
    // "%C3%A9".
    if (!validUTF8(out)) return std::nullopt;
    return out;
}

std::string buildQuery(const QueryItems& items) {
    std::string out;
    for (const auto& [name, value] : items) {
        // The "=" is written even for an empty name and value, so out is non-empty after the first
        // pair and the separator is not lost.
        if (!out.empty()) out.push_back('&');
        out += percentEncode(name);
        out.push_back('=');
        out += percentEncode(value);
    }
    return out;
}

QueryItems parseQuery(std::string_view query) { return parsePairs(query, false); }

std::string buildFormBody(const QueryItems& items) { return buildQuery(items); }

QueryItems parseFormBody(std::string_view body) { return parsePairs(body, true); }

std::string appendQuery(std::string_view url, std::string_view query) {
    if (query.empty()) return std::string(url);
    std::size_t hash = url.find('#');
    std::string_view base = url.substr(0, hash);
    std::string_view fragment =
        hash == std::string_view::npos ? std::string_view() : url.substr(hash);
    std::string out(base);
    out.push_back(base.find('?') == std::string_view::npos ? '?' : '&');
    out += query;
    out += fragment;
    return out;
}

}  // namespace platform
