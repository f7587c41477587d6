// What qv-server does by itself as its clock passes days: the earnings of every product and
// the standing orders users set up (salary transfers, rent deductions, dream turn-ins,
// booked repayments), each run once on its day, catching up over days the clock jumped,
// failing for lack of funds, and leaving the ledger's rules whole.

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include "server/Earnings.h"
#include "server/Ledger.h"
#include "server/Scheduler.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/CreditCardRepayRoutes.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/RouteSupport.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// kNow is 2026-01-01 08:00 in China; day n is 2026-01-(1 + n) at 09:00.
std::int64_t dayLater(int days) { return kNow + days * kDayMs + 60 * 60 * 1000; }

struct ScheduledCase;

class SchedulerTest : public ServerTest {
  protected:
    void arrange(const ScheduledCase& c, const std::string& userId = {},
                 const char* phone = kPhone);
    void expectRanOnItsDay(const ScheduledCase& c);
    void post(const char* kind, const std::string& product, std::int64_t delta,
              nlohmann::json extra = nlohmann::json::object(), std::int64_t atMs = kNow,
              const std::string& userId = {}) {
        core_->clock().setFixedMs(atMs);
        TradeRecord trade;
        trade.userId = userId.empty() ? user_.userId : userId;
        trade.kind = kind;
        trade.product = product;
        trade.amountFen = delta < 0 ? -delta : delta;
        trade.holdingDeltaFen = delta;
        trade.extra = std::move(extra);
        ASSERT_EQ(core_->ledger().post(trade), Ledger::PostResult::Posted);
    }
    // The clock moves to the day and what fell due runs.
    void at(int days) {
        core_->clock().setFixedMs(dayLater(days));
        core_->runDue();
    }
    std::int64_t earnedOn(int days) {
        const std::string date = chinaDate(kNow + days * kDayMs);
        return core_->ledger().incomeFen(user_.userId, date, date);
    }
    std::int64_t totalHoldings() {
        std::int64_t sum = 0;
        for (const auto& [product, fen] : core_->ledger().holdings(user_.userId)) sum += fen;
        return sum;
    }
    std::vector<TradeRecord> tradesOf(const char* kind) {
        return core_->ledger().trades(user_.userId, {kind});
    }
    void seed(const nlohmann::json& members, const std::string& userId = {}) {
        std::string error;
        ASSERT_TRUE(core_->seedAccount(userId.empty() ? user_.userId : userId, members, &error))
            << error;
    }
    void giveCard(const char* balance, const char* phone = kPhone) {
        std::string why;
        ASSERT_TRUE(putBankCard(core_->store(), core_->ledger(), phone,
                                {{"bankName", "招商银行"}, {"balance", balance}}, &why))
            << why;
    }
    void setCardBalance(const char* balance) {
        auto card = core_->ledger().cards(user_.userId).front();
        card.extra["balance"] = balance;
        ASSERT_TRUE(core_->ledger().setCardExtra(card.id, card.extra));
    }
    // The server started again on the same state folder, its clock where it was.
    void restart(bool adminHttp = false) {
        const std::int64_t now = core_->clock().nowMs();
        core_.reset();
        core_ =
            std::make_unique<ServerCore>(ServerOptions{.stateDir = dir_, .adminHttp = adminHttp});
        core_->clock().setFixedMs(now);
        std::string error;
        ASSERT_TRUE(core_->start(&error)) << error;
    }
    nlohmann::json getNow(const std::string& path, const nlohmann::json& params) {
        const std::int64_t now = core_->clock().nowMs();
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params, now)));
    }
    // An older-protocol call of the signed-in user, signed at the clock's now.
    nlohmann::json oldCallNow(const std::string& path, const platform::QueryItems& fields) {
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(core_->clock().nowMs())}};
        form.insert(form.end(), fields.begin(), fields.end());
        return envelopeOf(send(oldRequest(path, form)));
    }
    std::string passwordProven(std::int64_t checkType) {
        const std::string token = "PT" + std::to_string(++tokens_);
        core_->store().updateUserState(user_.userId,
                                       {{"payToken", token},
                                        {"payTokenCheckType", checkType},
                                        {"payTokenIssuedMs", core_->clock().nowMs()}});
        return token;
    }
    int tokens_ = 0;
};

// ---- Earnings

