// The purchase routes as the app calls them: the payment information and routing replies
// read from the ledger and the user's state, and every way of confirming a purchase moves
// holding "demand" by exactly the amount, while a refused, wrong or out-of-limit purchase
// changes nothing.

#include <functional>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/PurchaseRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Plain text of the user's payment password. SetUp stores it through md5Upper and submitWith sends
// it through the same function, so the two digests agree by default.
constexpr const char kPassword[] = "135790";

// Each test starts from a user who has a payment password but no card; tests that buy call
// bindCard first. get and post speak the newer signed protocol, old the older form protocol, and
// submit chains route into submitWith so that the purchase carries a fresh buy token. The helpers
// act as user_ and share core_ with its clock, so a test that moves the clock or swaps the user
// changes what they send.
class PurchaseRoutesTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Comes after the base SetUp because it writes to the base fixture's user. Without a
        // stored password the type 1 purchases below would have nothing to match.
        core_->store().updateUserState(user_.userId, {{"paymentPasswordStatus", 1},
                                                      {"paymentPasswordMd5", md5Upper(kPassword)}});
    }
    // Writes the card straight into the ledger, with no binding request. The bank code leads to
    // ICBC's limits of 50000.00 per purchase and per day, and the number's last four digits come
    // back in the name as "(2233)".
    void bindCard() {
        CardRecord card;
        card.userId = user_.userId;
        card.bankCode = "ICBC";
        card.bankName = "工商银行";
        card.cardNo = "6222020200112233";
        card.phone = kPhone;
        core_->ledger().addCard(card);
    }
    // Signed at the server's time, wherever a test has moved its clock.
    nlohmann::json get(const std::string& path, const nlohmann::json& params = nullptr) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params, core_->clock().nowMs())));
    }
    // Takes its time from the server's clock as get does, so when a test moves the clock to age a
    // buy token, the request's own time moves along with it.
    nlohmann::json post(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Post, path, params, core_->clock().nowMs())));
    }
    // Sends a form that starts with the user's credentials. The verification sign is made for
    // kNow, not for the current clock, so call this while the clock stands at kNow. The caller's
    // fields are appended; they do not replace a credential of the same name.
    nlohmann::json old(const std::string& path, platform::QueryItems fields) {
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)}};
        form.insert(form.end(), fields.begin(), fields.end());
        return envelopeOf(send(oldRequest(path, form)));
    }
    // The routing check's buy token for the amount (what the check is for: 1 the current
    // product).
    std::string route(const std::string& amount, int rechargeType = 1) {
        auto routing =
            get("v2/recharge/routing/status", {{"rechargeAmount", amount},
                                               {"longitude", "0.0"},
                                               {"latitude", "0.0"},
                                               {"rechargeType", std::to_string(rechargeType)}});
        // A payCheck without a token gives an empty string. A reply with no payCheck at all makes
        // value throw, because [] on the mutable reply yields null there, so a refused check
        // cannot pass for an empty token.
        return routing["data"]["payCheck"].value("buyToken", "");
    }
    // Lets a test pair any token with any amount. nullopt leaves "buyToken" out of the body, which
    // differs from sending an empty one. A type 1 password is sent as its digest; other types,
    // such as the biometric type 2, send the text as given.
    nlohmann::json submitWith(const std::string& amount, const std::optional<std::string>& token,
                              const std::string& password = kPassword, int type = 1) {
        nlohmann::json body = {{"rechargeAmount", amount},
                               {"passwordType", type},
                               {"sign", "s"},
                               {"password", type == 1 ? md5Upper(password) : password}};
        if (token) body["buyToken"] = *token;
        return post("v2/recharge/agent/submit", body);
    }
    // A purchase as the buy page makes it: the routing check, then the submit.
    nlohmann::json submit(const std::string& amount, const std::string& password = kPassword,
                          int type = 1) {
        return submitWith(amount, route(amount), password, type);
    }
    // A reply that carries no error code counts as 1, so it can never be mistaken for the 0 of a
    // success.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    // In fen, a hundredth of a yuan: a purchase of "1234.56" adds 123456. Other products of the
    // user are not counted.
    std::int64_t holding() { return core_->ledger().holdingFen(user_.userId, "demand"); }
};

