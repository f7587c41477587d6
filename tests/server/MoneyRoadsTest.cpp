// Money's life after the first step: every position reaches the balance by a road the app
// offers (salary transfers land on it, a finished dream plan gives its money back), a standing
// order takes what the user confirmed and no more, and one that fails is told on the page the
// user looks at (the plan, the turn-in's management, the repayment page, the rent plan) with
// nothing taken. A rent period is paid once, whatever day the plan is changed to, from the
// card the user holds now.

#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/CreditCardRepayRoutes.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/RouteSupport.h"
#include "tests/server/MoneyUserTest.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr char kRoadsPassword[] = "135790";

class MoneyRoadsTest : public MoneyUserTest {
  protected:
    void SetUp() override {
        MoneyUserTest::SetUp();
        u_ = newMoneyUser("13900031000", kRoadsPassword, "6225880012349999");
    }
    std::int64_t now() { return core_->clock().nowMs(); }
    // The clock stands on day n after kNow (2026-01-01), 09:00, and what fell due ran.
    void at(int days) {
        core_->clock().setFixedMs(kNow + days * kDayMs + 3600 * 1000);
        core_->runDue();
    }
    // The route as the user's request at the clock's now; a money route gets a pay token.
    nlohmann::json call(const std::string& path, nlohmann::json params = nlohmann::json::object(),
                        std::int64_t checkType = 0) {
        if (checkType > 0) {
            grantPayToken(u_, checkType, now());
            params["payToken"] = "PT";
        }
        const Reply reply = callAt(now(), u_, path, params);
        EXPECT_EQ(reply.error, 0) << path << ": " << reply.message;
        return reply.data;
    }
    std::int64_t held(const std::string& product) {
        return core_->ledger().holdingFen(u_, product);
    }
    // The balance less what it earned: what came in and went out by the user's own moves.
    std::int64_t balanceWithoutEarnings() {
        return held("demand") -
               core_->ledger()
                   .totals(u_, {.kinds = {Ledger::kEarningsKind}, .product = "demand"})
                   .holdingDeltaFen;
    }
    void takeFromBalance(std::int64_t fen) { postDemandTrade("withdraw", -fen, u_); }
    // A new server and user, for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
    }
    // Plan dp1 saving for 1,000.00 by 2026-01-31, holding `saved`, with other members seeded
    // beside it.
    void seedDreamPlan(const char* saved, nlohmann::json others = nlohmann::json::object()) {
        others["dreamPlans"] = {{{"id", "dp1"},
                                 {"goal", "1000.00"},
                                 {"saved", saved},
                                 {"createDate", "2026-01-01"},
                                 {"goalDate", "2026-01-31"}}};
        seed(u_, others);
    }
    std::string u_;
};

TEST_F(MoneyRoadsTest, SalaryTransfersLandOnTheBalanceTheUserWithdrawsAndSpends) {
    seed(u_, {{"salaryPlan", {{"amount", "1000.00"}, {"day", 10}}}});
    at(9);   // 01-10: turned in
    at(40);  // 02-10: turned in
    EXPECT_EQ(held("salaryPlan"), 0);
    EXPECT_EQ(balanceWithoutEarnings(), 500000 + 200000);
    // The withdrawal page offers it, as the plan's page says it may.
    EXPECT_EQ(call("v1/cash/withdrawals")["currentAssets"], fenText(held("demand")));
    EXPECT_EQ(call("v1/plan/salaryPlan/detail")["turnInTotalMoney"], "2000.00");

    const auto stopped = call("v1/plan/salaryPlan/stop", {}, 11);
    EXPECT_EQ(stopped["stopDescription"], "已转入的2000.00元仍在您的账户余额中");
    at(71);  // past 03-10: a stopped plan turns in nothing more
    EXPECT_EQ(balanceWithoutEarnings(), 500000 + 200000);
}

