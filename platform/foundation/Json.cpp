/*
 * Turns JSON text into nlohmann::json values and back into text. Parsing runs in stages: a scan
 * that builds nothing holds the text to the size, nesting and value limits of Json, then a
 * recursive reader makes one attempt, and if that gives up the library's parser starts again from
 * the first byte and its verdict stands. The reader may therefore refuse valid text freely, but
 * must not accept text the library would refuse or produce a different value. The limits have to
 * be checked first, because the library call is given none of them.
 */
#include "platform/foundation/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/foundation/TextUtil.h"

namespace platform {

namespace {

// Measures nesting and counts values (each array or object, and each comma outside a
// string) in one pass without building anything. Malformed text may pass; the parser
// then refuses it.
std::optional<JsonParseError> exceedsLimits(std::string_view text) {
    if (text.size() > Json::kMaxBytes) return JsonParseError::TooLarge;
    std::size_t depth = 0;
    // Starts at one for the outermost value, since commas and brackets only announce further ones.
    // "[1,2]" gives 1 + 1 for the bracket + 1 for the comma = 3: the array and its two numbers. An
    // empty container counts one too many, so well-formed text is never undercounted.
    std::size_t values = 1;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        switch (*at++) {
            case '"':
                // To the closing quote: the first one after an even run of backslashes
                // (none included). Strings are most of the text, so they are skipped by
                // searching rather than byte by byte.
                for (;;) {
                    const auto* quote = static_cast<const char*>(
                        std::memchr(at, '"', static_cast<std::size_t>(end - at)));
                    if (quote == nullptr) return std::nullopt;  // left for the parser
                    // The walk back stops at the start of the unsearched stretch, so it cannot run
                    // past the opening quote or a quote already dealt with. In a\" the run is 1
                    // and the search goes on; in a\\" it is 2 and the string ends.
                    const char* run = quote;
                    while (run > at && run[-1] == '\\') --run;
                    at = quote + 1;
                    if ((quote - run) % 2 == 0) break;
                }
                break;
            case '[':
            case '{':
                // Exactly kMaxDepth open containers pass and one more is refused, the same bound
                // the reader applies. The fall-through counts the container as a value too.
                if (++depth > Json::kMaxDepth) return JsonParseError::TooDeep;
                [[fallthrough]];
            case ',':
                if (++values > Json::kMaxValues) return JsonParseError::TooLarge;
                break;
            case ']':
            case '}':
                // The depth is unsigned, so a stray closing bracket must not take it below zero
                // and wrap it. Such text goes on to the parser.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

// Reads the JSON the app meets every day straight into a value, faster than the library's
// reader and to the same value, types included: unsigned for a whole number without a
// sign, signed with one, double otherwise; the last of repeated keys. It gives up (false)
// on anything it does not read itself, valid or not: numbers out of range, a byte order
// mark, text after the value, any mistake. The library's reader then decides.
class QuickJsonReader {
  public:
    explicit QuickJsonReader(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    // On false, out may hold a half-built value, so the caller has to discard it.
    bool read(nlohmann::json& out) {
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return at_ == end_;
    }

  private:
    // The cursor shared by all the methods. On success each leaves it just past what it read; on
    // failure it stays wherever reading stopped, so a reader serves for one attempt only.
    const char* at_;
    const char* const end_;

    void skipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    // Expects leading space to be skipped already. The depth passed in is the number of containers
    // around this value, so the outermost array or object runs at depth 1.
    bool value(nlohmann::json& out, std::size_t depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"':
                // Puts an empty string in place first and fills its own storage, which saves
                // building a separate string.
                out = nlohmann::json::string_t();
                return string(out.get_ref<nlohmann::json::string_t&>());
            case 't':
                return word("true", out, true);
            case 'f':
                return word("false", out, false);
            case 'n':
                return word("null", out, nullptr);
            default:
                return number(out);
        }
    }

    // What follows the word is not checked here: in "truex" the word matches, and the caller then
    // gives up on the x.
    template <typename T>
    bool word(std::string_view text, nlohmann::json& out, T v) {
        if (static_cast<std::size_t>(end_ - at_) < text.size() ||
            std::string_view(at_, text.size()) != text)
            return false;
        at_ += text.size();
        out = v;
        return true;
    }

    bool object(nlohmann::json& out, std::size_t depth) {
        if (depth > Json::kMaxDepth) return false;
        ++at_;
        out = nlohmann::json::object();
        auto& members = out.get_ref<nlohmann::json::object_t&>();
        skipSpace();
        if (at_ < end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (at_ == end_ || *at_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skipSpace();
            // Indexing creates the member or finds the earlier one, and reading overwrites it,
            // which is how the last of repeated keys wins: {"a":1,"a":2} leaves 2.
            if (!value(members[std::move(key)], depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ',') {
                ++at_;
                continue;
            }
            if (*at_ != '}') return false;
            ++at_;
            return true;
        }
    }

    bool array(nlohmann::json& out, std::size_t depth) {
        if (depth > Json::kMaxDepth) return false;
        ++at_;
        out = nlohmann::json::array();
        auto& elements = out.get_ref<nlohmann::json::array_t&>();
        skipSpace();
        if (at_ < end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            skipSpace();
            // The element is added before it is read so that it is built in place. The reference
            // to it stays valid, as nested reading grows only the element's own storage. For
            // "[1,]" a null is added, then reading fails at the bracket and the whole result is
            // dropped.
            elements.emplace_back();
            if (!value(elements.back(), depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ',') {
                ++at_;
                continue;
            }
            if (*at_ != ']') return false;
            ++at_;
            return true;
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u"; -1 when they are not.
    long unit() {
        if (end_ - at_ < 4) return -1;
        long n = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(at_[i]);
            if (d < 0) return -1;
            n = n * 16 + d;
        }
        // Moves on only after all four digits proved good. For 00e9 the sum runs 0, 0, 14, 233.
        at_ += 4;
        return n;
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate; escape() ensures both. For
    // example 0xE9 becomes the two bytes C3 A9.
    static void appendUtf8(std::string& out, unsigned long c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // After the backslash.
    bool escape(std::string& out) {
        if (at_ == end_) return false;
        const char c = *at_++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        long code = unit();
        // Refuses bad digits and a low surrogate that has no high one before it.
        if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate stands only before a low one.
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            const long low = unit();
            // Also catches the -1 that unit() returns for bad digits.
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits above an offset of 0x10000. For D83D DE00: 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, static_cast<unsigned long>(code));
        return true;
    }

    // At the opening quote; plain stretches are copied whole.
    bool string(std::string& out) {
        ++at_;
        // Start of the stretch not yet copied. It must be appended before an escape is decoded and
        // restarted after it, or text would be lost or the raw escape copied.
        const char* plain = at_;
        while (at_ < end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                out.append(plain, at_);
                ++at_;
                return true;
            }
            if (c == '\\') {
                out.append(plain, at_);
                ++at_;
                if (!escape(out)) return false;
                plain = at_;
            } else if (c < 0x20) {
                // Raw control characters, line breaks included, must be escaped inside a JSON
                // string.
                return false;
            } else if (c < 0x80) {
                ++at_;
            } else {
                const std::size_t n = utf8SequenceLength(std::string_view(at_, end_ - at_), 0);
                if (n == 0) return false;
                at_ += n;
            }
        }
        return false;
    }

    bool number(nlohmann::json& out) {
        const char* start = at_;
        const bool negative = at_ < end_ && *at_ == '-';
        if (negative) ++at_;
        const auto digits = [this] {
            const char* from = at_;
            while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
            return at_ - from;
        };
        if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
        // A leading zero stands alone: in "012" only the 0 is taken, and the caller gives up at
        // the 1.
        if (*at_ == '0')
            ++at_;
        else
            digits();
        bool whole = true;
        if (at_ < end_ && *at_ == '.') {
            ++at_;
            // At least one digit must follow the point, and likewise the exponent below, so "1."
            // and "1e+" are refused.
            if (digits() == 0) return false;
            whole = false;
        }
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (digits() == 0) return false;
            whole = false;
        }
        if (whole) {
            if (negative) {
                std::int64_t n = 0;
                const auto [end, ec] = std::from_chars(start, at_, n);
                // A whole number that does not fit is left to the library instead of being rounded
                // here. Unsigned values reach 18446744073709551615; one more makes the conversion
                // report out of range.
                if (ec != std::errc() || end != at_) return false;
                out = n;
            } else {
                std::uint64_t n = 0;
                const auto [end, ec] = std::from_chars(start, at_, n);
                if (ec != std::errc() || end != at_) return false;
                out = n;
            }
            return true;
        }
        double d = 0;
        const auto [end, ec] = std::from_chars(start, at_, d);
        if (ec != std::errc() || end != at_ || !std::isfinite(d)) return false;
        out = d;
        return true;
    }
};

}  // namespace

// Writes to error only on failure, and error may be null.
std::optional<nlohmann::json> Json::parse(std::string_view text, JsonParseError* error) {
    if (auto exceeded = exceedsLimits(text)) {
        if (error) *error = *exceeded;
        return std::nullopt;
    }
    try {
        nlohmann::json quick;
        if (QuickJsonReader(text).read(quick)) return quick;
        // With exceptions off, a syntax error comes back as a discarded value, hence the check
        // that follows.
        auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!value.is_discarded()) return value;
    } catch (const std::exception&) {  // out of memory; never a parse error
    }
    if (error) *error = JsonParseError::Malformed;
    return std::nullopt;
}

std::string Json::dump(const nlohmann::json& value) {
    try {
        // Writes compact text on one line and leaves non-ASCII characters unescaped. Invalid UTF-8
        // in a string is replaced by U+FFFD instead of throwing.
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        // No JSON value is written as empty text, so an empty result always means failure.
        return {};
    }
}

}  // namespace platform
