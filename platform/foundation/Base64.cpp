#include "platform/foundation/Base64.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeReverse() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kReverse = makeReverse();

int valueOf(char c) { return kReverse[static_cast<unsigned char>(c)]; }

// Decodes groups of sextets already validated; count is 2, 3 or 4.
void appendGroup(std::string& out, const int* v, int count) {
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n = (n << 6) | static_cast<std::uint32_t>(i < count ? v[i] : 0);
    out.push_back(static_cast<char>((n >> 16) & 0xFF));
    if (count >= 3) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (count >= 4) out.push_back(static_cast<char>(n & 0xFF));
}

}  // namespace

std::string base64Encode(std::string_view bytes, std::size_t lineLength, std::string_view lineEnd) {
    std::string plain;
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
    if (rest > 0) {
        std::uint32_t n = byteAt(i) << 16;
        if (rest == 2) n |= byteAt(i + 1) << 8;
        plain.push_back(kAlphabet[(n >> 18) & 63]);
        plain.push_back(kAlphabet[(n >> 12) & 63]);
        plain.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        plain.push_back('=');
    }
    if (lineLength == 0 || plain.size() <= lineLength) return plain;

    std::string out;
    out.reserve(plain.size() + (plain.size() / lineLength) * lineEnd.size());
    for (std::size_t pos = 0; pos < plain.size(); pos += lineLength) {
        if (pos > 0) out.append(lineEnd);
        out.append(plain, pos, lineLength);
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int count = 4;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=') {
                // Padding only at the end of the last group, never in its first two places.
                if (!last || k < 2) return std::nullopt;
                if (k == 2 && text[i + 3] != '=') return std::nullopt;
                count = k;
                break;
            }
            v[k] = valueOf(c);
            if (v[k] < 0) return std::nullopt;
        }
        appendGroup(out, v, count);
    }
    return out;
}

std::optional<std::string> base64DecodeLenient(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    int v[4];
    int count = 0;
    for (char c : text) {
        int value = valueOf(c);
        if (value < 0) continue;
        v[count++] = value;
        if (count == 4) {
            appendGroup(out, v, 4);
            count = 0;
        }
    }
    if (count == 1) return std::nullopt;
    if (count > 1) appendGroup(out, v, count);
    return out;
}

}  // namespace platform
