// The replacement entry's two requests: the account state and the asset details, read from
// the Ledger for each kind of holding, the refusal tip, and the seeded withdrawal in progress.

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/ChangeCardLedger.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Tests seed an account's holdings, then read them back through the two GET requests. The server
// computes both replies from the same Ledger, so the tests compare them with each other and with
// the card list.
class ChangeCardRoutesTest : public ServerTest {
  protected:
    // The account update qv-sim's `account` makes: state, money, then the route seeders.
    void seed(const nlohmann::json& members) {
        // The order matters: the seeded withdrawal in progress is taken from money already in the
        // account, so the money has to be applied before the route seeders run. A failed ASSERT
        // leaves only this function, and the calling test goes on.
        ASSERT_TRUE(core_->store().updateUserState(user_.userId, members));
        std::string why;
        ASSERT_TRUE(applyAccountMoney(core_->store(), core_->ledger(), user_.userId, members, &why))
            << why;
        ASSERT_TRUE(core_->seedAccount(user_.userId, members, &why)) << why;
    }
    // Expects success and returns only the data part; a test of a refusal has to read the error
    // from the response itself.
    nlohmann::json data(const char* path) {
        auto envelope = envelopeOf(send(newRequest(HttpMethod::Get, path)));
        EXPECT_EQ(envelope["control"].value("error", 1L), 0) << envelope.dump();
        return envelope["data"];
    }
    std::string today() const { return chinaDate(kNow); }
};

const nlohmann::json kCard = {{"bankName", "招商银行"}, {"cardNo", "6225880012344321"}};

TEST_F(ChangeCardRoutesTest, StateAndDetailsFollowTheHoldings) {
    // Amounts are expected as yuan text, while the members are seeded in fen: 12050 becomes
    // "120.50". An account without a fixed holding shows an empty fixedAsset, whereas the other
    // three amounts show "0.00".
    struct Case {
        const char* name;
        nlohmann::json members;
        int assetsStatus, assetsWithdrawStatus;
        const char* fixedAsset;
        const char* currentAsset;
        const char* withDrawDealing;
        const char* fixedRollOutDealing;
        int operation, addRateSwitch;
    };
    const nlohmann::json running = {{"amount", "5000.00"}, {"endDate", "2099-01-01"}};
    // Ends on the fixture's own day, so its 300.00 counts as being paid out and moves from
    // fixedAsset to fixedRollOutDealing. The running one ends far ahead and stays a fixed asset.
    const nlohmann::json endingToday = {{"amount", "300.00"}, {"endDate", "2026-01-01"}};
    // Money being withdrawn leaves the current product: 15050 fen less 3000 gives "120.50" current
    // and "30.00" dealing, and 3000 less 3000 leaves "0.00". In these cases operation is 2 while
    // current money remains and 3 when everything left is already on its way to the card.
    const Case cases[] = {
        {"nothing", {{"debitCard", kCard}}, 0, 1, "", "0.00", "0.00", "0.00", 1, 1},
        {"current product only", {{"demandFen", 12050}}, 1, 1, "", "120.50", "0.00", "0.00", 2, 1},
        {"current and a withdrawal in progress",
         {{"demandFen", 15050}, {"changeCardWithdrawingFen", 3000}},
         1,
         0,
         "",
         "120.50",
         "30.00",
         "0.00",
         2,
         1},
        {"only a withdrawal in progress",
         {{"demandFen", 3000}, {"changeCardWithdrawingFen", 3000}},
         1,
         0,
         "",
         "0.00",
         "30.00",
         "0.00",
         3,
         1},
        {"a running add-rate investment",
         {{"addRateInvestments", {running}}},
         1,
         1,
         "5000.00",
         "0.00",
         "0.00",
         "0.00",
         1,
         2},
        {"an add-rate investment paid out today",
         {{"addRateInvestments", {endingToday}}},
         1,
         0,
         "",
         "0.00",
         "0.00",
         "300.00",
         3,
         1},
    };
    // The paid-out case holds only on this date. If the fixture's clock changes, this stops the
    // test before the table gives misleading failures.
    ASSERT_EQ(today(), "2026-01-01");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a fresh account, or the holdings of earlier cases would add up. Tearing
        // down before setting up keeps the calls paired, and the last set-up is left for the test
        // runner's own TearDown.
        TearDown();
        SetUp();
        seed(c.members);
        auto state = data("v1/bankCard/change/account/balance");
        EXPECT_EQ(state["assetsStatus"], c.assetsStatus);
        EXPECT_EQ(state["assetsWithdrawStatus"], c.assetsWithdrawStatus);
        EXPECT_EQ(state["securityLevel"], 0);
        EXPECT_EQ(state["notChangeCardTips"], "");
        auto details = data("v1/account/assetsDetail");
        EXPECT_EQ(details["accountAsset"]["fixedAsset"], c.fixedAsset);
        EXPECT_EQ(details["accountAsset"]["currentAsset"], c.currentAsset);
        EXPECT_EQ(details["accountAsset"]["withDrawDealing"], c.withDrawDealing);
        EXPECT_EQ(details["accountAsset"]["fixedRollOutDealing"], c.fixedRollOutDealing);
        EXPECT_EQ(details["operation"], c.operation);
        EXPECT_EQ(details["addRateSwitch"], c.addRateSwitch);
        // The card list counts the account's money as the replacement does: a card whose
        // details say "资产检测已通过" is never refused a face-free replacement for money.
        if (!c.members.contains("debitCard")) seed({{"debitCard", kCard}});
        // The card may have been seeded after the money, in an update that names no amounts; the
        // earlier holdings must still count.
        auto cards = data("v1/user/bankCards")["cardList"];
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0]["hasCanWithDrawCash"], c.assetsStatus);
    }
}

