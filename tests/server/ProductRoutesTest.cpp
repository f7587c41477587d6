/*
 * Checks that the product's pages agree with each other, with the server's clock and with what the
 * ledger pays. The tests read the pages through the old and the new protocol and compare their
 * texts with sums, yields and earnings worked out from the server's own functions. One test moves
 * the sale's start and the clock to walk through the sale's states, and another follows the lists
 * from one page to the next. The sale's start is not part of the fixture's core, so it has to be
 * put back after each test.
 */
#include <nlohmann/json.hpp>

#include "server/Earnings.h"
#include "server/Ledger.h"
#include "server/routes/HomeRoutes.h"
#include "server/routes/ProductRoutes.h"
#include "server/routes/RouteSupport.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr const char* kProject = "0123456789ABCDEF0123456789ABCDEF";

class ProductRoutesTest : public ServerTest {
  protected:
    // The sale's start is set through a free function and outlives the fixture. Without this
    // reset, a later test in the same process could find the product not yet on sale.
    void TearDown() override {
        setProductSaleStartMs(0);
        ServerTest::TearDown();
    }
    // A missing status reads as 0, which is none of the states the tests expect.
    long demandStatus() {
        return signedOldCall("project/v5/loadDemandDetail", {})["data"].value("demandStatus", 0L);
    }
    // Only data is returned, so a refused request shows up in the tests as missing fields or an
    // empty list.
    nlohmann::json get(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params)))["data"];
    }
};

// The product page's 累计成交额 is the turnover page's total, the sum of its records, in the
// product page's hundred-millions of yuan (two decimals, cut).
TEST_F(ProductRoutesTest, TheProductPagesTurnoverIsTheSumOfTheTurnoverRecords) {
    // An index of -1 starts at the newest page, and a count of 100 is more than the 45 rows there
    // are, so one request brings every record into the sum.
    const auto turnover = get("v1/project/turnover", {{"startIndex", -1}, {"count", 100}});
    const auto& rows = turnover["listData"];
    ASSERT_EQ(rows.size(), 45u);
    std::int64_t sum = 0;
    for (const auto& row : rows) sum += *fenFromText(row["amountDescription"].get<std::string>());
    EXPECT_EQ(turnover["accumulatedTurnOver"], fenText(sum));
    // The sum is in fen, so dividing by 100 gives 45,076,062 yuan.
    EXPECT_EQ(sum / 100, 45076062);
    // 0.4507... hundred millions: the two decimals cut.
    EXPECT_EQ(signedOldCall("project/v5/loadDemandDetail", {})["data"]["accumulatedTurnover"],
              "0.45亿元");
}

TEST_F(ProductRoutesTest, SaleOpensOnTheServerClockAndAReservationShows) {
    EXPECT_EQ(demandStatus(), 1);
    // The start lies one minute ahead of the fixed clock. The status goes from 1, on sale, to 2,
    // not yet open, and the reservation below makes it 3.
    setProductSaleStartMs(kNow + 60000);
    EXPECT_EQ(demandStatus(), 2);
    auto reserved = envelopeOf(
        send(newRequest(HttpMethod::Post, "v1/project/reserve", {{"projectId", kProject}})));
    ASSERT_EQ(reserved["control"].value("error", 1L), 0);
    EXPECT_FALSE(reserved["data"].value("appointmentTips", "").empty());
    EXPECT_EQ(demandStatus(), 3);
    // The clock stands exactly at the start, which already counts as open, and the reservation no
    // longer shows.
    core_->clock().setFixedMs(kNow + 60000);
    EXPECT_EQ(demandStatus(), 1);
    auto late = envelopeOf(
        send(newRequest(HttpMethod::Post, "v1/project/reserve", {{"projectId", kProject}})));
    EXPECT_NE(late["control"].value("error", 0L), 0);
}

