// The add-rate routes as the app calls them: the page information a fresh user sees, the
// pay ways read from the balance and the card, a balance submit that moves exactly the
// amount and records the "addRate" trade the holdings list, and the submits that must not
// move money (wrong or used pay token, short balance, used or unfit coupon, no card).

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/AddRateRoutes.h"
#include "server/routes/PurchaseRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Drives the add-rate routes with whole requests and then reads the ledger, so that a test can
// check both what the reply says and what was recorded. The requests go out in both protocols
// against one shared core and user from the fixture. Money, pay tokens, coupons and cards are put
// in place directly through the ledger and the account state, in place of the routes a person
// would go through. The order matters: the balance or card must be there before a submit, and a
// pay token must be issued right before it, because a submit that succeeds spends the token.
class AddRateRoutesTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The base SetUp has to run first, since this needs the fixture's user. The payment
        // password is marked as set here, so the tests can go straight to pay tokens.
        core_->store().updateUserState(user_.userId, {{"paymentPasswordStatus", 1}});
    }
    nlohmann::json get(const std::string& path, const nlohmann::json& params = nullptr) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params)));
    }
    nlohmann::json post(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Post, path, params)));
    }
    // The login fields come first and the test's own are appended, not merged: a field that
    // repeats one of the first three would be sent twice. The sign is made for kNow, the same
    // moment payToken stamps on its token.
    nlohmann::json old(const std::string& path, platform::QueryItems fields) {
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)}};
        form.insert(form.end(), fields.begin(), fields.end());
        return envelopeOf(send(oldRequest(path, form)));
    }
    // A reply without an error member reads as 1, so it cannot pass for the 0 of a success.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    // The balance is the user's holding of the "demand" product, counted in fen: 123456 is
    // 1,234.56 yuan. The routes take and give amounts as yuan text instead.
    std::int64_t balance() { return core_->ledger().holdingFen(user_.userId, "demand"); }
    // A pay token as the payment-password check issues it: for a balance submit (check
    // type 5) unless told.
    std::string payToken(const std::string& token = "PT1", std::int64_t checkType = 5) {
        // The token, its check type and its time of issue are written together over those of the
        // last call, so the account has one pay token at a time. Returning the token lets a call
        // stand directly as the argument of a submit.
        core_->store().updateUserState(
            user_.userId,
            {{"payToken", token}, {"payTokenCheckType", checkType}, {"payTokenIssuedMs", kNow}});
        return token;
    }
    // The amount is yuan as text, and an empty coupon means that none is used. The period defaults
    // to AR03, the one of 3 months, which matters for coupons that ask for a longer period.
    nlohmann::json balanceSubmit(const std::string& amount, const std::string& token,
                                 const std::string& coupon = "",
                                 const std::string& period = "AR03") {
        return old("v2/regular/submit", {{"addRatePeriodId", period},
                                         {"rechargeAmount", amount},
                                         {"payToken", token},
                                         {"experienceGoldId", coupon},
                                         {"passwordType", "0"}});
    }
    // The amount and months are what the coupon asks of a purchase, not what it is worth. The
    // ASSERT leaves only this helper: if seeding fails, the failure is recorded but the calling
    // test goes on without the coupon.
    void seedCoupon(const std::string& id, const std::string& amount, const std::string& months) {
        std::string why;
        ASSERT_TRUE(core_->seedAccount(
            user_.userId,
            {{"addRateCoupons", nlohmann::json::array({{{"experienceGoldId", id},
                                                        {"experienceGoldName", "体验金"},
                                                        {"experienceGoldBuyAmount", amount},
                                                        {"experienceGoldPeriod", months},
                                                        {"experienceGoldMoney", "88.88元"}}})}},
            &why))
            << why;
    }
    // Writes the card straight into the ledger and leaves the account state alone; its status
    // stays at the record's default. The phone is kPhone, the number that the SMS tests send with
    // their requests.
    void bindCard() {
        CardRecord card;
        card.userId = user_.userId;
        card.bankCode = "ICBC";
        card.bankName = "工商银行";
        card.cardNo = "6222020200112233";
        card.phone = kPhone;
        core_->ledger().addCard(card);
    }
};

