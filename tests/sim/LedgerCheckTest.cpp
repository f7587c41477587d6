// qv-sim's `ledger <phone>`: the positions, and a line for each rule or figure that breaks.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "platform/foundation/FileUtil.h"
#include "server/Database.h"
#include "server/ServerCore.h"
#include "server/routes/WithdrawalRoutes.h"
#include "sim/LedgerCheck.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;

namespace {

class LedgerCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixture::makeTempDir();
        core_ = std::make_unique<ServerCore>(ServerOptions{.stateDir = dir_});
        core_->clock().setFixedMs(fixture::kNow);
        std::string error;
        ASSERT_TRUE(core_->start(&error)) << error;
        auto user = core_->createUserWithSession(kPhone);
        ASSERT_TRUE(user);
        ASSERT_TRUE(applyAccountMoney(core_->store(), core_->ledger(), user->userId,
                                      {{"demandFen", 12345}}, &error))
            << error;
        ASSERT_TRUE(core_->seedAccount(
            user->userId,
            {{"dreamPlans", {{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "200.00"}}}}}, &error))
            << error;
    }
    void TearDown() override {
        core_.reset();
        platform::FileUtil::removeItem(dir_);
    }

    static constexpr const char* kPhone = "13800001234";
    std::string dir_;
    std::unique_ptr<ServerCore> core_;
};

TEST_F(LedgerCheckTest, PrintsThePositionsAndTheirTotalWhenEverythingHolds) {
    const auto check = qvsim::checkLedger(*core_, kPhone);
    ASSERT_TRUE(check.found);
    EXPECT_TRUE(check.broken.empty()) << check.broken.front();
    EXPECT_NE(check.positions.find("demand 123.45"), std::string::npos) << check.positions;
    EXPECT_NE(check.positions.find("dreamPlan:dp1 200.00"), std::string::npos);
    EXPECT_NE(check.positions.find("total 323.45"), std::string::npos);
    EXPECT_FALSE(qvsim::checkLedger(*core_, "13900000000").found);
}

