// Withdrawals on qv-server as the app calls them: the page's figures from the ledger, the
// amount judged against the limits and the holding, the apply that moves the holding by
// exactly the amount (or nothing), the pay token it uses up, and the questionnaire answer.

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// The tests fund an account, ask the withdrawal routes to show, verify or apply, and then compare
// the reply with the ledger's holding. An apply needs an amount that passes the limits and a pay
// token of the right check type bound to that same amount. Tokens are either written straight into
// the user's state or earned through a verify followed by the password check. Each attempt uses up
// its token, so every apply meant to succeed gets a new one.
class WithdrawalRoutesTest : public ServerTest {
  protected:
    // The base set-up has to run first, as it provides the core and the user changed here. The
    // name is what the page later shows masked as *三.
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(core_->store().updateUserState(
            user_.userId, {{"paymentPasswordStatus", 1}, {"userName", "张三"}}));
    }
    // A bound card and a holding of the given fen.
    void fund(std::int64_t fen) {
        // A failed ASSERT in this helper ends only the helper, not the test that called it; the
        // error text is streamed so the cause can be read there.
        std::string error;
        ASSERT_TRUE(applyAccountMoney(
            core_->store(), core_->ledger(), user_.userId,
            {{"demandFen", fen},
             {"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}}}},
            &error))
            << error;
    }
    // Read from the ledger and not from a reply, so a route cannot vouch for itself.
    std::int64_t holding() { return core_->ledger().holdingFen(user_.userId, "demand"); }
    // A fresh pay token as the password check with the check type leaves it, bound to the
    // amount a verify passed before it.
    std::string payToken(std::int64_t checkType = 3, nlohmann::json fen = nullptr) {
        // Each token has a new name and overwrites the one before it in the user's state, so only
        // the latest can be used. Check type 3 is the one withdrawals accept, and a null amount
        // leaves the token bound to nothing.
        const std::string token = "token" + std::to_string(++tokens_);
        EXPECT_TRUE(core_->store().updateUserState(user_.userId, {{"payToken", token},
                                                                  {"payTokenCheckType", checkType},
                                                                  {"payTokenIssuedMs", kNow},
                                                                  {"payTokenFen", fen}}));
        return token;
    }
    nlohmann::json post(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Post, path, params)));
    }
    // The amount is a JSON value, not a string, so a test can send something like true.
    nlohmann::json apply(const nlohmann::json& amount, const std::string& token) {
        return post("v1/cash/apply",
                    {{"cashAmount", amount}, {"payToken", token}, {"passwordType", 0}});
    }
    nlohmann::json load() {
        return envelopeOf(send(newRequest(HttpMethod::Get, "v1/cash/withdrawals")))["data"];
    }
    // A missing error field counts as a failure.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }

    int tokens_ = 0;
};

TEST_F(WithdrawalRoutesTest, ThePageSeesTheLedgerTheLimitsAndTheCard) {
    // Before any funding there is no card, and the card block is absent rather than empty.
    auto empty = load();
    EXPECT_EQ(empty["isBindCard"], 0);
    EXPECT_EQ(empty["currentAssets"], "0.00");
    EXPECT_FALSE(empty.contains("bindCardInfo"));

    fund(123456);
    auto data = load();
    EXPECT_EQ(data["isBindCard"], 1);
    EXPECT_EQ(data["paymentPasswordStatus"], 1);
    EXPECT_EQ(data["encodeName"], "*三");
    EXPECT_EQ(data["currentAssets"], "1234.56");
    EXPECT_EQ(data["minWithdrawAmount"], "1.00");
    // What may go out today: never more than the balance, though the day allows more.
    EXPECT_EQ(data["singleDaySurplusAmount"], "1234.56");
    EXPECT_EQ(data["availableWithDrawCount"], kFreeWithdrawalsPerDay);
    EXPECT_EQ(data["bindCardInfo"]["bankName"], "招商银行");
    EXPECT_EQ(data["bindCardInfo"]["cardNumber"], "************5678") << "only the last four";
    EXPECT_TRUE(data["cashRule"].is_array() && !data["cashRule"].empty());
}

