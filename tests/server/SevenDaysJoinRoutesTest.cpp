// Joining the seven-days plan as the app calls it: the purchase information's limits and
// coupons, the pay ways, a join from the balance and by card moving exact fen, and the
// refusals (amount, multiple, quota, balance, card limit, pay token, used coupon) that
// change nothing.

#include "server/ErrorCodes.h"
#include "server/Store.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/PurchaseRoutes.h"
#include "server/routes/SevenDaysJoinRoutes.h"
#include "server/routes/SevenDaysRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Drives the seven-days join routes through the server's router for one fixture user and checks
// both the reply envelope and the ledger. Each test sets up money with ledger trades and plan
// limits through the user's state, sends a request, then reads the holdings back. State carries on
// from step to step within a test, so a quota or refusal set earlier still applies until it is
// overwritten. Requests carry yuan as text while holdings are in fen, so a join of "2000" moves
// 200000.
class SevenDaysJoinRoutesTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The tests' clock stands at 08:00 China time: the day's sale is open from then.
        sevenDaysSaleBook(core_->router())->setOpenHour(8);
        // The digest stored here must be of the same text that payToken sends, or the password
        // check is refused and no join gets a token.
        core_->store().updateUserState(user_.userId, {{"paymentPasswordStatus", 1},
                                                      {"paymentPasswordMd5", md5Upper("123456")}});
    }
    nlohmann::json get(const std::string& path, const nlohmann::json& params = nullptr) {
        return envelopeOf(send(newRequest(platform::HttpMethod::Get, path, params)));
    }
    nlohmann::json post(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(platform::HttpMethod::Post, path, params)));
    }
    // A control part without an error field counts as 1, a failure, so an incomplete reply can't
    // pass for success. The envelope must hold "control": the const operator[] can't add a missing
    // key.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    // A pay token of the payment password for the check type, as the pop-up gets it.
    std::string payToken(int checkType) {
        // The token comes over the old signed protocol, while the joins that spend it use the new
        // one. The check type asked for here decides which join accepts the token: the balance
        // join takes 18 and refuses 30.
        auto ok = signedOldCall("password/v3/checkPaymentPassword",
                                {{"password", rsaField(md5Upper("123456"))},
                                 {"checkType", std::to_string(checkType)},
                                 {"passwordType", "0"}});
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failure the helper goes on, and a missing token comes back as
        // empty text.
        EXPECT_EQ(error(ok), 0);
        return ok["data"].value("payToken", std::string());
    }
    // Fetches a new token of check type 18 on each call, so a join in a series is not refused over
    // a token already spent. The amount stays text, which lets "abc" and "1000.50" reach the
    // server as typed.
    nlohmann::json joinFromBalance(const std::string& amount, const std::string& coupon = "") {
        return post("v3/sevenDaysPlan/purchase/submit", {{"amount", amount},
                                                         {"payToken", payToken(18)},
                                                         {"experienceGoldId", coupon},
                                                         {"passwordType", 1}});
    }
    // The card carries kPhone, the same number the card test issues its SMS codes to.
    void bindCard() {
        CardRecord card;
        card.userId = user_.userId;
        card.bankName = "招商银行";
        card.cardNo = "6225880012341234";
        card.phone = kPhone;
        core_->ledger().addCard(card);
    }
    // The tests read two products: "demand" is the balance that a balance join draws on, and
    // "sevenDays" is the plan it pays into.
    std::int64_t holding(const char* product) {
        return core_->ledger().holdingFen(user_.userId, product);
    }
};