struct EarningCase {
    const char* name;
    const char* kind;
    const char* product;
    std::int64_t fen;  // moved in at kNow (2026-01-01)
    nlohmann::json extra;
    int daysLater;              // the clock then stands on this day
    std::int64_t totalFen;      // every day's earnings so far
    std::int64_t yesterdayFen;  // the day before's
};

TEST_F(SchedulerTest, EachProductEarnsFromTheDayAfterTheMoneyCameAtItsRate) {
    const EarningCase cases[] = {
        // Bought 01-01: "开始计算收益 01-02", nothing for 01-01.
        {"current, next day", "buy", "demand", 750000, {}, 1, 0, 0},
        {"current, first day earned", "buy", "demand", 750000, {}, 2, 87, 87},
        // 15 days on 7,500.00 at 4.235 %: 01-02 .. 01-15, each day on the day before's sum.
        {"current, 15 days", "buy", "demand", 750000, {}, 15, 1218, 87},
        {"seven-days at 4.235 %", "sevenDaysJoin", "sevenDays", 2000000, {}, 6, 1160, 232},
        // A salary transfer lands on the balance and earns as the balance does.
        {"salary transfer on the balance", "salaryPlanIn", "demand", 300000, {}, 11, 340, 34},
        // 10,000.00 at 4.20 % + 1.5 % from its start date up to its end date, no compounding:
        // two days' shares of 312 (the term's, rounded once), paid out on the end date.
        {"add-rate between its dates",
         "addRate",
         "addRate",
         1000000,
         {{"startDate", "2026-01-02"}, {"endDate", "2026-01-04"}, {"rate", "1.5"}},
         3,
         312,
         156},
        {"dream plans carry no rate", "dreamSaveIn", "dreamPlan:dp1", 500000, {}, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        post(c.kind, c.product, c.fen, c.extra);
        at(c.daysLater);
        EXPECT_EQ(core_->ledger().totalIncomeFen(user_.userId), c.totalFen);
        EXPECT_EQ(earnedOn(c.daysLater - 1), c.yesterdayFen);
        // The earnings are money the user holds, and the home page counts them so.
        EXPECT_EQ(totalHoldings(), c.fen + c.totalFen);
        const auto home = oldCallNow("v3/home/info", {})["data"]["earningsInfo"];
        EXPECT_EQ(home["totalAssets"], fenText(c.fen + c.totalFen));
        EXPECT_EQ(home["yesterdayEarnings"], fenText(c.yesterdayFen));
        EXPECT_EQ(static_cast<std::int64_t>(tradesOf(Ledger::kEarningsKind).size()),
                  c.totalFen == 0 ? 0 : (c.kind == std::string("addRate") ? 2 : c.daysLater - 1));
    }
}

TEST_F(SchedulerTest, MoneyThatLeavesOnADayEarnsNothingForIt) {
    post("buy", "demand", 750000);
    post("withdraw", "demand", -250000, {}, kNow + 2 * kDayMs + 2 * 60 * 60 * 1000);
    at(4);
    // 01-02 on 7,500.00 (0.87); 01-03 on 5,000.87 (0.58); 01-04 on 5,001.45 (0.58).
    EXPECT_EQ(earnedOn(1), 87);
    EXPECT_EQ(earnedOn(2), 58);
    EXPECT_EQ(earnedOn(3), 58);
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "demand"), 750000 - 250000 + 203);
}

