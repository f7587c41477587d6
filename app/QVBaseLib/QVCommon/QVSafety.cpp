/*
 * Reads typed values out of loosely typed JSON, where a number may arrive as text, a flag as a
 * word and a field as null. The getters look the key up through one helper that treats null like a
 * missing key, then convert what they find or fall back to the caller's default. Numeric getters
 * share one template that also parses text, and differ in the final conversion they pass to it.
 * The string, dictionary and array getters check the kind themselves, and the blank tests work on
 * a value already in hand.
 */
#include "QVBaseLib/QVCommon/QVSafety.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/TextUtil.h"

namespace QVSafety {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Changes ASCII letters only, so the result doesn't depend on the locale and bytes of multi-byte
// characters pass through untouched.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Reads like a C string's leading integer: blanks, sign, digits; clamps to 64 bits.
std::int64_t leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate as a negative number so the smallest value fits.
    std::int64_t value = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    bool overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        int digit = text[i] - '0';
        if (!overflow) {
            // Tests before multiplying, because signed overflow is undefined. Division rounds
            // toward zero, which makes the limit exact: with -922337203685477580 so far, a next
            // digit 8 still fits and gives the minimum, while 9 sets the overflow flag.
            if (value < (kMin + digit) / 10) {
                overflow = true;
            } else {
                value = value * 10 - digit;
            }
        }
    }
    if (overflow) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
    if (negative) return value;
    // The minimum has no positive counterpart, so negating it would overflow;
    // "9223372036854775808" without a sign ends here as the maximum.
    return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

// Reads a leading decimal number: blanks, sign, digits, fraction, exponent.
double leadingDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the dot, so ".5" and "5." are numbers while "." and "-" give
    // 0.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is taken only when a digit follows it: "1.5e3" is read whole, "1.5e" and
        // "1.5e+" stop at 1.5.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            end = j;
        }
    }
    std::string_view number = text.substr(start, end - start);
    // from_chars accepts a leading minus but no plus, and skips no blanks, which is why the view
    // starts after them.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves the value unchanged when out of range, so the result is chosen from the
    // exponent's sign: "1.0e400" becomes infinity, "-1.0e400" minus infinity, "1.0e-400" zero.
    if (result.ec == std::errc::result_out_of_range) {
        bool negative = number.front() == '-';
        // Too large becomes infinity, too small zero, as the C reading does.
        std::size_t e = number.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative) value = -value;
    }
    return value;
}

// Null for a dict that is no object, a missing key or a JSON null. The pointer looks into the
// caller's dict, so it holds only while that dict lives unchanged.
const Json* entry(const Json& dict, std::string_view key) {
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    if (it == dict.end() || it->is_null()) return nullptr;
    return &*it;
}

