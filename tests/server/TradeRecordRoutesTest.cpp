#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "server/Ledger.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

class TradeRecordRoutesTest : public ServerTest {
  protected:
    nlohmann::json get(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params)));
    }
};

TEST_F(TradeRecordRoutesTest, PagesNewestFirstByCursorAndFiltersByCategory) {
    for (int i = 0; i < 23; ++i) postDemandTrade("buy", 1000, user_.userId);
    postDemandTrade("withdraw", -500, user_.userId, TradeStatus::Processing);
    postDemandTrade("buy", 99, "someone-else");

    auto first =
        get("v1/account/tradeRecords", {{"startIndex", 0}, {"count", 20}, {"dataType", "0"}});
    const auto& rows = first["data"]["recordList"];
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0]["tradeType"], 2);  // the newest: the withdrawal
    EXPECT_EQ(rows[0]["tradeStatus"], 3);
    EXPECT_EQ(rows[0]["tradeAmount"], "-5.00");
    auto second =
        get("v1/account/tradeRecords",
            {{"startIndex", rows.back()["startIndex"]}, {"count", 20}, {"dataType", "0"}});
    EXPECT_EQ(second["data"]["recordList"].size(), 4u);  // the other user's record never shows

    auto withdrawals =
        get("v1/account/tradeRecords", {{"startIndex", 0}, {"count", 20}, {"dataType", "2"}});
    EXPECT_EQ(withdrawals["data"]["recordList"].size(), 1u);
    auto tags = get("v1/account/tradeTags", nullptr);
    EXPECT_EQ(tags["data"]["categoryGroupList"][0]["categoryGroupName"], "买入");
}

TEST_F(TradeRecordRoutesTest, DetailOnlyForTheOwner) {
    std::string mine = postDemandTrade("withdraw", 0, user_.userId, TradeStatus::Processing);
    std::string theirs = postDemandTrade("buy", 100, "someone-else");
    auto detail = get("v1/account/trade/recordDetail",
                      {{"tradeType", 2}, {"tradeRecordId", mine}, {"planRecordId", ""}});
    ASSERT_EQ(detail["control"].value("error", 1L), 0);
    EXPECT_EQ(detail["data"]["tradeProgressList"].size(), 3u);
    EXPECT_FALSE(detail["data"]["tradeTips"].get<std::string>().empty());
    auto refused = get("v1/account/trade/recordDetail",
                       {{"tradeType", 1}, {"tradeRecordId", theirs}, {"planRecordId", ""}});
    EXPECT_NE(refused["control"].value("error", 0L), 0);
}

