// The seven-days record routes against the ledger's join and exit trades: pages by cursor,
// the plan's figures, one record's detail and whose it is, and the seeding member.

#include <nlohmann/json.hpp>
#include <set>

#include "server/Ledger.h"
#include "server/routes/RouteSupport.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Posts join and exit trades straight into the ledger, without the submit routes, and reads them
// back through the list, detail and exit routes. The clock matters as much as the amounts: a trade
// takes its age from the clock at the time it is posted, and that age decides whether a join can
// be exited. Tests that need an older join set the clock back, post, and set it forward again
// before they ask.
class SevenDaysRecordRoutesTest : public ServerTest {
  protected:
    // Posts one trade, for the fixture's user unless another is named, and returns its order
    // number. The number is not set here: post fills it in, so it must be read afterwards. The
    // routes know the same value as tradeRecordId.
    std::string record(bool join, std::int64_t fen, const std::string& userId = {}) {
        TradeRecord trade;
        trade.userId = userId.empty() ? user_.userId : userId;
        trade.kind = join ? "sevenDaysJoin" : "sevenDaysExit";
        trade.product = "sevenDays";
        trade.amountFen = fen;
        // The amount is positive for both kinds; the sign of the delta is what makes an exit lower
        // the holding.
        trade.holdingDeltaFen = join ? fen : -fen;
        EXPECT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
        return trade.orderNo;
    }
    nlohmann::json get(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params)));
    }
};

TEST_F(SevenDaysRecordRoutesTest, PagesByCursorWithThePlansFigures) {
    // 23 joins are three more than a page of 20. They hold 230000 fen, and the exit of 30000
    // brings the plan to the 2000.00 yuan expected below.
    for (int i = 1; i <= 23; ++i) record(true, 10000);
    record(false, 30000);
    // Another user's 99 fen: if they leaked into this user's figures, the total would read
    // 2000.99.
    record(true, 99, "someone-else");
    auto first =
        get("v1/plan/sevenDay/trade/list", {{"tradeType", 1}, {"startIndex", 0}, {"count", 20}});
    ASSERT_EQ(first["control"]["error"], 0);
    const auto& data = first["data"];
    ASSERT_EQ(data["tradeRecordList"].size(), 20u);
    EXPECT_EQ(data["assets"], "2000.00元");
    // Every join is still inside its seven days: nothing can be exited today.
    EXPECT_EQ(data["canWithdrawAsset"], "0.00元");
    // Holds the ids of the first page, so that an insert on the second page fails if a record
    // turns up twice.
    std::set<std::string> ids;
    for (const auto& r : data["tradeRecordList"]) ids.insert(r["tradeRecordId"].get<std::string>());
    // The cursor is the indexId of the last row shown, sent as text in the reply and handed back
    // as startIndex. The next page goes on after that row.
    const auto cursor = std::stoll(data["tradeRecordList"][19]["indexId"].get<std::string>());
    auto second = get("v1/plan/sevenDay/trade/list",
                      {{"tradeType", 1}, {"startIndex", cursor}, {"count", 20}});
    ASSERT_EQ(second["data"]["tradeRecordList"].size(), 3u);
    for (const auto& r : second["data"]["tradeRecordList"])
        EXPECT_TRUE(ids.insert(r["tradeRecordId"].get<std::string>()).second);

    // The list is filtered by type: the one exit stands alone here and was not among the 23 joins.
    auto exits =
        get("v1/plan/sevenDay/trade/list", {{"tradeType", 2}, {"startIndex", 0}, {"count", 20}});
    ASSERT_EQ(exits["data"]["tradeRecordList"].size(), 1u);
    EXPECT_EQ(exits["data"]["tradeRecordList"][0]["tradeType"], 2);
    EXPECT_EQ(exits["data"]["tradeRecordList"][0]["pageTitle"], "退出详情");
    EXPECT_NE(get("v1/plan/sevenDay/trade/list", {{"tradeType", 3}})["control"]["error"], 0);
}

TEST_F(SevenDaysRecordRoutesTest, DetailIsTheUsersOwnRecord) {
    // The join is posted two days in the past, then the clock returns to now before the exit is
    // posted. That gives the join a progress of 2/7 = 0.2857 and leaves five of its seven days to
    // go.
    core_->clock().setFixedMs(kNow - 2 * kDayMs);
    const auto join = record(true, 70000);
    core_->clock().setFixedMs(kNow);
    const auto exit = record(false, 100);
    const auto theirs = record(true, 100, "someone-else");

    auto joined = get("v1/plan/sevenDay/trade/detail", {{"tradeRecordId", join}, {"tradeType", 1}});
    ASSERT_EQ(joined["control"]["error"], 0);
    EXPECT_EQ(joined["data"]["joinInAmount"], "700.00元");
    EXPECT_EQ(joined["data"]["progressInfo"]["progress"], "0.2857");
    EXPECT_EQ(joined["data"]["progressInfo"]["endDateDesc"],
              "可退出 " + chinaDate(kNow + 5 * kDayMs));
    auto exited = get("v1/plan/sevenDay/trade/detail", {{"tradeRecordId", exit}, {"tradeType", 2}});
    EXPECT_TRUE(exited["data"]["progressInfo"].empty()) << "an exit has no term";
    EXPECT_EQ(exited["data"]["statusDesc"], "退出成功");
    // Another user's real record and an id that matches nothing are both refused.
    for (const std::string& id : {theirs, std::string("QV1")}) {
        auto refused =
            get("v1/plan/sevenDay/trade/detail", {{"tradeRecordId", id}, {"tradeType", 1}});
        EXPECT_NE(refused["control"]["error"], 0);
    }
}