TEST_F(AddRateRoutesTest, FreshUserSeesAProductOnSale) {
    auto info = get("v2/regular/info", {{"imageType", 3}});
    ASSERT_EQ(error(info), 0) << info.dump();
    const auto& data = info["data"];
    EXPECT_EQ(data["buyStatus"], 1);
    EXPECT_EQ(data["minAmount"], "100.00");
    ASSERT_EQ(data["holdingPeriod"].size(), 4u);
    std::vector<std::string> months;
    // The implicit conversion to std::string throws on a JSON number, so this loop also holds the
    // server to sending the months as text.
    for (const auto& p : data["holdingPeriod"]) months.push_back(p["holdingPeriodMonth"]);
    EXPECT_EQ(months, (std::vector<std::string>{"1", "3", "6", "12"}));
    // The term starts the day after the purchase: bought on 2026-01-01, it runs from 2026-01-02,
    // and one month later is 2026-02-02.
    EXPECT_EQ(data["holdingPeriod"][0]["expirationDate"],
              "2026-02-02到期");  // bought on 2026-01-01
    EXPECT_EQ(data["showExperienceGoldType"], 0);
    EXPECT_EQ(data["addRateAssets"], "0.00");

    // A reservation only before the sale; then the button reads reserved.
    EXPECT_EQ(error(old("vII/loadOrderAddRate", {})), KQVErrorCodeRechargeRestart);
    // Seeding sale status 2 puts the product before its sale, which turns the refusal just above
    // into a reservation that is accepted.
    ASSERT_TRUE(core_->seedAccount(user_.userId, {{"addRateSaleStatus", 2}}, nullptr));
    EXPECT_EQ(get("v2/regular/info")["data"]["buyStatus"], 2);
    auto order = old("vII/loadOrderAddRate", {});
    EXPECT_EQ(error(order), 0);
    EXPECT_EQ(order["control"]["type"], 168);
    // The reservation is kept with the account: a fresh page request moves from 2 to 3 although
    // the seeded sale status was not touched again.
    EXPECT_EQ(get("v2/regular/info")["data"]["buyStatus"], 3);
}

TEST_F(AddRateRoutesTest, PayWaysFollowBalanceAndCard) {
    // 50000 fen is 500.00 yuan: too little for the 1000 asked first, and exactly enough for the
    // 500 asked later.
    postDemandTrade("buy", 50000, user_.userId);
    auto ways =
        old("regular/paymentInfo", {{"addRatePeriodId", "AR01"}, {"rechargeAmount", "1000"}});
    ASSERT_EQ(error(ways), 0) << ways.dump();
    EXPECT_EQ(ways["control"]["type"], 441);
    const auto& rows = ways["data"]["paymentInfo"];
    // Both ways are listed even when neither can be used, with the balance first and the card
    // second. The size is asserted because the next lines index into the rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["paymentAvailable"], 0);  // 500 in the balance
    EXPECT_EQ(rows[1]["bankInfoStatus"], 4);    // no card: bind one
    bindCard();
    // Asking for the whole balance tests the boundary: an amount equal to the holding is still
    // payable. The card row changes from 4 to 0 because of bindCard alone.
    ways = old("regular/paymentInfo", {{"addRatePeriodId", "AR01"}, {"rechargeAmount", "500"}});
    EXPECT_EQ(ways["data"]["paymentInfo"][0]["paymentAvailable"], 1);
    EXPECT_EQ(ways["data"]["paymentInfo"][1]["paymentAvailable"], 1);
    EXPECT_EQ(ways["data"]["paymentInfo"][1]["bankInfoStatus"], 0);
}