// Reads the same two routes before and after the card is bound, then changes the user's state to
// see the routing reply follow it.
TEST_F(PurchaseRoutesTest, PaymentInformationAndRoutingReadTheLedgerAndState) {
    auto info = get("v2/recharge/payment/info", {{"imageType", 3}, {"projectId", "X"}});
    ASSERT_EQ(error(info), 0);
    EXPECT_EQ(info["data"]["isBindCard"], 0);
    auto routing = get("v2/recharge/routing/status", {{"rechargeAmount", "100"}});
    EXPECT_EQ(routing["data"]["isBindCard"], 0);

    bindCard();
    info = get("v2/recharge/payment/info");
    // A reference into info, taken after info was assigned again. Assigning info once more would
    // leave it dangling.
    const auto& bank = info["data"]["bankInfo"];
    EXPECT_EQ(info["data"]["isBindCard"], 1);
    EXPECT_EQ(bank["bankName"], "工商银行(2233)");
    EXPECT_EQ(bank["singleLimitNumber"], "50000.00");
    EXPECT_EQ(bank["canRechargeAmount"], "50000.00") << "ICBC's day, as binding told it";
    EXPECT_EQ(info["data"]["minInvestAmount"], "100.00");

    // Both values are written to the state so that the routing reply can be seen to pass them on:
    // checkType 3 inside payCheck, bankStatus 1 beside it.
    core_->store().updateUserState(user_.userId, {{"rechargeCheckType", 3}, {"bankStatus", 1}});
    routing = get("v2/recharge/routing/status", {{"rechargeAmount", "100"}});
    // Points into routing and must not be used after routing is assigned again further down.
    const auto& data = routing["data"];
    EXPECT_EQ(data["isBindCard"], 1);
    EXPECT_EQ(data["bankStatus"], 1);
    EXPECT_EQ(data["payCheck"]["checkType"], 3);
    // The phone number travels base64-encoded, so it is decoded before the comparison.
    EXPECT_EQ(platform::base64Decode(data["payCheck"]["phoneNumber"].get<std::string>()),
              std::string(kPhone));
    EXPECT_EQ(data["payCheck"]["buyToken"].get<std::string>().size(), 32u);

    // A text stored under this key turns the routing check from a normal answer into a restart
    // error, although the card and amount are still the ones accepted just above.
    core_->store().updateUserState(user_.userId, {{"rechargeRoutingRestart", "请稍后重新买入"}});
    routing = get("v2/recharge/routing/status", {{"rechargeAmount", "100"}});
    EXPECT_EQ(error(routing), KQVErrorCodeRoutingRestart);
}