// Money the balance paid into a plan earns in the plan only: the balance earns on what it
// kept, so the day's earnings are those of the money the user holds, once.
TEST_F(SchedulerTest, MoneyMovedFromTheBalanceIntoAPlanEarnsOnce) {
    struct Case {
        const char* name;
        const char* kind;
        const char* product;
        nlohmann::json extra;
        std::int64_t demandFen;  // the balance's earnings of 01-02
        std::int64_t planFen;    // the plan's
    };
    const Case cases[] = {
        // 5,000.00 kept and 2,500.00 moved, both at 4.235 %.
        {"seven-days join from the balance", "sevenDaysJoin", "sevenDays", {}, 58, 29},
        // 2,500.00 at 4.20 % + 1.5 %.
        {"add-rate from the balance",
         "addRate",
         "addRate",
         {{"startDate", "2026-01-02"}, {"endDate", "2026-01-04"}, {"rate", "1.5"}},
         58,
         39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        post("buy", "demand", 750000);
        TradeRecord move;
        move.userId = user_.userId;
        move.kind = c.kind;
        move.product = c.product;
        move.counterProduct = "demand";
        move.amountFen = 250000;
        move.holdingDeltaFen = 250000;
        move.extra = c.extra;
        ASSERT_EQ(core_->ledger().post(move), Ledger::PostResult::Posted);
        at(2);
        std::int64_t demand = 0, plan = 0;
        for (const auto& income : core_->ledger().incomes(user_.userId)) {
            if (income.date != "2026-01-02") continue;
            (income.product == "demand" ? demand : plan) += income.amountFen;
        }
        EXPECT_EQ(demand, c.demandFen);
        EXPECT_EQ(plan, c.planFen);
        EXPECT_EQ(earnedOn(1), c.demandFen + c.planFen);
    }
}

TEST_F(SchedulerTest, AJumpCatchesUpEveryDayOnceAndNeverTwice) {
    post("buy", "demand", 750000);
    at(15);
    const auto entries = tradesOf(Ledger::kEarningsKind);
    ASSERT_EQ(entries.size(), 14u);
    // Each day's entry is dated that day, not the day of the catch-up.
    EXPECT_EQ(chinaDate(entries.back().createdMs), "2026-01-02");
    EXPECT_EQ(chinaDate(entries.front().createdMs), "2026-01-15");
    core_->runDue();
    at(15);
    restart();
    core_->runDue();
    EXPECT_EQ(tradesOf(Ledger::kEarningsKind).size(), 14u);
    EXPECT_EQ(core_->ledger().totalIncomeFen(user_.userId), 1218);
    // A clock set back runs nothing again.
    at(3);
    at(15);
    EXPECT_EQ(tradesOf(Ledger::kEarningsKind).size(), 14u);
}

TEST_F(SchedulerTest, TheHomePageShowsEarningsThatAccruedWithoutItBeingOpened) {
    post("buy", "demand", 750000);
    const auto other = core_->createUserWithSession("13800005678");
    ASSERT_TRUE(other);
    post("buy", "demand", 750000, nlohmann::json::object(), kNow, other->userId);
    core_->clock().setFixedMs(dayLater(15));
    // No catch-up was asked for: the request itself runs the days first.
    auto reply = envelopeOf(send(
        newRequest(HttpMethod::Get, "v1/account/incomes", {{"startIndex", "0"}}, dayLater(15))));
    EXPECT_EQ(reply["data"]["earningInfo"]["totalEarnings"], "12.18");
    EXPECT_EQ(reply["data"]["listData"].size(), 14u);
    // Everyone else's days run on the server's own thread meanwhile.
    EXPECT_TRUE(pumpUntil([&] { return core_->ledger().totalIncomeFen(other->userId) == 1218; }));
}

// The day's run commits user by user: while it is at one user, what it did for those before
// is stored already (another connection to the file reads it), so a request waits at most
// for one user's part, never for the whole run.
TEST_F(SchedulerTest, TheDaysRunCommitsUserByUser) {
    post("buy", "demand", 750000);
    core_->clock().setFixedMs(kNow + 1000);  // the run goes by the users' order of joining
    const auto later = core_->createUserWithSession("13800005678");
    ASSERT_TRUE(later);
    std::atomic<bool> reached{false};
    std::promise<void> release;
    auto released = release.get_future().share();
    core_->router().addDueRunner("heldAtTheLaterUser", [&, released](RequestContext& ctx) {
        if (*ctx.userId != later->userId) return;
        reached = true;
        released.wait_for(std::chrono::seconds(60));  // a guard: the test releases it
    });
    std::thread run([&] { at(2); });
    EXPECT_TRUE(pumpUntil([&] { return reached.load(); }));
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir_ + "/qv-server.sqlite").c_str(), &reader, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT fen FROM incomes WHERE userId = ?", -1, &select,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(select, 1, user_.userId.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(select), SQLITE_ROW) << "the first user's day is not stored yet";
    sqlite3_finalize(select);
    sqlite3_close(reader);
    release.set_value();
    run.join();
    EXPECT_EQ(earnedOn(1), 87);
}

