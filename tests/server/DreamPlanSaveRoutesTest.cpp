// Dream plans on qv-server as the app calls them: a save-in moves exactly the amount from
// the balance into the plan (capped at what the goal still needs, refused above the balance
// or without a valid pay token of its check type), the deposit that reaches the goal
// finishes the plan, a stop gives the plan's money back to the balance, and the lists page
// the plans by state.

#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Moves money between the balance and dream plans and measures both sides in the ledger, so a test
// sees what really moved and not just what the reply says. A test seeds plans and a balance,
// issues a pay token where one is needed, calls a route, then compares demand(), saved() and
// status(). Tokens carry a check type: 7 serves a save-in and 8 a stop. Plan states here are 1 for
// saving, 2 for finished and 3 for stopped.
class DreamPlanSaveRoutesTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Comes after the base setup, which provides core_ and user_. With a payment password set,
        // a stop needs a pay token; the stop test turns this off for its second half.
        ASSERT_TRUE(core_->store().updateUserState(user_.userId, {{"paymentPasswordStatus", 1}}));
    }
    // Plan amounts are text in yuan while the balance is in fen, so 70050 stands for 700.50.
    void seed(const nlohmann::json& plans, std::int64_t demandFen) {
        std::string error;
        ASSERT_TRUE(core_->seedAccount(user_.userId, {{"dreamPlans", plans}}, &error)) << error;
        ASSERT_TRUE(applyAccountMoney(core_->store(), core_->ledger(), user_.userId,
                                      {{"demandFen", demandFen}}, &error))
            << error;
    }
    std::int64_t demand() { return core_->ledger().holdingFen(user_.userId, "demand"); }
    std::int64_t saved(const std::string& id) {
        return DreamPlanStore::savedFen(core_->ledger(), user_.userId, id);
    }
    // Gives -1 for a plan that isn't stored, a value no plan state here uses.
    int status(const std::string& id) {
        auto plan = DreamPlanStore::plan(core_->store(), user_.userId, id);
        return plan ? plan->status : -1;
    }
    std::string payToken(std::int64_t checkType) {
        // The account's state has one token field, so each call replaces the token before it. The
        // counter makes every token different, so a used one can't match a later one by chance.
        // Writing the state directly skips the password check that would normally come first.
        const std::string token = "token" + std::to_string(++tokens_);
        EXPECT_TRUE(core_->store().updateUserState(
            user_.userId,
            {{"payToken", token}, {"payTokenCheckType", checkType}, {"payTokenIssuedMs", kNow}}));
        return token;
    }
    nlohmann::json saveIn(const std::string& id, const std::string& amount,
                          const std::string& token) {
        return signedOldCall("plan/addDreamPlan",
                             {{"dreamPlanId", id}, {"payToken", token}, {"savedMoney", amount}});
    }
    // Takes the whole parameter set because the two kinds of stop differ: type 1 carries a time
    // and a signature, type 2 a pay token.
    nlohmann::json stop(const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Post, "v1/plan/dreamPlan/stop", params)));
    }
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }

    int tokens_ = 0;
};