// The figures come from three places: the balance from a ledger trade, the limits and coupons from
// the user's state, and the sale status from the sale book opened in SetUp.
TEST_F(SevenDaysJoinRoutesTest, PurchaseInformationCarriesWholeYuanLimitsAndOpenCoupons) {
    postDemandTrade("buy", 876543, user_.userId);  // 8,765.43 yuan
    // Both coupons are on the user, but g2 is also in the used list, so one of the two is left to
    // offer.
    core_->store().updateUserState(
        user_.userId, {{"sevenDaysMinInvest", 1000},
                       {"sevenDaysQuota", 20000},
                       {"sevenDaysCoupons",
                        {{{"experienceGoldId", "g1"}, {"experienceGoldBuyAmount", "5000"}},
                         {{"experienceGoldId", "g2"}, {"experienceGoldBuyAmount", "1000"}}}},
                       {"sevenDaysCouponsUsed", {"g2"}}});
    auto info = get("v3/sevenDaysPlan/purchase/info", {{"imageType", 3}});
    ASSERT_EQ(error(info), 0);
    const auto& d = info["data"];
    EXPECT_EQ(d["minInvestAmount"], 1000);
    // Not set in the state above, so this is the plan's own step. It is also why 1050 is refused
    // as off the multiple in the refusal test.
    EXPECT_EQ(d["baseAmount"], 100);
    EXPECT_EQ(d["planBalance"], 20000);
    EXPECT_EQ(d["amountToInvest"], 8765) << "the balance cut to whole yuan";
    EXPECT_EQ(d["singleLimitMoney"], 0) << "no card";
    EXPECT_EQ(d["productSaleInfo"]["productSaleStatus"], 1);
    // Fatal on purpose: the next line indexes the first element, which must exist.
    ASSERT_EQ(d["experienceGoldList"].size(), 1u) << "a used coupon is not offered";
    EXPECT_EQ(d["experienceGoldList"][0]["experienceGoldId"], "g1");

    // 9000 is just above the balance of 8765.43, and no card is bound. Both ways are still listed,
    // marked unavailable rather than left out.
    auto ways = get("v1/plan/sevenDay/payment", {{"amount", "9000"}});
    ASSERT_EQ(error(ways), 0);
    ASSERT_EQ(ways["data"]["paymentInfo"].size(), 2u);
    EXPECT_EQ(ways["data"]["paymentInfo"][0]["paymentMethod"], 1);
    EXPECT_EQ(ways["data"]["paymentInfo"][0]["paymentAvailable"], 0) << "9000 > 8765.43";
    EXPECT_EQ(ways["data"]["paymentInfo"][1]["paymentAvailable"], 0) << "no card";
}