TEST_F(AddRateRoutesTest, BalanceSubmitMovesExactFenAndRecordsTheTrade) {
    // The odd 56 fen would show up rounding: 1100.00 yuan is 110000 fen, so 123456 - 110000 must
    // leave exactly 13456.
    postDemandTrade("buy", 123456, user_.userId);
    // The purchase below meets both terms of this coupon: 1100 is at least its 1000, and AR03 runs
    // its 3 months.
    seedCoupon("C1", "1000", "3");
    auto reply = balanceSubmit("1100.00", payToken(), "C1");
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["control"]["type"], 445);
    EXPECT_EQ(reply["data"]["tradeStatus"], 1);
    EXPECT_EQ(balance(), 123456 - 110000);
    auto trades = core_->ledger().trades(user_.userId, {kAddRateTradeKind});
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(trades[0].amountFen, 110000);
    EXPECT_EQ(trades[0].product, "addRate");  // one entry from the balance into the plan
    EXPECT_EQ(trades[0].counterProduct, "demand");
    // The reply's business id is the order number of the recorded trade, so reply and ledger entry
    // can be matched.
    EXPECT_EQ(reply["data"]["businessId"], trades[0].orderNo);
    const auto& extra = trades[0].extra;
    EXPECT_EQ(extra["periodId"], "AR03");
    EXPECT_EQ(extra["periodMonths"], 3);
    EXPECT_EQ(extra["rate"], "1.5");  // the activity rate of the 3-month period
    // Three months counted from the start date, not from the day of purchase, give 2026-04-02.
    EXPECT_EQ(extra["startDate"], "2026-01-02");
    EXPECT_EQ(extra["endDate"], "2026-04-02");
    EXPECT_EQ(extra["couponId"], "C1");
    // The coupon is used up: the page no longer offers it.
    EXPECT_EQ(get("v2/regular/info")["data"]["showExperienceGoldType"], 0);
    // The 110000 fen just bought come back as yuan text in the plan's assets, read from a new
    // request.
    EXPECT_EQ(get("v2/regular/info")["data"]["addRateAssets"], "1100.00");
}

TEST_F(AddRateRoutesTest, SubmitsThatMustNotMoveMoney) {
    postDemandTrade("buy", 100000, user_.userId);
    // This coupon asks for 500 yuan and 6 months, so the default period AR03 is too short for it
    // and AR06 fits.
    seedCoupon("C1", "500", "6");
    struct Row {
        const char* name;
        // Each row holds a function, not a reply, so that its pay token is issued when the row
        // runs. Issued while the table is built, the tokens would overwrite one another and only
        // the last would be left.
        std::function<nlohmann::json()> call;
        long error;
    };
    // Each submit departs from an acceptable one in a single point where it can. The amounts are
    // chosen against a balance of 1,000.00 and a minimum of 100: 1100 is a fitting multiple but
    // exceeds the balance, 150 is covered but not a multiple, and 100.001 cannot be written in
    // whole fen.
    const std::vector<Row> rows = {
        {"wrong pay token",
         [&] {
             payToken("PT1");
             return balanceSubmit("100", "PT2");
         },
         KQVErrorCodeRechargeRestart},
        {"no pay token", [&] { return balanceSubmit("100", ""); }, KQVErrorCodeRechargeRestart},
        {"short balance", [&] { return balanceSubmit("1100", payToken()); },
         KQVErrorCodeRechargeRefused},
        {"not a multiple of the minimum", [&] { return balanceSubmit("150", payToken()); },
         KQVErrorCodeRechargeRestart},
        {"more than two decimals", [&] { return balanceSubmit("100.001", payToken()); },
         KQVErrorCodeRechargeRestart},
        {"unknown period", [&] { return balanceSubmit("100", payToken(), "", "AR99"); },
         KQVErrorCodeRechargeRestart},
        {"coupon needs more months", [&] { return balanceSubmit("500", payToken(), "C1"); },
         KQVErrorCodeRechargeRestart},
        {"someone else's coupon", [&] { return balanceSubmit("500", payToken(), "X9", "AR06"); },
         KQVErrorCodeRechargeRestart},
        {"a pay token issued for a withdrawal",
         [&] { return balanceSubmit("100", payToken("PT-withdraw", 3)); },
         KQVErrorCodeRechargeRestart},
        {"card submit without a card",
         [&] {
             // The buy token "b" was not issued by any request. With a card bound, a forged buy
             // token gives the Restart code, so expecting Refused here means that the missing card
             // is noticed first.
             return post("v3/regular/agent/submit", {{"rechargeAmount", "100"},
                                                     {"payToken", payToken()},
                                                     {"buyToken", "b"},
                                                     {"passwordType", 0},
                                                     {"sign", ""},
                                                     {"addRatePeriodId", "AR01"},
                                                     {"experienceGoldId", ""}});
         },
         KQVErrorCodeRechargeRefused},
    };
    // The rows share one account with no reset between them. Checking the balance and the trades
    // after each row names the row that moved money, instead of letting a later one fail for it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto reply = row.call();
        EXPECT_EQ(error(reply), row.error) << reply.dump();
        EXPECT_EQ(balance(), 100000);
        EXPECT_TRUE(core_->ledger().trades(user_.userId, {kAddRateTradeKind}).empty());
    }

    // A pay token is spent once; a used coupon cannot be used again.
    const std::string token = payToken("PT-once");
    // The same coupon is now used with a period that fits it. This has to succeed, since the two
    // refusals below are about a token and a coupon that have been spent.
    ASSERT_EQ(error(balanceSubmit("500", token, "C1", "AR06")), 0);
    // Apart from its token this submit is in order: 100 is the minimum and 500.00 yuan are still
    // in the balance.
    EXPECT_EQ(error(balanceSubmit("100", token)), KQVErrorCodeRechargeRestart);
    // A fresh pay token leaves the used coupon as the only reason to refuse.
    EXPECT_EQ(error(balanceSubmit("500", payToken("PT-again"), "C1", "AR06")),
              KQVErrorCodeRechargeRestart);
    // Of 100000 fen just the one purchase of 50000 is gone, and one trade stands for it.
    EXPECT_EQ(balance(), 50000);
    EXPECT_EQ(core_->ledger().trades(user_.userId, {kAddRateTradeKind}).size(), 1u);
}

