// Setting up standing transfers into plans: a buyer the server refuses sets none up, and the
// salary plan's day is a whole number or nothing.

#include "server/ErrorCodes.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace planaddroutes {

// The tests store this text as the user's buyMessage and expect it back unchanged, which tells
// this refusal from other errors.
constexpr char kRefusal[] = "您的账户存在风险，暂不支持购买";

// The helpers each send one request to set up a standing transfer, with a fresh pay token of the
// check type its route asks for. The user has a bank card from SetUp on.
class PlanAddRoutesTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        std::string why;
        ASSERT_TRUE(putBankCard(core_->store(), core_->ledger(), kPhone,
                                {{"bankName", "招商银行"}, {"bankCode", "CMB"}}, &why))
            << why;
    }
    // A pay token as the password check issues it.
    std::string passwordProven(std::int64_t checkType) {
        // The counter gives PT1, PT2 and so on. The user's state holds one token at a time, so a
        // new one replaces the last and has to be used by the request it was made for.
        const std::string token = "PT" + std::to_string(++tokens_);
        core_->store().updateUserState(
            user_.userId,
            {{"payToken", token}, {"payTokenCheckType", checkType}, {"payTokenIssuedMs", kNow}});
        return token;
    }
    // The day is passed as text so that a test can send values that are not numbers.
    nlohmann::json salaryAdd(const std::string& day) {
        return envelopeOf(send(newRequest(HttpMethod::Post, "v1/plan/salaryPlan/add",
                                          {{"planId", "1"},
                                           {"turnInSalary", "2000.00"},
                                           {"turnInDate", day},
                                           {"payToken", passwordProven(9)}})));
    }
    nlohmann::json dreamTurnInAdd() {
        return envelopeOf(send(newRequest(HttpMethod::Post, "v1/dreamPlan/autoTurnIn/add",
                                          {{"dreamPlanId", "dp1"},
                                           {"periodsType", 2},
                                           {"date", 15},
                                           {"payType", 1},
                                           {"payToken", passwordProven(22)}})));
    }
    // This route is called through the old signed protocol, the other two through the new one.
    nlohmann::json rentAdd() {
        return signedOldCall("plan/addRentOrMortgagePlan", {{"payToken", passwordProven(12)}});
    }
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    static std::string message(const nlohmann::json& envelope) {
        return envelope["control"].value("message", "");
    }
    int tokens_ = 0;
};

TEST_F(PlanAddRoutesTest, ABuyerTheServerRefusesSetsUpNoStandingTransfer) {
    core_->store().updateUserState(user_.userId, {{"buyStatus", 1}, {"buyMessage", kRefusal}});
    struct Case {
        const char* route;
        // The call is stored and not its reply, so each case can run again after the user's state
        // changes, with a new token each time.
        std::function<nlohmann::json()> call;
    };
    const Case cases[] = {
        {"salary plan", [&] { return salaryAdd("15"); }},
        {"dream plan turn-in", [&] { return dreamTurnInAdd(); }},
        {"rent plan", [&] { return rentAdd(); }},
    };
    for (const auto& c : cases) {
        auto reply = c.call();
        EXPECT_NE(error(reply), 0) << c.route;
        EXPECT_EQ(message(reply), kRefusal) << c.route;
    }
    EXPECT_EQ(message(salaryAdd("15")), kRefusal);

    // Only the status changes and the test doesn't clear the message, so a leftover buyMessage
    // must not refuse anyone by itself.
    core_->store().updateUserState(user_.userId, {{"buyStatus", 0}});
    // No dream plan is created here and the rent request carries nothing but its token, so these
    // calls may fail for other reasons. The test asks only that this refusal is gone.
    for (const auto& c : cases) EXPECT_NE(message(c.call()), kRefusal) << c.route;
}

TEST_F(PlanAddRoutesTest, SalaryDayIsAWholeNumber) {
    // A parser that stops at the first odd character would read "15abc" and "15.5" as 15, and one
    // that skips blanks would accept " 15". "0" and "29" are whole numbers but lie outside the
    // days allowed.
    for (const char* day : {"15abc", "15.5", " 15", "", "0", "29"})
        EXPECT_EQ(error(salaryAdd(day)), KQVErrorCodeBadRequest) << day;
    auto reply = salaryAdd("15");
    ASSERT_EQ(error(reply), 0) << reply.dump();
    // The tip must name the day that was sent, so 15 was really taken over and not replaced by a
    // default.
    EXPECT_NE(reply["data"].value("addSuccessTips", "").find("每月15日"), std::string::npos);
}

}  // namespace planaddroutes
