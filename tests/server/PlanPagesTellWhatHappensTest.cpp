// What the plans' pages say against what the server does on its clock: the seven-days
// exitable figure and its term's end, a failed rent period that stays owed until the balance
// covers it, and a dream turn-in past its goal date.

#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SevenDaysRecordRoutes.h"
#include "tests/server/MoneyUserTest.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr char kTruthPassword[] = "135790";

class PlanPagesTellWhatHappensTest : public MoneyUserTest {
  protected:
    void SetUp() override {
        MoneyUserTest::SetUp();
        u_ = newMoneyUser("13900032000", kTruthPassword, "6225880012340001");
    }
    std::int64_t now() { return core_->clock().nowMs(); }
    // Day n after 2026-01-01 at 11:00 China time, with what fell due run.
    void onDay(int n) {
        core_->clock().setFixedMs(kNow + n * kDayMs + 3 * 3600 * 1000LL);
        core_->runDue();
    }
    Reply call(const std::string& path, nlohmann::json params = nlohmann::json::object(),
               std::int64_t checkType = 0) {
        if (checkType > 0) {
            grantPayToken(u_, checkType, now());
            params["payToken"] = "PT";
        }
        return callAt(now(), u_, path, params);
    }
    std::int64_t held(const char* product) { return core_->ledger().holdingFen(u_, product); }
    void expectWhole() {
        const auto broken = core_->ledger().invariantViolations(u_);
        EXPECT_TRUE(broken.empty()) << broken.front();
    }
    std::string u_;
};

// A 2,000.00 join earns into the plan every day of its term; that is its payout's, not
// money to exit. The product page says the term pays itself out, and it does on that day.
TEST_F(PlanPagesTellWhatHappensTest, SevenDaysExitFigureAndTermEndAreWhatHappens) {
    onDay(0);
    const Reply joined =
        call("v3/sevenDaysPlan/purchase/submit",
             {{"amount", "2000"}, {"experienceGoldId", ""}, {"passwordType", 1}}, 18);
    ASSERT_EQ(joined.error, 0) << joined.message;
    const auto lock = call("v2/sevenDaysPlan/detail/info").data["lockInfo"];
    EXPECT_EQ(lock["feelingsDesc"], "到期本息自动转入活期宝");
    EXPECT_EQ(lock["unlockDesc"], "01/09##转入活期宝");

    for (int day : {2, 5, 6}) {
        SCOPED_TRACE(day);
        onDay(day);
        EXPECT_GT(held("sevenDays"), 200000) << "the term earns into the plan";
        const auto list =
            call("v1/plan/sevenDay/trade/list", {{"tradeType", 1}, {"startIndex", 0}}).data;
        EXPECT_EQ(list["canWithdrawAsset"], "0.00元");
        EXPECT_EQ(call("v1/sevenDaysPlan/turnOut/info").data["maxAssets"], 0);
    }
    // 01-09 00:00: the amount and its seven days' earnings are on the balance.
    onDay(8);
    ASSERT_EQ(core_->ledger().trades(u_, {kSevenDaysMaturityKind}).size(), 1u);
    const std::int64_t left = held("sevenDays");
    EXPECT_LT(left, 100);
    const auto after =
        call("v1/plan/sevenDay/trade/list", {{"tradeType", 2}, {"startIndex", 0}}).data;
    EXPECT_EQ(after["canWithdrawAsset"], fenText(left) + "元");
    expectWhole();
}

// Balance short on the due day: the period fails, the page says how it gets paid; a top-up
// and the next day pay it, once, and the next period runs on its own day as before.
TEST_F(PlanPagesTellWhatHappensTest, AFailedRentPeriodIsPaidOnceTheBalanceCoversIt) {
    seed(u_, {{"rentPlans",
               {{{"id", "rp1"}, {"amount", "3000.00"}, {"rentCycleType", 1}, {"date", "5"}}}}});
    postDemandTrade("withdraw", -(held("demand") - 100000), u_);
    const nlohmann::json plan = {{"rentOrMortgagePlanId", "rp1"}};
    onDay(4);  // 01-05: 1,000.00 cannot pay 3,000.00
    auto detail = call("v1/plan/rentOrMortgagePlan/detail", plan).data;
    EXPECT_EQ(detail["restrictionPurchaseInfo"],
              "2026-01-05扣款3,000.00元失败：活期余额不足，未扣款。请买入活期宝补足余额，"
              "次日将自动补扣");
    EXPECT_EQ(detail["showBuy"], 1);
    onDay(6);  // still short: nothing taken, nothing new recorded
    EXPECT_EQ(core_->ledger().trades(u_, {"rentPlanPay"}).size(), 1u);

    postDemandTrade("buy", 300000, u_);
    onDay(7);  // 01-08: the owed period is paid
    const auto pays = core_->ledger().trades(u_, {"rentPlanPay"});
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(pays[0].status == TradeStatus::Succeeded ? pays[0].amountFen : pays[1].amountFen,
              300000);
    detail = call("v1/plan/rentOrMortgagePlan/detail", plan).data;
    EXPECT_EQ(detail["restrictionPurchaseInfo"], "");
    EXPECT_EQ(detail["successTurnOutTimes"], "1期");
    EXPECT_EQ(detail["accumulateTurnOutAmount"], "3,000.00元");
    EXPECT_EQ(detail["accumulateTurnOutTitle"], "累计扣款(元)") << "the page shows the amount bare";
    EXPECT_EQ(detail["nextTurnOutDate"], "下次扣款：2026-02-05");
    const auto records = call("plan/loadRentOrMortgagePaymentRecordList",
                              {{"dataType", 0}, {"rentOrMortgagePlanId", "rp1"}})
                             .data["paymentRecordList"];
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["recordDescription"], "补扣成功");
    EXPECT_EQ(records[0]["recordTime"], "2026-01-08 00:00");
    EXPECT_EQ(records[1]["recordDescription"], "扣款失败");

    onDay(20);  // paid once only
    EXPECT_EQ(core_->ledger().trades(u_, {"rentPlanPay"}).size(), 2u);
    postDemandTrade("buy", 300000, u_);
    onDay(35);  // 02-05 runs on its own day
    EXPECT_EQ(core_->ledger().trades(u_, {"rentPlanPay"}).size(), 3u);
    expectWhole();
}

// Past the goal date the management page no longer asks for an amount "on time": it says
// what is missing.
TEST_F(PlanPagesTellWhatHappensTest, ADreamTurnInPastItsGoalDateSaysWhatIsMissing) {
    seed(u_,
         {{"dreamPlans",
           {{{"id", "dp1"},
             {"title", "旅行"},
             {"goal", "3000.00"},
             {"saved", "500.00"},
             {"createDate", "2025-10-01"},
             {"goalDate", "2025-12-31"}}}},
          {"dreamTurnIn",
           {{"dp1", {{"periodsType", 2}, {"date", 15}, {"payType", 1}, {"amount", "500.00"}}}}}});
    onDay(0);
    const auto manage = call("v1/dreamPlan/autoTurnIn/manage", {{"dreamPlanId", "dp1"}}).data;
    const std::string notice = manage.dump();
    EXPECT_EQ(notice.find("才能如期实现梦想"), std::string::npos) << notice;
    EXPECT_NE(notice.find("梦想实现日期已过，还差2500.00元\""), std::string::npos) << notice;
}

}  // namespace
