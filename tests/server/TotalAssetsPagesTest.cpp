// 总资产明细 and what it opens: the waiting rows add up to the waiting header after money left
// the balance, the yields carry their per-cent sign, the matched part opens a page about the
// matched money, and the total's own page never sends the user to the figure that opened it.

#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

class TotalAssetsPagesTest : public ServerTest {
  protected:
    void move(const char* kind, std::int64_t delta) { postDemandTrade(kind, delta, user_.userId); }
    std::string pageText(const std::string& url) {
        HttpRequest request;
        request.url = url;
        return send(std::move(request)).bodyText();
    }
};

TEST_F(TotalAssetsPagesTest, WaitingRowsAddUpToTheirHeaderAfterAWithdrawal) {
    move("buy", 100000);   // 1,000.00
    move("buy", 1000000);  // 10,000.00, the newer
    move("withdraw", -240000);
    const auto detail = signedOldCall("profile/v4/loadTotalAssetsDetail", {})["data"];
    EXPECT_EQ(detail["waitMatchAssets"], "8600.00");
    EXPECT_EQ(detail["matchedAssets"], "0.00");

    const auto waiting = signedOldCall("profile/v2/loadWaitMatchAssets", {})["data"];
    EXPECT_EQ(waiting["waitMatchAssetsAmounts"], "8600.00");
    const auto& rows = waiting["toBeMatchDetailStatus"];
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    // The newest buy keeps what still waits; the older one's money is what went out.
    EXPECT_EQ(rows[0]["toBeMatch"], "8600.00");
    EXPECT_EQ(rows[0]["transactionAmount"], "10000.00");

    // Less went out: both buys wait, the older one in part, and the rows still add up.
    move("buy", 240000 - 50000);
    const auto later = signedOldCall("profile/v2/loadWaitMatchAssets", {})["data"];
    std::int64_t sum = 0;
    for (const auto& row : later["toBeMatchDetailStatus"])
        sum += fenFromText(row.value("toBeMatch", "")).value_or(0);
    EXPECT_EQ(fenText(sum), later["waitMatchAssetsAmounts"]);
}

TEST_F(TotalAssetsPagesTest, YieldsAndPagesSayWhatTheyShow) {
    move("buy", 100000);
    const auto detail = signedOldCall("profile/v4/loadTotalAssetsDetail", {})["data"];
    EXPECT_EQ(detail["waitMatchAssetsSevenDayYield"], "4.24%");
    EXPECT_EQ(detail["matchedAssetsSevenDayYield"], "4.24%");
    EXPECT_EQ(signedOldCall("profile/v2/loadWaitMatchAssets", {})["data"]["sevenDayYield"],
              "4.24%");

    const std::string matched = pageText(detail["matchedAssetsLinkUrl"].get<std::string>());
    EXPECT_NE(matched.find("<title>已匹配说明</title>"), std::string::npos) << matched;
    EXPECT_EQ(matched.find("待匹配说明"), std::string::npos);

    // The home total opens the total's own page: it points on to the breakdown, not back.
    const std::string total = pageText(core_->origin() + "/home/page/assets.html");
    EXPECT_NE(total.find("<title>总资产说明</title>"), std::string::npos) << total;
    EXPECT_EQ(total.find("点击首页"), std::string::npos);
    EXPECT_NE(total.find("“我的”"), std::string::npos);
}

}  // namespace