// The home, the product page and the buy page name one minimum, and it is the one the
// purchase holds to.
TEST_F(PurchaseRoutesTest, EveryPageNamesTheMinimumThePurchaseTakes) {
    struct Case {
        const char* name;
        // In fen: 5000 is 50.00 yuan. 1 fen is raised to a whole yuan, and null leaves the user
        // without a minimum of their own, so the default of 100.00 applies.
        nlohmann::json minFen;  // "rechargeMinInvest"
        const char* advertised;
        const char* shown;
        // One fen under the shown minimum, so a limit that is off by the smallest step is noticed.
        const char* justBelow;
    } cases[] = {
        {"the default", nullptr, "100元起投", "100.00", "99.99"},
        {"a lower one", 5000, "50元起投", "50.00", "49.99"},
        {"less than a yuan is a yuan", 1, "1元起投", "1.00", "0.99"},
    };
    bindCard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the value of the previous pass, so the cases do not build on one another.
        core_->store().updateUserState(user_.userId, {{"rechargeMinInvest", c.minFen}});
        const auto info = get("v2/recharge/payment/info")["data"];
        EXPECT_EQ(info["minInvestAmount"], c.shown);
        EXPECT_EQ(info["bankInfo"]["minInvestAmount"], c.shown);
        const auto home = old("v3/home/info", {{"statistics", "iPhone|375*667|wifi|5.3.0"}});
        EXPECT_EQ(home["data"]["demandInfo"].value("demandBottomDescription", ""),
                  std::string(c.advertised) + " · 随存随取");
        const auto product = old("project/v5/loadDemandDetail", {})["data"];
        // Guards the [0] below: product is const, and indexing an empty const array is undefined
        // behaviour.
        ASSERT_FALSE(product["displayInformations"].empty());
        EXPECT_EQ(product["displayInformations"][0].value("informationDescription", ""),
                  std::string(c.advertised) + " 随存随取");
        // The routing check still hands out its reply for an amount under the minimum; it is the
        // submit that refuses it.
        const auto below = submit(c.justBelow);
        EXPECT_EQ(error(below), KQVErrorCodeRechargeRestart);
        EXPECT_EQ(below["control"].value("message", ""),
                  std::string("最少要买入") + c.shown + "元");
        EXPECT_EQ(holding(), 0);
    }
    // A visitor reads the default minimum.
    const auto visitor = envelopeOf(send(oldRequest("v3/home/info", {{"statistics", "x"}})));
    // rfind with position 0 can match only at the start, so 0 means "begins with". By now the
    // signed-in user's minimum is 1 fen, which shows that the visitor does not read it.
    EXPECT_EQ(visitor["data"]["demandInfo"].value("learnMoreDesc", "").rfind("100元起投，", 0), 0u);
}

TEST_F(PurchaseRoutesTest, PasswordPurchaseMovesExactlyTheAmountAndUsesUpTheDay) {
    bindCard();
    auto reply = submit("1234.56");
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(reply["data"]["tradeStatus"], 1);
    EXPECT_EQ(reply["data"]["descriptionList"].size(), 3u);
    EXPECT_EQ(reply["data"]["isFirstRecharge"], 1);
    EXPECT_EQ(holding(), 123456);
    auto trades = core_->ledger().trades(user_.userId, {"buy"});
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(trades[0].amountFen, 123456);

    // Today's remainder shrinks by what was bought.
    auto info = get("v2/recharge/payment/info");
    // 50000.00 less 1234.56 leaves 48765.44.
    EXPECT_EQ(info["data"]["bankInfo"]["canRechargeAmount"], "48765.44");
    // The same user's second purchase, so the first-purchase flag has dropped from 1 to 0.
    EXPECT_EQ(submit("100")["data"]["isFirstRecharge"], 0);
}

// The day's limit sums every buy of the day, however many: 2,000 buys of 100.00 use up the
// card's day, and yesterday's buys count for nothing.
TEST_F(PurchaseRoutesTest, TheDayLimitSumsTheWholeDay) {
    bindCard();
    {
        // One transaction holds all 2,500 trades. It must be committed before the requests below
        // read the ledger, hence the assertion on commit.
        auto tx = core_->store().transaction();
        // The trades take their time from the clock, so it is set back a day for the first batch
        // and returned to kNow before the second. The requests that follow then run on the day of
        // the second batch.
        core_->clock().setFixedMs(kNow - 24 * 3600 * 1000);
        for (int i = 0; i < 500; ++i) postDemandTrade("buy", 10000, user_.userId);
        core_->clock().setFixedMs(kNow);
        for (int i = 0; i < 2000; ++i) postDemandTrade("buy", 10000, user_.userId);
        ASSERT_TRUE(tx.commit());
    }
    auto info = get("v2/recharge/payment/info");
    // Today's buys come to 2,000 times 100.00, or 200,000 yuan, against a limit of 50,000. The
    // remainder stops at 0.00 and is not shown as a negative amount.
    EXPECT_EQ(info["data"]["bankInfo"]["canRechargeAmount"], "0.00");
    EXPECT_EQ(error(submit("100")), KQVErrorCodeRechargeRestart);
    // The holding keeps both days, 2,500 buys of 10000 fen, though the limit looks at today alone.
    // The refused 100 adds nothing.
    EXPECT_EQ(holding(), 2500 * 10000);
}

