/*
 * Checks that the JSON wrapper takes just one complete text, refuses oversized or over-deep input
 * with a reason, and writes compact output that stays valid UTF-8. Two helpers feed the tests: one
 * builds texts of a chosen depth, the other turns a value into a string that shows its number
 * types. Limits are taken from the wrapper's own constants, so the boundary cases move with them.
 * For everyday and broken texts alike the nlohmann reader serves as the reference, and both must
 * agree on value, type and refusal.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"

using nlohmann::json;
using platform::Json;
using platform::JsonParseError;

namespace {

TEST(JsonTest, ParseAcceptsOneTextAndNothingElse) {
    // The braces on the right build an object, because the inner pair starts with a string; the
    // second list becomes its array.
    EXPECT_EQ(Json::parse(R"( {"a":[1,2.5,"x",null,true]} )"),
              json({{"a", {1, 2.5, "x", nullptr, true}}}));
    EXPECT_EQ(Json::parse("0"), json(0));
    for (const char* bad : {"", "{", "{\"a\":1} trailing", "[1,]", "{'a':1}", "nul"}) {
        EXPECT_EQ(Json::parse(bad), std::nullopt) << bad;
    }
}

// Adds exactly depth array levels around inner: nested(2) gives [[1]]. Brackets within inner add
// to the depth only if they stand outside a string.
std::string nested(std::size_t depth, std::string_view inner = "1") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// A text far beyond a limit is refused with its reason before anything is built; one at the
// limit is read (and can be copied and written like any value).
TEST(JsonTest, ParseBoundsDepthAndSize) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<JsonParseError> error;
    };
    // With a limit of 3 this would give [0,0,0]: the last comma is turned into the closing
    // bracket. Three numbers and the array around them make four values, one too many.
    std::string manyValues = "[";
    for (std::size_t i = 0; i < Json::kMaxValues; ++i) manyValues += "0,";
    manyValues.back() = ']';
    // Skips the leading "[0," and puts the bracket back, so one number fewer is left. With a limit
    // of 3 that is [0,0], which just fits because the array counts too.
    const std::string fewerValues = "[" + std::string(manyValues.begin() + 3, manyValues.end());
    const std::string object50k = [] {
        std::string text;
        for (int i = 0; i < 50000; ++i) text += "{\"a\":";
        return text + "1" + std::string(50000, '}');
    }();
    // The unclosed text must report TooDeep and not Malformed, so depth is judged before the
    // syntax is known to be good. The long string is two bytes over the limit because of its
    // quotes.
    const Case cases[] = {
        {"at the depth limit", nested(Json::kMaxDepth), std::nullopt},
        {"one level deeper", nested(Json::kMaxDepth + 1), JsonParseError::TooDeep},
        {"objects 50,000 deep", object50k, JsonParseError::TooDeep},
        {"deep and unclosed", std::string(1'000'000, '['), JsonParseError::TooDeep},
        {"brackets inside strings do not nest",
         nested(Json::kMaxDepth, "\"" + std::string(500, '[') + "\\\"{{{\""), std::nullopt},
        // A string ends at the first quote after an even run of backslashes.
        {"brackets after a string ending in a backslash nest",
         "[\"x\\\\\"," + nested(Json::kMaxDepth) + "]", JsonParseError::TooDeep},
        {"brackets after an escaped quote stay inside the string",
         nested(Json::kMaxDepth, "\"x\\\\\\\"[[[\""), std::nullopt},
        {"more values than allowed", manyValues, JsonParseError::TooLarge},
        {"the most values allowed", fewerValues, std::nullopt},
        {"more bytes than allowed", "\"" + std::string(Json::kMaxBytes, 'x') + "\"",
         JsonParseError::TooLarge},
        {"not JSON", "[1,]", JsonParseError::Malformed},
    };
    for (const auto& c : cases) {
        JsonParseError error{};
        auto value = Json::parse(c.text, &error);
        EXPECT_EQ(value.has_value(), !c.error) << c.what;
        if (c.error) {
            EXPECT_EQ(error, *c.error) << c.what;
        } else if (value) {
            // Equals and not braces: brace initialisation of a json from a json may wrap it in a
            // one-element array.
            const json copy = *value;
            EXPECT_EQ(Json::parse(Json::dump(copy)), copy) << c.what;
        }
    }
}

// Each value with its type spelled out: the library's == takes 1 and 1u and 1.0 as equal.
std::string typed(const json& value) {
    // The library's type number goes in front, so [1] gives "2:6:1;", an array holding an unsigned
    // number, while a signed 1 would start with 5.
    std::string out = std::to_string(static_cast<int>(value.type())) + ":";
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) out += key + "=" + typed(member) + ";";
    } else if (value.is_array()) {
        for (const auto& element : value) out += typed(element) + ";";
    } else {
        out += value.dump();
    }
    return out;
}

// parse() reads common text without the library's reader; whatever it reads, valid or not,
// ends as the library's reader would end it: the same value with the same number types, or
// refused.
TEST(JsonTest, ParseReadsEveryTextAsTheLibraryDoes) {
    // No expected result stands beside a text, so a new case needs just the text itself.
    const std::string texts[] = {
        R"({"control":{"error":0,"message":"","serverTime":1797498000000.0},"data":{"list":[]}})",
        " [1, -1, 0, -0, 1.5, -0.0, 1e3, 1E-2, 2.5e+2, 18446744073709551615] ",
        "[18446744073709551616, -9223372036854775808, -9223372036854775809, 1e400, 1e-400]",
        "[0.1, 123456789.123456789, 4.9e-324, 1.7976931348623157e308, 5e-324]",
        R"({"b":1,"a":2,"b":3})",
        R"({"a":{"x":[1]},"a":"replaced"})",
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d\ud83d\ude00", "\u0000", "A\u0041"])",
        "[\"稳健理财 中文\", \"emoji 😀\", \"del \x7f\"]",
        R"(["\ud800"])",
        R"(["\udc00"])",
        R"(["\ud800\u0041"])",
        R"(["\x"])",
        R"(["\u12"])",
        "[\"bad \xff utf8\"]",
        "[\"overlong \xc0\x80\"]",
        "[\"surrogate \xed\xa0\x80\"]",
        "[\"cut \xe4\xb8\"]",
        "[\"tab\tinside\"]",
        "\xEF\xBB\xBF{\"bom\":true}",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[-]",
        "[+1]",
        "[true, false, null]",
        "[tru]",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "{,}",
        "[1 2]",
        "{} {}",
        "",
        "   ",
        "\"just a string\"",
        "nullx",
        "{\"a\":[{\"b\":[{\"c\":{}}]}],\"d\":[[],[[]]]}",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // With exceptions off, the library returns a discarded value for a text it refuses.
        const json library = json::parse(text, nullptr, /*allow_exceptions=*/false);
        const auto ours = Json::parse(text);
        ASSERT_EQ(ours.has_value(), !library.is_discarded());
        if (ours) {
            EXPECT_EQ(typed(*ours), typed(library));
        }
    }
}

TEST(JsonTest, DumpIsCompactAndSurvivesInvalidUtf8) {
    // Keys come out sorted, since the library's default object is an ordered map; "a" is therefore
    // written before "b".
    EXPECT_EQ(Json::dump(json{{"b", 1}, {"a", json::array({true, "中"})}}),
              R"({"a":[true,"中"],"b":1})");
    // The lone byte 0xff is replaced by U+FFFD, three bytes in UTF-8, where the library's default
    // dump would throw.
    EXPECT_EQ(Json::dump(json(std::string("ok\xff"))), "\"ok\xEF\xBF\xBD\"");
}

}  // namespace
