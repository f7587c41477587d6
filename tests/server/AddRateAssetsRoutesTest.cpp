// The add-rate holdings routes against the ledger's "addRate" trades: the two tabs split by
// the end date, paging by cursor, one investment's detail and whose it is, the seeding
// member and the term's progress.

#include <nlohmann/json.hpp>
#include <set>

#include "server/Ledger.h"
#include "server/routes/AddRateAssetsRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Posts "addRate" trades straight to the ledger and reads them back through the signed older
// calls, so the tests control each term's dates, owner and coupon without going through a
// purchase.
class AddRateAssetsRoutesTest : public ServerTest {
  protected:
    // Today on the server is 2026-01-01 (China time).
    std::string invest(std::int64_t fen, const std::string& endDate, const std::string& userId = {},
                       const nlohmann::json& more = {}) {
        TradeRecord trade;
        // An empty userId stands for the signed-in user; another id makes a holding that this user
        // must not see.
        trade.userId = userId.empty() ? user_.userId : userId;
        trade.kind = "addRate";
        trade.product = "addRate";
        trade.amountFen = fen;
        trade.holdingDeltaFen = fen;
        // By default the term began a month before the server's today, with 3 months at 8 % and no
        // coupon.
        trade.extra = {{"periodId", "P3"},          {"periodMonths", 3},  {"rate", "8"},
                       {"startDate", "2025-12-01"}, {"endDate", endDate}, {"couponId", ""}};
        // Fields in more replace the defaults above. Left out, it is a JSON null, and update()
        // throws on anything but an object, hence the check.
        if (more.is_object()) trade.extra.update(more);
        EXPECT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
        // The routes show this number as assetsId and take it as addRateId, so tests can match
        // rows to trades by it.
        return trade.orderNo;
    }
    // dataType 1 is the running tab and 2 the matured one. An empty startIndex asks for the first
    // page; after that it is the startIndex of the last row received.
    nlohmann::json page(int dataType, const std::string& startIndex, int count = 20) {
        return signedOldCall("v3/loadAddRateAssets", {{"dataType", std::to_string(dataType)},
                                                      {"startIndex", startIndex},
                                                      {"count", std::to_string(count)}});
    }
};

TEST_F(AddRateAssetsRoutesTest, TabsSplitByEndDateAndPageWithoutRepeats) {
    // 23 running trades against a page of 20 leave 3 for the second page. Each amount differs,
    // from 1000.01 to 1000.23, so the first row shows that the newest comes first.
    for (int i = 1; i <= 23; ++i) invest(100000 + i, "2026-04-01");
    invest(7000, "2026-01-01");  // ends today: matured
    // Belongs to another user: if it leaked in, the second page would have 4 rows.
    invest(9999, "2026-04-01", "someone-else");

    auto first = page(1, "");
    EXPECT_EQ(first["control"]["type"], 169);
    const auto& rows = first["data"]["addRateAssetsList"];
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0]["assetsMoney"], "1000.23元");
    EXPECT_EQ(rows[0]["assetsType"], "持有中");
    EXPECT_EQ(rows[0]["status"], 1);
    std::set<std::string> ids;
    for (const auto& r : rows) ids.insert(r["assetsId"].get<std::string>());
    auto second = page(1, rows[19]["startIndex"].get<std::string>());
    ASSERT_EQ(second["data"]["addRateAssetsList"].size(), 3u);
    // insert() reports false for an id already seen on the first page.
    for (const auto& r : second["data"]["addRateAssetsList"])
        EXPECT_TRUE(ids.insert(r["assetsId"].get<std::string>()).second) << "shown twice";

    auto matured = page(2, "");
    ASSERT_EQ(matured["data"]["addRateAssetsList"].size(), 1u);
    EXPECT_EQ(matured["data"]["addRateAssetsList"][0]["assetsMoney"], "70.00元");
    EXPECT_EQ(matured["data"]["addRateAssetsList"][0]["status"], 2);

    // There is no third tab, and a cursor has to be a number; both are errors rather than empty
    // pages.
    EXPECT_NE(page(3, "")["control"]["error"], 0);
    EXPECT_NE(page(1, "abc")["control"]["error"], 0);
}

