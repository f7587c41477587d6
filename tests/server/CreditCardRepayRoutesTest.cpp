// Paying a credit card now: the retry after an expired coupon pays only what was quoted.

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/CreditCardRepayRoutes.h"
#include "server/routes/CreditCardRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace creditcardrepayroutes {

// Fixture for paying a card from the demand balance. Each test starts with cards cc1 and cc2, one
// expired coupon and 2000.00 in hand. A payment takes two steps when the coupon has expired:
// retryToken() submits with a password token and gets a new token back, then submit() sends that
// token without the coupon. Money is checked in fen through balance().
class CreditCardRepayRoutesTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        std::string why;
        ASSERT_TRUE(
            core_->seedAccount(user_.userId,
                               {{"creditCardRepay",
                                 {{"cards", {{{"creditCardId", "cc1"}}, {{"creditCardId", "cc2"}}}},
                                  {"coupons",
                                   {{{"couponId", "old"},
                                     {"couponAmount", "5.00"},
                                     {"useLimit", "50.00"},
                                     {"expired", true}}}}}}},
                               &why))
            << why;
        // 200000 fen is 2000.00, enough for every amount the tests submit, so a refusal is not
        // caused by a short balance.
        ASSERT_TRUE(applyAccountMoney(core_->store(), core_->ledger(), user_.userId,
                                      {{"demandFen", 200000}}, &why))
            << why;
    }
    // A pay token as the password check issues it for a repayment.
    std::string passwordProven() {
        const std::string token = "PT" + std::to_string(++tokens_);
        // The token is written straight into the user's state, skipping the password step. The
        // issue time comes from the core's clock, so tests that move that clock also age the
        // token.
        core_->store().updateUserState(user_.userId,
                                       {{"payToken", token},
                                        {"payTokenCheckType", kCreditCardRepayCheckType},
                                        {"payTokenIssuedMs", core_->clock().nowMs()}});
        return token;
    }
    nlohmann::json submit(const std::string& card, const std::string& cash,
                          const std::string& payToken, const std::string& coupon = "") {
        return envelopeOf(send(newRequest(HttpMethod::Post, "v1/creditCard/repay/submit",
                                          {{"creditCardId", card},
                                           {"cashAmount", cash},
                                           {"payToken", payToken},
                                           {"couponId", coupon}},
                                          core_->clock().nowMs())));
    }
    // The retry token a submission with the expired coupon answers for 100.00 on cc1.
    std::string retryToken() {
        // The first submission needs its own password token; the one returned below is a different
        // token, tied to this card and amount.
        auto quote = submit("cc1", "100.00", passwordProven(), "old");
        EXPECT_EQ(quote["control"].value("error", 1L), 0) << quote.dump();
        // An expired coupon is answered as a success with this flag set, not as an error, so both
        // fields have to be checked.
        EXPECT_EQ(quote["data"].value("isExpiredCoupon", 0), 1);
        return quote["data"].value("payToken", "");
    }
    std::int64_t balance() { return core_->ledger().holdingFen(user_.userId, "demand"); }
    // A reply without an error field counts as failed, because the default is 1 and success is 0.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    int tokens_ = 0;
};

TEST_F(CreditCardRepayRoutesTest, ExpiredCouponRetryPaysTheQuotedAmountOnce) {
    const std::string token = retryToken();
    ASSERT_FALSE(token.empty());
    ASSERT_EQ(error(submit("cc1", "100.00", token)), 0);
    // The full 100.00 leaves the account: 200000 - 10000 = 190000 fen. The coupon's 5.00 is not
    // taken off.
    EXPECT_EQ(balance(), 200000 - 10000);
    EXPECT_EQ(error(submit("cc1", "100.00", token)), KQVErrorCodePayTokenRefused);
    EXPECT_EQ(balance(), 200000 - 10000);
}