// A position its entries do not explain breaks the check.
TEST_F(LedgerCheckTest, APositionMovedOutsideAnEntryBreaksIt) {
    ASSERT_EQ(sqlite3_exec(core_->store().database().handle(),
                           "UPDATE holdings SET fen = fen + 100 WHERE product = 'demand'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const auto check = qvsim::checkLedger(*core_, kPhone);
    ASSERT_FALSE(check.broken.empty());
    EXPECT_NE(check.broken.front().find("demand"), std::string::npos) << check.broken.front();
}

// Money in a position that no road the app offers returns to the balance breaks the check: a
// plan that ended with money in it, the salary plan's own position, one no page knows.
TEST_F(LedgerCheckTest, MoneyNoRoadReturnsBreaksIt) {
    const struct {
        const char* name;
        nlohmann::json dreamPlan;  // dp1 re-seeded as this, or null
        const char* product;       // a position given 50.00, or null
        const char* broken;        // the position named, or null when the check holds
        std::int64_t fen = 5000;   // what the position is given
        bool term = false;         // seven-days money given as a term of its own
    } cases[] = {
        {"a saving dream plan", nullptr, nullptr, nullptr},
        {"a finished dream plan keeping its money",
         {{"id", "dp1"}, {"goal", "200.00"}, {"saved", "200.00"}, {"status", 2}},
         nullptr,
         "dreamPlan:dp1 holds 200.00"},
        {"a stopped dream plan keeping its money",
         {{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "200.00"}, {"status", 3}},
         nullptr,
         "dreamPlan:dp1 holds 200.00"},
        {"the salary plan's own position", nullptr, "salaryPlan", "salaryPlan holds 50.00"},
        {"a plan no page knows", nullptr, "dreamPlan:gone", "dreamPlan:gone holds 50.00"},
        {"the seven-days plan in whole hundreds", nullptr, "sevenDays", nullptr, 20000},
        // An exit takes whole hundreds: fen under them with no term to pay them out stay.
        {"fen of the seven-days plan no term holds", nullptr, "sevenDays",
         "sevenDays holds 0.06 that no road", 20006},
        {"the seven-days plan's running term", nullptr, "sevenDays", nullptr, 5006, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const auto user = core_->store().userByPhone(kPhone);
        ASSERT_TRUE(user);
        std::string error;
        if (!c.dreamPlan.is_null()) {
            ASSERT_TRUE(core_->seedAccount(user->userId, {{"dreamPlans", {c.dreamPlan}}}, &error))
                << error;
        }
        if (c.term) {
            ASSERT_TRUE(core_->seedAccount(user->userId, {{"sevenDaysFen", c.fen}}, &error))
                << error;
        } else if (c.product) {
            TradeRecord trade;
            trade.userId = user->userId;
            trade.kind = "seed";
            trade.product = c.product;
            trade.amountFen = c.fen;
            trade.holdingDeltaFen = c.fen;
            ASSERT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
        }
        const auto check = qvsim::checkLedger(*core_, kPhone);
        const auto named =
            std::find_if(check.broken.begin(), check.broken.end(),
                         [](const auto& b) { return b.find("no road") != std::string::npos; });
        if (!c.broken) {
            EXPECT_EQ(named, check.broken.end()) << *named;
        } else {
            ASSERT_NE(named, check.broken.end());
            EXPECT_NE(named->find(c.broken), std::string::npos) << *named;
        }
    }
}

// The total-assets detail counts every position in its total, so it has a row for each:
// seven-days money (and any position without a row of its own) is among them.
TEST_F(LedgerCheckTest, TheDetailsRowsSumToItsTotal) {
    auto user = core_->store().userByPhone(kPhone);
    ASSERT_TRUE(user);
    std::string error;
    ASSERT_TRUE(core_->seedAccount(user->userId, {{"sevenDaysFen", 200000}}, &error)) << error;
    const auto check = qvsim::checkLedger(*core_, kPhone);
    EXPECT_NE(check.positions.find("sevenDays 2000.00"), std::string::npos) << check.positions;
    EXPECT_TRUE(check.broken.empty()) << check.broken.front();
}

// A figure drawn on screen that is not the books' breaks the check, naming the view and both
// figures; one that reads as no amount (hidden, still loading) is not compared.
TEST_F(LedgerCheckTest, AFigureOnScreenThatIsNotTheBooksBreaksIt) {
    using qvsim::BooksFigure;
    const struct {
        BooksFigure books;
        const char* text;
        const char* broken;  // the line, or null when it holds
    } cases[] = {
        {BooksFigure::TotalAssets, "323.45元", nullptr},
        {BooksFigure::TotalAssets, "8,000.00", "the tab (#t) shows 8,000.00, the books 323.45"},
        {BooksFigure::TotalAssets, "****", nullptr},
        {BooksFigure::TotalAssets, "", nullptr},
        {BooksFigure::Demand, "123.45", nullptr},
        {BooksFigure::Demand, "123.46元", "the tab (#t) shows 123.46元, the books 123.45"},
        {BooksFigure::Dream, "200.00", nullptr},
        {BooksFigure::SevenDays, "0.00元", nullptr},
        {BooksFigure::SevenDaysExitable, "0.02元", "the tab (#t) shows 0.02元, the books 0.00"},
        {BooksFigure::SevenDaysExitMax, "0.00", nullptr},
        {BooksFigure::Others, "0.00", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto check = qvsim::checkLedger(*core_, kPhone, {{"the tab (#t)", c.text, c.books}});
        if (!c.broken) {
            EXPECT_TRUE(check.broken.empty()) << check.broken.front();
        } else {
            ASSERT_EQ(check.broken.size(), 1u);
            EXPECT_EQ(check.broken.front(), c.broken);
        }
    }
}
}  // namespace
