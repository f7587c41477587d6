/*
 * Pins down how the typed getters read loosely typed JSON, and how the blank-text, phone, email
 * and pattern checks judge their input. Most getter tests look up keys in one constant reply, so a
 * key's value has to be read there to follow a row. The defaults passed in are chosen to differ
 * from the value a failed conversion gives, which keeps "used the default" apart from "converted
 * to zero". No test changes shared state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "QVBaseLib/QVCommon/QVRegex.h"
#include "QVBaseLib/QVCommon/QVSafety.h"

namespace {

using nlohmann::json;
using namespace QVSafety;

// One reply holding every kind of value a getter can meet.
const json kReply = json::parse(R"({
    "null": null, "int": 42, "negative": -7, "double": 12.9, "true": true, "false": false,
    "text42": "42", "text42.9": "42.9", "abc": "abc", "YES": "YES", "True": "True",
    "one": "1", "no": "no", "False": "False", "zero": "0", "nullText": "null",
    "nilText": "NIL", "spaceYes": " yes", "leadingSpace": " 3.5", "exp": "1e3",
    "expDot": "1.5e3", "comma": "1,5", "two": "2", "zeroDot": "0.0", "huge": "99999999999999999999",
    "hugeNegative": "-99999999999999999999", "text12.9": "12.9", "signed": "-12abc",
    "dict": {"a": 1}, "array": [1, 2], "empty": ""
})");

// The default 7 is returned for a missing key, null, an object or an array. Text is always
// converted, so "abc" and even empty text give 0 rather than 7.
TEST(QVSafetyTest, IntegerCoercionTable) {
    struct Case {
        const char* key;
        std::int64_t withDefault7;
    };
    // Text is read from its leading digits and the rest is dropped: "42.9" gives 42, "1e3" and
    // "1,5" give 1, "-12abc" gives -12. "YES" counts as 1. Numbers too long for 64 bits stop at
    // the nearest limit instead of wrapping round.
    const Case cases[] = {
        {"missing", 7},
        {"null", 7},
        {"int", 42},
        {"negative", -7},
        {"double", 12},
        {"true", 1},
        {"text42", 42},
        {"text42.9", 42},
        {"abc", 0},
        {"nullText", 0},
        {"YES", 1},
        {"no", 0},
        {"exp", 1},
        {"comma", 1},
        {"text12.9", 12},
        {"signed", -12},
        {"dict", 7},
        {"array", 7},
        {"empty", 0},
        {"huge", std::numeric_limits<std::int64_t>::max()},
        {"hugeNegative", std::numeric_limits<std::int64_t>::min()},
    };
    // Both getters must agree on every row, so a change to one has to be made to the other.
    for (const auto& c : cases) {
        EXPECT_EQ(integerValueForKey(kReply, c.key, 7), c.withDefault7) << c.key;
        EXPECT_EQ(longValueForKey(kReply, c.key, 7), c.withDefault7) << c.key;
    }
    // With no default passed, a missing key and a value of the wrong kind both read as 0.
    EXPECT_EQ(integerValueForKey(kReply, "missing"), 0);
    EXPECT_EQ(integerValueForKey(kReply, "dict"), 0);
    EXPECT_EQ(intValueForKey(kReply, "text42", -1), 42);
    EXPECT_EQ(unsignedIntegerValueForKey(kReply, "int", 0), 42u);
    EXPECT_EQ(unsignedIntegerValueForKey(kReply, "missing", 9), 9u);
}

// The default is true, so each false row proves a real conversion; missing, null, array and object
// rows come back true through the default.
TEST(QVSafetyTest, BooleanCoercionTable) {
    struct Case {
        const char* key;
        bool withDefaultYes;
    };
    // Any letter case of the words is not promised here, just the listed spellings. "2" is true
    // while "0.0" is false, and the leading space in " yes" is enough to make it false. Unknown
    // words such as "abc" are false and do not fall back to the default.
    const Case cases[] = {
        {"YES", true},       {"True", true},     {"one", true},       {"two", true},
        {"no", false},       {"False", false},   {"zero", false},     {"zeroDot", false},
        {"nullText", false}, {"nilText", false}, {"spaceYes", false}, {"abc", false},
        {"true", true},      {"false", false},   {"int", true},       {"double", true},
        {"missing", true},   {"null", true},     {"array", true},     {"dict", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(boolValueForKey(kReply, c.key, true), c.withDefaultYes) << c.key;
    }
}

// The default -1 separates the two failures: "abc" converts to 0, while a missing key or an array
// gives -1. An exponent counts only when the text has a decimal point, so "1.5e3" is 1500 but
// "1e3" stops at 1.
TEST(QVSafetyTest, DoubleAndFloatCoercion) {
    EXPECT_DOUBLE_EQ(doubleValueForKey(kReply, "leadingSpace", -1), 3.5);
    EXPECT_DOUBLE_EQ(doubleValueForKey(kReply, "exp", -1), 1.0);  // no point: an integer
    EXPECT_DOUBLE_EQ(doubleValueForKey(kReply, "expDot", -1), 1500.0);
    EXPECT_DOUBLE_EQ(doubleValueForKey(kReply, "double", -1), 12.9);
    EXPECT_DOUBLE_EQ(doubleValueForKey(kReply, "abc", -1), 0.0);
    EXPECT_DOUBLE_EQ(doubleValueForKey(kReply, "missing", -1), -1.0);
    EXPECT_DOUBLE_EQ(doubleValueForKey(kReply, "array", -1), -1.0);
    EXPECT_DOUBLE_EQ(doubleValueForKey(kReply, "missing"), 0.0);
    EXPECT_FLOAT_EQ(floatValueForKey(kReply, "text42.9", 0), 42.9f);
}

// Numbers and booleans become text, with true as "1" and false as "0". Null and missing keys give
// empty text unless a default is passed, and an object gives the default.
TEST(QVSafetyTest, StringValues) {
    EXPECT_EQ(stringValueForKey(kReply, "abc"), "abc");
    EXPECT_EQ(stringValueForKey(kReply, "int"), "42");
    EXPECT_EQ(stringValueForKey(kReply, "true"), "1");
    EXPECT_EQ(stringValueForKey(kReply, "false"), "0");
    EXPECT_EQ(stringValueForKey(kReply, "double"), "12.9");
    EXPECT_EQ(stringValueForKey(json{{"n", 100}}, "n"), "100");
    EXPECT_EQ(stringValueForKey(kReply, "missing"), "");
    EXPECT_EQ(stringValueForKey(kReply, "null"), "");
    EXPECT_EQ(stringValueForKey(kReply, "dict", "fallback"), "fallback");
    // Passing nullopt as the default lets a caller tell an absent or null value from empty text; a
    // value that converts is still returned.
    EXPECT_EQ(stringValueForKey(kReply, "missing", std::nullopt), std::nullopt);
    EXPECT_EQ(stringValueForKey(kReply, "null", std::nullopt), std::nullopt);
    EXPECT_EQ(stringValueForKey(kReply, "int", std::nullopt), "42");
}

// Containers are not converted: a value of another kind gives no value, or the default if one was
// passed.
TEST(QVSafetyTest, ContainerValuesAndNonObjectReplies) {
    EXPECT_EQ(dictionaryValueForKey(kReply, "dict"), json({{"a", 1}}));
    EXPECT_FALSE(dictionaryValueForKey(kReply, "array"));
    EXPECT_EQ(arrayValueForKey(kReply, "array"), json({1, 2}));
    EXPECT_FALSE(arrayValueForKey(kReply, "abc"));
    EXPECT_EQ(arrayValueForKey(kReply, "null", json::array()), json::array());
    EXPECT_EQ(dictionaryValueForKey(kReply, "int", json::object()), json::object());
    // A reply that is not a dictionary reads as empty.
    for (const json& notDict : {json(nullptr), json::array({1}), json("text"), json(5)}) {
        EXPECT_EQ(integerValueForKey(notDict, "a", 3), 3);
        EXPECT_EQ(stringValueForKey(notDict, "a"), "");
        EXPECT_FALSE(dictionaryValueForKey(notDict, "a"));
    }
    // Numeric text becomes a number. The text "null" gives no value even though a default of 1 was
    // passed, whereas a missing key does take that default.
    EXPECT_EQ(numberValueForKey(kReply, "text42", std::nullopt), json(42));
    EXPECT_EQ(numberValueForKey(kReply, "nullText", json(1)), std::nullopt);
    EXPECT_EQ(numberValueForKey(kReply, "missing", json(1)), json(1));
}

// The null spellings must match the whole text, so " (null)" with a leading space is not blank.
// Spaces, tabs and ideographic spaces are blank but a newline is not, and the number 0 counts as
// content.
TEST(QVSafetyTest, BlankStrings) {
    EXPECT_TRUE(isBlankString(json(nullptr)));
    EXPECT_TRUE(isBlankString(std::optional<std::string>{}));
    EXPECT_TRUE(isBlankString(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(isBlankString("(null)"));
    EXPECT_TRUE(isBlankString("<null>"));
    EXPECT_TRUE(isBlankString("  "));
    EXPECT_TRUE(isBlankString("\t\u3000"));  // tab and an ideographic space (Zs)
    EXPECT_TRUE(isBlankString(""));
    EXPECT_FALSE(isBlankString("\n"));
    EXPECT_FALSE(isBlankString(" (null)"));
    EXPECT_FALSE(isBlankString("a"));
    EXPECT_FALSE(isBlankString(json(0)));
    EXPECT_TRUE(isBlankString(json("  ")));
}

TEST(QVSafetyTest, RegexValidators) {
    struct Case {
        const char* text;
        bool phone;
    };
    // A valid number is 11 ASCII digits starting with 1; 10 or 12 digits, a country prefix, spaces
    // or a trailing newline are refused. The last literal is split in two because a hex escape
    // takes every hex digit after it, so the 3 would otherwise join \x91.
    const Case phones[] = {
        {"13800000000", true},
        {"23800000000", false},
        {"1380000000", false},
        {"138000000000", false},
        {"+8613800000000", false},
        {"138 0000 0000", false},
        {"13800000000\n", false},
        {"\xef\xbc\x91"
         "3800000000",
         false},  // a full-width 1
    };
    for (const auto& c : phones) EXPECT_EQ(QVRegex::validatePhoneNumber(c.text), c.phone) << c.text;

    EXPECT_TRUE(QVRegex::isValidateEmail("user.name@mail.com"));
    EXPECT_TRUE(QVRegex::isValidateEmail("u@mail.cn"));
    // The last label has a length range: one letter and the six of "museum" are refused, the two
    // of "cn" pass.
    EXPECT_FALSE(QVRegex::isValidateEmail("u@mail.c"));
    EXPECT_FALSE(QVRegex::isValidateEmail("u@mail.museum"));
    EXPECT_FALSE(QVRegex::isValidateEmail("u ser@mail.com"));
    // An unclosed bracket is not a valid pattern, and the answer is false instead of an error,
    // even for two equal strings.
    EXPECT_FALSE(QVRegex::isValidateByRegex("(", "("));
    EXPECT_TRUE(QVRegex::isValidateByRegex("ab", "ab"));
    EXPECT_FALSE(QVRegex::isValidateByRegex("ab", "abc"));  // anchored at both ends
}

}  // namespace