TEST_F(AddRateRoutesTest, CardSubmitNeedsTheRoutingBuyTokenAndMovesNoBalance) {
    bindCard();
    // The routing request issues the buy token for the amount it is asked with, here 300 yuan, so
    // it must come before the submits.
    auto routing = get("v2/recharge/routing/status", {{"rechargeAmount", "300"}});
    const std::string buyToken = routing["data"]["payCheck"]["buyToken"];
    // Each call issues a new pay token, of check type 15 where the balance submits use 5. The pay
    // token is therefore fresh every time, and a refusal comes from the buy token or the amount.
    auto submit = [&](const std::string& bt, const std::string& amount = "300") {
        return post("v3/regular/agent/submit", {{"rechargeAmount", amount},
                                                {"payToken", payToken("PT1", 15)},
                                                {"buyToken", bt},
                                                {"passwordType", 0},
                                                {"sign", ""},
                                                {"addRatePeriodId", "AR12"},
                                                {"experienceGoldId", ""}});
    };
    EXPECT_EQ(error(submit("forged")), KQVErrorCodeRechargeRestart);
    // The token is for the 300.00 the buyer confirmed: 1,000.00 with it is refused.
    auto other = submit(buyToken, "1000");
    EXPECT_EQ(error(other), KQVErrorCodeRechargeRestart) << other.dump();
    EXPECT_TRUE(core_->ledger().trades(user_.userId, {kAddRateTradeKind}).empty());
    // The same buy token still works after the refusal for 1000: a refused submit does not spend
    // it.
    auto reply = submit(buyToken);
    ASSERT_EQ(error(reply), 0) << reply.dump();
    // Nothing was ever put into the balance, so 0 shows that the card's money did not pass through
    // it.
    EXPECT_EQ(balance(), 0);
    auto trades = core_->ledger().trades(user_.userId, {kAddRateTradeKind});
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(trades[0].amountFen, 30000);
    EXPECT_EQ(trades[0].holdingDeltaFen, 30000);  // into the plan from the card, not the balance
    // No other product paid for this trade, so the counter product is empty and the card id names
    // the source instead. In the balance submit it is "demand".
    EXPECT_EQ(trades[0].counterProduct, "");
    EXPECT_NE(trades[0].cardId, 0);
    // Twelve months from the start date 2026-01-02.
    EXPECT_EQ(trades[0].extra["endDate"], "2027-01-02");
    // The buy token went with the purchase.
    EXPECT_EQ(error(submit(buyToken)), KQVErrorCodeRechargeRestart);
}

