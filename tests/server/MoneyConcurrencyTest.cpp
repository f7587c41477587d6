// Money routes under a crowd: N identical requests sent at once over loopback pass a
// once-only check (a pay token, a buy token, an SMS code, a plan's state) once and a day's
// limit up to the limit, and the ledger's rules hold afterwards. Each row also checks that
// the money the user holds plus what left through a card equals what they began with plus
// what came in, so nothing is made or lost by a half-done move.

#include <algorithm>
#include <cstdio>
#include <functional>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/SevenDaysRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Sends crowds of identical money requests to a test server and checks how many are accepted and
// whether the user's money still adds up. A table gives, for one route at a time, how to prepare a
// user, how to build a request and how many of the crowd may succeed. Every round signs in a new
// user, prepares the account, stores a pay token if the row needs one, measures the money, sends
// the crowd and measures again. The helpers and the table's lambdas share the fixture's current
// user, so the user must be created before any of them runs.
constexpr int kAtOnce = 8;
constexpr const char kCrowdPassword[] = "135790";

// Holds the current user in user_, which newUser() replaces each round. The other helpers read it
// when they are called, so a request built before newUser() would carry the previous user's
// identity.
class MoneyConcurrencyTest : public ServerTest {
  protected:
    // Sends every request before any answer is read, then waits for all of them.
    std::vector<nlohmann::json> atOnce(int n, const std::function<HttpRequest()>& make) {
        // Sized before sending, so each callback fills its own slot and the vector never
        // reallocates while the callbacks hold a reference to it.
        std::vector<std::optional<HttpResponse>> responses(static_cast<std::size_t>(n));
        std::vector<HttpRequest> requests;
        // All requests are built before the first is sent. Signing between sends would space them
        // out, and the early ones could finish before the late ones arrive.
        for (int i = 0; i < n; ++i) requests.push_back(make());  // signing takes a while
        for (int i = 0; i < n; ++i) {
            client_.send(std::move(requests[static_cast<std::size_t>(i)]),
                         [&responses, i](HttpResponse r) {
                             responses[static_cast<std::size_t>(i)] = std::move(r);
                         });
        }
        EXPECT_TRUE(pumpUntil([&] {
            for (const auto& r : responses)
                if (!r) return false;
            return true;
        }));
        std::vector<nlohmann::json> out;
        // Replies come back in sending order, not arrival order. A request that got no answer is
        // read from a default response.
        for (auto& r : responses) out.push_back(envelopeOf(r.value_or(HttpResponse{})));
        return out;
    }
    static int acceptedOf(const std::vector<nlohmann::json>& replies) {
        int accepted = 0;
        // Only an explicit error of 0 counts as accepted. A control block without an error member
        // reads as 1, a refusal.
        for (const auto& reply : replies)
            if (reply["control"].value("error", 1L) == 0) ++accepted;
        return accepted;
    }

