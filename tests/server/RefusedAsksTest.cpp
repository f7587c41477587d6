// Asks that must not pass for success: a seven-days pay-way query for an amount no join takes,
// a dream plan's signed stop by a user whose card is under review, mailbox deletions naming
// mailboxes that are not the user's, an agreement mailed to an address no server delivers to;
// and the bridge page's share hands WeChat a text and a link.

#include <nlohmann/json.hpp>

#include "platform/foundation/Crypto.h"
#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SevenDaysJoinRoutes.h"
#include "tests/server/MoneyUserTest.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// The error a signed stop answers with while a card still waits for its review.
constexpr long kRefusedAsksDreamStopRefused = -30204;

// Requests go out through callAt at a fixed three hours after kNow, so anything seeded with an
// expiry has to outlast that moment. An empty userId means the fixture's own user; tests that need
// a second account pass its id.
class RefusedAsksTest : public MoneyUserTest {
  protected:
    Reply call(const std::string& path, const nlohmann::json& params,
               const std::string& userId = {}) {
        return callAt(kNow + 3 * 3600 * 1000LL, userId.empty() ? user_.userId : userId, path,
                      params);
    }
};

TEST_F(RefusedAsksTest, ThePayWayQueryRefusesAnAmountNoJoinTakes) {
    // This user has a payment password and a card, so the amount is the one thing that differs
    // between the refusals and the success below.
    const std::string u = newMoneyUser("13900051000", "135790", "6225880012345151");
    // A lenient number parser would read "1e3" and " 1000" as 1000, the amount accepted below;
    // here they are refused as written. "1000.5" is a well-formed sum of money but still no amount
    // a join takes.
    for (const char* amount : {"", "abc", "-1000", "0", "1e3", "1000.5", "100.001", " 1000"}) {
        const Reply r = call("v1/plan/sevenDay/payment", {{"amount", amount}}, u);
        EXPECT_EQ(r.error, kSevenDaysAmountRefused) << "'" << amount << "'";
        EXPECT_EQ(r.message, "请输入正确的加入金额");
    }
    const Reply ok = call("v1/plan/sevenDay/payment", {{"amount", "1000"}}, u);
    ASSERT_EQ(ok.error, 0) << ok.message;
    EXPECT_EQ(ok.data["paymentInfo"][0]["paymentAvailable"], 1);
}

TEST_F(RefusedAsksTest, ASignedDreamStopIsRefusedWhileACardIsUnderReview) {
    // No payment password and no bound card; one binding waits for its review.
    CardRecord card;
    card.userId = user_.userId;
    card.bankName = "招商银行";
    card.cardNo = "6225880012345252";
    // Status 1 is a binding that waits for review; status 2, set further down, is one that was
    // refused.
    card.status = 1;
    core_->ledger().addCard(card);
    // The saved 500.00 becomes a ledger holding of 50000 fen under the "dreamPlan" prefix, which
    // is what the test watches.
    seed(user_.userId, {{"dreamPlans",
                         {{{"id", "dp1"},
                           {"goal", "1000.00"},
                           {"saved", "500.00"},
                           {"createDate", "2026-01-01"},
                           {"goalDate", "2026-01-31"}}}}});
    const std::string time = "2026-01-01 11:00:00";
    // The signed text is the plan's id followed by the time without its year: substr(5) drops
    // "2026-", so the digest covers "dp101-01 11:00:00".
    const std::string sign =
        platform::toHex(platform::md5(std::string("dp1") + time.substr(5)), true);
    const Reply r = call("v1/plan/dreamPlan/stop",
                         {{"dreamPlanId", "dp1"}, {"type", 1}, {"time", time}, {"sign", sign}});
    EXPECT_EQ(r.error, kRefusedAsksDreamStopRefused) << r.message;
    EXPECT_EQ(r.message, "请先验证支付密码后再终止计划");
    // The refused stop has paid nothing out: the whole 500.00 is still in the plan.
    EXPECT_EQ(core_->ledger().holdingFenWithPrefix(user_.userId, "dreamPlan"), 50000);

    // Once the review refuses the card, the user has nothing to confirm with: the signed
    // stop goes through.
    ASSERT_TRUE(core_->ledger().setCardStatus(core_->ledger().cards(user_.userId)[0].id, 2));
    // The same time and sign as before. The first refusal did not use them up, and the card's
    // status is all that has changed.
    const Reply stopped =
        call("v1/plan/dreamPlan/stop",
             {{"dreamPlanId", "dp1"}, {"type", 1}, {"time", time}, {"sign", sign}});
    EXPECT_EQ(stopped.error, 0) << stopped.message;
}

