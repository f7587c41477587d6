/*
 * Encoding packs three bytes into a 24-bit number and cuts it into four 6-bit alphabet indexes;
 * decoding goes back through a 256-entry table built at compile time. base64Decode sizes a string
 * and lets base64DecodeInto fill it, where the groups before the last take a table-only fast path.
 * The lenient decoder tries the same fast path whenever it holds no partial group, and otherwise
 * gathers sextets one by one. No state is kept between calls.
 */
#include "platform/foundation/Base64.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet: 'A' maps to 0 and '/' to 63, while bytes outside the alphabet, '=' included,
// keep -1.
constexpr std::array<std::int8_t, 256> makeReverse() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    // Stopping at 64 leaves out the literal's terminating zero, so a NUL byte stays invalid.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kReverse = makeReverse();

// Without the cast a byte from 0x80 up could be a negative index.
int valueOf(char c) { return kReverse[static_cast<unsigned char>(c)]; }

// Writes the bytes of one group of four valid sextets; false when one is outside the
// alphabet (its table entry is negative, so the OR of the four is too).
inline bool decodeFullGroup(const unsigned char* in, char* out) {
    const int a = kReverse[in[0]], b = kReverse[in[1]], c = kReverse[in[2]], d = kReverse[in[3]];
    if ((a | b | c | d) < 0) return false;
    // "TWFu" gives 19, 22, 5 and 46, so n is 0x4D616E, the bytes of "Man".
    const auto n = (static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
                   (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d);
    out[0] = static_cast<char>(n >> 16);
    out[1] = static_cast<char>((n >> 8) & 0xFF);
    out[2] = static_cast<char>(n & 0xFF);
    return true;
}

// Decodes groups of sextets already validated; count is 2, 3 or 4. Returns the bytes written.
std::size_t writeGroup(char* out, const int* v, int count) {
    std::uint32_t n = 0;
    // Missing sextets count as zero, so the shifts below fit every count. "TQ" gives 19 and 16, n
    // = 0x4D0000, and one byte, "M".
    for (int i = 0; i < 4; ++i) n = (n << 6) | static_cast<std::uint32_t>(i < count ? v[i] : 0);
    out[0] = static_cast<char>((n >> 16) & 0xFF);
    if (count >= 3) out[1] = static_cast<char>((n >> 8) & 0xFF);
    if (count >= 4) out[2] = static_cast<char>(n & 0xFF);
    return static_cast<std::size_t>(count - 1);
}

}  // namespace

std::string base64Encode(std::string_view bytes, std::size_t lineLength, std::string_view lineEnd) {
    std::string plain;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    plain.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byteAt = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (byteAt(i) << 16) | (byteAt(i + 1) << 8) | byteAt(i + 2);
        plain.push_back(kAlphabet[(n >> 18) & 63]);
        plain.push_back(kAlphabet[(n >> 12) & 63]);
        plain.push_back(kAlphabet[(n >> 6) & 63]);
        plain.push_back(kAlphabet[n & 63]);
    }
    std::size_t rest = bytes.size() - i;
    // One leftover byte fills two characters and two "=" ("M" becomes "TQ=="); two bytes fill
    // three and one.
    if (rest > 0) {
        std::uint32_t n = byteAt(i) << 16;
        if (rest == 2) n |= byteAt(i + 1) << 8;
        plain.push_back(kAlphabet[(n >> 18) & 63]);
        plain.push_back(kAlphabet[(n >> 12) & 63]);
        plain.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        plain.push_back('=');
    }
    // Returning here for 0 also keeps the division below from dividing by zero.
    if (lineLength == 0 || plain.size() <= lineLength) return plain;

    std::string out;
    out.reserve(plain.size() + (plain.size() / lineLength) * lineEnd.size());
    for (std::size_t pos = 0; pos < plain.size(); pos += lineLength) {
        if (pos > 0) out.append(lineEnd);
        // append stops at the end of plain, so the last line may be shorter.
        out.append(plain, pos, lineLength);
    }
    return out;
}

std::optional<std::size_t> base64DecodeInto(std::string_view text, char* out) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Must come before size() - 4 below, which would wrap around.
    if (text.empty()) return 0;
    // Whole groups by table straight into the output; only the last group may be padded.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* o = out;
    const std::size_t lastGroup = text.size() - 4;
    for (std::size_t i = 0; i < lastGroup; i += 4, o += 3) {
        if (!decodeFullGroup(in + i, o)) return std::nullopt;
    }
    const char* tail = text.data() + lastGroup;
    int v[4];
    int count = 4;
    for (int k = 0; k < 4; ++k) {
        if (tail[k] == '=') {
            // Padding only at the end, never in the group's first two places.
            if (k < 2 || (k == 2 && tail[3] != '=')) return std::nullopt;
            // The place of the first "=" is the number of sextets: 2 for "TQ==", 3 for "TWE=".
            // Later places of v stay unset and writeGroup does not read them.
            count = k;
            break;
        }
        v[k] = valueOf(tail[k]);
        if (v[k] < 0) return std::nullopt;
    }
    o += writeGroup(o, v, count);
    return static_cast<std::size_t>(o - out);
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // An upper bound; padding makes the result one or two bytes shorter.
    std::string out(text.size() / 4 * 3, '\0');
    auto written = base64DecodeInto(text, out.data());
    if (!written) return std::nullopt;
    out.resize(*written);
    return out;
}

std::optional<std::string> base64DecodeLenient(std::string_view text) {
    // The extra 3 bytes make room for a final partial group, which the division rounds away.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    int v[4];
    int count = 0;
    while (i < size) {
        // Runs of clean groups (no line breaks or padding) go four at a time.
        if (count == 0 && i + 4 <= size && decodeFullGroup(in + i, o)) {
            i += 4;
            o += 3;
            continue;
        }
        // Takes one character when the fast path cannot. In "TW\r\nFu" the first four fail as a
        // group, T and W are gathered, the line break is skipped, and F and u complete the group.
        const int value = kReverse[in[i++]];
        if (value < 0) continue;
        v[count++] = value;
        if (count == 4) {
            o += writeGroup(o, v, 4);
            count = 0;
        }
    }
    if (count == 1) return std::nullopt;
    if (count > 1) o += writeGroup(o, v, count);
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

}  // namespace platform