// The lists take their first page from "-1", an empty text or the number -1, and each names its
// cursor by its own key. The last row's cursor is then sent as the next startIndex.
TEST_F(ProductRoutesTest, ListsPageFromTheirCursorsAndMaskPhones) {
    struct Case {
        const char* path;
        nlohmann::json firstParams;
        const char* cursorKey;
        std::size_t firstSize;
    } cases[] = {
        {"v1/project/leaderboard",
         {{"startIndex", "-1"}, {"count", 20}, {"dataType", 1}},
         "leaderboardId",
         20},
        {"v1/project/investmentList", {{"startIndex", ""}, {"count", 20}}, "id", 20},
        {"v1/project/turnover", {{"startIndex", -1}, {"count", 30}}, "id", 30},
    };
    for (const auto& c : cases) {
        auto first = get(c.path, c.firstParams);
        ASSERT_EQ(first["listData"].size(), c.firstSize) << c.path;
        const auto& last = first["listData"].back()[c.cursorKey];
        nlohmann::json next = c.firstParams;
        // A text cursor is taken as it is, because dump() would put quotes around it. A numeric
        // one becomes its digits.
        next["startIndex"] = last.is_string() ? last.get<std::string>() : last.dump();
        auto second = get(c.path, next);
        ASSERT_FALSE(second["listData"].empty()) << c.path;
        // The cursor's own row is left out of the next page, so the page starts with the row after
        // it.
        EXPECT_NE(second["listData"][0][c.cursorKey], last) << c.path;  // no row twice
        for (const auto& row : first["listData"]) {
            if (row.contains("userMobile")) {
                EXPECT_NE(row["userMobile"].get<std::string>().find("****"), std::string::npos);
            }
        }
    }
    auto rates = get("v1/project/returnRates", {{"upgradeVersion", 1}});
    EXPECT_EQ(rates["listData"].size(), 30u);
    auto incomes = get("v1/project/extremeIncomes", nullptr);
    EXPECT_GE(incomes["maxExtremeIncomeRate"].get<std::string>(),
              incomes["minExtremeIncomeRate"].get<std::string>());
}

// The rate and the income per ten thousand the product's pages sell are what the ledger pays
// a holding: 10,000.00 earns the sold income a day, to the fen.
TEST_F(ProductRoutesTest, ThePagesSellTheYieldTheLedgerPays) {
    const auto detail = signedOldCall("project/v5/loadDemandDetail", {})["data"];
    const auto rates = get("v1/project/returnRates", nlohmann::json::object());
    const auto incomes = get("v1/project/extremeIncomes", nlohmann::json::object());
    const std::string sold = kDemandSevenDayYield;
    EXPECT_EQ(detail.value("hisAnnualizedRateRate", ""), sold);
    EXPECT_EQ(rates.value("hisAnnualizedRate", ""), sold);
    for (const auto& row : rates["listData"]) EXPECT_EQ(row.value("hisAnnualizedRate", ""), sold);
    // Salary money lands on the balance: its page names the balance's rate.
    EXPECT_EQ(get("v1/plan/salaryPlan/setting", nlohmann::json::object())
                  .value("historicalPaymentRate", ""),
              sold);

    // The holding is 1,000,000 fen, which is 10,000.00 yuan, the amount the pages quote their
    // income for.
    const std::int64_t paid = dailyEarningFen(1000000, *holdingYieldPerMillion("demand"));
    for (const std::string& income :
         {detail.value("extremeIncome", ""), incomes.value("extremeIncomeValue", "")}) {
        SCOPED_TRACE(income);
        // "1.1602" yuan per ten thousand: the fen it rounds down to.
        ASSERT_GE(income.size(), 4u);
        // The text is cut two places after the point: in "1.1602" the point is at index 1, so four
        // characters remain, "1.16", or 116 fen. The length check above makes sure there are that
        // many.
        EXPECT_EQ(fenFromText(income.substr(0, income.find('.') + 3)), paid);
    }
}

}  // namespace
