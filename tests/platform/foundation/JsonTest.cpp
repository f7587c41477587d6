#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Json.h"

using nlohmann::json;
using platform::Json;

namespace {

TEST(JsonTest, ParseAcceptsOneTextAndNothingElse) {
    EXPECT_EQ(Json::parse(R"( {"a":[1,2.5,"x",null,true]} )"),
              json({{"a", {1, 2.5, "x", nullptr, true}}}));
    EXPECT_EQ(Json::parse("0"), json(0));
    for (const char* bad : {"", "{", "{\"a\":1} trailing", "[1,]", "{'a':1}", "nul"}) {
        EXPECT_EQ(Json::parse(bad), std::nullopt) << bad;
    }
}

TEST(JsonTest, DumpIsCompactAndSurvivesInvalidUtf8) {
    EXPECT_EQ(Json::dump(json{{"b", 1}, {"a", json::array({true, "中"})}}),
              R"({"a":[true,"中"],"b":1})");
    EXPECT_EQ(Json::dump(json(std::string("ok\xff"))), "\"ok\xEF\xBF\xBD\"");
}

}  // namespace