// A file from before transfers landed on the balance holds them in the plan's own position:
// the stop, or the next day's run, moves them to the balance as one entry.
TEST_F(MoneyRoadsTest, SalaryMoneyKeptInThePlanFromBeforeReturnsToTheBalance) {
    const struct {
        const char* name;
        bool stop;
    } cases[] = {{"the stop", true}, {"the day's run", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        seed(u_, {{"salaryPlan", {{"amount", "1000.00"}, {"day", 10}}}});
        TradeRecord old;
        old.userId = u_;
        old.kind = "salaryPlanIn";
        old.product = "salaryPlan";
        old.amountFen = 300000;
        old.holdingDeltaFen = 300000;
        ASSERT_EQ(core_->ledger().post(old), Ledger::PostResult::Posted);
        if (c.stop)
            call("v1/plan/salaryPlan/stop", {}, 11);
        else
            at(1);
        EXPECT_EQ(held("salaryPlan"), 0);
        EXPECT_EQ(balanceWithoutEarnings(), 500000 + 300000);
        EXPECT_EQ(core_->ledger().trades(u_, {"salaryPlanOut"}).size(), 1u);
    }
}

// The save-in or turn-in that reaches the goal finishes the plan and gives its money back at
// once: no finished plan keeps money the app has no road for, and its page still shows what
// was saved.
TEST_F(MoneyRoadsTest, AFinishedDreamPlansMoneyComesBackAtOnce) {
    const struct {
        const char* name;
        nlohmann::json turnIn;  // null: a save-in by hand reaches the goal
        int day;
    } cases[] = {
        {"a save-in", nullptr, 0},
        {"a turn-in", {{"dp1", {{"periodsType", 2}, {"date", 15}, {"payType", 1}}}}, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        seedDreamPlan("500.00");
        if (c.turnIn.is_null()) {
            const auto saved =
                call("plan/addDreamPlan", {{"dreamPlanId", "dp1"}, {"savedMoney", "500.00"}}, 7);
            EXPECT_EQ(saved["dreamStatus"], 2);
            EXPECT_EQ(saved["completionInfo"]["operationContent"],
                      "梦想资金已转入您的余额，可随时提现或买入其他产品");
        } else {
            seed(u_, {{"dreamTurnIn", c.turnIn}});
            at(c.day);
        }
        EXPECT_EQ(held(DreamPlanStore::productOf("dp1")), 0);
        // The seeded 500.00 and the 500.00 moved in are both on the balance again.
        EXPECT_EQ(balanceWithoutEarnings(), 500000 + 50000);
        const auto detail = call("v1/plan/dreamPlan/detail", {{"dreamPlanId", "dp1"}});
        EXPECT_EQ(detail["dreamStatus"], 2);
        EXPECT_EQ(detail["savedMoney"], "1000.00");
    }
}

// A plan that a turn-in finished, or one that already holds its goal, offers nothing to turn
// in: its management page says so instead of an amount, and the form refuses.
TEST_F(MoneyRoadsTest, APlanThatHoldsItsGoalOffersNothingToTurnIn) {
    const struct {
        const char* name;
        const char* saved;
        int day;  // the clock moves on to it; the turn-in falls on the 15th
        int status;
        const char* detail;
        const char* notice;
    } cases[] = {
        {"finished by a turn-in", "500.00", 14, 2, "梦想已攒够，不再转入",
         "梦想计划已结束，不再自动转入"},
        {"holding its goal while saving", "1000.00", 0, 1, "梦想已攒够，不再转入", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        seedDreamPlan(c.saved, {{"dreamTurnIn",
                                 {{"dp1", {{"periodsType", 2}, {"date", 15}, {"payType", 1}}}}}});
        at(c.day);
        EXPECT_EQ(call("v1/plan/dreamPlan/detail", {{"dreamPlanId", "dp1"}})["dreamStatus"],
                  c.status);
        const auto page = call("v1/dreamPlan/autoTurnIn/manage", {{"dreamPlanId", "dp1"}});
        EXPECT_EQ(page["turnInInfo"]["detailDescription"], c.detail);
        EXPECT_EQ(page["nextTurnInInfo"]["description"], "目标已攒够##不再转入##");
        EXPECT_EQ(page["restrictionInfo"]["restrictionMsg"], c.notice);
        const Reply form = callAt(
            now(), u_, "v1/plan/dream/autoTurnIn/autofill",
            {{"dreamPlanId", "dp1"}, {"periodsType", 2}, {"turnInDate", 15}, {"paymentType", 1}});
        EXPECT_NE(form.error, 0);
        EXPECT_FALSE(form.data.contains("autoTurnInAmount"));
    }
}

TEST_F(MoneyRoadsTest, ADreamTurnInTakesWhatTheUserConfirmedAndTellsAFailure) {
    seed(u_, {{"dreamPlans",
               {{{"id", "dp1"},
                 {"title", "旅行"},
                 {"goal", "10000.00"},
                 {"createDate", "2026-01-01"},
                 {"goalDate", "2026-12-31"}}}}});
    const nlohmann::json form = {
        {"dreamPlanId", "dp1"}, {"date", 15}, {"periodsType", 2}, {"payType", 1}};
    // 10,000.00 over the twelve 15ths left: 834.00 a month, as the form offered.
    const auto added = call("v1/dreamPlan/autoTurnIn/add", form, 22);
    EXPECT_EQ(added["resultInfo"]["subTitle"], "每月15日自动转入834.00元");
    const auto manage = [&] {
        return call("v1/dreamPlan/autoTurnIn/manage", {{"dreamPlanId", "dp1"}});
    };

    at(14);  // 01-15: 834.00
    takeFromBalance(held("demand") - 10000);
    at(45);  // 02-15: 100.00 left, the run fails and takes nothing
    auto page = manage();
    EXPECT_EQ(page["restrictionInfo"]["restrictionStatus"], 1);
    EXPECT_EQ(page["restrictionInfo"]["restrictionMsg"], "02-15转入失败：余额不足，未扣款");
    EXPECT_EQ(call("v1/plan/dreamPlan/detail", {{"dreamPlanId", "dp1"}})["dreamPlanTips"],
              "02-15转入失败：余额不足，未扣款");

    postDemandTrade("buy", 2000000, u_);
    at(73);  // 03-15: the confirmed 834.00 again, never the missed month folded in
    page = manage();
    EXPECT_EQ(page["turnInInfo"]["detailDescription"], "每期834.00元，余额支付");
    // The goal now needs more a month: the page says so and a change asks for it.
    EXPECT_EQ(page["restrictionInfo"]["restrictionMsg"], "每期需926.00元才能如期实现梦想");
    const auto changed = call("v1/plan/dream/autoTurnIn/modify", form, 23);
    EXPECT_EQ(changed["resultInfo"]["subTitle"], "每月15日自动转入926.00元");
    at(104);  // 04-15: what the change confirmed

    std::vector<std::pair<std::int64_t, TradeStatus>> runs;
    for (const auto& run : core_->ledger().trades(u_, {"dreamTurnIn"}))
        runs.insert(runs.begin(), {run.amountFen, run.status});
    const std::vector<std::pair<std::int64_t, TradeStatus>> expected = {
        {83400, TradeStatus::Succeeded},
        {83400, TradeStatus::Failed},
        {83400, TradeStatus::Succeeded},
        {92600, TradeStatus::Succeeded}};
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(manage()["restrictionInfo"]["restrictionStatus"], 0);
}

// A running plan whose goal date has gone by says so instead of cheering it on; a failed
// turn-in is still told first.
TEST_F(MoneyRoadsTest, ADreamPlanPastItsGoalDateSaysSo) {
    seed(u_, {{"dreamPlans",
               {{{"id", "dp1"},
                 {"title", "旅行"},
                 {"goal", "1000.00"},
                 {"saved", "500.00"},
                 {"createDate", "2026-01-01"},
                 {"goalDate", "2026-01-10"}}}}});
    const auto tips = [&] {
        return call("v1/plan/dreamPlan/detail", {{"dreamPlanId", "dp1"}})["dreamPlanTips"];
    };
    at(9);  // 01-10, the goal date itself
    EXPECT_EQ(tips(), "坚持攒钱，梦想越来越近");
    at(10);
    EXPECT_EQ(tips(), "梦想实现日期已过，可继续攒钱或终止计划");
}

TEST_F(MoneyRoadsTest, ABookingTheBalanceCannotCoverIsToldOnTheRepaymentPage) {
    seed(u_, {{"creditCards", {{{"id", "cc1"}, {"bankName", "招商银行"}, {"lastFour", "1234"}}}},
              {"creditCardRepay",
               {{"cards",
                 {{{"creditCardId", "cc1"},
                   {"bill", {{"billType", 3}, {"leaveAssets", "8000.00"}}},
                   {"reservation",
                    {{"reserveStatus", 1},
                     {"date", "01-20"},
                     {"displayDate", "1月20日"},
                     {"bookedDate", "2026-01-01"},
                     {"amount", "6000.00"}}}}}}}}});
    at(19);
    EXPECT_EQ(balanceWithoutEarnings(), 500000);
    auto info = call("v2/creditCard/repay/info", {{"creditCardId", "cc1"}});
    EXPECT_EQ(info["reserveRepayData"]["reserveStatus"], 2);
    EXPECT_EQ(info["reserveFailedDesc"],
              "预约1月20日还款6,000.00元失败：余额不足，未扣款，请尽快还款或重新预约");
    EXPECT_EQ(info["tips"], "还款资金从余额中扣除##请在账单还款日前完成还款");
    auto list = call("v1/creditCard/list", {});
    EXPECT_EQ(list["creditCardList"][0]["reserveFailedDesc"], "预约还款失败，请尽快还款");
    // The page keeps telling it until the card is repaid.
    at(20);
    info = call("v2/creditCard/repay/info", {{"creditCardId", "cc1"}});
    EXPECT_EQ(info["reserveFailedDesc"].get<std::string>().find("预约1月20日"), 0u);
    call("v1/creditCard/repay/submit",
         {{"creditCardId", "cc1"}, {"cashAmount", "3000.00"}, {"couponId", ""}},
         kCreditCardRepayCheckType);
    info = call("v2/creditCard/repay/info", {{"creditCardId", "cc1"}});
    EXPECT_FALSE(info.contains("reserveFailedDesc"));
    EXPECT_EQ(info["tips"], "还款资金从余额中扣除##请在账单还款日前完成还款");
    list = call("v1/creditCard/list", {});
    EXPECT_FALSE(list["creditCardList"][0].contains("reserveFailedDesc"));
}

// A period that ran is never paid again when the plan's day moves after it; the next period
// comes a whole cycle later, and the pages say when.
TEST_F(MoneyRoadsTest, ARentPeriodIsPaidOnceWhateverItsDayBecomes) {
    const struct {
        const char* name;
        int cycle;
        const char* firstDate;  // the seeded day or first date
        const char* newDate;    // the change on 01-10
        int samePeriodDay;      // the new day in the period already paid
        int nextDay;            // the next period's day
        const char* nextDate;
    } cases[] = {
        {"monthly on a day", 1, "5", "20", 19, 50, "2026-02-20"},
        {"quarterly from a date", 2, "2026-01-05", "2026-01-20", 19, 109, "2026-04-20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        seed(u_, {{"rentPlans",
                   {{{"id", "rp1"},
                     {"amount", "1000.00"},
                     {"rentCycleType", c.cycle},
                     {"date", c.firstDate}}}}});
        at(4);  // 01-05: paid
        at(9);
        const auto changed = call("plan/modifyRentOrMortgagePlan",
                                  {{"rentOrMortgagePlanId", "rp1"},
                                   {"planType", "1"},
                                   {"rentCycleType", std::to_string(c.cycle)},
                                   {"joinInAmount", "1000.000000"},
                                   {"joinInDate", c.newDate}},
                                  13);
        EXPECT_EQ(changed["nextPaymentDate"], std::string("下次扣款日期：") + c.nextDate);
        at(c.samePeriodDay);
        EXPECT_EQ(core_->ledger().trades(u_, {"rentPlanPay"}).size(), 1u);
        at(c.nextDay);
        EXPECT_EQ(core_->ledger().trades(u_, {"rentPlanPay"}).size(), 2u);
        EXPECT_EQ(balanceWithoutEarnings(), 500000 - 200000);
    }
}

// A first date is a day after the server's today (China time): today's deductions ran at its
// 00:00, so today or earlier is refused with the reason, and tomorrow is paid tomorrow.
TEST_F(MoneyRoadsTest, ARentPlansFirstDateComesAfterTheServersToday) {
    at(0);  // 2026-01-01 09:00 China time
    const auto add = [&](const char* date) {
        grantPayToken(u_, 12, now());
        return callAt(now(), u_, "plan/addRentOrMortgagePlan",
                      {{"planType", "1"},
                       {"rentCycleType", "2"},
                       {"joinInAmount", "1000.000000"},
                       {"joinInDate", date},
                       {"payToken", "PT"}});
    };
    for (const char* date : {"2025-12-28", "2026-01-01"}) {
        SCOPED_TRACE(date);
        const Reply refused = add(date);
        EXPECT_NE(refused.error, 0);
        EXPECT_EQ(refused.message, "首次扣款日期须晚于今天，请重新选择");
    }
    EXPECT_TRUE(call("plan/loadRentOrMortgagePlanList")["planList"].empty());
    const Reply added = add("2026-01-02");
    ASSERT_EQ(added.error, 0) << added.message;
    EXPECT_EQ(added.data["nextPaymentDate"], "下次扣款日期：2026-01-02");
    at(1);
    EXPECT_EQ(core_->ledger().trades(u_, {"rentPlanPay"}).size(), 1u);
    EXPECT_EQ(balanceWithoutEarnings(), 500000 - 100000);
}

TEST_F(MoneyRoadsTest, ARentPlanNamesTheCardTheUserHoldsNowAndToldAFailedPeriod) {
    seed(u_, {{"rentPlans",
               {{{"id", "rp1"}, {"amount", "3000.00"}, {"rentCycleType", 1}, {"date", "5"}}}}});
    // The card is replaced: the old one unbound, the new one bound.
    const auto old = core_->ledger().cards(u_).front();
    ASSERT_TRUE(core_->ledger().setCardStatus(old.id, 3));
    CardRecord card;
    card.userId = u_;
    card.bankCode = "ICBC";
    card.bankName = "工商银行";
    card.cardNo = "6222020200115678";
    card.phone = "13900031000";
    core_->ledger().addCard(card);
    const nlohmann::json plan = {{"rentOrMortgagePlanId", "rp1"}};
    EXPECT_EQ(call("v1/plan/rentOrMortgagePlan/detail", plan)["bankCardInfo"],
              "工商银行(尾号5678)");
    EXPECT_EQ(call("plan/loadRentOrMortgagePlanList")["planList"][0]["bankInfo"],
              "工商银行(尾号5678)");

    takeFromBalance(held("demand") - 100000);
    at(4);  // 01-05: 1,000.00 cannot pay 3,000.00
    auto detail = call("v1/plan/rentOrMortgagePlan/detail", plan);
    EXPECT_EQ(detail["restrictionPurchaseInfo"],
              "2026-01-05扣款3,000.00元失败：活期余额不足，未扣款。请买入活期宝补足余额，"
              "次日将自动补扣");
    EXPECT_EQ(detail["showBuy"], 1);
    postDemandTrade("buy", 500000, u_);
    at(35);  // 02-05: paid, the notice goes
    EXPECT_EQ(call("v1/plan/rentOrMortgagePlan/detail", plan)["restrictionPurchaseInfo"], "");
}

}  // namespace
