/*
 * Sends account requests to the test server and checks the reply envelopes: balances and records
 * taken from the ledger, the identity check before agreement mail, WeChat binding, the account
 * tiles, the phone status and the plans that open as web pages. The tests set the scene either
 * through the routes themselves or by writing to the ledger and the user state behind core_, and
 * then read the effect back through a route. Most calls go by path through get() and post(), while
 * the binding calls use the signed older form.
 */
#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/Store.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/ThirdPartyLoginRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

class AccountRoutesTest : public ServerTest {
  protected:
    nlohmann::json get(const std::string& path, const nlohmann::json& params = nullptr) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params)));
    }
    nlohmann::json post(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Post, path, params)));
    }
    // A reply without an error field reads as 1, so it can't pass for a success.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
};

TEST_F(AccountRoutesTest, AccountFiguresAndAssetRecordsFollowTheLedger) {
    // Amounts are in fen: 100000 - 25000 + 5050 = 80050, shown as "800.50". Each trade has its own
    // day, so a query for one day can pick out a single trade.
    moveHoldingAt("buy", 100000, kNow - 3 * kDayMs);
    moveHoldingAt("withdraw", -25000, kNow - 2 * kDayMs);
    moveHoldingAt("buy", 5050, kNow - kDayMs);
    auto info = get("v1/account/login/info");
    EXPECT_EQ(info["data"]["account"]["totalAssets"], "800.50");
    EXPECT_EQ(info["data"]["planlist"].size(), 3u);

    auto assets = get("v1/account/assets", {{"startIndex", 0}, {"count", 20}});
    EXPECT_EQ(assets["data"]["currentAssets"], "800.50");
    EXPECT_EQ(assets["data"]["listData"].size(), 3u);  // the purchases and the withdrawal

    // 2 days ago, as "yyyy/MM/dd" in the server's zone: the withdrawal, with the balance after it.
    std::time_t t = static_cast<std::time_t>((kNow - 2 * kDayMs + 8 * 3600 * 1000) / 1000);
    // The eight hours of China time are already added to t, so gmtime_r yields the server's date
    // whatever zone the test machine is in.
    std::tm tm{};
    gmtime_r(&t, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y/%m/%d", &tm);
    // Start and end are the same day, so the row is found only if both ends of the range are
    // included.
    auto withdrawals = get("v1/account/currentAssets/records/byCategory", {{"categoryId", "2"},
                                                                           {"startDate", day},
                                                                           {"endDate", day},
                                                                           {"startIndex", 0},
                                                                           {"count", 20}});
    ASSERT_EQ(withdrawals["data"]["assetsList"].size(), 1u);
    // 1000.00 - 250.00: the balance right after the withdrawal, without the 50.50 bought a day
    // later.
    EXPECT_EQ(withdrawals["data"]["assetsList"][0]["balance"], "750.00");
    EXPECT_EQ(withdrawals["data"]["assetsList"][0]["currentAssetsAmount"], "-250.00");
    // A range that ends before it starts is an error, not an empty list.
    auto backwards =
        get("v1/account/currentAssets/records/byCategory",
            {{"categoryId", "0"}, {"startDate", "2026/02/01"}, {"endDate", "2026/01/01"}});
    EXPECT_NE(error(backwards), 0);
}

TEST_F(AccountRoutesTest, AgreementMailNeedsTheIdentityCheckOnce) {
    // Asked before this test has stored a card number for the account.
    EXPECT_NE(error(post("v1/user/contract/verify/identityCard", {{"identityCard", "1"}})), 0);
    core_->store().updateUserState(user_.userId, {{"identityCard", "11010119900307123X"}});
    // Differs from the stored number in its last character only.
    EXPECT_NE(error(post("v1/user/contract/verify/identityCard",
                         {{"identityCard", "110101199003071234"}})),
              0);
    // The stored number ends in a capital X and this one in a small x; the two must count as
    // equal.
    auto ok =
        post("v1/user/contract/verify/identityCard", {{"identityCard", "11010119900307123x"}});
    ASSERT_EQ(error(ok), 0);
    // Ties the mail request to the check that was passed.
    std::string openId = ok["data"]["openId"];
    nlohmann::json mail = {
        {"investId", "QV1"}, {"email", "a@b.cn"}, {"protocolType", 1}, {"openId", openId}};
    // A malformed address is refused without using up the check: the same openId still works for
    // the next mail.
    EXPECT_NE(
        error(post(
            "v1/user/contract/email",
            {{"investId", "QV1"}, {"email", "not-mail"}, {"protocolType", 1}, {"openId", openId}})),
        0);
    EXPECT_EQ(error(post("v1/user/contract/email", mail)), 0);
    EXPECT_NE(error(post("v1/user/contract/email", mail)), 0);  // the check is used up
}

TEST_F(AccountRoutesTest, WeChatBindingUnbindingAndAProposedChange) {
    // Action "1" binds, "2" unbinds and "3" accepts a proposed change. In the replies
    // thirdPartyStatus is 1 for bound, 0 for unbound and 2 for a change that waits to be accepted.
    auto bind = [&](const std::string& action, const std::string& code, const std::string& id) {
        return signedOldCall("changeThirdPartyBindStatus", {{"tokenCode", code},
                                                            {"thirdType", "1"},
                                                            {"actionType", action},
                                                            {"uniqueBindId", id}});
    };
    auto bound = bind("1", "code-a", "");
    ASSERT_EQ(error(bound), 0);
    EXPECT_EQ(bound["data"]["thirdPartyStatus"], 1);
    EXPECT_EQ(get("v1/account/login/info")["data"]["account"]["wechatBindStatus"], 1);
    EXPECT_EQ(bind("2", "", "")["data"]["thirdPartyStatus"], 0);
    EXPECT_EQ(get("v1/account/login/info")["data"]["account"]["wechatBindStatus"], 0);

    // The identity is another account's: a change is proposed and only accepted by id.
    auto other = core_->createUserWithSession("13900009999");
    ASSERT_TRUE(other);
    // This relies on "code-b" giving the same identity here and in the bind call below; otherwise
    // there would be no conflict to propose a change for.
    bindWeChatIdentity(*core_, weChatIdentityForCode(*core_, "code-b").openId, other->userId);
    auto proposed = bind("1", "code-b", "");
    ASSERT_EQ(proposed["data"]["thirdPartyStatus"], 2);
    // A wrong id is refused and leaves the proposal open, as the next line accepts it with the
    // right one.
    EXPECT_NE(error(bind("3", "", "forged")), 0);
    EXPECT_EQ(bind("3", "", proposed["data"]["uniqueBindId"])["data"]["thirdPartyStatus"], 1);
    EXPECT_NE(error(bind("3", "", proposed["data"]["uniqueBindId"])), 0);  // once
}

// The tiles are squares a quarter of the screen wide: each picture is served, a square PNG
// (a banner's picture shrunk into a tile leaves it half empty).
TEST_F(AccountRoutesTest, EachTilePictureIsASquareServedPicture) {
    const auto info = get("v1/account/login/info");
    ASSERT_EQ(info["data"]["operationArray"].size(), 4u);
    for (const auto& t : info["data"]["operationArray"]) {
        const std::string url = t.value("operationImageUrl", "");
        SCOPED_TRACE(url);
        ASSERT_EQ(url.rfind(core_->origin(), 0), 0u);
        const auto [width, height] = servedPngSize(url);
        // Without this, a picture with no readable size would pass as a square of 0 by 0.
        EXPECT_GT(width, 0u);
        EXPECT_EQ(width, height);
    }
}

// The settings row "更换手机号" follows the account's phoneStatus: an account that never asked
// may start a change (1), one whose change awaits its review shows that change (3).
TEST_F(AccountRoutesTest, PhoneStatusOpensTheChangeOfNumber) {
    // Asks the server anew on each call, so a state written in between shows up.
    const auto account = [&] { return get("v1/account/login/info")["data"]["account"]; };
    EXPECT_EQ(account()["phoneStatus"], 1);
    // Puts the account straight into the waiting state. The number is stored already masked and
    // comes back unchanged.
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId, {{"phoneStatus", 3}, {"examiningPhoneNumber", "139****5678"}}));
    EXPECT_EQ(account()["phoneStatus"], 3);
    EXPECT_EQ(account()["examiningPhoneNumber"], "139****5678");
}