// A request sent while the run is at one user is answered before the run goes on past the
// next: the run holds at the later user until the reply is in, which it never would be if the
// run kept requests waiting for its length. The request's first use of the database is a
// plain read (its session), not a transaction.
TEST_F(SchedulerTest, ARequestSentDuringTheDaysRunIsAnsweredBeforeTheRunGoesOn) {
    post("buy", "demand", 750000);
    core_->clock().setFixedMs(kNow + 1000);
    const auto later = core_->createUserWithSession("13800005678");
    ASSERT_TRUE(later);
    std::atomic<bool> atFirst{false};
    std::promise<void> answered;
    auto answeredFuture = answered.get_future().share();
    Database& database = core_->store().database();
    bool answeredFirst = false;
    core_->router().addDueRunner("requestMeanwhile", [&](RequestContext& ctx) {
        // Guards only: the test releases each wait.
        if (*ctx.userId == user_.userId) {
            atFirst = true;
            // Until the request waits for the database this part holds.
            const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (database.waiting() == 0 && std::chrono::steady_clock::now() < guard)
                std::this_thread::yield();
            return;
        }
        answeredFirst =
            answeredFuture.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    });
    core_->clock().setFixedMs(dayLater(2));
    std::thread run([&] { core_->runDue(); });
    ASSERT_TRUE(pumpUntil([&] { return atFirst.load(); }));
    HttpRequest request =
        newRequest(HttpMethod::Get, "v1/account/incomes", {{"startIndex", "0"}}, dayLater(2));
    std::optional<HttpResponse> response;
    client_.send(std::move(request), [&](HttpResponse r) { response = std::move(r); });
    EXPECT_TRUE(pumpUntil([&] { return response.has_value(); }));
    answered.set_value();
    run.join();
    EXPECT_TRUE(answeredFirst) << "the request waited for the whole run";
    ASSERT_TRUE(response);
    EXPECT_EQ(envelopeOf(*response)["data"]["earningInfo"]["totalEarnings"], "0.87");
}

TEST_F(SchedulerTest, TheAdminClockRunsWhatItsMovePassedOver) {
    post("buy", "demand", 750000);
    restart(true);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = core_->origin() + "/_admin/clock";
    request.body = bytesOf(nlohmann::json{{"advanceMs", 15 * kDayMs}}.dump());
    auto response = send(std::move(request));
    ASSERT_EQ(response.statusCode, 200);
    EXPECT_EQ(platform::Json::parse(response.bodyText()).value()["nowMs"], kNow + 15 * kDayMs);
    EXPECT_EQ(core_->ledger().totalIncomeFen(user_.userId), 1218);
}

// ---- Standing orders

struct ScheduledCase {
    const char* name;
    nlohmann::json seed;
    const char* cardBalance;  // nullptr: no card
    std::int64_t demandFen;   // the balance at kNow
    int dueDay;               // days after kNow
    const char* kind;
    std::int64_t amountFen;
    std::size_t entries;  // ledger entries of one successful run
};

const nlohmann::json kDreamSeed = {
    {"dreamPlans",
     {{{"id", "dp1"},
       {"title", "旅行"},
       {"goal", "10000.00"},
       {"createDate", "2026-01-01"},
       {"goalDate", "2026-12-31"}}}},
    // 10,000.00 over the twelve 15ths left: 834.00 a month.
    {"dreamTurnIn", {{"dp1", {{"periodsType", 2}, {"date", 15}, {"payType", 1}}}}}};

const nlohmann::json kRepaySeed = {{"creditCardRepay",
                                    {{"cards",
                                      {{{"creditCardId", "cc1"},
                                        {"bill", {{"billType", 3}, {"leaveAssets", "800.00"}}},
                                        {"reservation",
                                         {{"reserveStatus", 1},
                                          {"date", "01-20"},
                                          {"bookedDate", "2026-01-01"},
                                          {"amount", "500.00"}}}}}}}}};

const ScheduledCase kScheduled[] = {
    {"salary on the 10th",
     {{"salaryPlan", {{"amount", "1000.00"}, {"day", 10}}}},
     "5000.00",
     0,
     9,
     "salaryPlanIn",
     100000,
     1},
    {"rent on the 5th",
     {{"rentPlans", {{{"id", "rp1"}, {"amount", "3000.00"}, {"rentCycleType", 1}, {"date", "5"}}}}},
     nullptr,
     500000,
     4,
     "rentPlanPay",
     300000,
     1},
    {"mortgage on the 5th",
     {{"rentPlans", {{{"id", "rp1"}, {"planType", 2}, {"amount", "3000.00"}, {"date", "5"}}}}},
     nullptr,
     500000,
     4,
     "rentPlanPay",
     300000,
     1},
    // One entry from the balance into the plan: one action, one record.
    {"dream turn-in on the 15th", kDreamSeed, nullptr, 100000, 14, "dreamTurnIn", 83400, 1},
    {"booked repayment on 01-20", kRepaySeed, nullptr, 60000, 19, kCreditCardRepayTradeKind, 50000,
     1},
};

