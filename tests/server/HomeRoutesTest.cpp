#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "server/routes/HomeRoutes.h"
#include "server/routes/RouteSupport.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

class HomeRoutesTest : public ServerTest {
  protected:
    void buy(std::int64_t fen, std::int64_t atMs) {
        core_->clock().setFixedMs(atMs);
        TradeRecord trade;
        trade.userId = user_.userId;
        trade.kind = "buy";
        trade.product = "demand";
        trade.amountFen = fen;
        trade.holdingDeltaFen = fen;
        ASSERT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
        core_->clock().setFixedMs(kNow);
    }
    nlohmann::json visitorHome() {
        return envelopeOf(send(oldRequest("v3/home/info", {{"statistics", "x"}})));
    }
};

TEST_F(HomeRoutesTest, SignedInHomeShowsTheLedgerAndAVisitorGetsTheVisitorShape) {
    buy(10000000, kNow);  // 100,000.00 today; three days later:
    const std::int64_t later = kNow + 3 * kDayMs;
    core_->clock().setFixedMs(later);
    auto home =
        envelopeOf(send(oldRequest("v3/home/info", {{"userId", user_.userId},
                                                    {"token", user_.token},
                                                    {"verificationSign", verificationSign(later)},
                                                    {"statistics", "iPhone|375*667|wifi|5.3.0"},
                                                    {"packageName", KQVBundleIdentifier}})));
    core_->clock().setFixedMs(kNow);
    ASSERT_EQ(home["control"].value("type", 0L), 113);
    const auto& earnings = home["data"]["earningsInfo"];
    // It earned on the two whole days after the buy, each at 4.235 % a year rounded down:
    // 11.60 and 11.60, and they count in the assets.
    EXPECT_EQ(earnings["totalAssets"], "100023.20");
    EXPECT_EQ(earnings["yesterdayEarnings"], "11.60");
    EXPECT_EQ(earnings["totalEarnings"], "23.20");
    EXPECT_FALSE(home["data"].contains("banners"));

    auto visitor = visitorHome();
    EXPECT_EQ(visitor["data"]["banners"].size(), 3u);
    EXPECT_FALSE(visitor["data"].contains("earningsInfo"));
    // The new-user award fills a row of the screen's width (about 375 by 175): a picture of
    // that shape, not an icon blown up.
    const auto [awardWidth, awardHeight] =
        servedPngSize(visitor["data"].value("newUserAwardImageUrl", ""));
    ASSERT_GT(awardHeight, 0u);
    EXPECT_NEAR(double(awardWidth) / awardHeight, 375.0 / 175, 0.05);

    setHomeOverrides({{"restrictionBuyInfo", {{"restrictionBuyShowType", 1}}}}, {});
    EXPECT_EQ(
        signedOldCall("v3/home/info", {})["data"]["restrictionBuyInfo"]["restrictionBuyShowType"],
        1);
    setHomeOverrides({}, {});
}

TEST_F(HomeRoutesTest, RecentBuysWaitToBeMatchedAndPageByTransactionId) {
    buy(500000, kNow - 3 * kDayMs);  // matched by now
    for (int i = 0; i < 25; ++i) buy(100, kNow - 1000 * (25 - i));
    auto assets = signedOldCall("profile/v4/loadTotalAssetsDetail", {});
    EXPECT_EQ(assets["data"]["totalAssets"], "5025.00");
    EXPECT_EQ(assets["data"]["waitMatchAssets"], "25.00");
    EXPECT_EQ(assets["data"]["matchedAssets"], "5000.00");
    EXPECT_EQ(assets["data"]["currentAssetsInfo"]["currentAssets"], "5025.00");

    auto first =
        signedOldCall("profile/v2/loadWaitMatchAssets", {{"startIndex", "-1"}, {"count", "20"}});
    const auto& rows = first["data"]["toBeMatchDetailStatus"];
    ASSERT_EQ(rows.size(), 20u);
    std::string cursor = rows.back()["transactionId"];
    auto second =
        signedOldCall("profile/v2/loadWaitMatchAssets", {{"startIndex", cursor}, {"count", "20"}});
    EXPECT_EQ(second["data"]["toBeMatchDetailStatus"].size(), 5u);
    EXPECT_EQ(first["data"]["waitMatchAssetsAmounts"], "25.00");
    // Waiting money earns the product's yield only: no subsidy is offered that nothing pays.
    EXPECT_EQ(first["data"]["activityInfo"]["activityShowFlag"], 0);
    EXPECT_EQ(first["data"]["activityInfo"]["platformSubsidyYieldRate"], "");
}

TEST_F(HomeRoutesTest, IncomesPageByPosition) {
    for (int day = 1; day <= 23; ++day)
        core_->ledger().setIncome({user_.userId, "demand", chinaDate(kNow, day), 100});
    auto first = envelopeOf(send(
        newRequest(HttpMethod::Get, "v1/account/incomes", {{"startIndex", 0}, {"count", 20}})));
    ASSERT_EQ(first["data"]["listData"].size(), 20u);
    EXPECT_EQ(first["data"]["earningInfo"]["totalEarnings"], "23.00");
    EXPECT_EQ(first["data"]["earningInfo"]["nearWeekEarnings"], "7.00");
    EXPECT_EQ(first["data"]["listData"][0]["earningDate"], chinaDate(kNow, 1));
    auto second = envelopeOf(send(
        newRequest(HttpMethod::Get, "v1/account/incomes", {{"startIndex", 20}, {"count", 20}})));
    EXPECT_EQ(second["data"]["listData"].size(), 3u);
}

// A picture served for a slot has the slot's shape and enough pixels for it on a 3x phone:
// an icon blown up to a tile or a thumbnail stretched over a page's head shows blurred and
// cut.
TEST_F(HomeRoutesTest, ServedPicturesFitTheirSlots) {
    struct Case {
        const char* path;
        double width, height;  // the largest slot it fills, in points
    };
    const Case cases[] = {
        {"/images/banks/ICBC.png", 48, 48},                     // the card result's logo
        {"/images/banks/PSBC.png", 48, 48},                     //
        {"/home/img/banner2.png", 375, 198},                    // the home's banner
        {"/home/img/discoveryBanner1.png", 375, 240},           // discovery's head
        {"/home/img/discoveryHotGold.png", 121, 68},            // a hot activity on 414 points
        {"/home/img/discoveryMedia.png", 182, 73},              // a platform entry on 414 points
        {"/home/img/discoveryReport.png", 182, 73},             //
        {"/images/dreamPlan/template/t1.png", 375, 300},        // a dream plan's head
        {"/images/dreamPlan/template/t4_thumb.png", 124, 103},  // the picker's tile on 414 points
        {"/images/dreamPlan/default.png", 375, 300},            // a new plan's head
        {"/home/img/salaryBanner.png", 375, 200},               // the salary set-up's head
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto [width, height] = servedPngSize(core_->origin() + c.path);
        ASSERT_GT(height, 0u);
        EXPECT_NEAR(double(width) / height, c.width / c.height, 0.1 * c.width / c.height);
        EXPECT_GE(width, 3 * c.width);
    }
}

}  // namespace