    // A fresh signed-in user (each row its own), with a payment password.
    void newUser(int row) {
        // The caller passes a counter that rises every round, not a table index: 0 gives
        // 13900001000 and 51 gives 13900001051. Starting at 1000 keeps the last part at four
        // digits.
        auto user = core_->createUserWithSession("1390000" + std::to_string(1000 + row));
        ASSERT_TRUE(user);
        user_ = *user;
        // The stored hash is made from the same constant that the password rows hash into their
        // requests, so the password check passes for the whole crowd and cannot be what turns a
        // request away.
        ASSERT_TRUE(core_->store().updateUserState(
            user_.userId,
            {{"paymentPasswordStatus", 1}, {"paymentPasswordMd5", md5Upper(kCrowdPassword)}}));
    }
    // The amount is in fen, so 10000000 is 100,000.00 yuan. The card is set even with 0, which is
    // how the rows that take money from the card or start from another position begin with an
    // empty balance.
    void fund(std::int64_t demandFen) {
        std::string error;
        ASSERT_TRUE(applyAccountMoney(
            core_->store(), core_->ledger(), user_.userId,
            {{"demandFen", demandFen},
             {"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}}}},
            &error))
            << error;
    }
    // A biometric payment secret: each confirmation passes, so only the route's own
    // once-only check (a buy token, a coupon) stands between the crowd and the money.
    void biometric() {
        ASSERT_TRUE(core_->store().updateUserState(user_.userId,
                                                   {{"touchIdPayPwdMd5", md5Upper("biometric")}}));
    }
    std::string payToken(std::int64_t checkType) {
        // The token's text follows from its type: type 3 gives PT-3. The requests in the table
        // spell these strings out, so a change of format here must be made there too.
        const std::string token = "PT-" + std::to_string(checkType);
        EXPECT_TRUE(core_->store().updateUserState(
            user_.userId,
            {{"payToken", token}, {"payTokenCheckType", checkType}, {"payTokenIssuedMs", kNow}}));
        return token;
    }
    // The routing check's buy token "RT" of a purchase of the current product.
    void routingBuyToken(std::int64_t fen) {
        // The amount is in fen and has to agree with the request's yuan text: 5000000 goes with
        // 50000.00, and 10000 with 100.00.
        ASSERT_TRUE(
            core_->store().updateUserState(user_.userId, {{"rechargeBuyToken", "RT"},
                                                          {"rechargeBuyTokenType", 1},
                                                          {"rechargeBuyTokenFen", fen},
                                                          {"rechargeBuyTokenIssued", kNow}}));
    }
    HttpRequest post(const std::string& path, const nlohmann::json& params) {
        return newRequest(HttpMethod::Post, path, params);
    }
    HttpRequest old(const std::string& path, const platform::QueryItems& fields) {
        // The old routes carry the user's identity in the form itself, signed for kNow. The server
        // clock must therefore stand at kNow when the crowd is sent.
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)}};
        form.insert(form.end(), fields.begin(), fields.end());
        return oldRequest(path, form);
    }
    // The user's money: every holding and the add-rate positions (kept as their trades).
    std::int64_t heldFen() {
        std::int64_t sum = 0;
        for (const auto& [product, fen] : core_->ledger().holdings(user_.userId)) sum += fen;
        return sum;
    }
    // What left the account (to a card, to a credit card), less what came in from a card.
    std::int64_t outsideFlowFen() {
        std::int64_t flow = 0;
        for (const auto& t : core_->ledger().trades(user_.userId)) {
            // A failed trade moved no money, so counting its amount would show a difference that
            // the holdings do not have.
            if (t.status == TradeStatus::Failed) continue;
            if (t.kind == "withdraw" || t.kind == "creditCardRepay") flow += t.amountFen;
            // An add-rate purchase counts as money from the card only when it names no counter
            // product. With one, the money moved between the user's own holdings, and the sum of
            // holdings already accounts for it. A new trade kind that crosses the account's edge
            // must be added to these conditions.
            if (t.kind == "buy" || t.kind == "salaryPlanIn" || t.kind == "salaryPlanSupplement" ||
                (t.kind == "addRate" && t.counterProduct.empty()))
                flow -= t.amountFen;
        }
        return flow;
    }
};

// The setup runs once a round and the request builder kAtOnce times, both after newUser(). The
// expected number is what every single round must accept, not a total over the rounds.
struct Row {
    const char* route;
    std::function<void(MoneyConcurrencyTest&)> setUp;
    std::function<HttpRequest()> request;
    int expected;
};

