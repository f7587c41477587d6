/*
 * Reads, prints and calculates amounts held as 64-bit counts of hundredths. parse builds the
 * number digit by digit through overflow-checked helpers, text prints it back, and wireText and
 * groupedText build on text. The arithmetic uses overflow checks or a 128-bit intermediate and
 * answers nullopt where the result does not fit.
 */
#include "QVBaseLib/QVUtils/QVMoney.h"

#include <cstdlib>
#include <limits>

namespace {

bool isMoneyBlank(char c) { return c == ' ' || c == '\t'; }
bool isMoneyDigit(char c) { return c >= '0' && c <= '9'; }

// value * 10 + digit, refusing to leave the range.
bool appendMoneyDigit(std::int64_t& value, char digit) {
    // On overflow the builtins still store a wrapped number, so value must not be used after a
    // false result.
    return !__builtin_mul_overflow(value, 10, &value) &&
           !__builtin_add_overflow(value, digit - '0', &value);
}

// The integer part: plain digits, or groups of three after a first group of one to three.
bool readMoneyWhole(std::string_view text, std::int64_t& value) {
    // An empty text passes and leaves value unchanged, which is what lets ".5" through.
    const bool grouped = text.find(',') != std::string_view::npos;
    std::size_t group = 0;  // digits since the last comma
    bool first = true;
    for (char c : text) {
        if (c == ',') {
            // A comma must close a group: "1234,567" fails because its first group has four
            // digits, ",123" because it has none.
            if (group == 0 || group > 3 || (!first && group != 3)) return false;
            first = false;
            group = 0;
        } else if (isMoneyDigit(c) && appendMoneyDigit(value, c)) {
            ++group;
        } else {
            return false;
        }
    }
    // The last group has no comma to check it, so "1,23" is refused here.
    return !grouped || group == 3;
}

}  // namespace

std::optional<QVMoney> QVMoney::parse(std::string_view text) {
    while (!text.empty() && isMoneyBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isMoneyBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only the first point splits the text; a second one stays in the fraction, where the length
    // or digit check refuses it. Without a point, substr takes the whole text.
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (fraction.size() > 2) return std::nullopt;  // never rounded
    std::int64_t value = 0;
    if (!readMoneyWhole(whole, value)) return std::nullopt;
    // Two digits are appended whatever was typed, with '0' for a missing one: "12.3" goes 12, 123,
    // 1230.
    for (std::size_t i = 0; i < 2; ++i) {
        const char c = i < fraction.size() ? fraction[i] : '0';
        if (!isMoneyDigit(c) || !appendMoneyDigit(value, c)) return std::nullopt;
    }
    // value is never negative here, so changing its sign cannot overflow.
    return QVMoney(negative ? -value : value);
}

std::string QVMoney::wireText(std::string_view typed) const {
    std::size_t i = 0;
    while (i < typed.size() && typed[i] >= '0' && typed[i] <= '9') ++i;
    // Needs a leading digit, so signed texts and ".5" are not plain.
    bool plain = i > 0;
    if (plain && i < typed.size()) {
        const std::size_t decimals = typed.size() - i - 1;
        plain = typed[i] == '.' && (decimals == 1 || decimals == 2);
        for (std::size_t j = i + 1; plain && j < typed.size(); ++j)
            plain = typed[j] >= '0' && typed[j] <= '9';
    }
    // The typed text is kept only if it means this very amount: "100.5" stays for 10050 fen, but
    // for 10051 the answer is "100.51".
    if (plain && parse(typed) == *this) return std::string(typed);
    return text();
}

std::string QVMoney::text() const {
    // The magnitude as unsigned, so the most negative value prints too.
    const std::uint64_t magnitude =
        fen_ < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(fen_) : std::uint64_t(fen_);
    std::string fraction = std::to_string(magnitude % 100);
    // The remainder has no leading zero: 5 fen gives "5", padded to "05" for "0.05".
    if (fraction.size() < 2) fraction.insert(0, 1, '0');
    return (fen_ < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

std::string QVMoney::groupedText() const {
    std::string plain = text();
    const std::size_t start = plain.front() == '-' ? 1 : 0;
    std::size_t point = plain.find('.');
    // Works from the point to the left, so positions still to come do not shift: "1234567.00" gets
    // a comma at 4, then at 1. start keeps a comma from following the minus sign, as in "-123.00".
    for (std::size_t at = point; at > start + 3; at -= 3) plain.insert(at - 3, 1, ',');
    return plain;
}

std::optional<QVMoney> QVMoney::plus(QVMoney other) const {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(fen_, other.fen_, &sum)) return std::nullopt;
    return QVMoney(sum);
}

std::optional<QVMoney> QVMoney::minus(QVMoney other) const {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(fen_, other.fen_, &difference)) return std::nullopt;
    return QVMoney(difference);
}

std::optional<QVMoney> QVMoney::times(std::int64_t numerator, std::int64_t denominator,
                                      Rounding rounding) const {
    if (denominator <= 0) return std::nullopt;
    // The product of two 64-bit numbers fits in 128 bits, so only the final quotient needs a range
    // check.
    const __int128 product = static_cast<__int128>(fen_) * numerator;
    // Division cuts toward zero, which already is Down; the other modes only add a step away from
    // zero.
    __int128 quotient = product / denominator;
    const __int128 remainder = product % denominator;
    if (remainder != 0) {
        // The direction comes from the product, since the quotient may be 0 and have no sign.
        const int away = product < 0 ? -1 : 1;
        // Doubling the remainder compares it with half the denominator without fractions. 150 fen
        // times 1/100 leaves quotient 1 and remainder 50; twice that reaches 100, so HalfUp gives
        // 2 and Down gives 1.
        const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
        if (rounding == Rounding::Up || (rounding == Rounding::HalfUp && twice >= denominator))
            quotient += away;
    }
    if (quotient > std::numeric_limits<std::int64_t>::max() ||
        quotient < std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    return QVMoney(static_cast<std::int64_t>(quotient));
}
