// A request's amount is read only in the wire's forms: a text or a number of at most two
// decimals. A boolean is neither text nor money (true once read as 1.00 yuan).

#include <gtest/gtest.h>

#include "server/Router.h"

using namespace qvserver;

namespace {

TEST(RequestParamsTest, AmountsComeOnlyInTheWiresForms) {
    struct Case {
        const char* name;
        nlohmann::json value;
        std::optional<std::int64_t> fen;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"text", "100.50", 10050, "100.50"},
        {"whole text", "100", 10000, "100"},
        {"integer", 100, 10000, "100"},
        {"decimal number", 100.5, 10050, "100.5"},
        {"three decimals", "1.001", std::nullopt, "1.001"},
        {"true", true, std::nullopt, std::nullopt},
        {"false", false, std::nullopt, std::nullopt},
        {"null", nullptr, std::nullopt, std::nullopt},
        {"object", {{"amount", "1"}}, std::nullopt, std::nullopt},
        {"array", {1}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RequestContext ctx;
        ctx.params = {{"cashAmount", c.value}};
        EXPECT_EQ(ctx.fen("cashAmount"), c.fen);
        EXPECT_EQ(ctx.text("cashAmount"), c.text);
    }
    RequestContext none;
    EXPECT_EQ(none.fen("cashAmount"), std::nullopt);
}

}  // namespace