TEST_F(DreamPlanSaveRoutesTest, SaveInMovesExactFenOrNothing) {
    seed(nlohmann::json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "500.00"}}}),
         70050);  // 700.50 in the balance
    struct Case {
        const char* name;
        const char* amount;
        bool validToken;
        std::int64_t tokenType;
        bool accepted;
        std::int64_t movedFen;
    };
    // The refused rows come first and move nothing, so the plan still has 500.00 to go when the
    // last row puts in 200.00. The amount rows use a valid token of type 7, so the amount alone
    // causes their refusal.
    const Case cases[] = {
        {"a token of another check", "100.00", true, 8, false, 0},
        {"no token", "100.00", false, 7, false, 0},
        {"not whole hundreds", "150.00", true, 7, false, 0},
        {"below the least", "0.00", true, 7, false, 0},
        {"a third decimal", "100.001", true, 7, false, 0},
        {"whole hundreds", "200.00", true, 7, true, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one plan and one balance, so each is measured against the amounts just
        // before it.
        const auto before = demand();
        const auto savedBefore = saved("dp1");
        const auto reply = saveIn("dp1", c.amount, c.validToken ? payToken(c.tokenType) : "none");
        // The reply carries this type whether the save-in is accepted or refused.
        EXPECT_EQ(reply["control"].value("type", 0L), 418);
        EXPECT_EQ(error(reply) == 0, c.accepted) << reply.dump();
        // What leaves the balance has to arrive in the plan, to the fen, and a refusal moves 0 on
        // both sides.
        EXPECT_EQ(before - demand(), c.movedFen);
        EXPECT_EQ(saved("dp1") - savedBefore, c.movedFen);
    }
    // 300.00 is left to the goal; 500 is capped, but the balance (500.50) holds it. The
    // capped deposit reaches the goal: the plan is finished and its 1,000.00 back on the
    // balance.
    EXPECT_EQ(error(saveIn("dp1", "500.00", payToken(7))), 0);
    EXPECT_EQ(saved("dp1"), 0);
    // 70050 less 20000 from the last case, less the capped 30000, plus the plan's 100000 comes to
    // 120050, or 1,200.50 yuan.
    EXPECT_EQ(demand(), 70050 - 20000 - 30000 + 100000);
    EXPECT_EQ(status("dp1"), 2);
    EXPECT_EQ(error(saveIn("dp1", "100.00", payToken(7))), -4002)
        << "a finished plan takes no more";
}

TEST_F(DreamPlanSaveRoutesTest, SaveInAboveTheBalanceIsRefusedAndAPayTokenServesOnce) {
    seed(nlohmann::json::array({{{"id", "dp1"}, {"goal", "5000.00"}}}), 15000);
    // 200.00 against a balance of 150.00. The goal has plenty of room, so no cap brings the amount
    // down to what the balance holds.
    auto reply = saveIn("dp1", "200.00", payToken(7));
    EXPECT_EQ(error(reply), -4002);
    EXPECT_EQ(demand(), 15000);
    EXPECT_EQ(saved("dp1"), 0);

    // Kept in a variable so that the very same token can be sent twice.
    const auto token = payToken(7);
    reply = saveIn("dp1", "100.00", token);
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["data"].value("dreamStatus", 0), 1);
    EXPECT_FALSE(reply["data"].value("savingSuccessDescription", "").empty());
    EXPECT_EQ(demand(), 5000);
    // The balance is down to 50.00, which would also refuse 100.00, but with -4002 as above.
    // Expecting the token's own error shows that the used token is turned down before the balance
    // is looked at.
    EXPECT_EQ(error(saveIn("dp1", "100.00", token)), KQVErrorCodePayTokenRefused);
    EXPECT_EQ(saved("dp1"), 10000);
}

TEST_F(DreamPlanSaveRoutesTest, TheDepositThatReachesTheGoalFinishesThePlan) {
    // 900.00 saved and 100.00 to go, so the deposit meets the goal exactly and needs no capping.
    seed(nlohmann::json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "900.00"}}}),
         100000);
    const auto reply = saveIn("dp1", "100.00", payToken(7));
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["data"].value("dreamStatus", 0), 2);
    const auto info = reply["data"]["completionInfo"];
    EXPECT_FALSE(info.value("title", "").empty());
    EXPECT_EQ(info.value("showOperationStatus", 0), 1);
    EXPECT_EQ(status("dp1"), 2);
}