// The limits the binding page tells for the card's bank are the ones a purchase meets:
// ICBC's "单笔5万元，单日5万元" lets 40,000 through and then 10,000 more, not 70,000.
TEST_F(PurchaseRoutesTest, TheBanksLimitsAreTheOnesBindingTold) {
    bindCard();
    const auto bank = get("v2/recharge/payment/info")["data"]["bankInfo"];
    EXPECT_EQ(bank["singleLimitNumber"], "50000.00");
    EXPECT_EQ(bank["singleDayLimitNumber"], "50000.00");
    ASSERT_EQ(error(submit("40000")), 0);
    // 30,000 is under the single limit of 50,000, so the day's limit alone can refuse it: 40,000
    // is spent and 10,000 is left, which the message names.
    const auto refused = submit("30000");
    EXPECT_EQ(error(refused), KQVErrorCodeRechargeRestart);
    EXPECT_EQ(refused["control"].value("message", ""), "您的银行卡当日还可以支付10000.00元");
    EXPECT_EQ(holding(), 4000000);
}

TEST_F(PurchaseRoutesTest, PurchasesThatMustNotMoveMoney) {
    // state is laid over a clean user before the purchase. A non-zero error ends the check of the
    // reply, and tradeStatus then plays no part.
    struct Row {
        const char* name;
        nlohmann::json state;
        std::string amount;
        std::string password;
        int type;
        long error;
        int tradeStatus;  // when error is 0
    };
    // The amounts sit just past their limits: 99.99 under the 100.00 minimum, 50000.01 over the
    // single limit, 150.01 over a day of 15000 fen. "0.5" is refused even with a minimum of 1 fen,
    // because the minimum never falls below one yuan. The bank's refusal is different: the request
    // succeeds with error 0 and the trade itself reports status 4.
    const std::vector<Row> rows = {
        {"below the minimum", {}, "99.99", kPassword, 1, KQVErrorCodeRechargeRestart, 0},
        {"below one yuan",
         {{"rechargeMinInvest", 1}},
         "0.5",
         kPassword,
         1,
         KQVErrorCodeRechargeRestart,
         0},
        {"three decimals", {}, "100.001", kPassword, 1, KQVErrorCodeRechargeRestart, 0},
        {"above the single limit", {}, "50000.01", kPassword, 1, KQVErrorCodeRechargeRestart, 0},
        {"above the day",
         {{"rechargeDayLimit", 15000}},
         "150.01",
         kPassword,
         1,
         KQVErrorCodeRechargeRestart,
         0},
        {"wrong password", {}, "100", "000000", 1, KQVErrorCodePayPasswordWrong, 0},
        {"biometrics never registered", {}, "100", "abc", 2, KQVErrorCodePayPasswordWrong, 0},
        {"refused by the bank", {{"rechargeRefuse", "银行卡余额不足"}}, "100", kPassword, 1, 0, 4},
    };
    bindCard();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what earlier rows left behind, and zeroes the wrong-password count so that
        // failures do not add up from row to row. It has to run before the row's own state is
        // applied, or it would wipe it.
        nlohmann::json reset = {{"rechargeMinInvest", nullptr},
                                {"rechargeDayLimit", nullptr},
                                {"rechargeRefuse", nullptr},
                                {"paymentPasswordErrorCount", 0}};
        core_->store().updateUserState(user_.userId, reset);
        // A row written with {} holds a null state, for which empty() is true, so it runs on the
        // reset state alone.
        if (!row.state.empty()) core_->store().updateUserState(user_.userId, row.state);
        auto reply = submit(row.amount, row.password, row.type);
        EXPECT_EQ(error(reply), row.error);
        if (row.error == 0) {
            EXPECT_EQ(reply["data"]["tradeStatus"], row.tradeStatus);
            // The bank's reason, as stored in the state, becomes the first line the user reads.
            EXPECT_EQ(reply["data"]["descriptionList"][0]["title"], "银行卡余额不足");
        }
        EXPECT_EQ(holding(), 0);
        // A refused purchase leaves no trade record of any type, not even a failed one.
        EXPECT_TRUE(core_->ledger().trades(user_.userId).empty());
    }
}

