// A request's amount is read only in the wire's forms: a text or a number of at most two
// decimals. A boolean is neither text nor money (true once read as 1.00 yuan). An integer
// parameter is a whole number inside int64, whatever JSON number carries it.

#include <gtest/gtest.h>

#include <limits>

#include "server/Router.h"

using namespace qvserver;

namespace {

// Checks two readings of one parameter side by side. text hands on what was sent, so "1.001" comes
// back whole, while fen refuses it for its third decimal. The number 100.5 reads as "100.5" and as
// 10050 fen.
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
    // A context with no parameters set: a missing amount is nullopt and does not throw.
    RequestContext none;
    EXPECT_EQ(none.fen("cashAmount"), std::nullopt);
}

TEST(RequestParamsTest, IntegersAreWholeAndInRange) {
    struct Case {
        const char* name;
        nlohmann::json value;
        std::optional<std::int64_t> integer;
    };
    // The edges lie around 2^63. As a double, -2^63 is exact and fits. The largest int64 has no
    // exact double and rounds up to 2^63, so a range check against that rounded value must exclude
    // it. The largest uint64 would turn into -1 if it were simply cast, and true into 1.
    const Case cases[] = {
        {"integer", 7, 7},
        {"negative", -7, -7},
        {"text", "7", 7},
        {"whole float", 2.0, 2},
        {"largest int64", std::numeric_limits<std::int64_t>::max(),
         std::numeric_limits<std::int64_t>::max()},
        {"smallest int64 as float", -9223372036854775808.0,
         std::numeric_limits<std::int64_t>::min()},
        {"2^63 as float", 9223372036854775808.0, std::nullopt},
        {"1e300", 1e300, std::nullopt},
        {"-1e300", -1e300, std::nullopt},
        {"fraction", 2.5, std::nullopt},
        {"unsigned beyond int64", std::numeric_limits<std::uint64_t>::max(), std::nullopt},
        {"text beyond int64", "9223372036854775808", std::nullopt},
        {"true", true, std::nullopt},
        {"false", false, std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RequestContext ctx;
        ctx.params = {{"type", c.value}};
        EXPECT_EQ(ctx.integer("type"), c.integer);
    }
}

}  // namespace
