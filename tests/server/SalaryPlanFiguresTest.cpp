// The salary plan's figures are that plan's own: a plan joined again starts from nothing, and
// the stop names what of the plan's money the balance still holds, after a withdrawal too.

#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/routes/RouteSupport.h"
#include "tests/server/MoneyUserTest.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr char kSalaryFiguresPassword[] = "135790";

class SalaryPlanFiguresTest : public MoneyUserTest {
  protected:
    void SetUp() override {
        MoneyUserTest::SetUp();
        u_ = newMoneyUser("13900032000", kSalaryFiguresPassword, "6225880012341111");
        // The balance starts empty: every fen on it is the salary's.
        postDemandTrade("withdraw", -500000, u_);
    }
    // Day n after kNow (2026-01-01), 09:00, with what fell due run.
    void at(int days) {
        core_->clock().setFixedMs(kNow + days * kDayMs + 3600 * 1000);
        core_->runDue();
    }
    nlohmann::json call(const std::string& path, nlohmann::json params = nlohmann::json::object(),
                        std::int64_t checkType = 0) {
        const std::int64_t now = core_->clock().nowMs();
        if (checkType > 0) {
            grantPayToken(u_, checkType, now);
            params["payToken"] = "PT";
        }
        const Reply reply = callAt(now, u_, path, params);
        EXPECT_EQ(reply.error, 0) << path << ": " << reply.message;
        return reply.data;
    }
    void join(const char* amount, int day) {
        call("v1/plan/salaryPlan/add", {{"turnInSalary", amount}, {"turnInDate", day}}, 9);
    }
    std::string u_;
};

TEST_F(SalaryPlanFiguresTest, APlanJoinedAgainCountsOnlyItsOwnTransfers) {
    join("2000.00", 2);
    at(1);  // 01-02: 2,000.00 in
    EXPECT_EQ(call("v1/plan/salaryPlan/detail")["turnInTotalMoney"], "2000.00");

    // Out to the card: none of the plan's money is on the balance now.
    postDemandTrade("withdraw", -200000, u_);
    auto stopped = call("v1/plan/salaryPlan/stop", {}, 11);
    EXPECT_EQ(stopped["stopDescription"], "已转入的0.00元仍在您的账户余额中");

    join("1000.00", 5);
    auto detail = call("v1/plan/salaryPlan/detail");
    EXPECT_EQ(detail["turnInTotalMoney"], "0.00");
    EXPECT_EQ(detail["persistMonths"], "0个月");
    at(4);  // 01-05: the new plan's 1,000.00
    detail = call("v1/plan/salaryPlan/detail");
    EXPECT_EQ(detail["turnInTotalMoney"], "1000.00");
    EXPECT_EQ(detail["stopSalaryPlanDescription"],
              "终止后将不再每月自动转入##已转入的1000.00元仍在您的账户余额中");

    // Part of it spent: the stop names what is left of it, never more than the plan brought.
    postDemandTrade("withdraw", -40000, u_);
    stopped = call("v1/plan/salaryPlan/stop", {}, 11);
    EXPECT_EQ(stopped["stopDescription"], "已转入的600.00元仍在您的账户余额中");
}

TEST_F(SalaryPlanFiguresTest, OtherMoneyOnTheBalanceIsNotCountedAsThePlans) {
    join("1000.00", 2);
    postDemandTrade("buy", 300000, u_);
    at(1);
    EXPECT_EQ(call("v1/plan/salaryPlan/detail")["turnInTotalMoney"], "1000.00");
    EXPECT_EQ(call("v1/plan/salaryPlan/stop", {}, 11)["stopDescription"],
              "已转入的1000.00元仍在您的账户余额中");
}

}  // namespace