TEST_F(CreditCardRepayRoutesTest, ExpiredCouponRetryTokenIsBoundToItsQuote) {
    struct Case {
        const char* what;
        const char* card;
        const char* cash;
        const char* coupon;
        std::int64_t laterMs;
    };
    // Each row departs from the quote (cc1, 100.00, no coupon, at once) in one respect, so a
    // refusal points to that one check. The last row submits exactly five minutes after issue,
    // which already counts as too late.
    const Case cases[] = {
        {"another amount", "cc1", "900.00", "", 0},
        {"another card", "cc2", "100.00", "", 0},
        {"with a coupon again", "cc1", "100.00", "old", 0},
        {"after it expired", "cc1", "100.00", "", 5 * 60 * 1000},
    };
    for (const auto& c : cases) {
        // The previous row may have moved the clock, so it goes back before a new token is issued.
        core_->clock().setFixedMs(kNow);
        const std::string token = retryToken();
        core_->clock().setFixedMs(kNow + c.laterMs);
        EXPECT_EQ(error(submit(c.card, c.cash, token, c.coupon)), KQVErrorCodePayTokenRefused)
            << c.what;
        // A refused use spends it too.
        EXPECT_EQ(error(submit("cc1", "100.00", token)), KQVErrorCodePayTokenRefused) << c.what;
        // The untouched balance also shows that asking for the quote moves no money.
        EXPECT_EQ(balance(), 200000) << c.what;
    }
    // Another user's session cannot spend it either: the token lives in this user's state.
    core_->clock().setFixedMs(kNow);
    const std::string token = retryToken();
    auto other = core_->createUserWithSession("13800005678");
    ASSERT_TRUE(other);
    // Requests and balance() both go through user_, so swapping it changes who is calling. It must
    // be swapped back before the balance check, or the wrong account would be read.
    std::swap(user_, *other);
    EXPECT_NE(error(submit("cc1", "100.00", token)), 0);
    std::swap(user_, *other);
    EXPECT_EQ(balance(), 200000);
}

}  // namespace creditcardrepayroutes

namespace creditcardrepayroutes {

// An imported bill as the pages show it after a repayment and as the calendar runs: the
// list's amount owed is what is left of the bill, the due day counts down and then past.
TEST_F(CreditCardRepayRoutesTest, TheListAndTheDueDayFollowTheBillAndTheCalendar) {
    std::string why;
    // SetUp listed cc1 under creditCardRepay only. Adding the same id under creditCards lets the
    // list, the bill and the repayment refer to one card.
    ASSERT_TRUE(core_->seedAccount(user_.userId, {{"creditCards", {{{"id", "cc1"}}}}}, &why))
        << why;
    const std::int64_t now = core_->clock().nowMs();
    ASSERT_TRUE(creditCardPutImportedBill(
        core_->store(), user_.userId, "cc1",
        {.totalFen = 300000, .minFen = 30000, .repayDate = chinaDate(now + 5 * kDayMs)}));
    auto listed = [&] {
        const auto list = envelopeOf(
            send(newRequest(HttpMethod::Get, "v1/creditCard/list", nlohmann::json::object(), now)));
        return list["data"]["creditCardList"][0].value("repayInfoDesc", "");
    };
    EXPECT_EQ(listed(), "本期待还3000.00元");
    // No coupon is used, so the whole 200.00 comes off the bill: 300000 - 20000 = 280000 fen,
    // shown as 2800.00.
    ASSERT_EQ(error(submit("cc1", "200.00", passwordProven())), 0);
    EXPECT_EQ(listed(), "本期待还2800.00元");

    // The bill falls due on day 5, so day 0 has 5 days left, day 5 is the due day itself, and day
    // 74 is 74 - 5 = 69 days past it.
    const struct {
        std::int64_t daysOn;
        const char* due;
    } days[] = {{0, "距还款日还有5天"}, {5, "今天是还款日"}, {74, "已过还款日69天"}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.due);
        core_->clock().setFixedMs(now + d.daysOn * kDayMs);
        const auto info =
            envelopeOf(send(newRequest(HttpMethod::Get, "v2/creditCard/repay/info",
                                       {{"creditCardId", "cc1"}}, core_->clock().nowMs())));
        EXPECT_EQ(info["data"].value("overdueDesc", ""), std::string(d.due));
    }
}

}  // namespace creditcardrepayroutes