// The account tiles open the features (credit cards, the rent plans, the salary plan: its
// plan page once it runs), and the plans that the plans tab opens as web pages open entry
// pages that lead into their screens: nothing ends on a page with nothing to do.
TEST_F(AccountRoutesTest, TilesAndWebPlansLeadIntoTheFeatures) {
    // Gives (operationType, jumpGoal) for each tile in the order shown; a missing field reads as
    // 0.
    const auto tilesOf = [&] {
        std::vector<std::pair<long, long>> out;
        const auto info = get("v1/account/login/info");
        for (const auto& t : info["data"]["operationArray"])
            out.emplace_back(t.value("operationType", 0L), t.value("jumpGoal", 0L));
        return out;
    };
    EXPECT_EQ(tilesOf(), (std::vector<std::pair<long, long>>{{2, 2}, {3, 4}, {4, 5}, {1, 0}}));
    ASSERT_TRUE(core_->store().updateUserState(user_.userId, {{"salaryPlan", {{"status", 1}}}}));
    const auto running = tilesOf();
    ASSERT_EQ(running.size(), 4u);
    // The salary tile is third in the list. Its goal goes from 5 to 6 once the plan's status is 1,
    // while its type stays 4.
    EXPECT_EQ(running[2], (std::pair<long, long>{4, 6})) << "a running plan opens its page";

    // Counted because the checks in the loop would pass unnoticed if no plan matched.
    int webPlans = 0;
    const auto plans = get("v1/plans");
    for (const auto& group : plans["data"]["planList"]) {
        for (const auto& plan : group["planGroupList"]) {
            const long jump = plan.value("jumpType", 0L);
            // Only jump types 1 and 4 are followed as web pages here.
            if (jump != 1 && jump != 4) continue;
            ++webPlans;
            const std::string url = plan.value("planH5Url", "");
            SCOPED_TRACE(url);
            ASSERT_EQ(url.rfind(core_->origin(), 0), 0u);
            // Built without session headers: the entry page has to open without them.
            HttpRequest request;
            request.url = url;
            auto page = send(std::move(request));
            EXPECT_EQ(page.statusCode, 200);
            EXPECT_NE(page.bodyText().find("qvapp::"), std::string::npos) << "links into the app";
        }
    }
    EXPECT_EQ(webPlans, 3) << "salary, rent and credit cards";
}

}  // namespace