// A coupon the user may not choose leaves the page as for a user without one: nothing is
// preset and no coupon row is flagged; one that may be chosen is listed first and preset.
TEST_F(AddRateRoutesTest, OnlyACouponThatMayBeChosenIsOffered) {
    // A null status leaves the chosenStatus member out altogether, which is the case of the third
    // row; it is not sent as a JSON null.
    auto coupon = [](const char* id, const char* amount, nlohmann::json status) {
        nlohmann::json c = {{"experienceGoldId", id},
                            {"experienceGoldName", "体验金"},
                            {"experienceGoldBuyAmount", amount},
                            {"experienceGoldPeriod", "3"},
                            {"experienceGoldMoney", "88.00"}};
        if (!status.is_null()) c["chosenStatus"] = status;
        return c;
    };
    struct Row {
        const char* name;
        nlohmann::json coupons;
        int type;
        const char* first;
    };
    // The inner braces build a JSON array of one or two coupons. In the last row A is seeded first
    // but may not be chosen, so B has to move ahead of it and is the one preset.
    const std::vector<Row> rows = {
        {"may not be chosen (0)", {coupon("A", "1000", 0)}, 0, "A"},
        {"may not be chosen (2)", {coupon("A", "1000", 2)}, 0, "A"},
        {"no status: may be chosen", {coupon("A", "1000", nullptr)}, 1, "A"},
        {"a grey one before a choosable one",
         {coupon("A", "1000", 2), coupon("B", "500", 1)},
         1,
         "B"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Seeding replaces the coupon list of the row before; the size check below would fail if
        // the lists added up.
        ASSERT_TRUE(core_->seedAccount(user_.userId, {{"addRateCoupons", row.coupons}}, nullptr));
        const auto data = get("v2/regular/info")["data"];
        EXPECT_EQ(data["showExperienceGoldType"], row.type);
        // A coupon that may not be chosen is still listed; only the flag and the order change.
        ASSERT_EQ(data["experienceGoldList"].size(), row.coupons.size());
        EXPECT_EQ(data["experienceGoldList"][0]["experienceGoldId"], row.first);
    }
}

// A mistyped bank SMS code is the code the bank SMS page keeps itself open for.
TEST_F(AddRateRoutesTest, AWrongBankSmsCodeLeavesTheSmsPageOpen) {
    bindCard();
    // The SMS order is written directly, without asking for a code. Its 30000 fen match the 300
    // yuan submitted below, so the amount agrees and the code is what fails.
    core_->store().updateUserState(user_.userId,
                                   {{"rechargeSmsOrderNo", "ON1"}, {"rechargeSmsOrderFen", 30000}});
    auto reply = old("v2/regular/quick/submit", {{"addRatePeriodId", "AR03"},
                                                 {"rechargeAmount", "300"},
                                                 {"experienceGoldId", ""},
                                                 {"orderNo", "ON1"},
                                                 {"smsCode", "000000"},
                                                 {"phoneNumber", rsaField(kPhone)},
                                                 {"sign", rsaField("sign")}});
    EXPECT_EQ(error(reply), KQVErrorCodeBankSmsCodeWrong) << reply.dump();
    // The check by name would follow a renumbered constant; this one holds the number itself,
    // which is what goes out in the reply.
    EXPECT_EQ(KQVErrorCodeBankSmsCodeWrong, -6002);
    EXPECT_TRUE(core_->ledger().trades(user_.userId, {kAddRateTradeKind}).empty());
}

// The bank's code was asked for 300.00: a submit of another amount with it is not the
// purchase the buyer confirmed, and nothing moves.
TEST_F(AddRateRoutesTest, ABankSmsCodeIsForTheAmountItWasAskedWith) {
    bindCard();
    // Six decimals are accepted here as they are all zeros: the order is for 300.00 yuan.
    auto verify = old("regular/quick/verify",
                      {{"rechargeAmount", "300.000000"}, {"phoneNumber", rsaField(kPhone)}});
    ASSERT_EQ(error(verify), 0) << verify.dump();
    const std::string orderNo = verify["data"]["orderNo"];
    // The code is a fixed guess, not the one that was sent. Expecting Restart and not the
    // wrong-code error means that the amount is compared before the code.
    auto reply = old("v2/regular/quick/submit", {{"addRatePeriodId", "AR03"},
                                                 {"rechargeAmount", "1000"},
                                                 {"experienceGoldId", ""},
                                                 {"orderNo", orderNo},
                                                 {"smsCode", "000000"},
                                                 {"phoneNumber", rsaField(kPhone)},
                                                 {"sign", rsaField("sign")}});
    EXPECT_EQ(error(reply), KQVErrorCodeRechargeRestart) << reply.dump();
    EXPECT_TRUE(core_->ledger().trades(user_.userId, {kAddRateTradeKind}).empty());
}

}  // namespace