// The join page tells the sale as it is: before the day's opening it opens today, after the
// day's quota is gone it opens tomorrow, both at the sale's own hour.
TEST_F(SevenDaysJoinRoutesTest, PurchaseInformationTellsTheSalesTrueState) {
    // The rows run in order on one user, and a state update merges into what is there. The "sold
    // out" status therefore outlives its row, which is why the last row sets the status back to 1
    // itself.
    struct Case {
        const char* name;
        // The clock stands at 08:00, so 10 puts the opening ahead and 8 puts it at this very
        // moment, which already counts as open.
        int openHour;
        nlohmann::json state;
        // Status 2 covers both "not open yet" and "sold out", so the tips text is what tells the
        // two apart.
        int status;
        const char* tips;
    };
    const Case cases[] = {
        {"before the opening", 10, nlohmann::json::object(), 2, "今日10:00开放加入"},
        {"sold out", 8, {{"sevenDaysSaleStatus", 2}}, 2, "今日额度已售罄，明日08:00开放加入"},
        {"on sale",
         8,
         {{"sevenDaysSaleStatus", 1}, {"sevenDaysQuota", 20000}},
         1,
         "今日额度剩余20000元"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sevenDaysSaleBook(core_->router())->setOpenHour(c.openHour);
        core_->store().updateUserState(user_.userId, c.state);
        // The result is copied out of the temporary envelope; a reference into it would dangle
        // after this line.
        const auto info = get("v3/sevenDaysPlan/purchase/info", {{"imageType", 3}})["data"];
        EXPECT_EQ(info["productSaleInfo"]["productSaleStatus"], c.status);
        EXPECT_EQ(info["productSaleInfo"]["productSaleTips"], std::string(c.tips));
    }
}

// The odd 12 fen show that nothing is rounded on the way: 250012 less 200000 leaves 50012 on the
// balance, and the plan gains exactly 200000.
TEST_F(SevenDaysJoinRoutesTest, BalanceJoinMovesExactFenAndUsesTheCoupon) {
    postDemandTrade("buy", 250012, user_.userId);
    core_->store().updateUserState(
        user_.userId, {{"sevenDaysCoupons",
                        {{{"experienceGoldId", "g1"}, {"experienceGoldBuyAmount", "2000"}}}}});
    auto ok = joinFromBalance("2000", "g1");
    ASSERT_EQ(error(ok), 0) << ok.dump();
    // The businessId is the order number of the ledger trade, so the same value finds the trade
    // below.
    const std::string businessId = ok["data"].value("businessId", std::string());
    EXPECT_FALSE(businessId.empty());
    EXPECT_EQ(holding("demand"), 50012);
    EXPECT_EQ(holding("sevenDays"), 200000);
    auto trade = core_->ledger().trade(businessId);
    // Stops here if the trade is missing, because the lines below dereference it.
    ASSERT_TRUE(trade);
    EXPECT_EQ(trade->kind, "sevenDaysJoin");
    EXPECT_EQ(trade->extra["payWay"], "balance");
    EXPECT_EQ(trade->extra["experienceGoldId"], "g1");

    // The coupon is used up: a second join naming it is refused and moves nothing.
    postDemandTrade("buy", 200000, user_.userId);
    // The top-up brings the balance to 50012 + 200000 = 250012 fen, enough for a second 2,000
    // yuan. The refusal can therefore not come from a lack of money.
    auto again = joinFromBalance("2000", "g1");
    EXPECT_NE(error(again), 0);
    EXPECT_EQ(holding("sevenDays"), 200000);
}

TEST_F(SevenDaysJoinRoutesTest, RefusedJoinsChangeNothing) {
    postDemandTrade("buy", 300000, user_.userId);  // 3,000 yuan
    // The quota of 2500 lies below the balance of 3000, so 2600 passes on the balance and fails on
    // the quota alone.
    core_->store().updateUserState(user_.userId, {{"sevenDaysQuota", 2500}});
    // Each amount breaks one rule. 900 is a multiple of 100 but too small, 1050 is large enough
    // but off the multiple, and 2600 is well formed but over the quota.
    struct Case {
        const char* name;
        std::string amount;
        long code;
    } cases[] = {
        {"below the minimum", "900", kSevenDaysAmountRefused},
        {"off the multiple", "1050", kSevenDaysAmountRefused},
        {"with fen", "1000.50", kSevenDaysAmountRefused},
        {"above today's quota", "2600", kSevenDaysSoldOut},
        {"not a number", "abc", kSevenDaysAmountRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error(joinFromBalance(c.amount)), c.code);
    }
    // With the quota raised out of the way, 3100 meets the next limit, the 3,000 yuan balance.
    core_->store().updateUserState(user_.userId, {{"sevenDaysQuota", 10000}});
    EXPECT_EQ(error(joinFromBalance("3100")), kSevenDaysBalanceLack);
    // A pay token of another check type, or none, is refused.
    EXPECT_EQ(error(post("v3/sevenDaysPlan/purchase/submit", {{"amount", "1000"},
                                                              {"payToken", payToken(30)},
                                                              {"experienceGoldId", ""},
                                                              {"passwordType", 1}})),
              KQVErrorCodePayTokenRefused);
    // An empty token gets the same code as one of the wrong check type.
    EXPECT_EQ(error(post("v3/sevenDaysPlan/purchase/submit",
                         {{"amount", "1000"}, {"payToken", ""}, {"passwordType", 1}})),
              KQVErrorCodePayTokenRefused);
    // Checked once after all the refusals above: a single fen moved by one of them would show
    // here.
    EXPECT_EQ(holding("demand"), 300000);
    EXPECT_EQ(holding("sevenDays"), 0);

    // Today's joins count against the quota.
    core_->store().updateUserState(user_.userId, {{"sevenDaysQuota", 2000}});
    // Of the quota of 2000, this join leaves 500. The next 1000 is refused as sold out although
    // the balance still holds 1500, so the day's joins and not the money are what stops it.
    ASSERT_EQ(error(joinFromBalance("1500")), 0);
    EXPECT_EQ(error(joinFromBalance("1000")), kSevenDaysSoldOut);
    EXPECT_EQ(holding("sevenDays"), 150000);
}

TEST_F(SevenDaysJoinRoutesTest, CardJoinWithinTheSingleLimitOrByTheBanksSms) {
    bindCard();
    core_->store().updateUserState(user_.userId, {{"sevenDaysCardLimit", 3000}});
    // The card join wants a token of check type 30, the very type that the balance join refuses.
    auto agent = [&](const std::string& amount) {
        return post("v1/plan/sevenDay/agent/submit", {{"amount", amount},
                                                      {"payToken", payToken(30)},
                                                      {"experienceGoldId", ""},
                                                      {"passwordType", 1}});
    };
    // 3100 is over the card's single limit of 3000, while exactly 3000 on the next line is
    // accepted: the limit is inclusive.
    EXPECT_EQ(error(agent("3100")), kSevenDaysCardLack);
    auto ok = agent("3000");
    ASSERT_EQ(error(ok), 0);
    EXPECT_EQ(ok["data"]["tradeStatus"], 1);
    EXPECT_FALSE(ok["data"].value("businessId", std::string()).empty());
    EXPECT_EQ(holding("sevenDays"), 300000);
    EXPECT_EQ(holding("demand"), 0) << "the card paid";

    // Makes the card payment itself fail with this text. The 1000 asked for below is within the
    // single limit, so the limit plays no part.
    core_->store().updateUserState(user_.userId, {{"sevenDaysCardRefuse", "银行卡余额不足"}});
    auto refused = agent("1000");
    // A payment the bank turns down is still an answered request: the error is 0, and the outcome
    // is in tradeStatus 4 and failedDesc.
    ASSERT_EQ(error(refused), 0);
    EXPECT_EQ(refused["data"]["tradeStatus"], 4);
    EXPECT_EQ(refused["data"]["failedDesc"], "银行卡余额不足");
    // Null clears the refusal; left in place, it would carry over to the joins by SMS below.
    core_->store().updateUserState(user_.userId, {{"sevenDaysCardRefuse", nullptr}});

    // A wrong code is refused with the code its page keeps itself open on: -6002 on the bank
    // SMS page, -20105 on the first-purchase layer.
    struct WrongCode {
        const char* path;
        long purpose;
        long error;
    };
    for (const auto& c : {WrongCode{"v1/plan/sevenDay/quick/submit", kSmsPurposeQuickPay,
                                    KQVErrorCodeBankSmsCodeWrong},
                          WrongCode{"v1/plan/sevenDay/sms/submit", kSmsPurposeFirstBuy,
                                    KQVErrorCodeRechargeSmsCodeWrong}}) {
        SCOPED_TRACE(c.path);
        // A code of the matching purpose is issued first, so the refusal is for a wrong code and
        // not for a missing one.
        core_->store().issueSmsCode(kPhone, c.purpose);
        auto wrong = post(c.path, {{"amount", "1000.00"},
                                   {"smsCode", "000000"},
                                   {"experienceGoldId", ""},
                                   {"businessType", 5}});
        EXPECT_EQ(error(wrong), c.error);
        // Still the 300000 of the one good card join, which also shows that the payment turned
        // down above added nothing.
        EXPECT_EQ(holding("sevenDays"), 300000);
    }

    // The bank's SMS: the right code joins.
    const auto code = core_->store().issueSmsCode(kPhone, kSmsPurposeQuickPay);
    // No pay token goes with this request; the SMS code stands in its place. The 1000.00 yuan add
    // 100000 fen to the 300000 already in the plan.
    auto sms = post("v1/plan/sevenDay/quick/submit",
                    {{"amount", "1000.00"}, {"smsCode", code}, {"experienceGoldId", ""}});
    ASSERT_EQ(error(sms), 0) << sms.dump();
    EXPECT_EQ(sms["data"]["tradeStatus"], 1);
    EXPECT_EQ(holding("sevenDays"), 400000);
}

}  // namespace
