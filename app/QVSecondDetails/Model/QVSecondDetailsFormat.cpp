/*
 * Turns JSON values and decimal texts into display strings, doubles and money amounts. Display
 * rounding works on the digit characters themselves: a text is split into sign, whole and
 * fraction, cut at the wanted place and carried by hand. A text that does not split that way goes
 * through a double instead. The JSON variants first reduce a value to text and then share the text
 * path, and no function here keeps state between calls.
 */
#include "QVSecondDetails/Model/QVSecondDetailsFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace QVSecondDetailsFormat {
namespace {

// A plain decimal: optional sign, digits, optional point and digits (at least one digit).
struct SecondDetailsDecimal {
    // Also set for "-0"; the sign is dropped later when every printed digit is zero.
    bool negative = false;
    std::string whole;     // without leading zeros ("" for 0)
    std::string fraction;  // as written
};

// Splits " -007.50" into negative, "7" and "50". Either side of the point may be empty (".5",
// "5."), but not both, so "", "-" and "." give nullopt, as do exponents, inner spaces and a second
// point.
std::optional<SecondDetailsDecimal> readSecondDetailsDecimal(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    SecondDetailsDecimal d;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        d.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (char c : whole)
        if (c < '0' || c > '9') return std::nullopt;
    for (char c : fraction)
        if (c < '0' || c > '9') return std::nullopt;
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    d.whole = std::string(whole);
    d.fraction = std::string(fraction);
    return d;
}

// Adds one to a string of decimal digits.
std::string incrementDigits(std::string digits) {
    // Carries from the right: "199" becomes "200". The test lowers the unsigned index after
    // comparing it, so the loop ends at 0 without wrapping.
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return digits;
        }
    }
    // Reached when all digits were 9 ("999" gives "1000") or when there were none: "0.5" at 0
    // decimals arrives here as "" and becomes "1".
    return "1" + digits;
}

}  // namespace

std::string fixedDecimalText(const std::string& text, int decimals) {
    if (decimals < 0) decimals = 0;
    auto d = readSecondDetailsDecimal(text);
    if (!d) {
        // Lenient path: "12abc" at 2 decimals prints its leading number, "12.00".
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, doubleValueOfText(text));
        return buffer;
    }
    // All digits at the wanted precision, rounded half away from zero on the next one.
    std::string digits =
        d->whole + d->fraction.substr(0, std::min<std::size_t>(d->fraction.size(), decimals));
    // Pads a short fraction so that exactly `decimals` digits follow the whole part: "1.5" at 4
    // gives "15000".
    digits.append(
        static_cast<std::size_t>(decimals) - std::min<std::size_t>(d->fraction.size(), decimals),
        '0');
    // Only the first dropped digit decides. "4.23505" at 4 is cut to "42350", the next digit is 5,
    // and the carry gives "42351".
    if (d->fraction.size() > static_cast<std::size_t>(decimals) &&
        d->fraction[static_cast<std::size_t>(decimals)] >= '5')
        digits = incrementDigits(digits);
    // Keeps at least one digit before the point: "0.05" at 2 holds "05" here, becomes "005" and
    // prints as "0.05".
    if (digits.size() < static_cast<std::size_t>(decimals) + 1)
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string out = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0)
        out += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    // "-0.001" at 2 prints "0.00", not "-0.00".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    return d->negative && !zero ? "-" + out : out;
}

std::string fixedDecimalText(const nlohmann::json* value, int decimals) {
    if (value && value->is_number()) return fixedDecimalText(textOf(value), decimals);
    if (value && value->is_string()) return fixedDecimalText(value->get<std::string>(), decimals);
    // Null, booleans, arrays and objects print as zero at the wanted precision.
    return fixedDecimalText(std::string(), decimals);
}

double doubleValueOfText(const std::string& text) {
    // Whatever the process's locale: the wire always writes a point.
    std::string_view rest = text;
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    // from_chars skips no blanks and takes no plus sign, so both are removed by hand first.
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    double v = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    (void)end;
    // Text after the number is ignored ("12.5%" gives 12.5). No number, an out-of-range one, "inf"
    // and "nan" give 0.
    if (error != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

double doubleValueOf(const nlohmann::json* value) {
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return doubleValueOfText(value->get<std::string>());
    return 0;
}

std::string textOf(const nlohmann::json* value) {
    if (!value) return "";
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer() || value->is_number_unsigned()) return value->dump();
    if (value->is_number_float()) {
        // The shortest text that reads back as the same double: what the server wrote.
        std::string text = value->dump();
        // An exponent would not read as a plain decimal later on, so 0.00001, dumped as "1e-05",
        // is written again as "0.000010".
        if (text.find_first_of("eE") != std::string::npos) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.6f", value->get<double>());
            text = buffer;
        }
        // A whole number held as a double dumps as "5.0" and is shown as "5".
        if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
            text.resize(text.size() - 2);
        return text;
    }
    return "";
}

std::optional<QVMoney> moneyOf(const nlohmann::json* value) {
    if (!value || !(value->is_number() || value->is_string())) return std::nullopt;
    const std::string text = textOf(value);
    if (auto exact = QVMoney::parse(text)) return exact;
    // Without this test "abc" would pass through the double fallback as "0.00" and read as a real
    // amount.
    if (!readSecondDetailsDecimal(text)) return std::nullopt;
    // "12.345" is rounded to "12.35" and parsed again.
    return QVMoney::parse(fixedDecimalText(text, 2));
}

std::string maskedMobile(const std::string& mobile) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (mobile.find('*') != std::string::npos) return mobile;
    std::string out = mobile;
    bool changed = false;
    for (std::size_t i = 0; i < out.size();) {
        if (!isDigit(out[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < out.size() && isDigit(out[j])) ++j;
        if (j - i >= 7) {
            // "13812345678" is one run from 0 to 11, so positions 3 to 6 become stars. Characters
            // outside the runs keep their places.
            for (std::size_t k = i + 3; k < j - 4; ++k) out[k] = '*';
            changed = true;
        }
        i = j;
    }
    if (changed) return out;
    // A short number alone keeps only its ends.
    if (out.size() >= 3 && out.size() <= 6 && std::all_of(out.begin(), out.end(), isDigit)) {
        // "12345" becomes "1***5".
        for (std::size_t k = 1; k + 1 < out.size(); ++k) out[k] = '*';
    }
    return out;
}

}  // namespace QVSecondDetailsFormat
