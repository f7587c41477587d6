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
    EXPECT_EQ(Json::parse(R"( {"a":[1,2.5,"x",null,true]} )"),
              json({{"a", {1, 2.5, "x", nullptr, true}}}));
    EXPECT_EQ(Json::parse("0"), json(0));
    for (const char* bad : {"", "{", "{\"a\":1} trailing", "[1,]", "{'a':1}", "nul"}) {
        EXPECT_EQ(Json::parse(bad), std::nullopt) << bad;
    }
}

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
    std::string manyValues = "[";
    for (std::size_t i = 0; i < Json::kMaxValues; ++i) manyValues += "0,";
    manyValues.back() = ']';
    const std::string fewerValues = "[" + std::string(manyValues.begin() + 3, manyValues.end());
    const std::string object50k = [] {
        std::string text;
        for (int i = 0; i < 50000; ++i) text += "{\"a\":";
        return text + "1" + std::string(50000, '}');
    }();
    const Case cases[] = {
        {"at the depth limit", nested(Json::kMaxDepth), std::nullopt},
        {"one level deeper", nested(Json::kMaxDepth + 1), JsonParseError::TooDeep},
        {"objects 50,000 deep", object50k, JsonParseError::TooDeep},
        {"deep and unclosed", std::string(1'000'000, '['), JsonParseError::TooDeep},
        {"brackets inside strings do not nest",
         nested(Json::kMaxDepth, "\"" + std::string(500, '[') + "\\\"{{{\""), std::nullopt},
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
            const json copy = *value;
            EXPECT_EQ(Json::parse(Json::dump(copy)), copy) << c.what;
        }
    }
}

TEST(JsonTest, DumpIsCompactAndSurvivesInvalidUtf8) {
    EXPECT_EQ(Json::dump(json{{"b", 1}, {"a", json::array({true, "中"})}}),
              R"({"a":[true,"中"],"b":1})");
    EXPECT_EQ(Json::dump(json(std::string("ok\xff"))), "\"ok\xEF\xBF\xBD\"");
}

}  // namespace