// A trade's status decides the shown status, the tip and the last step; the amount line is
// the ledger's exact amount, signed only when it moved money.
TEST_F(TradeRecordRoutesTest, DetailFollowsTheTradesStatus) {
    struct Row {
        TradeStatus status;
        int shown;
        bool tip;
        int lastStep;
        const char* lastTitle;
        const char* amount;
    };
    const Row rows[] = {
        {TradeStatus::Processing, 3, true, 2, "处理中", "+1000.50"},
        {TradeStatus::Succeeded, 1, false, 1, "交易成功", "+1000.50"},
        {TradeStatus::Failed, 2, false, 1, "交易失败", "1000.50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        std::string order = postDemandTrade("buy", 100050, user_.userId, row.status);
        auto data = get("v1/account/trade/recordDetail",
                        {{"tradeType", 1}, {"tradeRecordId", order}, {"planRecordId", ""}})["data"];
        EXPECT_EQ(data["tradeStatus"], row.shown);
        EXPECT_EQ(data["tradeTips"].get<std::string>().empty(), !row.tip);
        EXPECT_EQ(data["tradeDetailList"][1]["description"], std::string(row.amount) + "元");
        EXPECT_EQ(data["tradeProgressList"][2]["isHighLight"], row.lastStep);
        EXPECT_EQ(data["tradeProgressList"][2]["progressTitle"], row.lastTitle);
        auto list =
            get("v1/account/tradeRecords",
                {{"startIndex", 0}, {"count", 20}, {"dataType", "1"}})["data"]["recordList"];
        EXPECT_EQ(list[0]["tradeRecordId"], order);
        EXPECT_EQ(list[0]["tradeAmount"], row.amount);
        EXPECT_EQ(list[0]["tradeStatus"], row.shown);
    }
}

// Paging reaches the oldest of 10,000 records, each once, with and without a category: the
// list is never cut at the newest thousand.
TEST_F(TradeRecordRoutesTest, PagingReachesTheTenThousandthRecord) {
    constexpr int kRecords = 10000;
    {
        auto tx = core_->store().transaction();  // one commit for the whole history
        for (int i = 0; i < kRecords; ++i) {
            if (i % 5 == 4)
                postDemandTrade("withdraw", -100, user_.userId);
            else
                postDemandTrade("buy", 100, user_.userId);
        }
        ASSERT_TRUE(tx.commit());
    }
    struct Case {
        const char* dataType;
        int expected;
    };
    for (const Case& c :
         {Case{"0", kRecords}, Case{"2", kRecords / 5}, Case{"1", kRecords * 4 / 5}}) {
        SCOPED_TRACE(c.dataType);
        std::set<std::string> seen;
        std::int64_t cursor = 0;
        std::string oldest;
        for (int page = 0; page < kRecords; ++page) {
            auto reply = get("v1/account/tradeRecords",
                             {{"startIndex", cursor}, {"count", 100}, {"dataType", c.dataType}});
            const auto& rows = reply["data"]["recordList"];
            if (rows.empty()) break;
            for (const auto& row : rows) seen.insert(row["tradeRecordId"].get<std::string>());
            cursor = rows.back()["startIndex"].get<std::int64_t>();
            oldest = rows.back()["tradeRecordId"].get<std::string>();
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.expected);
        const auto first = core_->ledger().trades(user_.userId, {}, kRecords - 1, 1);
        if (std::string(c.dataType) != "2") {
            EXPECT_EQ(oldest, first.at(0).orderNo) << "the oldest record reached";
        }
    }
}

// Each kind of entry is named for what the user did and signed by which way it moved the
// balance ("-" off it, "+" onto it); the legs older folders wrote beside a seven-days join or
// exit are no records of their own.
TEST_F(TradeRecordRoutesTest, EachKindIsNamedAndSignedAndOldLegsAreLeftOut) {
    struct Row {
        const char* kind;
        const char* product;
        const char* counter;  // the balance when the move is paid from it or onto it
        std::int64_t delta;
        const char* title;  // nullptr: not listed
        const char* amount;
        int tradeType;
    };
    const Row rows[] = {
        {"buy", "demand", "", 10000, "买入活期产品", "+100.00", 1},
        {"withdraw", "demand", "", -2000, "提现", "-20.00", 2},
        {"addRate", "addRate", "demand", 3000, "加入加息计划", "-30.00", 3},
        {"addRateMaturity", "demand", "addRate", 3000, "加息计划到期转出", "+30.00", 3},
        {"sevenDaysJoin", "sevenDays", "demand", 2000, "加入7天计划", "-20.00", 3},
        // Paid by card: money into the account, as a purchase.
        {"sevenDaysJoin", "sevenDays", "", 1000, "加入7天计划", "+10.00", 3},
        {"sevenDaysExit", "sevenDays", "demand", -1000, "退出7天计划", "+10.00", 3},
        {"sevenDaysMaturity", "sevenDays", "demand", -2000, "7天计划到期转出", "+20.00", 3},
        {"dreamSaveIn", "dreamPlan:d1", "demand", 500, "攒入梦想计划", "-5.00", 3},
        {"dreamTurnIn", "dreamPlan:d1", "demand", 300, "梦想计划自动攒入", "-3.00", 3},
        {"dreamStop", "demand", "dreamPlan:d1", 800, "梦想计划转出", "+8.00", 3},
        {"creditCardRepay", "demand", "", -200, "信用卡还款", "-2.00", 3},
        {"salaryPlanIn", "demand", "", 700, "工资计划转入", "+7.00", 3},
        {"rentPlanPay", "demand", "", -400, "房租计划扣款", "-4.00", 3},
        {"adjust", "demand", "", -100, "其他交易", "-1.00", 3},
        // A failed entry (400 fen, moving nothing) reads as neither money in nor out.
        {"rentPlanPay", "demand", "", 0, "房租计划扣款", "4.00", 3},
        {"salaryPlanIn", "demand", "", 0, "工资计划转入", "4.00", 3},
        // The daily earnings are on the earnings pages: a month of them would bury the trades.
        {"earnings", "demand", "", 12, nullptr, "", 0},
        {"sevenDaysJoinPay", "demand", "", -2000, nullptr, "", 0},
        {"sevenDaysExitCredit", "demand", "", 1000, nullptr, "", 0},
    };
    std::map<std::string, const Row*> byOrder;
    for (const Row& row : rows) {
        TradeRecord trade;
        trade.userId = user_.userId;
        trade.kind = row.kind;
        trade.product = row.product;  // the buy first: no row takes a holding below zero
        trade.counterProduct = row.counter;
        trade.amountFen = row.delta == 0 ? 400 : (row.delta < 0 ? -row.delta : row.delta);
        trade.holdingDeltaFen = row.delta;
        if (row.delta == 0) trade.status = TradeStatus::Failed;
        ASSERT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
        byOrder[trade.orderNo] = &row;
    }
    const auto list =
        get("v1/account/tradeRecords",
            {{"startIndex", 0}, {"count", 50}, {"dataType", "0"}})["data"]["recordList"];
    EXPECT_EQ(list.size(), std::size(rows) - 3);
    for (const auto& shown : list) {
        const Row* row = byOrder.at(shown["tradeRecordId"].get<std::string>());
        SCOPED_TRACE(row->kind);
        // Every row is looked at: one listed leg must not hide another kind's wrong name.
        if (row->title == nullptr) {
            ADD_FAILURE() << "a leg is listed";
            continue;
        }
        EXPECT_EQ(shown["tradeTitle"], row->title);
        EXPECT_EQ(shown["tradeAmount"], row->amount);
        EXPECT_EQ(shown["tradeType"], row->tradeType);
    }
}

}  // namespace
