/*
 * Formats amounts, phone and card numbers for display, detects emoji and builds attributed
 * strings. Plain number texts go through printfString and, where thousands are separated,
 * groupByThrees; getCurrency and formatBankCardNumber use shared formatters instead. Text input is
 * read by leadingDouble or leadingInt64, which take a leading number and fall back to 0. Signs are
 * split off before grouping and put back afterwards. The emoji check works on one composed
 * character at a time, by its UTF-16 units.
 */
#include "QVBaseUI/QVCommon/QVString.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "platform/foundation/ProcessState.h"
#include "platform/foundation/TextUtil.h"

namespace {

// The format must contain exactly one conversion, and it must take a double.
std::string printfString(const char* format, double value) {
    char buffer[512];
    // snprintf returns the full length needed even when the buffer is too small, so a longer text
    // is printed again into a string of that size plus one for the terminator, which is then cut
    // off.
    int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, n);
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, value);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// Digits grouped by threes with ","; texts under 3 characters stay as they are.
std::string groupByThrees(const std::string& digits) {
    if (digits.size() < 3) return digits;
    std::size_t head = digits.size() % 3;
    // A length divisible by three starts with a full group, which avoids a leading comma: "123456"
    // gives "123,456" and "1234567" gives "1,234,567". Callers pass digits without a sign, because
    // a sign would be counted as a digit.
    if (head == 0) head = 3;
    std::string out = digits.substr(0, head);
    for (std::size_t i = head; i < digits.size(); i += 3) {
        out += ",";
        out += digits.substr(i, 3);
    }
    return out;
}

// The leading number of a text, as the phone's string-to-double reading does: blanks
// skipped, reading stops at the first character that is no part of a number, 0 when none.
double leadingDouble(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    // The sign is consumed by hand because from_chars does not accept a leading plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                  std::chars_format::general);
    // Covers both no number at all and a value out of range for a double; either reads as 0.
    if (result.ec != std::errc()) return 0;
    return negative ? -value : value;
}

// The leading whole number of a text, clamped to 64 bits; 0 when none.
std::int64_t leadingInt64(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. After 922337203685477580
        // a 7 still fits, while an 8 returns the limit for the sign.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            return negative ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool inRange(char16_t u, char16_t low, char16_t high) { return u >= low && u <= high; }

}  // namespace

platform::NumberFormatter& QVString::sharedDoubleNumberFormatter() {
    return *platform::sharedInstance<platform::NumberFormatter>(
        "QVString.doubleNumberFormatter", [] {
            auto formatter = std::make_shared<platform::NumberFormatter>(
                platform::NumberFormatter::Style::Currency);
            // The empty symbol leaves the currency style's grouping and decimals without a
            // currency sign. The formatter is shared, so changing a setting through the returned
            // reference affects later callers.
            formatter->setCurrencySymbol("");
            return formatter;
        });
}

platform::NumberFormatter& QVString::sharedBankCardNumberFormatter() {
    return *platform::sharedInstance<platform::NumberFormatter>(
        "QVString.bankCardNumberFormatter", [] {
            auto formatter = std::make_shared<platform::NumberFormatter>();
            formatter->setUsesGroupingSeparator(true);
            formatter->setGroupingSize(4);
            // The secondary size governs the groups after the rightmost one, so both must be 4 for
            // even groups.
            formatter->setSecondaryGroupingSize(4);
            formatter->setGroupingSeparator(" ");
            return formatter;
        });
}

std::string QVString::getCurrency(double amount) {
    // Printing to two decimals and reading the text back settles the rounding before the formatter
    // sees the value. The sign is taken from the original amount.
    double rounded = leadingDouble(printfString("%0.2lf", std::fabs(amount)));
    std::string text = sharedDoubleNumberFormatter().format(rounded);
    return amount < 0 ? "-" + text : text;
}

std::optional<std::string> QVString::doubleValueStringFromDouble(double value) {
    std::string sign;
    if (value < 0) {
        sign = "-";
        value = std::fabs(value);
    }
    std::string text = printfString("%0.2lf", value);
    std::size_t dot = text.find('.');
    // Infinity and NaN print as words without a decimal point, which is how they are caught and
    // turned into nullopt.
    if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos) {
        return std::nullopt;
    }
    // Only the part before the point is grouped: -1234.5 prints as "1234.50" and ends as
    // "-1,234.50".
    return sign + groupByThrees(text.substr(0, dot)) + "." + text.substr(dot + 1);
}

std::string QVString::intValueStringFromDouble(double value) {
    // The whole part is cut toward zero; a negative amount keeps its sign (-5.7 gives
    // -5, not 5), and a value between -1 and 0 reads 0.
    double whole = std::floor(std::fabs(value));
    std::string grouped = groupByThrees(printfString("%0.0lf", whole));
    return (value < 0 && whole >= 1) ? "-" + grouped : grouped;
}

std::string QVString::numberStrToWanWith(const std::string& number) {
    // The value is rounded to a whole number: "12.7" gives "13万元", and text without a leading
    // number gives "0万元".
    return printfString("%.0f", leadingDouble(number)) + "万元";
}

std::string QVString::chineseWithNumber(double value) {
    // Zero must be tested first, as it is also below 1. Zero gets the prompt to enter an amount,
    // other values below 1, negatives included, get the minimum payment notice, and 5 gives
    // "最后5.00元，全归您了！".
    if (value == 0) return "请输入金额";
    if (value < 1) return "每次支付最低1元，剩余资金将转入您的账户余额。";
    return printfString("最后%.2f元，全归您了！", value);
}