TEST_F(RefusedAsksTest, DeletingMailboxesThatAreNotTheUsersDeletesNothing) {
    const std::string other = newMoneyUser("13900051001", "135790", "6225880012345353");
    seed(user_.userId,
         {{"creditCardBill", {{"mailboxes", {{{"mailId", "mine1"}}, {{"mailId", "mine2"}}}}}}});
    seed(other, {{"creditCardBill", {{"mailboxes", {{{"mailId", "theirs"}}}}}}});
    // Fetches the user anew on each call, so it sees the effect of the last request. What is
    // seeded as "mailboxes" inside "creditCardBill" is stored under the single key
    // "creditCardBillMailboxes".
    auto mailboxes = [this](const std::string& u) {
        return core_->store().userById(u)->state.value("creditCardBillMailboxes",
                                                       nlohmann::json::array());
    };
    // Ids are joined with "|", and one bad id refuses the whole list: "mine1|theirs" does not
    // delete mine1 either. A trailing separator and an id named twice are refused as well.
    for (const char* ids : {"theirs", "mine1|theirs", "nope", "mine1|", "mine1|mine1"}) {
        const Reply r = call("v1/creditCard/bill/deleteMail", {{"mailIds", ids}});
        EXPECT_NE(r.error, 0) << ids;
        EXPECT_EQ(r.message, "邮箱不存在，请刷新后重试") << ids;
    }
    EXPECT_EQ(mailboxes(user_.userId).size(), 2u);
    EXPECT_EQ(mailboxes(other).size(), 1u);
    // The order of the ids does not matter, as long as each is the user's own and named once.
    EXPECT_EQ(call("v1/creditCard/bill/deleteMail", {{"mailIds", "mine2|mine1"}}).error, 0);
    EXPECT_TRUE(mailboxes(user_.userId).empty());
}

TEST_F(RefusedAsksTest, AnAgreementGoesOnlyToAnAddressAServerDelivers) {
    // The refused rows cover dots that are doubled or at an edge, hyphens at the edge of a domain
    // label, a blank, and a last label that is absent, a single letter or holds a digit. The last
    // two rows show what must still pass: "+" and "%" before the @, a subdomain, and a hyphen
    // inside a label.
    const struct {
        const char* email;
        bool sent;
    } cases[] = {
        {"a@x..com", false},
        {".a@x.com", false},
        {"a.@x.com", false},
        {"a..b@x.com", false},
        {"a@.x.com", false},
        {"a@x.com.", false},
        {"a@-x.com", false},
        {"a@x-.com", false},
        {"a@x.c", false},
        {"a@x", false},
        {"a b@x.com", false},
        {"a@x.c0m", false},
        {"li.lei+bill@mail.example.com", true},
        {"a%b@x-y.cn", true},
    };
    for (const auto& c : cases) {
        // Granted again for each row, so a row does not depend on whether an earlier mailing used
        // the id up. It lasts 24 hours from kNow, well past the three hours at which call sends.
        ASSERT_TRUE(core_->store().updateUserState(
            user_.userId,
            {{"contractOpenId", "OPEN"}, {"contractOpenIdUntil", kNow + 3600 * 1000LL * 24}}));
        const Reply r = call("v1/user/contract/email",
                             {{"openId", "OPEN"}, {"email", c.email}, {"investId", "i1"}});
        EXPECT_EQ(r.error == 0, c.sent) << c.email << ": " << r.message;
        if (!c.sent) {
            EXPECT_EQ(r.message, "请输入正确的邮箱地址") << c.email;
        }
    }
}

TEST_F(RefusedAsksTest, TheBridgePagesShareGivesWeChatATextAndALink) {
    HttpRequest request;
    request.url = core_->origin() + "/h5/bridge.html";
    const std::string page = send(std::move(request)).bodyText();
    const auto start = page.find("qvapp::share::");
    ASSERT_NE(start, std::string::npos);
    // 14 is the length of "qvapp::share::". The JSON that follows has its quotes written as %22,
    // so the first plain quote is the end of the attribute.
    std::string href = page.substr(start + 14, page.find('"', start) - start - 14);
    // Turns the escaped quotes back so the text parses as JSON. The loop ends because a
    // replacement never produces a new %22.
    for (std::size_t at; (at = href.find("%22")) != std::string::npos;) href.replace(at, 3, "\"");
    const auto share = nlohmann::json::parse(href);
    EXPECT_FALSE(share.value("shareDescription", "").empty()) << href;
    EXPECT_FALSE(share.value("wechatShareLinkUrl", "").empty()) << href;
    EXPECT_FALSE(share.value("shareLinkUrl", "").empty()) << href;
}

}  // namespace