// The order's card, balance and plan, for the signed-in user or another.
void SchedulerTest::arrange(const ScheduledCase& c, const std::string& userId, const char* phone) {
    if (c.cardBalance) giveCard(c.cardBalance, phone);
    if (c.demandFen > 0) post("buy", "demand", c.demandFen, {}, kNow, userId);
    seed(c.seed, userId);
}

// The order ran in full once, dated when it fell due: 00:00 of its day.
void SchedulerTest::expectRanOnItsDay(const ScheduledCase& c) {
    const auto runs = tradesOf(c.kind);
    ASSERT_EQ(runs.size(), c.entries);
    for (const auto& run : runs) {
        EXPECT_EQ(run.status, TradeStatus::Succeeded);
        EXPECT_EQ(run.amountFen, c.amountFen);
        EXPECT_EQ(run.createdMs, Scheduler::dayStartMs(Scheduler::dayOf(dayLater(c.dueDay))));
    }
}

TEST_F(SchedulerTest, EachStandingOrderRunsOnceOnItsDayAndNotBefore) {
    for (const auto& c : kScheduled) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        arrange(c);
        at(c.dueDay - 1);
        EXPECT_TRUE(tradesOf(c.kind).empty());
        at(c.dueDay);
        expectRanOnItsDay(c);
        core_->runDue();
        restart();
        at(c.dueDay + 1);
        EXPECT_EQ(tradesOf(c.kind).size(), c.entries);
    }
}

TEST_F(SchedulerTest, AStandingOrderShortOfFundsFailsAndMovesNothing) {
    for (const auto& c : kScheduled) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The card or the balance (with what it earns meanwhile) holds less than the amount.
        if (c.cardBalance) giveCard("999.99");
        if (c.demandFen > 0) post("buy", "demand", c.amountFen - 10000);
        seed(c.seed);
        at(c.dueDay - 1);
        const auto before = core_->ledger().holdings(user_.userId);
        at(c.dueDay);
        auto runs = tradesOf(c.kind);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs.front().status, TradeStatus::Failed);
        // Only the day's earnings moved.
        std::int64_t moved = 0;
        for (const auto& [product, fen] : core_->ledger().holdings(user_.userId)) moved += fen;
        for (const auto& [product, fen] : before) moved -= fen;
        EXPECT_EQ(moved, earnedOn(c.dueDay - 1));
    }
}

// A run that throws (a disk fault, say) is undone whole, and the order stays due: the next
// pass runs it, dated its own day, once. Another user's same order and the day's earnings
// go on meanwhile.
TEST_F(SchedulerTest, AStandingOrderWhoseRunThrowsRunsOnTheNextPass) {
    constexpr const char kOtherPhone[] = "13800005678";
    for (const auto& c : kScheduled) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const auto other = core_->createUserWithSession(kOtherPhone);
        ASSERT_TRUE(other);
        arrange(c);
        arrange(c, other->userId, kOtherPhone);
        at(c.dueDay - 1);
        bool thrown = false;
        core_->ledger().setAfterPostHook([&](const TradeRecord& trade) {
            if (thrown || trade.userId != user_.userId || trade.kind != c.kind) return;
            thrown = true;
            throw std::runtime_error("the disk failed");
        });
        at(c.dueDay);
        EXPECT_TRUE(thrown);
        EXPECT_TRUE(tradesOf(c.kind).empty());
        EXPECT_EQ(core_->ledger().trades(other->userId, {c.kind}).size(), c.entries);
        if (c.demandFen > 0) {
            EXPECT_GT(earnedOn(c.dueDay - 1), 0);
        }

        at(c.dueDay + 1);
        core_->ledger().setAfterPostHook(nullptr);
        expectRanOnItsDay(c);
        restart();
        at(c.dueDay + 2);
        EXPECT_EQ(tradesOf(c.kind).size(), c.entries);
    }
}

