// Seven-days terms that run side by side: the plan holds the sum of its running terms, each
// earning on its own amount, each paying out its principal and its own earnings to the fen;
// once both have paid out the plan holds nothing; and the plan page's exitable figure is the
// exit page's every day.

#include <nlohmann/json.hpp>

#include "server/Earnings.h"
#include "server/Ledger.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SevenDaysRecordRoutes.h"
#include "server/routes/SevenDaysRoutes.h"
#include "tests/server/MoneyUserTest.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr std::int64_t kTermsHourMs = 3600 * 1000LL;

class SevenDaysTermsTest : public MoneyUserTest {
  protected:
    void SetUp() override {
        MoneyUserTest::SetUp();
        user_ = newMoneyUser("13900031001", "246813", "6225880012341001");
    }
    std::int64_t nowMs() { return core_->clock().nowMs(); }
    // 2026-01-01 08:00 China time plus days, at 11:00 (the sale opens at 10:00).
    void moveToDay(int day) {
        core_->clock().setFixedMs(kNow + day * kDayMs + 3 * kTermsHourMs);
        core_->runDue();
    }
    Reply call(const std::string& path, const nlohmann::json& params = nlohmann::json::object()) {
        return callAt(nowMs(), user_, path, params);
    }
    void join(const char* amount) {
        grantPayToken(user_, 18, nowMs());
        const Reply r = call("v3/sevenDaysPlan/purchase/submit", {{"amount", amount},
                                                                  {"payToken", "PT"},
                                                                  {"experienceGoldId", ""},
                                                                  {"passwordType", 1}});
        ASSERT_EQ(r.error, 0) << r.message;
    }
    std::int64_t plan() { return core_->ledger().holdingFen(user_, kSevenDaysProduct); }
    std::string user_;
};

// 2,000.00 on day 0 and 3,000.00 on day 1: 0.23 and 0.34 a day of their own (the pooled
// 5,000.00 would earn 0.58, and more on its earnings).
TEST_F(SevenDaysTermsTest, OverlappingTermsPayOutToTheFenAndLeaveNothing) {
    const std::int64_t rate = holdingYieldPerMillion(kSevenDaysProduct).value_or(0);
    const std::int64_t first = dailyEarningFen(200000, rate),
                       second = dailyEarningFen(300000, rate);
    ASSERT_EQ(first, 23);
    ASSERT_EQ(second, 34);
    moveToDay(0);
    join("2000");
    moveToDay(1);
    join("3000");
    for (int day = 1; day <= 10; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        moveToDay(day);
        // Each running term holds its amount and the days it has earned so far.
        const auto termFen = [&](std::int64_t amount, std::int64_t daily, int joinedOn) {
            const int earned = day - joinedOn - 1;
            if (earned >= 7) return std::int64_t{0};  // paid out
            return amount + std::max(0, earned) * daily;
        };
        EXPECT_EQ(plan(), termFen(200000, first, 0) + termFen(300000, second, 1));
        // The plan page and the exit page say one figure.
        const auto list = call("v1/plan/sevenDay/trade/list", {{"tradeType", 1}}).data;
        const auto exit = call("v1/sevenDaysPlan/turnOut/info").data;
        EXPECT_EQ(list["canWithdrawAsset"],
                  fenText(exit["maxAssets"].get<std::int64_t>() * 100) + "元");
        EXPECT_EQ(list["assets"], fenText(plan()) + "元");
    }
    EXPECT_EQ(plan(), 0);
    const auto payouts = core_->ledger().trades(user_, {kSevenDaysMaturityKind});
    ASSERT_EQ(payouts.size(), 2u);
    // Newest first: the 3,000.00 paid out a day after the 2,000.00.
    EXPECT_EQ(payouts[0].amountFen, 300000 + 7 * second);
    EXPECT_EQ(payouts[1].amountFen, 200000 + 7 * first);
    const auto broken = core_->ledger().invariantViolations(user_);
    EXPECT_TRUE(broken.empty()) << broken.front();
}

// A remainder that no term holds (left by an older server's pooled earnings) goes back onto
// the balance once no term runs: nothing is left in the plan that no road returns.
TEST_F(SevenDaysTermsTest, ARemainderNoTermHoldsGoesBackOntoTheBalance) {
    moveToDay(0);
    join("2000");
    // What the pooled plan earned beyond its terms.
    ASSERT_TRUE(core_->ledger().postEarning({user_, kSevenDaysProduct, "2025-12-31", 6}));
    moveToDay(9);
    EXPECT_EQ(plan(), 0);
    const auto payouts = core_->ledger().trades(user_, {kSevenDaysMaturityKind});
    std::int64_t paid = 0;
    for (const auto& p : payouts) paid += p.amountFen;
    EXPECT_EQ(paid, 200000 + 7 * 23 + 6);
    const auto broken = core_->ledger().invariantViolations(user_);
    EXPECT_TRUE(broken.empty()) << broken.front();
}

}  // namespace