TEST_F(MoneyConcurrencyTest, IdenticalRequestsAtOncePassOnceOnlyChecksOnce) {
    std::vector<Row> rows = {
        {"v2/recharge/agent/submit: buy 50,000 with 50,000 of the day left",
         [&](MoneyConcurrencyTest&) {
             fund(0);
             // Three purchases of 5,000,000 fen use up 150,000 yuan and leave the 50,000 the row
             // names, so one more purchase exactly fills the day.
             for (int i = 0; i < 3; ++i) postDemandTrade("buy", 5000000, user_.userId);
             routingBuyToken(5000000);
         },
         [&] {
             return post("v2/recharge/agent/submit", {{"rechargeAmount", "50000.00"},
                                                      {"passwordType", 1},
                                                      {"sign", "s"},
                                                      {"password", md5Upper(kCrowdPassword)},
                                                      {"buyToken", "RT"}});
         },
         1},
        {"v2/recharge/agent/submit: one routing buy token, the whole day left",
         [&](MoneyConcurrencyTest&) {
             // Nothing was bought earlier in the day, and eight purchases of 100.00 come to only
             // 800.00, so the limit has room for them all and the buy token has to stop the
             // repeats.
             fund(0);
             routingBuyToken(10000);
         },
         [&] {
             return post("v2/recharge/agent/submit", {{"rechargeAmount", "100.00"},
                                                      {"passwordType", 1},
                                                      {"sign", "s"},
                                                      {"password", md5Upper(kCrowdPassword)},
                                                      {"buyToken", "RT"}});
         },
         1},
        {"v1/cash/apply: one pay token",
         [&](MoneyConcurrencyTest&) {
             // The balance of 100,000.00 covers all eight withdrawals, 800.00 together, so a
             // refusal cannot come from a lack of money.
             fund(10000000);
             // The token the verify of 100.00 bound.
             ASSERT_TRUE(core_->store().updateUserState(user_.userId, {{"payTokenFen", 10000}}));
         },
         [&] {
             return post("v1/cash/apply",
                         {{"cashAmount", "100.00"}, {"payToken", "PT-3"}, {"passwordType", 0}});
         },
         1},
        {"v2/regular/submit: add-rate from the balance, one pay token",
         [&](MoneyConcurrencyTest&) { fund(10000000); },
         [&] {
             return old("v2/regular/submit", {{"addRatePeriodId", "AR03"},
                                              {"rechargeAmount", "100"},
                                              {"payToken", "PT-5"},
                                              {"experienceGoldId", ""},
                                              {"passwordType", "0"}});
         },
         1},
        {"v2/regular/submit: add-rate from the balance, one SMS pay token",
         [&](MoneyConcurrencyTest&) {
             fund(10000000);
             // The SMS token is stored under its own fields but sent in the ordinary payToken
             // field. That is why this row has 0 in tokenTypes.
             ASSERT_TRUE(core_->store().updateUserState(
                 user_.userId,
                 {{"rechargeSmsPayToken", "SMS1"}, {"rechargeSmsPayTokenIssued", kNow}}));
         },
         [&] {
             return old("v2/regular/submit", {{"addRatePeriodId", "AR03"},
                                              {"rechargeAmount", "100"},
                                              {"payToken", "SMS1"},
                                              {"experienceGoldId", ""},
                                              {"passwordType", "0"}});
         },
         1},
        {"v2/regular/submit: add-rate with a one-use coupon (biometric, no token)",
         [&](MoneyConcurrencyTest&) {
             fund(10000000);
             biometric();
             std::string error;
             // The coupon is the only single-use thing here: the biometric secret is the same in
             // all eight requests and the balance covers them all. Its id must match the
             // experienceGoldId that the request sends.
             ASSERT_TRUE(core_->seedAccount(user_.userId,
                                            {{"addRateCoupons",
                                              {{{"experienceGoldId", "C1"},
                                                {"experienceGoldBuyAmount", "100"},
                                                {"experienceGoldPeriod", "3"}}}}},
                                            &error))
                 << error;
         },
         [&] {
             return old("v2/regular/submit", {{"addRatePeriodId", "AR03"},
                                              {"rechargeAmount", "100"},
                                              {"payToken", md5Upper("biometric")},
                                              {"experienceGoldId", "C1"},
                                              {"passwordType", "1"}});
         },
         1},
        {"v3/regular/agent/submit: add-rate by card, one buy token (biometric)",
         [&](MoneyConcurrencyTest&) {
             fund(0);
             biometric();
             // The token is bound to 10000 fen, the same 100 yuan that the request asks for. The
             // balance is empty, so the purchase has to be paid by card.
             ASSERT_TRUE(
                 core_->store().updateUserState(user_.userId, {{"rechargeBuyToken", "BT"},
                                                               {"rechargeBuyTokenFen", 10000},
                                                               {"rechargeBuyTokenIssued", kNow}}));
         },
         [&] {
             return post("v3/regular/agent/submit", {{"rechargeAmount", "100"},
                                                     {"payToken", md5Upper("biometric")},
                                                     {"buyToken", "BT"},
                                                     {"passwordType", 1},
                                                     {"sign", ""},
                                                     {"addRatePeriodId", "AR01"},
                                                     {"experienceGoldId", ""}});
         },
         1},
        {"v3/sevenDaysPlan/purchase/submit: join from the balance, one pay token",
         [&](MoneyConcurrencyTest&) {
             fund(10000000);
             // The clock stands at 08:00 China time: the day's sale is open from then.
             sevenDaysSaleBook(core_->router())->setOpenHour(8);
         },
         [&] {
             return post("v3/sevenDaysPlan/purchase/submit", {{"amount", "1000"},
                                                              {"payToken", "PT-18"},
                                                              {"experienceGoldId", ""},
                                                              {"passwordType", 1}});
         },
         1},
        {"v1/sevenDaysPlan/turnOut/submit: exits of 30,000 against 50,000 a day",
         [&](MoneyConcurrencyTest&) {
             fund(0);
             // Joined ten days ago: out of its lock.
             core_->clock().setFixedMs(kNow - 10 * 24 * 3600 * 1000LL);
             TradeRecord join;
             join.userId = user_.userId;
             join.kind = "sevenDaysJoin";
             join.product = "sevenDays";
             join.amountFen = join.holdingDeltaFen = 10000000;
             ASSERT_EQ(core_->ledger().post(join), Ledger::PostResult::Posted);
             // Back to kNow before the crowd is sent, because the rest of the fixture works at
             // that time.
             core_->clock().setFixedMs(kNow);
         },
         [&] {
             // The position of 100,000.00 could cover three exits, so the daily limit is what
             // decides: the first 30,000 fits into 50,000, and a second would make 60,000.
             return post("v1/sevenDaysPlan/turnOut/submit",
                         {{"amount", "30000"},
                          {"passwordType", 1},
                          {"password", md5Upper(kCrowdPassword)}});
         },
         1},
        {"plan/addDreamPlan: dream save-in, one pay token",
         [&](MoneyConcurrencyTest&) {
             std::string error;
             // The goal is far above the 800.00 that eight save-ins would add, so the plan cannot
             // reach it and finish, which would be another ground for refusal.
             ASSERT_TRUE(core_->seedAccount(
                 user_.userId, {{"dreamPlans", {{{"id", "dp1"}, {"goal", "100000.00"}}}}}, &error))
                 << error;
             fund(10000000);
         },
         [&] {
             return old("plan/addDreamPlan",
                        {{"dreamPlanId", "dp1"}, {"payToken", "PT-7"}, {"savedMoney", "100.00"}});
         },
         1},
        {"v1/plan/dreamPlan/stop: the plan's money back once",
         [&](MoneyConcurrencyTest&) {
             std::string error;
             // The 500.00 only moves from the plan to the balance, so the total held stays at
             // 600.00 with the 100.00 funded below.
             ASSERT_TRUE(core_->seedAccount(
                 user_.userId,
                 {{"dreamPlans", {{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "500.00"}}}}},
                 &error))
                 << error;
             fund(10000);
         },
         [&] {
             return post("v1/plan/dreamPlan/stop",
                         {{"dreamPlanId", "dp1"}, {"payToken", "PT-8"}, {"type", 2}});
         },
         1},
        {"v1/creditCard/repay/submit: one pay token",
         [&](MoneyConcurrencyTest&) {
             std::string error;
             ASSERT_TRUE(core_->seedAccount(
                 user_.userId,
                 {{"creditCardRepay",
                   {{"cards", {{{"creditCardId", "cc1"}}}}, {"coupons", nlohmann::json::array()}}}},
                 &error))
                 << error;
             fund(10000000);
         },
         [&] {
             return post("v1/creditCard/repay/submit", {{"creditCardId", "cc1"},
                                                        {"cashAmount", "200.00"},
                                                        {"payToken", "PT-16"},
                                                        {"couponId", ""}});
         },
         1},
        {"v1/plan/salaryPlan/supplement: a failed month made up once",
         [&](MoneyConcurrencyTest&) {
             fund(0);
             std::string error;
             // The seeded month, December 2025, is the one the request names as ti2025-12. The two
             // must change together.
             ASSERT_TRUE(core_->seedAccount(
                 user_.userId,
                 {{"salaryPlan",
                   {{"amount", "1000.00"},
                    {"day", 15},
                    {"months", {{{"year", 2025}, {"month", 12}, {"status", 2}}}}}}},
                 &error))
                 << error;
         },
         [&] {
             return post("v1/plan/salaryPlan/supplement",
                         {{"turnInId", "ti2025-12"}, {"payToken", "PT-17"}});
         },
         1},
    };
    // Matched to the rows by position, so a row added or moved needs the same change here. 0 means
    // the row uses no ordinary pay token; any other number must be the one in the request's PT-
    // string, as 3 for PT-3.
    const std::int64_t tokenTypes[] = {0, 0, 3, 5, 0, 0, 0, 18, 0, 7, 8, 16, 17};
    // Stops the test before the loop could read past the end of the shorter list. It compares only
    // the lengths and does not notice a wrong order.
    ASSERT_EQ(std::size(tokenTypes), rows.size());

    // Races are chances: each row runs a few rounds, each on a fresh user, and shows the
    // most any round let through.
    constexpr int kRounds = 4;
    std::printf("| route | requests at once | accepted (most of %d rounds) | expected |\n",
                kRounds);
    // Runs on across the rows without a reset: 13 rows of 4 rounds use 52 different users, so no
    // round inherits tokens, limits or trades from another.
    int user = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.route);
        int most = 0;
        for (int round = 0; round < kRounds; ++round) {
            newUser(user++);
            row.setUp(*this);
            if (tokenTypes[i] != 0) payToken(tokenTypes[i]);
            // Measured after the setup, so seeded and funded money belongs to the starting sum and
            // only the crowd's effect is compared.
            const std::int64_t before = heldFen() + outsideFlowFen();

            const auto replies = atOnce(kAtOnce, row.request);
            const int accepted = acceptedOf(replies);
            most = std::max(most, accepted);
            // An exact match, so a round that accepts nobody fails as well as one that accepts too
            // many.
            EXPECT_EQ(accepted, row.expected) << "round " << round;
            for (const auto& reply : replies) {
                const long error = reply["control"].value("error", 1L);
                // Requests turned away for load could leave just one accepted even if the
                // once-only check had let the others through, so such a refusal would make the
                // count meaningless.
                EXPECT_NE(error, KQVErrorCodeServerBusy) << "refused for its check, not for load";
            }
            EXPECT_EQ(heldFen() + outsideFlowFen(), before) << "money made or lost";
            const auto broken = core_->ledger().invariantViolations();
            // The message after the check is evaluated only when the check fails, so front() is
            // not called on an empty list.
            EXPECT_TRUE(broken.empty()) << broken.front();
        }
        std::printf("| %s | %d | %d | %d |\n", row.route, kAtOnce, most, row.expected);
    }
}

}  // namespace