// An order the ledger refuses (a stored amount it cannot take) moves nothing and stays due;
// once the ledger takes it, the next pass runs it for its day.
TEST_F(SchedulerTest, AStandingOrderTheLedgerRefusesStaysDueUntilItRuns) {
    struct Case {
        const ScheduledCase& order;
        std::function<void(nlohmann::json& state, std::int64_t fen)> setAmount;
    };
    const Case cases[] = {
        {kScheduled[0],
         [](nlohmann::json& state, std::int64_t fen) { state["salaryPlan"]["amountFen"] = fen; }},
        {kScheduled[1], [](nlohmann::json& state,
                           std::int64_t fen) { state["rentPlanTable"][0]["amountFen"] = fen; }},
    };
    for (const Case& row : cases) {
        const ScheduledCase& c = row.order;
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        arrange(c);
        const auto amountBecomes = [&](std::int64_t fen) {
            auto state = core_->store().userById(user_.userId)->state;
            row.setAmount(state, fen);
            ASSERT_TRUE(core_->store().updateUserState(user_.userId, state));
        };
        amountBecomes(-100);
        at(c.dueDay);
        EXPECT_TRUE(tradesOf(c.kind).empty());
        amountBecomes(c.amountFen);
        at(c.dueDay + 1);
        expectRanOnItsDay(c);
        at(c.dueDay + 2);
        EXPECT_EQ(tradesOf(c.kind).size(), 1u);
    }
}

TEST_F(SchedulerTest, AFailedSalaryMonthShowsOnTheCalendarAndAMakeUpSettlesIt) {
    giveCard("1500.00");
    seed({{"salaryPlan", {{"amount", "1000.00"}, {"day", 10}}}});
    at(9);   // 01-10: turned in, the card keeps 500.00
    at(40);  // 02-10: the card is short
    auto detail = getNow("v1/plan/salaryPlan/detail", nlohmann::json::object());
    EXPECT_EQ(detail["data"]["hasFailedMonth"], 1);
    EXPECT_EQ(detail["data"]["turnInTotalMoney"], "1000.00");
    auto months = detail["data"]["calenderDataList"][0]["monthDataList"];
    EXPECT_EQ(months[0]["statusDescription"], "已转入");
    EXPECT_EQ(months[1]["statusDescription"], "转入失败");
    EXPECT_EQ(months[1]["turnInDescription"], "银行卡余额不足，转入失败");
    EXPECT_EQ(months[2]["statusDescription"], "待转入");

    // A make-up while the card is still short is refused and moves nothing.
    auto refused = envelopeOf(send(newRequest(
        HttpMethod::Post, "v1/plan/salaryPlan/supplement",
        {{"turnInId", "ti2026-2"}, {"payToken", passwordProven(17)}}, core_->clock().nowMs())));
    EXPECT_NE(refused["control"].value("error", 0L), 0L);
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "demand") -
                  core_->ledger().totalIncomeFen(user_.userId),
              100000);

    setCardBalance("2000.00");
    auto madeUp = envelopeOf(send(newRequest(
        HttpMethod::Post, "v1/plan/salaryPlan/supplement",
        {{"turnInId", "ti2026-2"}, {"payToken", passwordProven(17)}}, core_->clock().nowMs())));
    EXPECT_EQ(madeUp["control"].value("error", 1L), 0L);
    detail = getNow("v1/plan/salaryPlan/detail", nlohmann::json::object());
    months = detail["data"]["calenderDataList"][0]["monthDataList"];
    EXPECT_EQ(months[1]["statusDescription"], "补转成功");
    EXPECT_EQ(detail["data"]["hasFailedMonth"], 0);
    EXPECT_EQ(core_->ledger().cards(user_.userId).front().extra["balance"], "1000.00");
    // The month stays settled: the next days run nothing for it again.
    at(41);
    EXPECT_EQ(tradesOf("salaryPlanSupplement").size(), 1u);
    EXPECT_EQ(tradesOf("salaryPlanIn").size(), 2u);
}

