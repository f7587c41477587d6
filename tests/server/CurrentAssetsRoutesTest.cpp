// The current-assets routes against the ledger: every movement of the holding in the list,
// moves between the balance and a plan included (signed amounts in yuan, an agreement for
// purchases only), and the records by category and day range, paged by the last record's
// cursor without losing or repeating one.

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "server/Ledger.h"
#include "server/routes/RouteSupport.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr std::int64_t kAssetsDayMs = 24 * 3600 * 1000;

class CurrentAssetsRoutesTest : public ServerTest {
  protected:
    nlohmann::json data(const std::string& path, const nlohmann::json& params) {
        auto envelope = envelopeOf(send(newRequest(HttpMethod::Get, path, params)));
        EXPECT_EQ(envelope["control"].value("error", 1L), 0) << envelope.dump();
        return envelope["data"];
    }
    // Every record of a query, page by page from the last record's cursor.
    std::vector<nlohmann::json> allPages(nlohmann::json params, int pageSize) {
        std::vector<nlohmann::json> out;
        std::int64_t cursor = 0;
        for (int guard = 0; guard < 20; ++guard) {
            params["startIndex"] = cursor;
            params["count"] = pageSize;
            auto page = data("v1/account/currentAssets/records/byCategory", params)["assetsList"];
            for (const auto& record : page) out.push_back(record);
            if (static_cast<int>(page.size()) < pageSize) break;
            cursor = page.back()["startIndex"].get<std::int64_t>();
        }
        return out;
    }
};

TEST_F(CurrentAssetsRoutesTest, ListShowsEveryMovementNewestFirst) {
    moveHoldingAt("buy", 100000, kNow - 3 * kAssetsDayMs);
    moveHoldingAt("withdraw", -12345, kNow - 2 * kAssetsDayMs);
    moveHoldingAt("adjust", -5, kNow - kAssetsDayMs);
    auto list = data("v1/account/assets", {{"startIndex", 0}, {"count", 20}});
    EXPECT_EQ(list["currentAssets"], "876.50");
    EXPECT_EQ(list["filterSwitch"], 1);
    ASSERT_EQ(list["listData"].size(), 3u);
    EXPECT_EQ(list["listData"][0]["currentAssetsAmountIos"], "-0.05元");
    EXPECT_EQ(list["listData"][1]["currentAssetsAmountIos"], "-123.45元");
    EXPECT_EQ(list["listData"][1]["hasInvestmentAgreement"], 0);
    EXPECT_EQ(list["listData"][2]["currentAssetsAmountIos"], "+1000.00元");
    EXPECT_EQ(list["listData"][2]["hasInvestmentAgreement"], 1);
    EXPECT_NE(list["listData"][2]["investid"], "");

    const auto cursor = list["listData"][0]["startIndex"].get<std::int64_t>();
    auto rest = data("v1/account/assets", {{"startIndex", cursor}, {"count", 20}});
    EXPECT_EQ(rest["listData"].size(), 2u) << "after the cursor";
}