TEST_F(SevenDaysRecordRoutesTest, AccountMemberSeedsRecordsAndTheExitableAmount) {
    std::string error;
    // The plan holds 1000 + 200 - 100 = 1100 yuan. The 200 joined yesterday are still locked, so
    // the exitable part is the older 1000 less the 100 already taken out: 900.
    ASSERT_TRUE(core_->seedAccount(user_.userId,
                                   {{"sevenDaysRecords",
                                     {{{"type", 1}, {"amount", "1000.00"}, {"daysAgo", 10}},
                                      {{"type", 1}, {"amount", "200.00"}, {"daysAgo", 1}},
                                      {{"type", 2}, {"amount", "100.00"}, {"daysAgo", 0}}}}},
                                   &error))
        << error;
    auto list =
        get("v1/plan/sevenDay/trade/list", {{"tradeType", 1}, {"startIndex", 0}, {"count", 20}});
    EXPECT_EQ(list["data"]["assets"], "1100.00元");
    EXPECT_EQ(list["data"]["canWithdrawAsset"], "900.00元");
    EXPECT_EQ(list["data"]["tradeRecordList"].size(), 2u);
    // Type 5 is neither a join nor an exit, and the seeding reports failure for it.
    EXPECT_FALSE(core_->seedAccount(
        user_.userId, {{"sevenDaysRecords", {{{"type", 5}, {"amount", "1"}}}}}, &error));
}

// An exit keeps to what the records page shows as exitable: joins still inside their seven
// days stay in, however the day's limit stands.
TEST_F(SevenDaysRecordRoutesTest, AnExitKeepsToTheUnlockedAmount) {
    // The digest must match the password that the exit lambda submits.
    core_->store().updateUserState(
        user_.userId, {{"paymentPasswordStatus", 1}, {"paymentPasswordMd5", md5Upper("135790")}});
    // Ten days back puts this join past its seven days; the one posted after the clock returns is
    // still locked.
    core_->clock().setFixedMs(kNow - 10 * kDayMs);
    record(true, 1234567);  // 12,345.67, out of its lock
    core_->clock().setFixedMs(kNow);
    record(true, 200000);  // 2,000.00 joined today
    auto list = get("v1/plan/sevenDay/trade/list", {{"tradeType", 1}});
    // The exit page's figure: today's most to exit, in whole yuan.
    EXPECT_EQ(list["data"]["canWithdrawAsset"], "12345.00元");
    // The exit page gives the figure as a whole number of yuan: 12,345.67 is cut to 12345, as in
    // the list.
    auto info = envelopeOf(send(newRequest(HttpMethod::Get, "v1/sevenDaysPlan/turnOut/info")));
    EXPECT_EQ(info["data"]["maxAssets"], 12345);

    // Returns the error code and the message together, since a refusal is judged by what it tells
    // the user as well.
    auto exit = [&](const char* yuan) {
        auto reply = envelopeOf(send(
            newRequest(HttpMethod::Post, "v1/sevenDaysPlan/turnOut/submit",
                       {{"amount", yuan}, {"passwordType", 1}, {"password", md5Upper("135790")}})));
        return std::make_pair(reply["control"].value("error", 1L),
                              reply["control"].value("message", std::string()));
    };
    // 12400 is less than the 14,345.67 in the plan but more than the 12345 unlocked, so the lock
    // alone refuses it.
    EXPECT_EQ(exit("12400").second, "退出金额超过今日可退出金额，今日最多可退出12345元")
        << "reaches into today's join";
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "sevenDays"), 1434567);
    EXPECT_EQ(exit("12300").first, 0);
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "sevenDays"), 1434567 - 1230000);
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "demand"), 1230000);

    // A page left open after the plan's money left offers the old figure: told, nothing moves.
    TradeRecord out;
    // Moves the remaining 204567 fen to the balance, as a payout at maturity does. The negative
    // delta empties the plan and the counter product receives the money.
    out.userId = user_.userId;
    out.kind = "sevenDaysMaturity";
    out.product = "sevenDays";
    out.counterProduct = "demand";
    out.amountFen = 1434567 - 1230000;
    out.holdingDeltaFen = -out.amountFen;
    ASSERT_EQ(core_->ledger().post(out), Ledger::PostResult::Posted);
    // Repeats the amount that was accepted a moment ago, now against an empty plan.
    const auto stale = exit("12300");
    EXPECT_NE(stale.first, 0);
    EXPECT_EQ(stale.second, "7天计划已无可退出资金，到期和已退出的金额都在余额中");
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "sevenDays"), 0);
    // 1230000 from the exit and 204567 from the payout make 1434567, the sum of the two joins.
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "demand"), 1434567);
}

}  // namespace
