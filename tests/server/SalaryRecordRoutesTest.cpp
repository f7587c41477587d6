// The salary plan's records against the ledger's transfer trades: the tabs (all, succeeded,
// not succeeded) page by the last order shown to the end of a long history, each page read
// alone, and a cursor that is not one of the user's records.

#include <nlohmann/json.hpp>
#include <set>

#include "server/Ledger.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Trades are posted straight to the ledger and read back through the HTTP route, so the expected
// rows are the order numbers posting gave, independent of how the route builds its list.
class SalaryRecordRoutesTest : public ServerTest {
  protected:
    // An empty userId means the signed-in user. A failed transfer keeps its amount but moves no
    // holding. The order number is filled in by the post, so it can be returned only afterwards.
    std::string transfer(const char* kind, TradeStatus status, const std::string& userId = {}) {
        TradeRecord trade;
        trade.userId = userId.empty() ? user_.userId : userId;
        trade.kind = kind;
        trade.product = "salaryPlan";
        trade.amountFen = 50000;
        trade.holdingDeltaFen = status == TradeStatus::Failed ? 0 : 50000;
        trade.status = status;
        EXPECT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
        return trade.orderNo;
    }
    nlohmann::json records(int dataType, const std::string& startIndex, int count) {
        return envelopeOf(send(
            newRequest(HttpMethod::Get, "v1/plan/salaryPlan/records",
                       {{"dataType", dataType}, {"startIndex", startIndex}, {"count", count}})));
    }
};

TEST_F(SalaryRecordRoutesTest, EveryTabPagesToTheEndOfALongHistoryReadingOnlyEachPage) {
    std::set<std::string> all, ok, notOk;
    // Multiples of 3 fail: 80 failed and 160 succeeded. Multiples of 5 are supplements, 16 of them
    // failed, so both kinds occur in each tab.
    for (int i = 0; i < 240; ++i) {
        const bool failed = i % 3 == 0;
        const char* kind = i % 5 == 0 ? "salaryPlanSupplement" : "salaryPlanIn";
        auto order = transfer(kind, failed ? TradeStatus::Failed : TradeStatus::Succeeded);
        all.insert(order);
        (failed ? notOk : ok).insert(order);
    }
    // In none of the expected sets, so its showing up in a tab fails the final comparison.
    transfer("salaryPlanIn", TradeStatus::Succeeded, "someone-else");
    struct Case {
        int dataType;
        const std::set<std::string>& expected;
    };
    for (const Case& c : {Case{0, all}, Case{1, ok}, Case{2, notOk}}) {
        SCOPED_TRACE(c.dataType);
        std::set<std::string> seen;
        std::string cursor;
        // The longest tab needs 12 full pages and an empty one; the bound ends the loop if a
        // cursor stops advancing.
        for (int pages = 0; pages < 30; ++pages) {
            const auto before = core_->ledger().tradesRead();
            auto reply = records(c.dataType, cursor, 20);
            ASSERT_EQ(reply["control"]["error"], 0);
            // Holds for the failed tab too, where filtering after reading would cost about 60
            // trades for 20 rows.
            EXPECT_LE(core_->ledger().tradesRead() - before, 20u);
            const auto& rows = reply["data"]["salaryPlanRecordList"];
            if (rows.empty()) break;
            for (const auto& r : rows) {
                // A repeated row fails here; a missing one fails the set comparison after the
                // loop.
                EXPECT_TRUE(seen.insert(r["indexId"].get<std::string>()).second);
                if (c.dataType != 0) {
                    EXPECT_EQ(r["tradeStatus"], c.dataType == 1 ? 1 : 3);
                }
            }
            cursor = rows.back()["indexId"].get<std::string>();
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(SalaryRecordRoutesTest, ACursorNotAmongTheUsersRecordsEndsTheList) {
    transfer("salaryPlanIn", TradeStatus::Succeeded);
    const std::string others = transfer("salaryPlanIn", TradeStatus::Succeeded, "someone-else");
    for (const std::string& cursor : {others, std::string("no-such-order")}) {
        auto reply = records(0, cursor, 20);
        ASSERT_EQ(reply["control"]["error"], 0);
        EXPECT_TRUE(reply["data"]["salaryPlanRecordList"].empty()) << cursor;
    }
    // Shows the lists above were empty because of their cursors, not for want of a record.
    EXPECT_EQ(records(0, "", 20)["data"]["salaryPlanRecordList"].size(), 1u);
}

}  // namespace