TEST_F(PurchaseRoutesTest, FirstPurchaseSmsAndBankSmsConfirmAPurchase) {
    bindCard();
    // First-purchase SMS: a wrong code moves nothing, the right one buys.
    ASSERT_EQ(error(post("v1/recharge/sms/send", {{"businessType", 1}, {"amount", "100"}})), 0);
    // Read after the send, as the store keeps the code last sent to this phone. An empty string
    // stands in if there is none.
    const auto code = core_->store().lastSmsCode(kPhone).value_or("");
    auto wrong = post("v1/recharge/sms/submit", {{"smsCode", "000000"},
                                                 {"rechargeAmount", "100"},
                                                 {"businessType", 1},
                                                 {"buyToken", route("100")}});
    EXPECT_EQ(error(wrong), KQVErrorCodeRechargeSmsCodeWrong);
    EXPECT_EQ(holding(), 0);
    // The code survives the wrong attempt above. The token was issued for "100" and is accepted
    // for "100.000000", so amounts are matched by value and not by their text.
    auto right = post("v1/recharge/sms/submit", {{"smsCode", code},
                                                 {"rechargeAmount", "100.000000"},
                                                 {"businessType", 1},
                                                 {"buyToken", route("100")}});
    ASSERT_EQ(error(right), 0) << right.dump();
    EXPECT_EQ(holding(), 10000);

    // Bank SMS, older protocol: the routing's buy token, then the order's code.
    auto token = route("200");
    // An empty orderNo starts a new order. Its number comes back in the reply and ties the code to
    // the submit.
    auto sms = old("rechargePayment/quick/verify", {{"rechargeAmount", "200.000000"},
                                                    {"buyToken", token},
                                                    {"phoneNumber", "x"},
                                                    {"orderNo", ""},
                                                    {"isResendSms", "0"}});
    ASSERT_EQ(error(sms), 0) << sms.dump();
    EXPECT_EQ(sms["control"]["type"], 229);
    const std::string orderNo = sms["data"]["orderNo"];
    // Must be read again here, since the earlier variable holds the first-purchase code.
    auto smsCode = core_->store().lastSmsCode(kPhone).value_or("");
    auto bought = old("rechargePayment/quick/v2/submit", {{"rechargeAmount", "200.00"},
                                                          {"buyToken", token},
                                                          {"smsCode", smsCode},
                                                          {"orderNo", orderNo},
                                                          {"quickCode", "1"}});
    ASSERT_EQ(error(bought), 0) << bought.dump();
    EXPECT_EQ(bought["control"]["type"], 230);
    // The first purchase of 100.00 and this one of 200.00 together.
    EXPECT_EQ(holding(), 30000);
    // The order is used up.
    auto again = old("rechargePayment/quick/v2/submit",
                     {{"rechargeAmount", "200.00"}, {"smsCode", smsCode}, {"orderNo", orderNo}});
    EXPECT_EQ(error(again), -4);
    EXPECT_EQ(holding(), 30000);
}

