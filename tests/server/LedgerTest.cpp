/*
 * Runs the ledger against a real SQLite file in a temporary folder and checks that money is
 * neither made nor lost. Tests post trades, read holdings, lists and sums back, and often finish
 * with invariantViolations, which compares the stored holdings with the trades behind them. A
 * fixed clock decides when a trade happened. Where a test needs a damaged file, an older layout or
 * a view of what is really committed, it goes past the ledger to the database itself, closing the
 * ledger first when the file is moved or its columns change.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "server/Database.h"
#include "server/Ledger.h"
#include "server/ServerClock.h"

using namespace qvserver;

namespace {

class LedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "qv-ledger-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
        // null.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_TRUE(mkdtemp(buffer.data()));
        dir_ = buffer.data();
        // Midnight UTC on 2026-01-01, in milliseconds, so that tests can place trades exactly on a
        // day's edge.
        clock_.setFixedMs(1767225600000);
        ledger_ = Ledger::open(dir_, clock_);
        ASSERT_TRUE(ledger_);
    }
    void TearDown() override {
        // The ledger lets go of its file before the folder is deleted.
        ledger_.reset();
        platform::FileUtil::removeItem(dir_);
    }

    // Builds a record for u1's demand holding without posting it. The amount is unsigned and the
    // delta carries the direction: a withdrawal of -2550 has amountFen 2550. The order number is
    // left for post to fill in.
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
    // Tests move this clock after the ledger is open and expect new trades to follow it. It is
    // declared before ledger_ and so is destroyed after it.
    ServerClock clock_;
    std::unique_ptr<Ledger> ledger_;
};

TEST_F(LedgerTest, HoldingMovesByExactlyEachTradeAndNeverBelowZero) {
    auto buy = trade("buy", 10000);
    ASSERT_EQ(ledger_->post(buy), Ledger::PostResult::Posted);
    // post writes the number into the caller's record; settle needs it later to find the trade.
    EXPECT_EQ(buy.orderNo.size(), 20u);
    // One fen more than is held, the smallest amount that must be refused.
    auto tooMuch = trade("withdraw", -10001);
    EXPECT_EQ(ledger_->post(tooMuch), Ledger::PostResult::InsufficientHolding);
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 10000);
    EXPECT_EQ(ledger_->trades("u1").size(), 1u);  // a refused trade writes nothing

    // A trade still processing already takes its money, 10000 - 2550 = 7450, so the same fen can't
    // be spent twice while it is open.
    auto pending = trade("withdraw", -2550, TradeStatus::Processing);
    ASSERT_EQ(ledger_->post(pending), Ledger::PostResult::Posted);
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 7450);
    ASSERT_TRUE(ledger_->settle(pending.orderNo, TradeStatus::Failed));
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 10000);                   // the delta comes back
    EXPECT_FALSE(ledger_->settle(pending.orderNo, TradeStatus::Succeeded));  // settled once

    // A trade that failed from the start is recorded but moves nothing.
    auto failed = trade("buy", 500, TradeStatus::Failed);
    ASSERT_EQ(ledger_->post(failed), Ledger::PostResult::Posted);
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 10000);

    auto list = ledger_->trades("u1", {"withdraw"});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].status, TradeStatus::Failed);
    // Skips one row and takes one. The three recorded trades are the buy, the withdrawal and the
    // failed buy, so the second newest is the withdrawal. All have the same clock time, so time
    // alone can't give this order.
    EXPECT_EQ(ledger_->trades("u1", {}, 1, 1).front().orderNo, pending.orderNo);  // newest first
}

TEST_F(LedgerTest, CardsAndIncomesRoundTrip) {
    // The leading 0 is only a placeholder id; addCard returns the real one.
    CardRecord card{0, "u1", "ICBC", "工商银行", "6222020200001234", "13800001234", 1};
    std::int64_t id = ledger_->addCard(card);
    ASSERT_GT(id, 0);
    // A status change keeps the card in the list; it is not removed.
    EXPECT_TRUE(ledger_->setCardStatus(id, 0));
    auto cards = ledger_->cards("u1");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].status, 0);
    EXPECT_EQ(cards[0].cardNo, "6222020200001234");

    ledger_->setIncome({"u1", "demand", "2026-01-01", 123});
    ledger_->setIncome({"u1", "demand", "2026-01-02", 77});
    // One row per user, product and date: the total is 123 + 80 = 203, where adding instead of
    // replacing would give 280.
    ledger_->setIncome({"u1", "demand", "2026-01-02", 80});  // replaces that day's row
    EXPECT_EQ(ledger_->totalIncomeFen("u1"), 203);
    EXPECT_EQ(ledger_->incomes("u1").front().date, "2026-01-02");
}

TEST(LedgerFenText, ConvertsExactly) {
    struct Case {
        const char* text;
        // An empty optional means the text is refused. Digits are needed on both sides of a point,
        // with at most two after it; a third is refused, not rounded, and so is a number too large
        // for 64 bits.
        std::optional<std::int64_t> fen;
    } cases[] = {{"100", 10000}, {"100.5", 10050}, {"100.50", 10050}, {"0.01", 1},
                 {"-0.05", -5},  {"1.005", {}},    {"1.", {}},        {".5", {}},
                 {"", {}},       {"1e3", {}},      {"+1", {}},        {"99999999999999999999", {}}};
    for (const auto& c : cases) EXPECT_EQ(fenFromText(c.text), c.fen) << c.text;
    EXPECT_EQ(fenText(12345), "123.45");
    // The sign has to survive although the whole-yuan part is zero.
    EXPECT_EQ(fenText(-5), "-0.05");
    EXPECT_EQ(fenText(0), "0.00");
}

// Pages and sums filter in the query: a page by its cursor, a day's sum over the whole day
// (not the newest thousand), kinds left out, failed trades skipped on request.
TEST_F(LedgerTest, PagesAndTotalsCoverTheWholeHistory) {
    {
        // One transaction around all the posts, so they are committed once and not 1,511 times. If
        // an assertion leaves the block early, none of them is kept.
        auto tx = ledger_->transaction();
        // Ten buys of 100 on the day before do two jobs: they must stay out of today's sums, and
        // their 1000 fen cover the first withdrawal below, which comes before any of today's buys.
        clock_.setFixedMs(1767225600000 - 24 * 3600 * 1000);  // the day before
        for (int i = 0; i < 10; ++i) {
            auto t = trade("buy", 100);
            ASSERT_EQ(ledger_->post(t), Ledger::PostResult::Posted);
        }
        clock_.setFixedMs(1767225600000);
        for (int i = 0; i < 1500; ++i) {
            // Every third trade, starting with i = 0, is a withdrawal of 1 fen: 500 withdrawals
            // and 1000 buys of 100.
            auto t = trade(i % 3 == 0 ? "withdraw" : "buy", i % 3 == 0 ? -1 : 100);
            ASSERT_EQ(ledger_->post(t), Ledger::PostResult::Posted);
        }
        auto failed = trade("buy", 700, TradeStatus::Failed);
        ASSERT_EQ(ledger_->post(failed), Ledger::PostResult::Posted);
        ASSERT_TRUE(tx.commit());
    }
    TradeFilter today;
    today.kinds = {"buy"};
    // The lower bound is inclusive: today's trades are stamped with exactly this millisecond.
    today.fromMs = 1767225600000;
    // 1000 buys and the failed one, which counts until skipFailed is set; then its 700 fen drop
    // out of the sum as well.
    EXPECT_EQ(ledger_->totals("u1", today).count, 1001);
    today.skipFailed = true;
    EXPECT_EQ(ledger_->totals("u1", today).amountFen, 1000 * 100);
    // 10 + 1500 + 1, with an empty filter.
    EXPECT_EQ(ledger_->totals("u1", {}).count, 1511);

    TradeFilter others;
    others.otherThanKinds = {"buy"};
    EXPECT_EQ(ledger_->totals("u1", others).count, 500);

    // Paging by the cursor reaches the oldest trade, each once.
    std::int64_t seen = 0;
    TradeFilter page;
    // 0 means that no row has been seen yet, so the first row has nothing to be compared with.
    std::int64_t last = 0;
    // 1511 rows in pages of 100 make fifteen full pages and one of 11; the empty page after them
    // ends the loop.
    for (auto rows = ledger_->tradePage("u1", page, 100); !rows.empty();
         rows = ledger_->tradePage("u1", page, 100)) {
        for (const auto& row : rows) {
            if (last != 0) {
                EXPECT_LT(row.id, last) << "newest first";
            }
            last = row.id;
        }
        seen += static_cast<std::int64_t>(rows.size());
        // The cursor is exclusive. If it returned its own row again, the strict comparison above
        // would fail at the start of the next page.
        page.beforeId = rows.back().id;
    }
    EXPECT_EQ(seen, 1511);
    // Offset 1510 of 1511 is the oldest trade, so paging stopped at the true end.
    EXPECT_EQ(last, ledger_->trades("u1", {}, 1510, 1).at(0).id);
    EXPECT_TRUE(ledger_->invariantViolations().empty());
}

// The invariant check finds a holding that its trades do not explain or that is below zero.
TEST_F(LedgerTest, InvariantCheckFindsABrokenHolding) {
    auto t = trade("buy", 500);
    ASSERT_EQ(ledger_->post(t), Ledger::PostResult::Posted);
    EXPECT_TRUE(ledger_->invariantViolations().empty());
    auto database = Database::open(platform::FileUtil::join(dir_, "qv-server.sqlite"));
    ASSERT_TRUE(database);
    // Written straight to the table, since post would refuse to bring a holding below zero.
    ASSERT_EQ(sqlite3_exec(database->handle(), "UPDATE holdings SET fen = -1 WHERE userId = 'u1'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The one bad value breaks two rules: -1 is negative, and the trades add up to 500.
    EXPECT_EQ(ledger_->invariantViolations().size(), 2u) << "below zero, and not its trades";
}

// A state folder from before the ledger shared the store's file keeps its money: the old
// file moves over once and is set aside.
TEST_F(LedgerTest, ASeparateLedgerFileMovesOverOnce) {
    auto t = trade("buy", 12345);
    ASSERT_EQ(ledger_->post(t), Ledger::PostResult::Posted);
    // Closed first, so the file is not renamed under an open ledger.
    ledger_.reset();
    std::string pattern = ::testing::TempDir() + "qv-ledger-old-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_TRUE(mkdtemp(buffer.data()));
    const std::string oldDir = buffer.data();
    // The ledger's own file, moved to another folder under the old name, plays the part of the
    // separate file.
    ASSERT_EQ(std::rename(platform::FileUtil::join(dir_, "qv-server.sqlite").c_str(),
                          platform::FileUtil::join(oldDir, "qv-ledger.sqlite").c_str()),
              0);

    auto merged = Ledger::open(oldDir, clock_);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->holdingFen("u1", "demand"), 12345);
    EXPECT_EQ(merged->trades("u1").size(), 1u);
    EXPECT_FALSE(platform::FileUtil::exists(platform::FileUtil::join(oldDir, "qv-ledger.sqlite")));
    merged.reset();
    // A second open must find nothing left to move; importing again would show two trades or
    // double the money.
    merged = Ledger::open(oldDir, clock_);
    EXPECT_EQ(merged->trades("u1").size(), 1u) << "moved once";
    merged.reset();
    // TearDown knows only dir_, so this folder is removed here, after the ledger in it is closed.
    platform::FileUtil::removeItem(oldDir);
}

// A move between two of the user's holdings is one entry: both sides change together, either
// side short refuses it whole, a failed one gives both back, and the sum is conserved.
TEST_F(LedgerTest, AMoveBetweenHoldingsIsOneEntryWithTwoSides) {
    auto buy = trade("buy", 100000);
    ASSERT_EQ(ledger_->post(buy), Ledger::PostResult::Posted);
    struct Case {
        const char* name;
        const char* product;
        const char* counter;
        // Signed from the product's side: a positive delta moves money from counter to product, a
        // negative one moves it back.
        std::int64_t delta;
        TradeStatus status;
        Ledger::PostResult result;
        std::int64_t demandAfter;
        std::int64_t planAfter;
    };
    // The cases share one ledger and build on each other, so their order matters. From 100000,
    // moving 30000 leaves 70000 and 30000; 70001 and -30001 each ask for one fen too many; -10000
    // then gives 80000 and 20000, which the last two cases must leave alone.
    const Case cases[] = {
        {"into the plan from the balance", "plan", "demand", 30000, TradeStatus::Succeeded,
         Ledger::PostResult::Posted, 70000, 30000},
        {"the balance is short", "plan", "demand", 70001, TradeStatus::Succeeded,
         Ledger::PostResult::InsufficientHolding, 70000, 30000},
        {"the plan is short", "plan", "demand", -30001, TradeStatus::Succeeded,
         Ledger::PostResult::InsufficientHolding, 70000, 30000},
        {"back to the balance", "plan", "demand", -10000, TradeStatus::Succeeded,
         Ledger::PostResult::Posted, 80000, 20000},
        {"to itself", "demand", "demand", 100, TradeStatus::Succeeded, Ledger::PostResult::Invalid,
         80000, 20000},
        {"failed from the start", "plan", "demand", 5000, TradeStatus::Failed,
         Ledger::PostResult::Posted, 80000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TradeRecord move = trade("move", c.delta, c.status);
        // trade() fills in demand as the product, so both sides are set here.
        move.product = c.product;
        move.counterProduct = c.counter;
        EXPECT_EQ(ledger_->post(move), c.result);
        EXPECT_EQ(ledger_->holdingFen("u1", "demand"), c.demandAfter);
        EXPECT_EQ(ledger_->holdingFen("u1", "plan"), c.planAfter);
        EXPECT_EQ(ledger_->totalHoldingFen("u1"), 100000) << "a move makes and loses nothing";
        EXPECT_TRUE(ledger_->invariantViolations("u1").empty());
    }
    TradeRecord pending = trade("move", 20000, TradeStatus::Processing);
    pending.product = "plan";
    pending.counterProduct = "demand";
    ASSERT_EQ(ledger_->post(pending), Ledger::PostResult::Posted);
    // Returning only the plan's side would leave the balance 20000 short, so both holdings are
    // checked.
    ASSERT_TRUE(ledger_->settle(pending.orderNo, TradeStatus::Failed));
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 80000) << "both sides come back";
    EXPECT_EQ(ledger_->holdingFen("u1", "plan"), 20000);
    // The prefix matches plan and leaves demand out of the sum.
    EXPECT_EQ(ledger_->holdingFenWithPrefix("u1", "pl"), 20000);
    EXPECT_TRUE(ledger_->invariantViolations().empty());

    // A counter holding its entries do not explain is found, for that user only.
    auto database = Database::open(platform::FileUtil::join(dir_, "qv-server.sqlite"));
    ASSERT_TRUE(database);
    // Adds one fen to the side that the moves touch only as counterProduct, apart from the first
    // buy, so the check has to count both columns.
    ASSERT_EQ(sqlite3_exec(database->handle(),
                           "UPDATE holdings SET fen = fen + 1 WHERE product = 'demand'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(ledger_->invariantViolations("u1").size(), 1u);
    EXPECT_TRUE(ledger_->invariantViolations("u2").empty());
}

// A file from before trades had two sides opens with its trades one-sided.
TEST_F(LedgerTest, AFileWithOneSidedTradesOpens) {
    auto t = trade("buy", 500);
    ASSERT_EQ(ledger_->post(t), Ledger::PostResult::Posted);
    ledger_.reset();
    {
        auto database = Database::open(platform::FileUtil::join(dir_, "qv-server.sqlite"));
        ASSERT_TRUE(database);
        // Dropping the column recreates the older table layout with a trade already in it. The
        // block ends before the ledger is reopened, which releases this handle.
        ASSERT_EQ(sqlite3_exec(database->handle(), "ALTER TABLE trades DROP COLUMN counterProduct",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ledger_ = Ledger::open(dir_, clock_);
    ASSERT_TRUE(ledger_);
    // An empty counter product marks a one-sided trade, so the old row still explains the holding
    // of 500.
    EXPECT_EQ(ledger_->trades("u1").at(0).counterProduct, "");
    EXPECT_EQ(ledger_->holdingFen("u1", "demand"), 500);
    EXPECT_TRUE(ledger_->invariantViolations().empty());
}

// Two operations on two threads, the first ending while the second waits for the database:
// the first is not kept, and so not answered, until the second ends; then both are kept, or
// only the first when the second is undone. Another connection to the file sees what is kept.
TEST_F(LedgerTest, OperationsEndingTogetherAreKeptTogetherAndEachIsUndoneAlone) {
    // The first thread polls waiting() on this handle to see the second one queue for the ledger,
    // so it must be the same database the ledger works on.
    auto database = Database::open(platform::FileUtil::join(dir_, "qv-server.sqlite"));
    ASSERT_TRUE(database);
    sqlite3* reader = nullptr;
    // A plain read-only connection of its own sees only what has been committed, unlike the
    // ledger, which also sees its open work.
    ASSERT_EQ(sqlite3_open_v2(platform::FileUtil::join(dir_, "qv-server.sqlite").c_str(), &reader,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    auto keptTrades = [&](const std::string& userId) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(reader, "SELECT COUNT(*) FROM trades WHERE userId = ?", -1, &select,
                           nullptr);
        sqlite3_bind_text(select, 1, userId.c_str(), -1, SQLITE_TRANSIENT);
        // A failed query gives -1, so it can't pass for "nothing kept yet".
        const int count = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int(select, 0) : -1;
        sqlite3_finalize(select);
        return count;
    };
    struct Case {
        const char* userId;
        bool secondCommits;
        int kept;
        std::int64_t holdingFen;
    };
    // Each case has its own user, so its counts start at zero. With both kept, 1000 - 400 = 600 in
    // two trades; with the second undone, the first buy's 1000 in one trade.
    for (const Case& c : {Case{"u1", true, 2, 600}, Case{"u2", false, 1, 1000}}) {
        SCOPED_TRACE(c.userId);
        // posted lets the second operation start, answered shows that the first one's commit call
        // has returned, and committed holds its result.
        std::atomic<bool> posted{false}, answered{false}, committed{false};
        std::thread first([&] {
            auto tx = ledger_->transaction();
            auto buy = trade("buy", 1000);
            buy.userId = c.userId;
            EXPECT_EQ(ledger_->post(buy), Ledger::PostResult::Posted);
            posted = true;
            // A guard only: the second operation is on its way.
            const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // The first operation stays open until the second is queued behind it. Ending earlier,
            // it would have nobody to share a commit with and the case would test nothing.
            while (database->waiting() == 0 && std::chrono::steady_clock::now() < guard)
                std::this_thread::yield();
            // Gives up the connection to the waiting operation but returns only once the shared
            // commit is done, so answered stays false until then.
            committed = tx.commitWithOthers();
            answered = true;
        });
        while (!posted) std::this_thread::yield();
        {
            auto tx = ledger_->transaction();  // waits for the first to leave the connection
            EXPECT_FALSE(answered) << "answered before it was kept";
            // The buy is visible through the ledger's connection but not yet to the reader, which
            // shows that it is still uncommitted.
            EXPECT_EQ(keptTrades(c.userId), 0);
            EXPECT_EQ(ledger_->holdingFen(c.userId, "demand"), 1000) << "sees the one before";
            auto withdraw = trade("withdraw", -400);
            withdraw.userId = c.userId;
            EXPECT_EQ(ledger_->post(withdraw), Ledger::PostResult::Posted);
            // Otherwise tx leaves its scope without a commit: the withdrawal is undone, while the
            // buy before it must still be kept.
            if (c.secondCommits) {
                EXPECT_TRUE(tx.commitWithOthers());
            }
        }
        // The first thread uses this iteration's locals by reference, and its result is final only
        // after the join.
        first.join();
        EXPECT_TRUE(committed);
        EXPECT_EQ(keptTrades(c.userId), c.kept);
        EXPECT_EQ(ledger_->holdingFen(c.userId, "demand"), c.holdingFen);
    }
    EXPECT_TRUE(ledger_->invariantViolations().empty());
    sqlite3_close(reader);
}

}  // namespace