// Category and day range really narrow the records; paging by cursor returns each exactly
// once, whatever the page size.
TEST_F(CurrentAssetsRoutesTest, RecordsByCategoryAndRangeAcrossPages) {
    for (int day = 10; day >= 1; --day) moveHoldingAt("buy", 100 * day, kNow - day * kAssetsDayMs);
    moveHoldingAt("withdraw", -50, kNow - 5 * kAssetsDayMs + 1000);
    auto day = [](int back) { return chinaTimeText(kNow - back * kAssetsDayMs, "%Y/%m/%d"); };
    struct Case {
        const char* name;
        nlohmann::json params;
        std::size_t records;
    } cases[] = {
        {"all", {{"categoryId", "0"}}, 11},
        {"no category sent", nlohmann::json::object(), 11},
        {"purchases", {{"categoryId", "1"}}, 10},
        {"withdrawals", {{"categoryId", "2"}}, 1},
        {"purchases in days 7..3 back",
         {{"categoryId", "1"}, {"startDate", day(7)}, {"endDate", day(3)}},
         5},
        {"all on day 5 back", {{"categoryId", "0"}, {"startDate", day(5)}, {"endDate", day(5)}}, 2},
        {"a day with nothing",
         {{"categoryId", "0"}, {"startDate", day(0)}, {"endDate", day(0)}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int pageSize : {3, 20}) {
            auto records = allPages(c.params, pageSize);
            EXPECT_EQ(records.size(), c.records) << "page size " << pageSize;
            std::set<std::int64_t> ids;
            for (const auto& r : records) ids.insert(r["startIndex"].get<std::int64_t>());
            EXPECT_EQ(ids.size(), records.size()) << "no record twice";
        }
    }
    auto withdrawal = allPages({{"categoryId", "2"}}, 20);
    ASSERT_EQ(withdrawal.size(), 1u);
    EXPECT_EQ(withdrawal[0]["currentAssetsAmount"], "-0.50");
    EXPECT_EQ(withdrawal[0]["balance"], "54.50")
        << "the holding after it (it was recorded last): 55.00 less 0.50";
}

// A move between the balance and a plan is a movement of the balance: it shows once, named
// as the trade records name it and signed from the balance's side, and every row's balance
// after it counts it. What a card pays into a plan never touches the balance.
TEST_F(CurrentAssetsRoutesTest, MovesBetweenTheBalanceAndAPlanAreMovementsOfTheBalance) {
    struct Move {
        const char* kind;
        const char* product;
        const char* counter;
        std::int64_t delta;  // of the product
    };
    const Move moves[] = {
        {"buy", "demand", "", 100000},
        {"sevenDaysJoin", "sevenDays", "", 50000},  // paid by card
        {"addRate", "addRate", "demand", 30000},
        {"sevenDaysExit", "sevenDays", "demand", -10000},
        {"dreamSaveIn", "dreamPlan:dp1", "demand", 20000},
    };
    int hour = 0;
    for (const Move& m : moves) {
        core_->clock().setFixedMs(kNow - kAssetsDayMs + (hour++) * 3600 * 1000);
        TradeRecord trade;
        trade.userId = user_.userId;
        trade.kind = m.kind;
        trade.product = m.product;
        trade.counterProduct = m.counter;
        trade.amountFen = m.delta < 0 ? -m.delta : m.delta;
        trade.holdingDeltaFen = m.delta;
        ASSERT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted) << m.kind;
    }
    core_->clock().setFixedMs(kNow);

    struct Row {
        const char* title;
        const char* amount;
        const char* balance;
    };
    const Row rows[] = {
        {"攒入梦想计划", "-200.00", "600.00"},
        {"退出7天计划", "+100.00", "800.00"},
        {"加入加息计划", "-300.00", "700.00"},
        {"买入活期产品", "+1000.00", "1000.00"},
    };
    for (int pageSize : {1, 20}) {
        SCOPED_TRACE(pageSize);
        const auto records = allPages({{"categoryId", "0"}}, pageSize);
        ASSERT_EQ(records.size(), std::size(rows));
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(rows[i].title);
            EXPECT_EQ(records[i]["currentAssetsTitle"], std::string(rows[i].title));
            EXPECT_EQ(records[i]["currentAssetsAmount"], std::string(rows[i].amount));
            EXPECT_EQ(records[i]["balance"], std::string(rows[i].balance));
        }
    }
    const auto list = data("v1/account/assets", {{"startIndex", 0}, {"count", 20}});
    EXPECT_EQ(list["currentAssets"], "600.00");
    ASSERT_EQ(list["listData"].size(), std::size(rows));
    EXPECT_EQ(list["listData"][0]["currentAssetsAmountIos"], "-200.00元");
    EXPECT_EQ(list["listData"][1]["currentAssetsAmountIos"], "+100.00元");
}

}  // namespace