template <class T>
T integerOf(const Json& number) {
    if (number.is_boolean()) return number.get<bool>() ? 1 : 0;
    // The unsigned test comes first because is_number_integer is also true for unsigned numbers.
    if (number.is_number_unsigned()) return static_cast<T>(number.get<std::uint64_t>());
    if (number.is_number_integer()) return static_cast<T>(number.get<std::int64_t>());
    double d = number.get<double>();
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    d = std::trunc(d);
    // Out-of-range doubles are clamped because casting them is undefined: 3e9 read as 32 bits
    // gives 2147483647. The comparisons include equality since the 64-bit maximum rounds up to
    // 2^63 as a double, a value that no longer fits.
    if (d <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    if (d >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(d);
}

double doubleOf(const Json& number) {
    if (number.is_boolean()) return number.get<bool>() ? 1.0 : 0.0;
    if (number.is_number_unsigned()) return static_cast<double>(number.get<std::uint64_t>());
    if (number.is_number_integer()) return static_cast<double>(number.get<std::int64_t>());
    return number.get<double>();
}

// Fractions are compared as doubles, not truncated first, so 0.5 is true.
bool boolOf(const Json& number) {
    if (number.is_boolean()) return number.get<bool>();
    if (number.is_number_float()) return number.get<double>() != 0.0;
    return integerOf<std::int64_t>(number) != 0;
}

// The shared steps of the numeric getters: default for missing, null or another kind;
// a number as is; a text through the conversion, zero when it reads as no number.
template <class T, class Take>
T numericValue(const Json& dict, std::string_view key, T defaultValue, Take take) {
    const Json* value = entry(dict, key);
    if (!value) return defaultValue;
    if (value->is_number() || value->is_boolean()) return take(*value);
    if (value->is_string()) {
        auto number = numberFromValue(*value);
        // The text "null" ends here as zero, while a real JSON null has already returned the
        // default above.
        return number ? take(*number) : T{};
    }
    return defaultValue;
}

std::string describeNumber(const Json& number) {
    if (number.is_boolean()) return number.get<bool>() ? "1" : "0";
    if (number.is_number_unsigned()) return std::to_string(number.get<std::uint64_t>());
    if (number.is_number_integer()) return std::to_string(number.get<std::int64_t>());
    double d = number.get<double>();
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same double:
    // 1.50 gives "1.5" and 2.0 gives "2".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

}  // namespace

// Words are tried before digits, in any letter case but without trimming. Then a dot decides the
// kind: "12.50" becomes the double 12.5, "12abc" the integer 12. Text without leading digits, the
// empty one included, yields 0 and not nullopt; nullopt is left for "nil", "null" and values that
// are no scalar.
std::optional<Json> numberFromValue(const Json& value) {
    if (value.is_number() || value.is_boolean()) return value;
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    std::string lower = lowerAscii(text);
    if (lower == "true" || lower == "yes") return Json(true);
    if (lower == "false" || lower == "no") return Json(false);
    if (lower == "nil" || lower == "null") return std::nullopt;
    if (text.find('.') != std::string::npos) return Json(leadingDouble(text));
    return Json(leadingInteger(text));
}

bool boolValueForKey(const Json& dict, std::string_view key, bool defaultValue) {
    return numericValue<bool>(dict, key, defaultValue, boolOf);
}

std::int32_t intValueForKey(const Json& dict, std::string_view key, std::int32_t defaultValue) {
    return numericValue<std::int32_t>(dict, key, defaultValue, integerOf<std::int32_t>);
}

// The long long and integer getters forward here, so they share its 64-bit range and its treatment
// of text.
std::int64_t longValueForKey(const Json& dict, std::string_view key, std::int64_t defaultValue) {
    return numericValue<std::int64_t>(dict, key, defaultValue, integerOf<std::int64_t>);
}

std::int64_t longValueForKey(const Json& dict, std::string_view key) {
    return longValueForKey(dict, key, 0);
}

std::int64_t longLongValueForKey(const Json& dict, std::string_view key,
                                 std::int64_t defaultValue) {
    return longValueForKey(dict, key, defaultValue);
}

float floatValueForKey(const Json& dict, std::string_view key, float defaultValue) {
    return numericValue<float>(dict, key, defaultValue,
                               [](const Json& n) { return static_cast<float>(doubleOf(n)); });
}

double doubleValueForKey(const Json& dict, std::string_view key, double defaultValue) {
    return numericValue<double>(dict, key, defaultValue, doubleOf);
}

double doubleValueForKey(const Json& dict, std::string_view key) {
    return doubleValueForKey(dict, key, 0.0);
}

std::int64_t integerValueForKey(const Json& dict, std::string_view key, std::int64_t defaultValue) {
    return longValueForKey(dict, key, defaultValue);
}

std::int64_t integerValueForKey(const Json& dict, std::string_view key) {
    return integerValueForKey(dict, key, 0);
}

std::uint64_t unsignedIntegerValueForKey(const Json& dict, std::string_view key,
                                         std::uint64_t defaultValue) {
    return numericValue<std::uint64_t>(dict, key, defaultValue, [](const Json& n) {
        // A negative value wraps as the platform's unsigned conversion does.
        if (n.is_number_float()) {
            double d = n.get<double>();
            // Goes through the signed type because casting a negative double straight to unsigned
            // is undefined; -1.5 truncates to -1 and becomes 18446744073709551615.
            if (d < 0) return static_cast<std::uint64_t>(integerOf<std::int64_t>(n));
            return integerOf<std::uint64_t>(n);
        }
        if (n.is_number_unsigned()) return n.get<std::uint64_t>();
        // Takes booleans and signed integers, including those parsed from text: "-1" wraps to
        // 18446744073709551615.
        return static_cast<std::uint64_t>(integerOf<std::int64_t>(n));
    });
}

std::optional<Json> numberValueForKey(const Json& dict, std::string_view key,
                                      const std::optional<Json>& defaultValue) {
    const Json* value = entry(dict, key);
    if (!value) return defaultValue;
    if (value->is_number() || value->is_boolean()) return *value;
    // Text reading "nil" or "null" gives nullopt here, not the default and not the zero of the
    // typed getters.
    if (value->is_string()) return numberFromValue(*value);
    return defaultValue;
}

// The nullopt argument selects this overload, which lets a caller tell a missing field from an
// empty text. Numbers are written out and booleans become "1" or "0"; objects and arrays count as
// missing.
std::optional<std::string> stringValueForKey(const Json& dict, std::string_view key,
                                             std::nullopt_t) {
    const Json* value = entry(dict, key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number() || value->is_boolean()) return describeNumber(*value);
    return std::nullopt;
}

std::string stringValueForKey(const Json& dict, std::string_view key,
                              std::string_view defaultValue) {
    auto value = stringValueForKey(dict, key, std::nullopt);
    // The default replaces a missing value only; an empty text in the dict is returned as it is.
    return value ? std::move(*value) : std::string(defaultValue);
}

std::string stringValueForKey(const Json& dict, std::string_view key) {
    return stringValueForKey(dict, key, std::string_view{});
}

// Returns a copy, so changing the result leaves the source dict alone. An empty object is still a
// value; another kind gives nullopt.
std::optional<Json> dictionaryValueForKey(const Json& dict, std::string_view key) {
    const Json* value = entry(dict, key);
    if (!value || !value->is_object()) return std::nullopt;
    return *value;
}

Json dictionaryValueForKey(const Json& dict, std::string_view key, const Json& defaultValue) {
    auto value = dictionaryValueForKey(dict, key);
    return value ? std::move(*value) : defaultValue;
}

std::optional<Json> arrayValueForKey(const Json& dict, std::string_view key) {
    const Json* value = entry(dict, key);
    if (!value || !value->is_array()) return std::nullopt;
    return *value;
}

// The default also stands in for a value of another kind, but not for an empty array.
Json arrayValueForKey(const Json& dict, std::string_view key, const Json& defaultValue) {
    auto value = arrayValueForKey(dict, key);
    return value ? std::move(*value) : defaultValue;
}

bool isBlankString(std::string_view text) {
    // Printed forms of a null object count as blank. They are compared before trimming, so "
    // (null) " with blanks around it is not.
    if (text == "(null)" || text == "<null>") return true;
    return platform::trimWhitespace(text).empty();
}

bool isBlankString(const char* text) {
    // The null test must come first: building a string_view from a null pointer is undefined.
    return text == nullptr || isBlankString(std::string_view(text));
}

// Without this exact match a std::string would convert equally well to string_view, optional and
// Json, and the call would be ambiguous.
bool isBlankString(const std::string& text) { return isBlankString(std::string_view(text)); }

bool isBlankString(const std::optional<std::string>& text) {
    return !text || isBlankString(std::string_view(*text));
}

bool isBlankString(const Json& object) {
    if (object.is_null()) return true;
    // Numbers, booleans, objects and arrays are never blank, even 0 or an empty array.
    if (!object.is_string()) return false;
    return isBlankString(std::string_view(object.get_ref<const std::string&>()));
}

}  // namespace QVSafety
