/*
 * Reads a decimal text into whole hundredths with integer steps only. It trims blanks, takes the
 * sign, gathers the whole part, two decimals and a rounding flag, and joins them at the end.
 */
#include "QVBaseLib/QVUtils/QVDecimalFen.h"

#include <cctype>
#include <limits>

std::optional<std::int64_t> QVFenFromDecimalText(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t whole = 0;
    std::size_t i = 0;
    bool anyDigit = false;
    constexpr std::int64_t kWholeLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (whole > kWholeLimit) return std::nullopt;
        whole = whole * 10 + (text[i] - '0');
        anyDigit = true;
    }
    int fraction[2] = {0, 0};
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (int d = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
             ++i, ++d) {
            anyDigit = true;
            if (d < 2) fraction[d] = text[i] - '0';
            // Later decimals are checked to be digits but do not count: "0.0049" gives 0.
            if (d == 2) roundUp = text[i] >= '5';
        }
    }
    // Refuses a lone sign or point, and leftovers such as the "e5" of "1e5"; "12." and ".5" pass.
    if (!anyDigit || i != text.size()) return std::nullopt;
    // Rounding works on the magnitude and the sign follows, so "1500.005" gives 150001 and
    // "-1.005" gives -101.
    const std::int64_t fen = whole * 100 + fraction[0] * 10 + fraction[1] + (roundUp ? 1 : 0);
    return negative ? -fen : fen;
}