TEST_F(DreamPlanSaveRoutesTest, StopGivesThePlansMoneyBackToTheBalance) {
    // The odd 123.45 shows that a stop returns the amount to the fen, although a save-in takes
    // whole hundreds only.
    seed(nlohmann::json::array({{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "123.45"}},
                                {{"id", "dp2"}, {"goal", "1000.00"}}}),
         10000);
    // With a payment password the signed stop is refused: only a pay token of type 8 serves.
    auto reply = stop({{"dreamPlanId", "dp1"},
                       {"payToken", ""},
                       {"type", 1},
                       {"time", "2026-01-01 08:00:00"},
                       {"sign", platform::toHex(platform::md5("dp101-01 08:00:00"), true)}});
    // The signature is a correct one: the MD5 of the plan's id followed by the time without its
    // year, "dp1" and "01-01 08:00:00". The refusal therefore comes from the payment password and
    // not from the signature.
    EXPECT_EQ(error(reply), -30204);
    // A token for saving in doesn't serve a stop, and the plan must still be saving afterwards.
    reply = stop({{"dreamPlanId", "dp1"}, {"payToken", payToken(7)}, {"type", 2}});
    EXPECT_EQ(error(reply), KQVErrorCodePayTokenRefused);
    EXPECT_EQ(status("dp1"), 1);

    reply = stop({{"dreamPlanId", "dp1"}, {"payToken", payToken(8)}, {"type", 2}});
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["data"].value("savedMoney", ""), "123.45");
    EXPECT_EQ(demand(), 10000 + 12345);
    EXPECT_EQ(saved("dp1"), 0);
    EXPECT_EQ(status("dp1"), 3);
    // Sent with a fresh token of the right type, so the plan's state is what refuses it.
    EXPECT_EQ(error(stop({{"dreamPlanId", "dp1"}, {"payToken", payToken(8)}, {"type", 2}})), -30204)
        << "a stopped plan stays stopped";

    // Without password and card the signed stop serves; a wrong signature does not.
    ASSERT_TRUE(core_->store().updateUserState(user_.userId, {{"paymentPasswordStatus", 0}}));
    // The wrong signature goes first, while dp2 is still saving. After the good stop below, a
    // refusal would prove nothing about the signature.
    reply = stop({{"dreamPlanId", "dp2"},
                  {"payToken", ""},
                  {"type", 1},
                  {"time", "2026-01-01 08:00:00"},
                  {"sign", "0123"}});
    EXPECT_EQ(error(reply), KQVErrorCodeBadRequest);
    reply = stop({{"dreamPlanId", "dp2"},
                  {"payToken", ""},
                  {"type", 1},
                  {"time", "2026-01-01 08:00:00"},
                  {"sign", platform::toHex(platform::md5("dp201-01 08:00:00"), true)}});
    EXPECT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(status("dp2"), 3);
}

TEST_F(DreamPlanSaveRoutesTest, ListsAndHistoryPages) {
    nlohmann::json plans = nlohmann::json::array();
    plans.push_back({{"id", "s1"}, {"goal", "1000.00"}, {"saved", "250.00"}, {"status", 1}});
    // 23 stopped plans, t00 to t22, are more than one page of 20. They share one creation date, so
    // the date alone can't tell the paging where to go on.
    for (int i = 0; i < 23; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "t%02d", i);
        plans.push_back(
            {{"id", id}, {"goal", "500.00"}, {"status", 3}, {"createDate", "2026-01-01"}});
    }
    seed(plans, 0);
    auto list = signedOldCall("plan/loadDreamPlanCurrentList", {});
    ASSERT_EQ(error(list), 0) << list.dump();
    EXPECT_EQ(list["control"].value("type", 0L), 414);
    const auto cards = list["data"]["dreamPlanCurrentList"];
    // Only s1 is saving; the stopped plans must not appear in this list.
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].value("dreamPlanId", ""), "s1");
    EXPECT_DOUBLE_EQ(cards[0].value("dreamPlanProgress", 0.0), 0.25);
    EXPECT_EQ(cards[0].value("savedMoney", ""), "250.00");
    // One saving plan is below the limit of three, so another may still be added.
    EXPECT_EQ(list["data"].value("showAddDreamPlanStatus", 0), 1);

    std::vector<std::string> seen;
    std::string cursor;
    // The pages should hold 20, 3 and 0 rows. The bound ends the loop even if the cursor doesn't
    // advance, and repeated rows then fail the count below.
    for (int page = 0; page < 3; ++page) {
        auto reply = envelopeOf(
            send(newRequest(HttpMethod::Get, "v1/plan/dreamPlan/detailList",
                            {{"startIndex", cursor}, {"dataType", "3"}, {"count", "20"}})));
        ASSERT_EQ(error(reply), 0) << reply.dump();
        const auto rows = reply["data"]["dreamPlanDetailList"];
        for (const auto& row : rows) seen.push_back(row.value("dreamPlanId", ""));
        // Has to come before rows.back(), which must not be called on an empty page.
        if (rows.empty()) break;
        cursor = rows.back().value("indexId", "");
    }
    ASSERT_EQ(seen.size(), 23u);
    // Sorting puts equal ids side by side, which adjacent_find needs to find a repeat. With 23
    // rows and no repeat, none of the seeded plans was skipped.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "no row twice";
}

}  // namespace