// The routing check's buy token: every way of confirming a purchase of the current product
// needs the token the routing check gave this user, for this product and this amount,
// within its 30 minutes, once.
TEST_F(PurchaseRoutesTest, ThePurchaseSpendsTheRoutingBuyTokenOnce) {
    bindCard();
    auto other = core_->createUserWithSession("13900009999");
    ASSERT_TRUE(other);
    // Runs the call with user_ exchanged for the other account, then swaps back. The result is
    // kept in a local so that user_ is restored before it is returned.
    auto asOther = [&](auto&& call) {
        std::swap(user_, *other);
        auto result = call();
        std::swap(user_, *other);
        return result;
    };
    struct Case {
        const char* name;
        // A function and not a ready token, because asking for one changes the server's state: it
        // must happen in the case's own turn, after the clock is reset.
        std::function<std::optional<std::string>()> token;  // nullopt: none sent
        std::string amount;
    };
    const std::vector<Case> cases = {
        {"missing", [] { return std::nullopt; }, "100"},
        {"made up", [] { return std::string(32, 'a'); }, "100"},
        {"another user's", [&] { return asOther([&] { return route("100"); }); }, "100"},
        {"asked for another amount", [&] { return route("100"); }, "100.01"},
        {"asked for the add-rate plan", [&] { return route("100", 2); }, "100"},
        {"replaced by a newer check",
         [&] {
             // The second check replaces the token of the first, so the older one is refused even
             // though user, product and amount all match.
             auto first = route("100");
             route("100");
             return first;
         },
         "100"},
        {"expired",
         [&] {
             auto token = route("100");
             // One millisecond past the 30 minutes. The clock moves after the token is issued and
             // stays there for the submit.
             core_->clock().setFixedMs(kNow + 30 * 60 * 1000 + 1);
             return token;
         },
         "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core_->clock().setFixedMs(kNow);
        const auto token = c.token();
        // The password is right and the card is bound, so the token is what fails. The same code
        // also answers limit refusals, which is why the amounts here keep within the limits.
        EXPECT_EQ(error(submitWith(c.amount, token)), KQVErrorCodeRechargeRestart);
        EXPECT_EQ(holding(), 0);
    }
    // The last case leaves the clock half an hour ahead, while the older protocol's requests are
    // signed for kNow.
    core_->clock().setFixedMs(kNow);

    // Used once: a wrong password leaves it, a purchase spends it.
    const std::string token = route("100");
    // The refusal names the password, and the next line succeeds with the same token.
    EXPECT_EQ(error(submitWith("100", token, "000000")), KQVErrorCodePayPasswordWrong);
    ASSERT_EQ(error(submitWith("100", token)), 0);
    EXPECT_EQ(error(submitWith("100", token)), KQVErrorCodeRechargeRestart) << "reused";
    EXPECT_EQ(holding(), 10000);

    // The first-purchase SMS submit holds to it as well.
    ASSERT_EQ(error(post("v1/recharge/sms/send", {{"businessType", 1}, {"amount", "100"}})), 0);
    const auto code = core_->store().lastSmsCode(kPhone).value_or("");
    auto sms = [&](const std::optional<std::string>& buyToken) {
        nlohmann::json body = {{"smsCode", code}, {"rechargeAmount", "100"}, {"businessType", 1}};
        if (buyToken) body["buyToken"] = *buyToken;
        return error(post("v1/recharge/sms/submit", body));
    };
    // A bad SMS code would answer KQVErrorCodeRechargeSmsCodeWrong, so this code shows that the
    // missing token is what stops the purchase.
    EXPECT_EQ(sms(std::nullopt), KQVErrorCodeRechargeRestart);
    EXPECT_EQ(sms(token), KQVErrorCodeRechargeRestart) << "spent by the purchase above";
    EXPECT_EQ(sms(route("200")), KQVErrorCodeRechargeRestart);
    EXPECT_EQ(holding(), 10000);

    // The bank SMS: neither its code nor its submit goes with a token of another amount.
    auto verify = old("rechargePayment/quick/verify", {{"rechargeAmount", "300.000000"},
                                                       {"buyToken", route("200")},
                                                       {"phoneNumber", "x"},
                                                       {"orderNo", ""},
                                                       {"isResendSms", "0"}});
    EXPECT_EQ(error(verify), -4);
    EXPECT_EQ(holding(), 10000);
}

}  // namespace
