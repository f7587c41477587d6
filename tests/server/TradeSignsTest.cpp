// One sign for one direction on every list: a movement off the balance reads "-" and one onto
// it "+", alike on 交易记录, the record's detail and 可转出资产 (and its filtered view), for
// each product's own routes: a plan joined from the balance never reads as the money it pays
// back.

#include <functional>
#include <nlohmann/json.hpp>

#include "server/Ledger.h"
#include "tests/server/MoneyUserTest.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Each case makes a new user, performs one money movement through a product's own route, and reads
// that movement back from four places: the record list, the record's detail, the asset list and
// its filtered view. All four must carry the same signed amount. The fixture holds the current
// user and time, which every call uses, so the user has to be set before the first call.
constexpr std::int64_t kSignsHourMs = 3600 * 1000LL;
constexpr char kSignsPassword[] = "135790";

// The members are public because the case lambdas reach them through a TradeSignsTest reference,
// and the class TEST_F derives could not use protected ones that way.
class TradeSignsTest : public MoneyUserTest {
  public:
    // A positive check type grants a pay token of that type at the same moment as the call and
    // names it in the body, so the grant has to come first. With 0 the request goes out as given,
    // which suits plain reads and routes paid by password.
    Reply call(const std::string& path, nlohmann::json params = nlohmann::json::object(),
               std::int64_t checkType = 0) {
        if (checkType > 0) {
            grantPayToken(u_, checkType, nowMs_);
            params["payToken"] = "PT";
        }
        return callAt(nowMs_, u_, path, params);
    }
    // Asks for a single record from the start of the list, relying on the newest standing first.
    nlohmann::json newestRecord() {
        return call("v1/account/tradeRecords", {{"startIndex", "0"}, {"count", "1"}})
            .data["recordList"][0];
    }
    std::string u_;
    std::int64_t nowMs_ = kNow + 3 * kSignsHourMs;  // 11:00: the seven-days sale is open
};

TEST_F(TradeSignsTest, EveryListSignsAMoveByTheWayItMovesTheBalance) {
    struct Case {
        const char* name;
        // Account state put in place before the action; null means the new user's balance is
        // enough.
        nlohmann::json seed;
        std::function<Reply(TradeSignsTest&)> act;
        const char* title;
        const char* amount;
    };
    const Case cases[] = {
        {"seven-days join from the balance", nullptr,
         [](TradeSignsTest& t) {
             // The last argument, 18, is the check type the pay token is granted for; the other
             // products' routes ask for different ones.
             return t.call("v3/sevenDaysPlan/purchase/submit",
                           {{"amount", "2000"}, {"experienceGoldId", ""}, {"passwordType", 1}}, 18);
         },
         "加入7天计划", "-2000.00"},
        {"seven-days exit",
         {{"sevenDaysFen", 500000}},
         [](TradeSignsTest& t) {
             // The exit sends the password's upper-case MD5 in the body in place of a pay token.
             // The seeded 500000 fen are 5000.00, so the whole holding leaves the plan and comes
             // back as a plus.
             return t.call(
                 "v1/sevenDaysPlan/turnOut/submit",
                 {{"amount", "5000"}, {"passwordType", 1}, {"password", md5Upper(kSignsPassword)}});
         },
         "退出7天计划",
         "+5000.00"},
        {"add-rate join from the balance", nullptr,
         [](TradeSignsTest& t) {
             return t.call("v2/regular/submit",
                           {{"addRatePeriodId", "AR03"},
                            {"rechargeAmount", "300"},
                            {"experienceGoldId", ""},
                            {"passwordType", "0"}},
                           5);
         },
         "加入加息计划", "-300.00"},
        {"dream save-in",
         {{"dreamPlans", {{{"id", "dp1"}, {"goal", "100000.00"}}}}},
         [](TradeSignsTest& t) {
             return t.call("plan/addDreamPlan", {{"dreamPlanId", "dp1"}, {"savedMoney", "500.00"}},
                           7);
         },
         "攒入梦想计划",
         "-500.00"},
        {"dream stop",
         {{"dreamPlans", {{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "500.00"}}}}},
         [](TradeSignsTest& t) {
             // The request names no amount: the +500.00 is what the seeded plan had saved.
             return t.call("v1/plan/dreamPlan/stop", {{"dreamPlanId", "dp1"}, {"type", 2}}, 8);
         },
         "梦想计划转出",
         "+500.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new phone number for each case, 13900041000 and upwards, keeps earlier movements out
        // of the lists, so the first entry can only come from this case.
        u_ = newMoneyUser("1390004" + std::to_string(1000 + n++), kSignsPassword,
                          "6225880012346666");
        if (!c.seed.is_null()) seed(u_, c.seed);
        const Reply acted = c.act(*this);
        // Stops here on a refusal, since the reads below index the first entry of lists that might
        // then be empty.
        ASSERT_EQ(acted.error, 0) << acted.message;

        const auto record = newestRecord();
        EXPECT_EQ(record["tradeTitle"], c.title);
        EXPECT_EQ(record["tradeAmount"], c.amount);
        // The second detail row holds the amount, here with 元 after it.
        const auto detail =
            call("v1/account/trade/recordDetail", {{"tradeRecordId", record["tradeRecordId"]}})
                .data["tradeDetailList"][1];
        EXPECT_EQ(detail["description"], std::string(c.amount) + "元");
        // The full list adds 元 to the amount while the filtered view below gives the bare figure,
        // so the expected texts differ although the sign must not.
        const auto assets = call("v1/account/assets", {{"startIndex", 0}}).data["listData"][0];
        EXPECT_EQ(assets["currentAssetsAmountIos"], std::string(c.amount) + "元");
        const auto filtered =
            call("v1/account/currentAssets/records/byCategory", {{"categoryId", "0"}})
                .data["assetsList"][0];
        EXPECT_EQ(filtered["currentAssetsAmount"], c.amount);
    }
}

}  // namespace