std::optional<std::string> QVString::chinestWithOne(long value) {
    static const char* const numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (value < 1 || value > 9) return std::nullopt;
    return std::string(numerals[value - 1]);
}

std::string QVString::formatPhoneNumber(const std::string& phone) {
    std::string plain;
    for (char c : phone) {
        if (c != ' ') plain += c;
    }
    std::size_t length = platform::utf16Length(plain);
    std::string out = plain;
    if (length >= 3) out = platform::utf16Replace(out, 3, 0, " ");
    // Position 8 allows for the blank just inserted at 3: "138 12345678" is split after "138
    // 1234". The length is that of the text without blanks, so a partly typed number of exactly 3
    // or 7 characters ends in a blank.
    if (length >= 7) out = platform::utf16Replace(out, 8, 0, " ");
    return out;
}

std::optional<std::string> QVString::formatBankCardNumber(const std::string& number) {
    if (number.empty()) return std::nullopt;
    // The text must be bare digits, since reading stops at the first other character, blanks
    // included. As it becomes a whole number, leading zeros are lost and groups count from the
    // right: "6222021234567890" gives "6222 0212 3456 7890".
    return sharedBankCardNumberFormatter().formatInteger(leadingInt64(number));
}

bool QVString::isContainEmoji(const std::string& string) {
    // Splitting into composed characters keeps surrogate pairs and joined sequences whole, as
    // isEmoji expects.
    for (const auto& character : platform::composedCharacterSequences(string)) {
        if (isEmoji(character)) return true;
    }
    return false;
}

bool QVString::isEmoji(const std::string& string) {
    std::u16string units = platform::toUtf16(string);
    if (units.empty()) return false;
    char16_t u0 = units[0];
    char16_t u1 = units.size() > 1 ? units[1] : 0;
    // The number of units decides which pattern applies, so the ranges in one case do not carry
    // over to another.
    switch (units.size()) {
        case 1:
            return u0 == 0x00A9 || u0 == 0x00AE || u0 == 0x2122 || u0 == 0x2328 || u0 == 0x3030 ||
                   inRange(u0, 0x23E9, 0x23FA) || inRange(u0, 0x25B6, 0x27BF);
        case 2:
            // Either a symbol followed by the emoji variation selector FE0F, or a surrogate pair:
            // U+1F600 is D83D DE00, and its first unit lies in the range.
            return (inRange(u0, 0x203C, 0x3299) && u1 == 0xFE0F) || inRange(u0, 0xD83C, 0xD83E);
        case 3:
            // Covers keycaps such as 0031 FE0F 20E3, and a symbol followed by a surrogate pair
            // that starts with D83C, as skin tones do.
            return (inRange(u0, 0x23, 0x39) && u1 == 0xFE0F) ||
                   ((u0 == 0x261D || u0 == 0x26F9 || inRange(u0, 0x270A, 0x270D)) &&
                    u1 == 0xD83C) ||
                   u0 == 0xD83C;
        case 4:
            // Two surrogate pairs fit here, for example a flag made of two regional indicators,
            // both starting with D83C.
            return ((u0 == 0x261D || u0 == 0x270C) && u1 == 0xD83C) || inRange(u0, 0xD83C, 0xD83E);
        case 5:
        case 8:
        case 11:
            // Two, three or four surrogate pairs linked by single joiners take 5, 8 or 11 units,
            // as family emoji do.
            return u0 == 0xD83D;
        default:
            return false;
    }
}

// ---- QVMutableString

std::optional<platform::ui::AttributedString> QVMutableString::getAttributedStringWithFontSize(
    double fontSize, const std::string& title, double baselineOffset, double wordSpacing) {
    if (title.empty()) return std::nullopt;
    platform::ui::TextAttributes attributes;
    attributes.font = platform::ui::Font::systemFont(fontSize);
    attributes.baselineOffset = baselineOffset;
    attributes.kern = wordSpacing;
    return platform::ui::AttributedString(title, attributes);
}

std::optional<platform::ui::AttributedString> QVMutableString::getAttributedStringWithTitle(
    const std::string& title, double paragraphLineSpacing, platform::ui::TextAlignment alignment) {
    if (title.empty()) return std::nullopt;
    platform::ui::ParagraphStyle style;
    style.lineSpacing = paragraphLineSpacing;
    style.alignment = alignment;
    platform::ui::TextAttributes attributes;
    // The font and colour are left unset, so this text carries only its paragraph style.
    attributes.paragraphStyle = style;
    return platform::ui::AttributedString(title, attributes);
}

std::optional<platform::ui::AttributedString> QVMutableString::getAttributedStringWithTitle(
    const std::string& title, double paragraphLineSpacing) {
    return getAttributedStringWithTitle(title, paragraphLineSpacing,
                                        platform::ui::TextAlignment::Left);
}

std::optional<platform::ui::AttributedString> QVMutableString::getAttributedStringWithText(
    const std::string& text, double wordSpacing) {
    if (text.empty()) return std::nullopt;
    platform::ui::TextAttributes attributes;
    attributes.kern = wordSpacing;
    return platform::ui::AttributedString(text, attributes);
}
