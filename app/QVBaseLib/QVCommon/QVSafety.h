#pragma once
// Safe typed reads of server replies (the only way app code reads a reply value) and the
// blank-text validator.
//
// A reply value may be missing, JSON null, a number where a text was meant or a text
// where a number was meant. The getters never throw:
//  - numeric and boolean getters: missing / null / a non-object dictionary -> the
//    default; a number (booleans included) -> its value; a text -> its number by the
//    conversion below, or zero when it reads as no number; anything else -> the default.
//  - text: a text as is, a number as its decimal text ("100", a boolean "1"/"0").
//  - dictionary / array: a value of that kind, else the default (or nullopt).
// Text to number: "true"/"yes" (any case) -> 1, "false"/"no" -> 0, "nil"/"null" -> no
// number; a text holding "." reads as a double, else as a 64-bit integer (clamped);
// leading white space and a sign are accepted, reading stops at the first other
// character, no leading digits read as 0.
//
// Pure functions; any thread.
//
// Use: `using namespace QVSafety;` then `stringValueForKey(dict, "name")`.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace QVSafety {

using Json = nlohmann::json;

bool boolValueForKey(const Json& dict, std::string_view key, bool defaultValue);
std::int32_t intValueForKey(const Json& dict, std::string_view key, std::int32_t defaultValue);
std::int64_t longValueForKey(const Json& dict, std::string_view key, std::int64_t defaultValue);
std::int64_t longValueForKey(const Json& dict, std::string_view key);
std::int64_t longLongValueForKey(const Json& dict, std::string_view key, std::int64_t defaultValue);
float floatValueForKey(const Json& dict, std::string_view key, float defaultValue);
double doubleValueForKey(const Json& dict, std::string_view key, double defaultValue);
double doubleValueForKey(const Json& dict, std::string_view key);
std::int64_t integerValueForKey(const Json& dict, std::string_view key, std::int64_t defaultValue);
std::int64_t integerValueForKey(const Json& dict, std::string_view key);
std::uint64_t unsignedIntegerValueForKey(const Json& dict, std::string_view key,
                                         std::uint64_t defaultValue);
// A number value (a Json number); a text goes through the text-to-number conversion.
std::optional<Json> numberValueForKey(const Json& dict, std::string_view key,
                                      const std::optional<Json>& defaultValue);

std::string stringValueForKey(const Json& dict, std::string_view key,
                              std::string_view defaultValue);
// With an empty-text default.
std::string stringValueForKey(const Json& dict, std::string_view key);
// With no default: nullopt for missing, null or another kind.
std::optional<std::string> stringValueForKey(const Json& dict, std::string_view key,
                                             std::nullopt_t);

Json dictionaryValueForKey(const Json& dict, std::string_view key, const Json& defaultValue);
std::optional<Json> dictionaryValueForKey(const Json& dict, std::string_view key);
Json arrayValueForKey(const Json& dict, std::string_view key, const Json& defaultValue);
std::optional<Json> arrayValueForKey(const Json& dict, std::string_view key);

// The text-to-number conversion above; nullopt for no number.
std::optional<Json> numberFromValue(const Json& value);

// YES for nothing, JSON null, "(null)", "<null>" or a text of only spaces (Unicode Zs)
// and tabs; line breaks are not blank.
bool isBlankString(const Json& object);
bool isBlankString(std::string_view text);
bool isBlankString(const char* text);  // nullptr is blank
bool isBlankString(const std::string& text);
bool isBlankString(const std::optional<std::string>& text);  // nullopt is blank

}  // namespace QVSafety