// Every record of a long history is reached, each tab and page picked in the query: a page
// reads no more trades than it shows, however many lie before it or in the other tab.
TEST_F(AddRateAssetsRoutesTest, ALongHistoryPagesToItsEndReadingOnlyEachPage) {
    std::set<std::string> running, matured;
    // Odd i ends the day before the server's today, even i has no end date: 75 trades of each
    // kind. With the 150 below, that makes 225 running and 75 matured, interleaved in part.
    for (int i = 0; i < 150; ++i) matured.insert(invest(100 + i, i % 2 ? "2025-12-31" : ""));
    for (int i = 0; i < 150; ++i) running.insert(invest(10000 + i, "2026-03-01"));
    // The ones without an end date run: they move from the first set to the second.
    for (auto it = matured.begin(); it != matured.end();) {
        auto trade = core_->ledger().trade(*it);
        if (trade->extra.value("endDate", "").empty()) {
            running.insert(*it);
            // erase() invalidates the iterator and returns the next one, so only the other branch
            // may advance it.
            it = matured.erase(it);
        } else {
            ++it;
        }
    }
    struct Case {
        int dataType;
        const std::set<std::string>& expected;
    };
    for (const Case& c : {Case{1, running}, Case{2, matured}}) {
        SCOPED_TRACE(c.dataType);
        std::set<std::string> seen;
        std::string cursor;
        // The running tab takes five pages, four of 50 and one of 25, and a sixth, empty one ends
        // the loop. The limit of 20 stops a cursor that never moves on.
        for (int pages = 0; pages < 20; ++pages) {
            // The counter keeps growing and other reads add to it, so only the difference across
            // one request is compared.
            const auto before = core_->ledger().tradesRead();
            auto reply = page(c.dataType, cursor, 50);
            const auto& rows = reply["data"]["addRateAssetsList"];
            EXPECT_LE(core_->ledger().tradesRead() - before, 50u);
            // Must come before rows.back(), which has no element to return on an empty page.
            if (rows.empty()) break;
            for (const auto& r : rows)
                EXPECT_TRUE(seen.insert(r["assetsId"].get<std::string>()).second);
            cursor = rows.back()["startIndex"].get<std::string>();
        }
        // Equal sets mean that no trade was missed and none came from the other tab.
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(AddRateAssetsRoutesTest, DetailIsTheUsersOwnWithExactFiguresAndProgress) {
    const auto mine = invest(1000000, "2026-03-02");
    const auto theirs = invest(5000, "2026-03-02", "someone-else");
    auto reply = signedOldCall("v4/loadAddRateInvestmentDetail", {{"addRateId", mine}});
    EXPECT_EQ(reply["control"]["type"], 170);
    ASSERT_EQ(reply["control"]["error"], 0);
    const auto& data = reply["data"];
    EXPECT_EQ(data["amount"], "10000.00元");
    EXPECT_EQ(data["addRateStatus"], 1);
    EXPECT_EQ(data["isShowInvest"], 1);
    ASSERT_TRUE(data["detail"].is_array());
    // Sold as the product's 4.20 % plus the period's 8 %, and earning both.
    EXPECT_EQ(data["detail"][0]["description"], "4.20%+8%");
    // 10000.00 at 12.2 % for 3 months: exactly 305.00.
    EXPECT_EQ(data["detail"][3]["description"], "305.00元");
    EXPECT_EQ(data["progressInfo"]["startDate"], "2025-12-01");
    // 31 days have passed from 2025-12-01 to 2026-01-01, out of 91 to 2026-03-02: about 0.34.
    EXPECT_NEAR(data["progressInfo"]["progress"].get<double>(), 31.0 / 91.0, 1e-9);

    // Another user's trade, an unknown number and an empty one are all refused, and none of the
    // replies carries an amount.
    for (const std::string& id : {theirs, std::string("QV000"), std::string()}) {
        SCOPED_TRACE(id);
        auto refused = signedOldCall("v4/loadAddRateInvestmentDetail", {{"addRateId", id}});
        EXPECT_NE(refused["control"]["error"], 0);
        EXPECT_FALSE(refused["data"].contains("amount"));
    }
}

// The amount's "含体验金收益" tells trial money that earned into the term, on a running and on
// a matured one alike; a term with no coupon, or with one that brought no trial money, has no
// such earnings and says nothing.
TEST_F(AddRateAssetsRoutesTest, DetailToldTrialMoneyOnlyWhenItEarnedIntoTheTerm) {
    const struct {
        const char* name;
        nlohmann::json extra;
        const char* tip;
    } cases[] = {
        {"no coupon", nlohmann::json::object(), ""},
        {"coupon of nothing", {{"couponId", "EG1"}}, ""},
        {"coupon without days",
         {{"couponId", "EG1"}, {"experienceGoldFen", 1000000}, {"experienceGoldDays", 0}},
         ""},
        {"trial money",
         {{"couponId", "EG1"}, {"experienceGoldFen", 1000000}, {"experienceGoldDays", 3}},
         "含体验金收益"},
    };
    // A coupon id alone is not enough, nor is money with 0 days: the tip needs both an amount and
    // days to earn in.
    for (const auto& c : cases) {
        // The first date lies after the server's today and the second before it, so each case runs
        // once as a running term and once as a matured one.
        for (const char* end : {"2026-03-02", "2025-12-31"}) {
            SCOPED_TRACE(std::string(c.name) + " ending " + end);
            const auto id = invest(123424, end, {}, c.extra);
            auto reply = signedOldCall("v4/loadAddRateInvestmentDetail", {{"addRateId", id}});
            ASSERT_EQ(reply["control"]["error"], 0);
            EXPECT_EQ(reply["data"]["detail"][1]["title"], "加入金额");
            EXPECT_EQ(reply["data"]["detail"][1]["tip"], c.tip);
        }
    }
}

TEST_F(AddRateAssetsRoutesTest, AccountMemberSeedsInvestments) {
    std::string error;
    // Amounts are given in yuan as text, and periodMonths may be left out, as in the first entry.
    ASSERT_TRUE(core_->seedAccount(
        user_.userId,
        {{"addRateInvestments",
          {{{"amount", "500.00"}, {"endDate", "2099-01-01"}},
           {{"amount", "20.5"}, {"endDate", "2020-01-01"}, {"periodMonths", 6}}}}},
        &error))
        << error;
    // 500.00 and 20.5 are 50000 + 2050 fen; a single decimal counts as tenths. The matured term is
    // still part of the holding.
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "addRate"), 52050);
    EXPECT_EQ(page(1, "")["data"]["addRateAssetsList"].size(), 1u);
    // The 6 comes from the seeded periodMonths.
    EXPECT_EQ(page(2, "")["data"]["addRateAssetsList"][0]["assetsName"], "加息计划6个月");
    // An amount that is not a number fails the seeding, and so does a member that is not a list.
    EXPECT_FALSE(
        core_->seedAccount(user_.userId, {{"addRateInvestments", {{{"amount", "x"}}}}}, &error));
    EXPECT_FALSE(core_->seedAccount(user_.userId, {{"addRateInvestments", 3}}, &error));
}

// Needs no server: the function gets today as an argument, so the result doesn't depend on the
// clock.
TEST(AddRateTermProgressTest, ElapsedShareOfTheTerm) {
    struct Case {
        const char* start;
        const char* end;
        const char* today;
        double progress;
    } cases[] = {{"2026-01-01", "2026-01-11", "2026-01-06", 0.5},
                 {"2026-01-01", "2026-01-11", "2025-12-01", 0},
                 {"2026-01-01", "2026-01-11", "2026-02-01", 1},
                 {"2024-02-28", "2024-03-01", "2024-02-29", 0.5},  // a leap day counts
                 {"2026-01-01", "2026-01-01", "2026-01-01", 1},
                 {"bad", "2026-01-11", "2026-01-06", 0}};
    // 5 of 10 days give 0.5, and dates outside the term are held to 0 and 1. With the leap day,
    // February 28 to March 1 is 2 days, so the 29th is halfway. A term of no length counts as
    // complete instead of dividing by zero, and an unreadable date gives 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(addRateTermProgress(c.start, c.end, c.today), c.progress)
            << c.start << " " << c.end << " " << c.today;
}

}  // namespace