TEST_F(WithdrawalRoutesTest, VerifyJudgesTheAmount) {
    fund(100000);  // 1000.00
    // The user's own maximum of 500.00 is set below the 1000.00 held, so 500.01 is refused by the
    // limit although the balance would cover it.
    ASSERT_TRUE(core_->store().updateUserState(user_.userId, {{"maxWithdrawAmount", "500.00"}}));
    struct Case {
        const char* amount;
        bool accepted;
    };
    // The pairs mark the edges: 0.99 and 1 around the least amount, 500.00 and 500.01 around the
    // most. Both "1" and "1.00" are valid ways to write one yuan.
    const Case cases[] = {
        {"", false},       {"0", false},       {"0.001", false}, {"abc", false},
        {"0.99", false},   {"1", true},        {"1.00", true},   {"500.00", true},
        {"500.01", false}, {"1000.01", false}, {"-5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        auto reply = post("v1/cash/verify", {{"cashAmount", c.amount}});
        EXPECT_EQ(error(reply) == 0, c.accepted) << reply.dump();
        if (!c.accepted) {
            EXPECT_EQ(error(reply), KQVErrorCodeWithdrawalRefused);
            EXPECT_FALSE(reply["control"].value("message", "").empty());
        }
    }
    EXPECT_EQ(holding(), 100000) << "verifying moves nothing";
}

TEST_F(WithdrawalRoutesTest, ApplyMovesTheHoldingByExactlyTheAmount) {
    fund(30000000);  // more than the day's 200,000.00, so the day's limit shows
    auto reply = apply("123.45", payToken(3, 12345));
    ASSERT_EQ(error(reply), 0) << reply.dump();
    EXPECT_EQ(holding(), 30000000 - 12345);
    const auto& data = reply["data"];
    ASSERT_TRUE(data["descriptionList"].is_array());
    // The third row tells what will arrive; with a free withdrawal that is the whole amount.
    EXPECT_EQ(data["descriptionList"].size(), 3u);
    EXPECT_EQ(data["descriptionList"][2]["title"], "预计到账123.45元") << "free withdrawal";
    // The result id is the ledger's order number, so the trade can be looked up by it.
    auto trade = core_->ledger().trade(data["withdrawResultId"]);
    ASSERT_TRUE(trade);
    EXPECT_EQ(trade->kind, "withdraw");
    EXPECT_EQ(trade->amountFen, 12345);
    EXPECT_EQ(data["withdrawResultTips"]["showType"], 1) << "asked why, once";

    // 200,000.00 less 123.45 is 199,876.55. The holding is still 299,876.55, so the day's limit is
    // the smaller figure and the one shown.
    EXPECT_EQ(load()["singleDaySurplusAmount"], "199876.55") << "today's limit shrinks";
}

TEST_F(WithdrawalRoutesTest, ARefusedApplyMovesNothing) {
    fund(5000);  // 50.00
    struct Case {
        const char* name;
        nlohmann::json amount;
        // A function and not a ready token, because making a token overwrites the stored one:
        // tokens built with the table would leave only the last of them valid.
        std::function<std::string()> token;
        long error;
    };
    // Where the amount is at fault the token either matches it or is bound to nothing, yet the
    // amount's error is expected, so the amount is judged before the binding. Where the token is
    // at fault the amount of 10.00 is within the limits. The token of another check is bound to
    // the right 1000 fen, which leaves its type as the only reason to refuse.
    const Case cases[] = {
        {"above the holding", "50.01", [&] { return payToken(3, 5001); },
         KQVErrorCodeWithdrawalRefused},
        {"true is no amount", true, [&] { return payToken(); }, KQVErrorCodeWithdrawalRefused},
        {"a third decimal", "1.001", [&] { return payToken(); }, KQVErrorCodeWithdrawalRefused},
        {"below the least", "0.50", [&] { return payToken(3, 50); }, KQVErrorCodeWithdrawalRefused},
        {"no token", "10", [] { return std::string(); }, KQVErrorCodePayTokenRefused},
        {"a token of another check", "10", [&] { return payToken(1, 1000); },
         KQVErrorCodePayTokenRefused},
        {"a token bound to another amount", "10", [&] { return payToken(3, 100); },
         KQVErrorCodePayTokenRefused},
        {"a token bound to no amount", "10", [&] { return payToken(); },
         KQVErrorCodePayTokenRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = apply(c.amount, c.token());
        EXPECT_EQ(error(reply), c.error);
        if (c.error == KQVErrorCodeWithdrawalRefused) {
            EXPECT_FALSE(reply["data"]["descriptionList"][0].value("title", "").empty())
                << "the failure page has a title to show";
        }
        EXPECT_EQ(holding(), 5000);
    }
    // No withdrawal record may be left behind either, not only an unchanged holding.
    EXPECT_TRUE(core_->ledger().trades(user_.userId, {"withdraw"}).empty());

    // A pay token is used up by the attempt, refused or not.
    const std::string token = payToken(3, 6000);
    // The token fits 60.00 exactly, so the refusal comes from the 50.00 held.
    EXPECT_EQ(error(apply("60", token)), KQVErrorCodeWithdrawalRefused);
    EXPECT_EQ(error(apply("10", token)), KQVErrorCodePayTokenRefused);
    EXPECT_EQ(holding(), 5000);
}

// The token the password check gives after a verify pays that verify's amount only: a
// body sealed again with another amount moves nothing, and the token is gone.
TEST_F(WithdrawalRoutesTest, APayTokenPaysOnlyTheAmountVerifiedBeforeIt) {
    fund(100000);
    // The password check below compares against this stored hash, so it must be in place before
    // the first confirm.
    ASSERT_TRUE(
        core_->store().updateUserState(user_.userId, {{"paymentPasswordMd5", md5Upper("123456")}}));
    // The verify has to come first, since the token the password check hands out is bound to the
    // amount verified before it. An empty string comes back if no token was given.
    auto confirm = [&](const char* verified) {
        EXPECT_EQ(error(post("v1/cash/verify", {{"cashAmount", verified}})), 0);
        auto checked = signedOldCall("password/v3/checkPaymentPassword",
                                     {{"password", rsaField(md5Upper("123456"))},
                                      {"checkType", "3"},
                                      {"passwordType", "0"}});
        return checked["data"].value("payToken", std::string());
    };
    const std::string token = confirm("100");
    ASSERT_FALSE(token.empty());
    // 900.00 is within the 1000.00 held, so only the token's binding to 100.00 can refuse it.
    EXPECT_EQ(error(apply("900.00", token)), KQVErrorCodePayTokenRefused);
    EXPECT_EQ(error(apply("100", token)), KQVErrorCodePayTokenRefused) << "used up";
    EXPECT_EQ(holding(), 100000);

    // A second confirm is needed because the earlier token went with the first attempt.
    EXPECT_EQ(error(apply("100.00", confirm("100"))), 0) << "the same amount, written another way";
    EXPECT_EQ(holding(), 90000);
}

TEST_F(WithdrawalRoutesTest, AfterTheFreeWithdrawalsAFeeIsTakenAndTheUserIsAsked) {
    fund(100000);
    // Every round makes its own token, as each apply uses one up.
    for (int i = 0; i < kFreeWithdrawalsPerDay; ++i)
        ASSERT_EQ(error(apply("10", payToken(3, 1000))), 0);
    auto info = load();
    EXPECT_EQ(info["availableWithDrawCount"], 0);
    EXPECT_NE(info["feeDescription"].get<std::string>().find("1.00"), std::string::npos);

    // Once the free withdrawals are gone, verify also tells the app to show a notice about this
    // withdrawal.
    auto verify = post("v1/cash/verify", {{"cashAmount", "10"}});
    EXPECT_EQ(verify["data"]["turnOutTipsInfo"]["turnOutTipsShowType"], 1);
    // 1.00 is the least amount and passes while withdrawals are free, but now the fee of 1.00
    // would take all of it.
    EXPECT_EQ(error(post("v1/cash/verify", {{"cashAmount", "1.00"}})),
              KQVErrorCodeWithdrawalRefused)
        << "nothing would arrive";

    auto paid = apply("10", payToken(3, 1000));
    ASSERT_EQ(error(paid), 0);
    EXPECT_EQ(paid["data"]["descriptionList"][2]["title"], "预计到账9.00元");
    // The 4 is the free withdrawals plus this paid one, so it holds only while three are free; a
    // change to kFreeWithdrawalsPerDay has to be followed here. The user receives 9.00, but the
    // holding still falls by the full 10.00.
    EXPECT_EQ(holding(), 100000 - 4 * 1000) << "the fee comes out of the amount, not on top";
}

TEST_F(WithdrawalRoutesTest, QuestionnaireAnswer) {
    fund(100000);
    EXPECT_EQ(error(post("v1/user/questionnaire/answer", {{"answerIds", ""}})),
              KQVErrorCodeBadRequest);
    // Ids are joined by a bar. Since 1 is accepted below, it is the 9 that refuses the whole
    // answer.
    EXPECT_EQ(error(post("v1/user/questionnaire/answer", {{"answerIds", "1|9"}})),
              KQVErrorCodeBadRequest);
    EXPECT_EQ(error(post("v1/user/questionnaire/answer", {{"answerIds", "3|1"}})), 0);
    auto user = core_->store().userById(user_.userId);
    ASSERT_TRUE(user);
    // Stored as sent, in the order the ids were given.
    EXPECT_EQ(user->state["questionnaireAnswerIds"], "3|1");
    auto reply = apply("10", payToken(3, 1000));
    EXPECT_EQ(reply["data"]["withdrawResultTips"]["showType"], 0) << "answered: not asked again";
}

}  // namespace