TEST_F(SchedulerTest, RentRecordsAndDetailShowEachPeriodPaidOrFailed) {
    post("buy", "demand", 500000);
    seed({{"rentPlans",
           {{{"id", "rp1"}, {"amount", "3000.00"}, {"rentCycleType", 1}, {"date", "5"}}}}});
    at(35);  // past 01-05 (paid) and 02-05 (about 2,000 left: failed)
    auto records =
        oldCallNow("plan/loadRentOrMortgagePaymentRecordList", {{"dataType", "0"},
                                                                {"rentOrMortgagePlanId", "rp1"},
                                                                {"startIndex", "-1"},
                                                                {"count", "20"}});
    const auto& list = records["data"]["paymentRecordList"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["recordDescription"], "扣款失败");
    EXPECT_EQ(list[0]["recordTime"], "2026-02-05 00:00");
    EXPECT_EQ(list[1]["recordDescription"], "扣款成功");
    auto detail = getNow("v1/plan/rentOrMortgagePlan/detail", {{"rentOrMortgagePlanId", "rp1"}});
    EXPECT_EQ(detail["data"]["successTurnOutTimes"], "1期");
    EXPECT_EQ(detail["data"]["accumulateTurnOutAmount"], "3,000.00元");
    // The balance cannot pay the next period: the page offers to buy.
    EXPECT_EQ(detail["data"]["showBuy"], 1);
    EXPECT_EQ(detail["data"]["restrictionPurchaseInfo"],
              "2026-02-05扣款3,000.00元失败：活期余额不足，未扣款。请买入活期宝补足余额，"
              "次日将自动补扣");
}

TEST_F(SchedulerTest, ADreamTurnInKeepsItsAmountAndShowsItsRuns) {
    post("buy", "demand", 100000);
    seed(kDreamSeed);
    at(14);  // 01-15: 834.00 from the balance
    at(45);  // 02-15: about 166 left in the balance: failed
    auto manage = getNow("v1/dreamPlan/autoTurnIn/manage", {{"dreamPlanId", "dp1"}});
    const auto& records = manage["data"]["recordInfo"];
    EXPECT_EQ(records["periods"], "2期");
    EXPECT_EQ(records["successTimes"], "成功1次");
    EXPECT_EQ(records["totalAmount"], "834.00元");
    EXPECT_EQ(records["recordList"][0]["date"], "2026-02-15");
    EXPECT_EQ(records["recordList"][1]["amount"], "834.00元");
    // The amount confirmed, 834.00, whatever the failed month left to do.
    EXPECT_NE(manage["data"]["nextTurnInInfo"]["description"].get<std::string>().find("834.00"),
              std::string::npos);
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, DreamPlanStore::productOf("dp1")), 83400);
}

TEST_F(SchedulerTest, ABookedRepaymentPaysTheBillAndEndsTheBooking) {
    post("buy", "demand", 60000);
    seed(kRepaySeed);
    at(19);
    auto info = getNow("v2/creditCard/repay/info", {{"creditCardId", "cc1"}});
    EXPECT_EQ(info["data"]["reserveRepayData"]["reserveStatus"], 2);
    EXPECT_EQ(info["data"]["billInfo"]["leaveAssets"], 300.0);
    const auto runs = tradesOf(kCreditCardRepayTradeKind);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().extra["creditCardId"], "cc1");
}

// A booking the ledger refuses fails on its own, moving nothing: the day's other bookings
// still repay, and the refused one's page no longer shows it booked.
TEST_F(SchedulerTest, ABookingTheLedgerRefusesFailsAloneAndTheOthersRepay) {
    post("buy", "demand", 60000);
    auto seeded = kRepaySeed;
    auto& cards = seeded["creditCardRepay"]["cards"];
    auto refused = cards[0];
    refused["creditCardId"] = "cc0";
    refused["reservation"]["amount"] = -3;  // a stored amount no entry can take
    cards.insert(cards.begin(), refused);
    seed(seeded);
    at(19);
    for (const char* card : {"cc0", "cc1"}) {
        SCOPED_TRACE(card);
        auto info = getNow("v2/creditCard/repay/info", {{"creditCardId", card}});
        EXPECT_EQ(info["data"]["reserveRepayData"]["reserveStatus"], 2);
    }
    auto info = getNow("v2/creditCard/repay/info", {{"creditCardId", "cc1"}});
    EXPECT_EQ(info["data"]["billInfo"]["leaveAssets"], 300.0);
    std::map<std::string, TradeRecord> runs;
    for (auto& run : tradesOf(kCreditCardRepayTradeKind))
        runs[run.extra.value("creditCardId", "")] = run;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs["cc1"].status, TradeStatus::Succeeded);
    EXPECT_EQ(runs["cc0"].status, TradeStatus::Failed);
    EXPECT_EQ(runs["cc0"].extra.value("reason", ""), "预约还款失败");
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "demand") -
                  core_->ledger().totalIncomeFen(user_.userId),
              10000);
}

}  // namespace
