#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "server/Ledger.h"
#include "server/ServerClock.h"

using namespace qvserver;

namespace {

class LedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qv-ledger-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_TRUE(mkdtemp(buffer.data()));
        dir_ = buffer.data();
        clock_.setFixedMs(1767225600000);
        ledger_ = Ledger::open(dir_, clock_);
        ASSERT_TRUE(ledger_);
    }
    void TearDown() override {
        ledger_.reset();
        platform::FileUtil::removeItem(dir_);
    }

    TradeRecord trade(const char* kind, std::int64_t delta,
                      TradeStatus status = TradeStatus::Succeeded) {
        TradeRecord t;
        t.userId = "u1";
        t.kind = kind;
        t.product = "demand";
        t.amountFen = delta < 0 ? -delta : delta;
        t.holdingDeltaFen = delta;
        t.status = status;
        return t;
    }

    std::string dir_;
    ServerClock clock_;
    std::unique_ptr<Ledger> ledger_;
};

}  // namespace

TEST_F(LedgerTest, HoldingMovesByExactlyEachTradeAndNeverBelowZero) {
    auto buy = trade("buy", 10000);
    ASSERT_EQ(ledger_->post(buy), Ledger::PostResult::Posted);
    EXPECT_EQ(buy.orderNo.size(), 20u);
    auto tooMuch = trade("withdraw", -10001);
    EXPECT_EQ(ledger_->post(tooMuch), Ledger::PostResult::InsufficientHolding);
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 10000);
    EXPECT_EQ(ledger_->trades("u1").size(), 1u);  // a refused trade writes nothing

    auto pending = trade("withdraw", -2550, TradeStatus::Processing);
    ASSERT_EQ(ledger_->post(pending), Ledger::PostResult::Posted);
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 7450);
    ASSERT_TRUE(ledger_->settle(pending.orderNo, TradeStatus::Failed));
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 10000);                   // the delta comes back
    EXPECT_FALSE(ledger_->settle(pending.orderNo, TradeStatus::Succeeded));  // settled once

    auto failed = trade("buy", 500, TradeStatus::Failed);
    ASSERT_EQ(ledger_->post(failed), Ledger::PostResult::Posted);
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 10000);

    auto list = ledger_->trades("u1", {"withdraw"});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].status, TradeStatus::Failed);
    EXPECT_EQ(ledger_->trades("u1", {}, 1, 1).front().orderNo, pending.orderNo);  // newest first
}

TEST_F(LedgerTest, CardsAndIncomesRoundTrip) {
    CardRecord card{0, "u1", "ICBC", "工商银行", "6222020200001234", "13800001234", 1};
    std::int64_t id = ledger_->addCard(card);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(ledger_->setCardStatus(id, 0));
    auto cards = ledger_->cards("u1");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].status, 0);
    EXPECT_EQ(cards[0].cardNo, "6222020200001234");

    ledger_->setIncome({"u1", "demand", "2026-01-01", 123});
    ledger_->setIncome({"u1", "demand", "2026-01-02", 77});
    ledger_->setIncome({"u1", "demand", "2026-01-02", 80});  // replaces that day's row
    EXPECT_EQ(ledger_->totalIncomeFen("u1"), 203);
    EXPECT_EQ(ledger_->incomes("u1").front().date, "2026-01-02");
}

TEST(LedgerFenText, ConvertsExactly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> fen;
    } cases[] = {{"100", 10000}, {"100.5", 10050}, {"100.50", 10050}, {"0.01", 1},
                 {"-0.05", -5},  {"1.005", {}},    {"1.", {}},        {".5", {}},
                 {"", {}},       {"1e3", {}},      {"+1", {}},        {"99999999999999999999", {}}};
    for (const auto& c : cases) EXPECT_EQ(fenFromText(c.text), c.fen) << c.text;
    EXPECT_EQ(fenText(12345), "123.45");
    EXPECT_EQ(fenText(-5), "-0.05");
    EXPECT_EQ(fenText(0), "0.00");
}