TEST_F(ChangeCardRoutesTest, ASecondPlanMakesTheAssetsNotAllTransferable) {
    seed({{"demandFen", 10000}});
    TradeRecord plan;
    plan.userId = user_.userId;
    plan.kind = "planBuy";
    plan.product = "salaryPlan";
    // Puts 20.00 yuan into the salary plan beside the 100.00 in the current product.
    plan.amountFen = 2000;
    plan.holdingDeltaFen = 2000;
    ASSERT_EQ(core_->ledger().post(plan), Ledger::PostResult::Posted);
    auto state = data("v1/bankCard/change/account/balance");
    EXPECT_EQ(state["assetsStatus"], 1);
    // The current product alone gives 1 here, as the table above shows; the plan's holding turns
    // it to 0.
    EXPECT_EQ(state["assetsWithdrawStatus"], 0);
}

TEST_F(ChangeCardRoutesTest, SecurityLevelAndRefusalTip) {
    seed({{"demandFen", 100}, {"changeCardSecurityLevel", 1}});
    EXPECT_EQ(data("v1/bankCard/change/account/balance")["securityLevel"], 1);

    // A replacement under review refuses another one.
    seed({{"debitCard", kCard}});
    // The fields are given by position: bank code, bank name, card number and phone come first. A
    // result of 0 would mean that no review was started.
    ASSERT_NE(putCardChangeInReview(
                  core_->ledger(), user_.userId,
                  PendingCardChange{"ICBC", "工商银行", "6222020200112233", kPhone, "", ""}),
              0);
    EXPECT_EQ(data("v1/bankCard/change/account/balance")["notChangeCardTips"],
              "您的换卡申请正在审核中，请等待审核结果后再操作");

    // The state's own reason wins.
    seed({{"notChangeCardTips", "请联系客服更换"}});
    // The review from the step above is still open, so both reasons apply at once and this checks
    // which one is shown.
    EXPECT_EQ(data("v1/bankCard/change/account/balance")["notChangeCardTips"], "请联系客服更换");
}

TEST_F(ChangeCardRoutesTest, RefusesWithoutASessionAndBadSeeds) {
    // The requests still carry the user's token; only its session has ended.
    core_->store().endSession(user_.token, SessionStatus::Ended);
    for (const char* path : {"v1/bankCard/change/account/balance", "v1/account/assetsDetail"})
        EXPECT_EQ(errorOf(send(newRequest(HttpMethod::Get, path))), KQVErrorCodeTokenInvalid)
            << path;

    std::string why;
    // A negative amount, an amount given as text, and a withdrawal of 500 fen from an account that
    // holds nothing.
    for (const auto& members : {nlohmann::json{{"changeCardWithdrawingFen", -5}},
                                nlohmann::json{{"changeCardWithdrawingFen", "100"}},
                                nlohmann::json{{"changeCardWithdrawingFen", 500}}}) {
        // Calls the seeders directly, without applyAccountMoney, so no money arrives that could
        // cover the third case.
        EXPECT_FALSE(core_->seedAccount(user_.userId, members, &why)) << members.dump();
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
