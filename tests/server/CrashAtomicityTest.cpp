// A process killed between the writes of a money move leaves the move absent or whole: a
// child process runs the move (a request's handler, or the server's own run of the day)
// and dies (_exit: no unwinding, no rollback) right after its first row written, then after
// its second, and so on; after each death the state folder opened again holds every table
// exactly as before and the ledger's rules hold. The run that outlives every kill point is
// whole: the move is there once, the rules hold, and a restart finds nothing left to do.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "platform/foundation/FileUtil.h"
#include "server/Database.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerClock.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/SevenDaysRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Exit statuses of the child process. They differ from 0 (the move was made) and 1 (the child's
// server did not start), so the parent can tell a planned death from a refusal or a broken set-up.
constexpr int kDiedMidway = 42;
constexpr int kMoveRefused = 43;
constexpr std::int64_t kCrashDayMs = 24 * 3600 * 1000LL;
constexpr char kCrashPhone[] = "13900002222";
constexpr char kCrashPassword[] = "135790";
constexpr char kCrashHolderName[] = "张三";
constexpr char kCrashHolderId[] = "11010119900307777X";
constexpr char kCrashNewCard[] = "6222020200112233445";
// Another number than kCrashPhone: codes are looked up by phone, so a card step must read the code
// sent here and a payment step the one sent to the user's own phone.
constexpr char kCrashBankPhone[] = "13900007777";

// Every row of every table, as stored.
using StoredTables = std::map<std::string, std::vector<std::string>>;

// Dumps the database through a connection of its own, so what it sees is what was committed to the
// file. It opens for writing because SQLite may first have to roll back or recover what a killed
// process left behind. Without the create flag a missing file is a test failure, not an empty
// database that would compare equal to another empty one.
StoredTables storedTables(const std::string& file) {
    StoredTables tables;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails, and it has to be closed all
        // the same.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return tables;
    }
    // The names are collected first and their statement finalized, so no query on the schema is
    // open while the tables are read.
    std::vector<std::string> names;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                       &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const auto& name : names) {
        // Taking the reference creates the entry, so a table without rows is still in the result
        // and a table that appears or vanishes counts as a difference.
        auto& rows = tables[name];
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + name + "\"").c_str(), -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(select); ++c) {
                // SQLite answers a null pointer for NULL and for a zero-length blob, and a
                // std::string must not be built from one, hence the empty string in its place
                // below.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, c));
                row += std::to_string(sqlite3_column_type(select, c)) + ":" +
                       std::string(bytes ? bytes : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(select, c))) +
                       "|";
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(select);
        // The SELECT has no ORDER BY, so its row order is not promised. Sorting makes two dumps
        // equal whenever they hold the same rows, duplicates included.
        std::sort(rows.begin(), rows.end());
    }
    sqlite3_close(db);
    return tables;
}

// Declared ahead because a move's preparation takes the fixture by reference, while the fixture's
// own methods take a move.
class CrashAtomicityTest;

// The request a move sends; empty path: the move is the server's own run of the next day.
struct CrashCall {
    std::string path;
    nlohmann::json params = nlohmann::json::object();
};

// One row of the table of moves: the state to build, the request or scheduled run to kill, and
// what the finished move must have recorded. The field order matters, since most rows of the table
// are filled by position.
struct CrashMove {
    const char* name;
    // Null, the default, seeds nothing; setUpUser tests for it before it calls seedAccount.
    nlohmann::json seed{};  // account members seeded before
    // The steps before the move (pay tokens, codes, orders, a plan to change), each
    // committed; answers the move's request.
    std::function<CrashCall(CrashAtomicityTest&)> prepare;
    // The trade the whole move records; nullptr: the move changes plans only.
    const char* kind = nullptr;
    // A scheduled run: the server's clock passes the start of day kNow + dueDay; the
    // preparation runs at kNow and the days before the due one are run beforehand.
    int dueDay = 0;
    // Both flags are on unless a row says otherwise. Binding a first card needs neither card nor
    // money, and a replacement without the face check needs an empty balance.
    bool boundCard = true;   // the user's card bound before
    bool holdsMoney = true;  // 100,000.00 on the balance before
};

// The clock stands at 08:00 China time: the day's seven-days sale is open from then.
void openSevenDaysSale(ServerCore& core) { sevenDaysSaleBook(core.router())->setOpenHour(8); }

// Takes one move through its life: setUpUser builds the account in a fresh folder and closes the
// server, runInChild makes the move in a process that dies on demand, and checkMove compares the
// stored tables around each death. The public helpers serve the preparations in the move table,
// which are not members. They work on core_, so they may be called only while setUpUser holds it
// open.
class CrashAtomicityTest : public ::testing::Test {
  public:
    // The move's own user, signed in.
    Reply call(const std::string& path, const nlohmann::json& params,
               std::optional<Protocol> as = std::nullopt) {
        return runOn(*core_, path, params, nowMs_, as);
    }
    // A preparation step that has to succeed. An error is recorded without stopping the
    // preparation; checkMove and the throw test then see the raised failure count and give the
    // move up.
    Reply ok(const std::string& path, const nlohmann::json& params = nlohmann::json::object()) {
        Reply reply = call(path, params);
        EXPECT_EQ(reply.error, 0) << path << ": " << reply.message;
        return reply;
    }
    // A payment confirmed by the password for a check type: its token is "PT".
    void payToken(std::int64_t checkType) {
        // The token is written straight into the user's state, with no password step. Its issue
        // time is nowMs_, the same time the tested request later carries unless the move is a
        // scheduled run, so the token has no age when it is used.
        ASSERT_TRUE(core_->store().updateUserState(
            user_.userId,
            {{"payToken", "PT"}, {"payTokenCheckType", checkType}, {"payTokenIssuedMs", nowMs_}}));
    }
    void state(const nlohmann::json& members) {
        ASSERT_TRUE(core_->store().updateUserState(user_.userId, members));
    }
    std::string lastCode(const std::string& phone) {
        // Empty when no code was sent to that phone. Call it after the step that sends the code,
        // since the answer is read at once and becomes part of the request.
        return core_->store().lastSmsCode(phone).value_or("");
    }
    // The buy page's routing check for the current product: its buy token.
    std::string buyToken(const std::string& amount) {
        // Asks the real route for the token instead of seeding one, so the amount passed here
        // should be the one the later submit names. The result is empty when the reply's payCheck
        // has no token.
        Reply routing =
            call("v2/recharge/routing/status", {{"rechargeAmount", amount}, {"rechargeType", "1"}});
        return routing.data["payCheck"].value("buyToken", "");
    }
    const std::string& token() const { return user_.token; }
    // A copy of the state as it is now, used to pick up order numbers that a reply does not give
    // the test. The user must exist, as the lookup is dereferenced directly.
    nlohmann::json userState() { return core_->store().userById(user_.userId)->state; }
    // The holder the account knows.
    void knownHolder() {
        state({{"userName", kCrashHolderName}, {"identityCard", kCrashHolderId}});
    }
    // A replacement of the bound card by the ICBC card, its SMS code sent; the verify
    // request.
    CrashCall replacementCode() {
        // The holder is stored first because the request below names the same holder and number.
        knownHolder();
        const Reply sent = ok("v1/bankCard/change/sms/send", {{"realName", kCrashHolderName},
                                                              {"idNo", kCrashHolderId},
                                                              {"cardNo", kCrashNewCard},
                                                              {"bankProvince", ""},
                                                              {"bankCity", ""},
                                                              {"bankName", "工商银行"},
                                                              {"bankSimpleCode", "ICBC"},
                                                              {"phoneNumber", kCrashBankPhone}});
        // This request is only built here, not sent. One row uses it as the move under test; the
        // row with the face check sends it as a preparation step.
        return {"v1/bankCard/change/sms/verify",
                {{"phoneVerCode", lastCode(kCrashBankPhone)},
                 {"checkPowerId", sent.data.value("checkPowerId", "")},
                 {"bankSimpleCode", "ICBC"},
                 {"cardNo", kCrashNewCard}}};
    }
    void setNow(std::int64_t ms) {
        // The request time and the server's clock move together. If just one changed, a handler
        // would see two different times in ctx.nowMs and ctx.clock.
        nowMs_ = ms;
        core_->clock().setFixedMs(ms);
    }

  protected:
    void SetUp() override { dir_ = makeTempDir(); }
    void TearDown() override {
        // The server goes first, so the folder is not removed under an open database. The tests
        // also call this by hand between moves.
        core_.reset();
        platform::FileUtil::removeItem(dir_);
    }

    // Starts a server on the test's folder. The clock is fixed before start, so whatever the start
    // does is dated atMs and not the real time. The sale's opening hour is set again for each
    // server because it is reached through that server's router. A failed start is recorded and
    // the server is still returned.
    std::unique_ptr<ServerCore> open(std::int64_t atMs) {
        auto core = std::make_unique<ServerCore>(ServerOptions{.stateDir = dir_});
        core->clock().setFixedMs(atMs);
        std::string error;
        EXPECT_TRUE(core->start(&error)) << error;
        openSevenDaysSale(*core);
        return core;
    }
    // Has to be the name the server gives its database inside stateDir, or the snapshots would not
    // find it.
    std::string file() const { return platform::FileUtil::join(dir_, "qv-server.sqlite"); }

    // Runs a route's handler as a request would (one operation), in this process.
    Reply runOn(ServerCore& core, const std::string& path, const nlohmann::json& params,
                std::int64_t nowMs, std::optional<Protocol> as = std::nullopt) {
        // The path is looked up as a POST route first and then as a GET route, so the move table
        // need not name a method. An unknown path becomes an error reply that names it, and a
        // misspelt row then shows up as a refused step.
        const Route* route = core.router().find("POST", path);
        if (!route) route = core.router().find("GET", path);
        if (!route) return Reply::fail(-1, "no route " + path);
        RequestContext ctx;
        // The route's own protocol applies unless the caller asks for another.
        ctx.protocol = as.value_or(route->protocol);
        ctx.method = route->method == "GET" ? "GET" : "POST";
        ctx.path = path;
        ctx.params = params;
        ctx.userId = user_.userId;
        ctx.token = user_.token;
        ctx.nowMs = nowMs;
        ctx.origin = "http://127.0.0.1";
        // Borrowed from the server for this one call; the context dies with it.
        ctx.store = &core.store();
        ctx.ledger = &core.ledger();
        ctx.clock = &core.clock();
        // The handler is called directly, without HTTP, and nothing here catches. An exception
        // thrown inside the operation reaches the caller, which the throw test depends on.
        return route->handler(ctx);
    }

    // A user with 100,000.00 on the balance, a bound card and a payment password, the move's
    // members seeded; then the move's preparation. Answers the move's request.
    CrashCall setUpUser(const CrashMove& move) {
        // Preparation always starts at kNow, and nowMs_ is set back too, because the fixture
        // object is reused for move after move.
        core_ = open(kNow);
        nowMs_ = kNow;
        auto user = core_->createUserWithSession(kCrashPhone);
        EXPECT_TRUE(user);
        // The empty request is not meant to be run: the failure just recorded makes the caller
        // stop before it gets that far.
        if (!user) return {};
        user_ = *user;
        // The hash stored here is what the password moves send as md5Upper(kCrashPassword).
        EXPECT_TRUE(core_->store().updateUserState(
            user_.userId,
            {{"paymentPasswordStatus", 1}, {"paymentPasswordMd5", md5Upper(kCrashPassword)}}));
        std::string error;
        // Amounts are in fen, hundredths: 10000000 is 100,000.00.
        nlohmann::json money = {{"demandFen", move.holdsMoney ? 10000000 : 0}};
        if (move.boundCard)
            money["debitCard"] = {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}};
        EXPECT_TRUE(applyAccountMoney(core_->store(), core_->ledger(), user_.userId, money, &error))
            << error;
        // Plans are seeded after the money and before the preparation, whose steps may refer to
        // their ids.
        if (!move.seed.is_null()) {
            EXPECT_TRUE(core_->seedAccount(user_.userId, move.seed, &error)) << error;
        }
        CrashCall request = move.prepare ? move.prepare(*this) : CrashCall{};
        // Runs the days before the due one now, so their writes are committed and the child is
        // left with the due day's work. With dueDay 14 the clock goes to kNow plus 13 days here
        // and the child moves it to plus 14. Otherwise earlier operations would commit in the
        // child before the kill, and the tables could not match the snapshot.
        if (move.dueDay > 1) {
            setNow(kNow + (move.dueDay - 1) * kCrashDayMs);
            core_->runDue();
        }
        // Closed before any child is forked: an SQLite connection must not be carried into another
        // process, and each child opens its own.
        core_.reset();
        return request;
    }

    // The moment at which the snapshot is taken and each child starts its server: one day before a
    // scheduled run is due, or the time of the request. For dueDay 14 that is kNow plus 13 days,
    // the time setUpUser left off at.
    std::int64_t baseMs(const CrashMove& move) const {
        return move.dueDay > 0 ? kNow + (move.dueDay - 1) * kCrashDayMs : nowMs_;
    }

    // The move in a child process that dies right after its `killAt`-th row written; its
    // exit status.
    int runInChild(const CrashMove& move, const CrashCall& request, int killAt) {
        // The child inherits the folder's path and the user's session as copies of this process's
        // memory, so they need not be passed.
        const pid_t child = fork();
        if (child == -1) return -1;
        if (child == 0) {
            auto core = std::make_unique<ServerCore>(ServerOptions{.stateDir = dir_});
            // The server starts while nothing is due yet. Starting it at the due time could let
            // the start do work before the hook below counts rows.
            core->clock().setFixedMs(baseMs(move));
            if (!core->start()) _exit(1);
            openSevenDaysSale(*core);
            int written = 0;
            // Installed after the start, so the start's own rows are no kill points. Counting is
            // from 1: with killAt 3 two rows pass and the process ends right after the third. The
            // transaction is then left open with neither commit nor rollback, as in a real crash.
            core->store().database().setRowWriteHook([&written, killAt] {
                if (++written == killAt) _exit(kDiedMidway);
            });
            if (move.dueDay > 0) {
                core->clock().setFixedMs(kNow + move.dueDay * kCrashDayMs);
                // The run has to report at least one thing done, or the scheduled move counts as
                // refused.
                _exit(core->runDue() > 0 ? 0 : kMoveRefused);
            }
            const Reply reply = runOn(*core, request.path, request.params, baseMs(move));
            // Success leaves by _exit as well, so no destructor gets to finish or flush anything:
            // the move must be committed by the time its handler returns. It also keeps the child
            // from running on into the parent's test code.
            _exit(reply.error == 0 ? 0 : kMoveRefused);
        }
        int status = 0;
        // A child ended by a signal has no exit status of its own and gives -1, which checkMove
        // reports as a failed child.
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // A move without a kind has no trade to count and gives 0.
    std::size_t tradesOf(ServerCore& core, const char* kind) {
        return kind ? core.ledger().trades(user_.userId, {kind}).size() : 0;
    }

    static void expectRulesHold(Ledger& ledger) {
        // The message reads the first broken rule only when the check fails, and then the list has
        // one.
        const auto broken = ledger.invariantViolations();
        EXPECT_TRUE(broken.empty()) << "the ledger's rules break: " << broken.front();
    }

    // Failures this test has recorded so far: each row's set-up is judged on its own.
    static int failuresSoFar() {
        // Counts the results recorded in the running test; a passing check adds none, so a higher
        // number after a step means that the step failed. The number is compared and not tested
        // for zero, because earlier moves in the same test may have failed already.
        return ::testing::UnitTest::GetInstance()
            ->current_test_info()
            ->result()
            ->total_part_count();
    }

    // Checks one move from set-up to restart. A fatal check returns from this method only, so the
    // loop in the test goes on with the next move.
    void checkMove(const CrashMove& move) {
        const int failed = failuresSoFar();
        const CrashCall request = setUpUser(move);
        ASSERT_EQ(failuresSoFar(), failed) << "the move's set-up failed";
        std::size_t tradesBefore = 0;
        {
            // A server is opened and closed once before the snapshot, at the time the children
            // will start theirs. Anything a start writes is then already in the snapshot and is
            // not mistaken for a trace of the move. Closing it also leaves the file to the
            // children.
            auto core = open(baseMs(move));
            tradesBefore = tradesOf(*core, move.kind);
        }
        const StoredTables before = storedTables(file());

        // Each child dies one row later than the last, until one has no row left to die on. A move
        // of five rows gives deaths at killAt 1 to 5, the fifth after the last row but before the
        // commit, and the sixth child exits with 0. That last child has made the move for good, so
        // the loop must end there.
        int killAt = 1;
        for (;; ++killAt) {
            const int status = runInChild(move, request, killAt);
            if (status == 0) break;
            // Any other status ends the check, since a refused move or a broken child says nothing
            // about atomicity and the loop might not end.
            ASSERT_EQ(status, kDiedMidway)
                << (status == kMoveRefused ? "the move was refused" : "the child failed")
                << " (kill point " << killAt << ")";
            {
                // The ledger alone: a server's start is what the next child does.
                ServerClock clock;
                clock.setFixedMs(baseMs(move));
                std::string error;
                auto ledger = Ledger::open(dir_, clock, &error);
                ASSERT_TRUE(ledger) << error;
                expectRulesHold(*ledger);
            }
            // This is fatal because the next child relies on it: it has to start from the very
            // state the first one had, or its kill points would belong to a different run.
            ASSERT_EQ(storedTables(file()), before)
                << "a half-done move survived a kill after row " << killAt;
        }
        // Had the first child exited with 0, no row would have been written and no kill tried.
        EXPECT_GT(killAt, 1) << "the move wrote nothing";

        // The run that outlived every kill point is whole, once.
        auto core = open(move.dueDay > 0 ? kNow + move.dueDay * kCrashDayMs : baseMs(move));
        expectRulesHold(core->ledger());
        if (move.kind) {
            // Compared with the count before, since a preparation may itself leave trades.
            EXPECT_EQ(tradesOf(*core, move.kind), tradesBefore + 1) << "one record of the move";
        }
        // Whatever else is due at this time is done before the second snapshot. The restart below
        // runs at the same time and must then change no row at all, which also shows that the move
        // is not made twice.
        core->runDue();
        core.reset();
        const StoredTables after = storedTables(file());
        EXPECT_NE(after, before) << "the whole move left nothing";
        {
            auto again = open(move.dueDay > 0 ? kNow + move.dueDay * kCrashDayMs : baseMs(move));
            again->runDue();
        }
        // Compared after the reopened server is gone, so its start, its run and its shutdown are
        // all covered.
        EXPECT_EQ(storedTables(file()), after) << "a restart found something left to do";
    }

    std::string dir_;
    std::unique_ptr<ServerCore> core_;
    // Kept by value, so the id and token stay usable after the server that made them is closed,
    // and in the forked child.
    NewUserSession user_;
    std::int64_t nowMs_ = kNow;
};

// Adds the pay token to a request. The token is stored during the preparation, so it is committed
// before the snapshot and using it up is part of the move. The check type has to be the one the
// route expects. Null params, as the salary stop passes with {}, become an object at the
// subscript.
CrashCall confirmed(CrashAtomicityTest& t, std::int64_t checkType, CrashCall call) {
    t.payToken(checkType);
    call.params["payToken"] = "PT";
    return call;
}

// The plan that the dream requests name as dp1, with 500.00 of its 10000.00 saved.
const nlohmann::json kCrashDreamPlan = {{"dreamPlans",
                                         {{{"id", "dp1"},
                                           {"title", "旅行"},
                                           {"goal", "10000.00"},
                                           {"saved", "500.00"},
                                           {"createDate", "2026-01-01"},
                                           {"goalDate", "2026-12-31"}}}}};

// Works on a copy, so the plain plan stays usable for the moves that need no turn-in. The date of
// 15 goes with the scheduled row's dueDay of 14: kNow counts as day 1, so the 15th is 14 days on.
nlohmann::json withCrashTurnIn(nlohmann::json seed) {
    seed["dreamTurnIn"] = {{"dp1", {{"periodsType", 2}, {"date", 15}, {"payType", 1}}}};
    return seed;
}

// Day 10 is what makes the scheduled salary row due at dueDay 9.
const nlohmann::json kCrashSalaryPlan = {{"salaryPlan", {{"amount", "1000.00"}, {"day", 10}}}};
const nlohmann::json kCrashRentPlan = {
    {"rentPlans", {{{"id", "rp1"}, {"amount", "3000.00"}, {"rentCycleType", 1}, {"date", "5"}}}}};
// An open bill of 800.00, enough for the 200.00 repayment and the 500.00 booking below.
const nlohmann::json kCrashRepayCard = {
    {"creditCardRepay",
     {{"cards",
       {{{"creditCardId", "cc1"}, {"bill", {{"billType", 3}, {"leaveAssets", "800.00"}}}}}},
      {"coupons", nlohmann::json::array()}}}};
// The card with 500.00 booked for 01-20.
nlohmann::json withCrashBooking(nlohmann::json seed) {
    // Written into the first card of the copy, so the seed must already hold one. The date 01-20
    // matches the dueDay of 19 in the row that runs the booking.
    seed["creditCardRepay"]["cards"][0]["reservation"] = {{"reserveStatus", 1},
                                                          {"date", "01-20"},
                                                          {"bookedDate", "2026-01-01"},
                                                          {"amount", "500.00"}};
    return seed;
}

// Each row gives name, seed, preparation, kind and due day, by position or by name. A row without
// a kind is checked by its tables alone and is left out of the throw test. The rows copy the seed
// constants when the program starts, so those have to stay defined above the table, or they would
// be copied before they are filled.
const CrashMove kCrashMoves[] = {
    // Buying the current product, each way of paying.
    {"buy, password", nullptr,
     [](CrashAtomicityTest& t) {
         // The buy token is fetched for the same 1000.00 the submit names; it is evaluated while
         // the request is built, so it is stored before the snapshot.
         return CrashCall{"v2/recharge/agent/submit",
                          {{"rechargeAmount", "1000.00"},
                           {"passwordType", 1},
                           {"sign", "s"},
                           {"password", md5Upper(kCrashPassword)},
                           {"buyToken", t.buyToken("1000.00")}}};
     },
     "buy"},
    {"buy, biometric", nullptr,
     [](CrashAtomicityTest& t) {
         // Seeds the value that the request then sends as its password, so the biometric way needs
         // no real device.
         t.state({{"touchIdPayPwdMd5", "TOUCH"}});
         return CrashCall{"v2/recharge/agent/submit",
                          {{"rechargeAmount", "1000.00"},
                           {"passwordType", 2},
                           {"sign", "s"},
                           {"password", "TOUCH"},
                           {"buyToken", t.buyToken("1000.00")}}};
     },
     "buy"},
    {"buy, first-purchase SMS", nullptr,
     [](CrashAtomicityTest& t) {
         // Token, SMS and submit all name 1000.00, and the code is read after it is sent.
         const std::string buy = t.buyToken("1000.00");
         t.ok("v1/recharge/sms/send", {{"businessType", 1}, {"amount", "1000.00"}});
         return CrashCall{"v1/recharge/sms/submit",
                          {{"smsCode", t.lastCode(kCrashPhone)},
                           {"rechargeAmount", "1000.00"},
                           {"businessType", 1},
                           {"buyToken", buy}}};
     },
     "buy"},
    {"buy, bank SMS", nullptr,
     [](CrashAtomicityTest& t) {
         // The verify step both sends the code and opens the order; the submit has to bring back
         // the two of them along with the buy token.
         const std::string buy = t.buyToken("1000.00");
         const Reply sms = t.ok("rechargePayment/quick/verify", {{"rechargeAmount", "1000.00"},
                                                                 {"buyToken", buy},
                                                                 {"phoneNumber", "x"},
                                                                 {"orderNo", ""},
                                                                 {"isResendSms", "0"}});
         return CrashCall{"rechargePayment/quick/v2/submit",
                          {{"rechargeAmount", "1000.00"},
                           {"buyToken", buy},
                           {"smsCode", t.lastCode(kCrashPhone)},
                           {"orderNo", sms.data.value("orderNo", "")},
                           {"quickCode", "1"}}};
     },
     "buy"},
    {"withdraw", nullptr,
     [](CrashAtomicityTest& t) {
         // 50000 fen is the 500.00 that the request asks for as cashAmount.
         t.state({{"payTokenFen", 50000}});  // the amount its verify bound
         return confirmed(t, 3, {"v1/cash/apply", {{"cashAmount", "500.00"}, {"passwordType", 0}}});
     },
     "withdraw"},
    // Add-rate, each way of paying.
    {"add-rate from the balance", nullptr,
     [](CrashAtomicityTest& t) {
         return confirmed(t, 5,
                          {"v2/regular/submit",
                           {{"addRatePeriodId", "AR03"},
                            {"rechargeAmount", "300"},
                            {"experienceGoldId", ""},
                            {"passwordType", "0"}}});
     },
     "addRate"},
    {"add-rate confirmed by the first-purchase SMS", nullptr,
     [](CrashAtomicityTest& t) {
         // Here the pay token comes from the SMS check's reply, so payToken is not called and the
         // request carries what the route issued.
         t.ok("v1/recharge/sms/send", {{"businessType", 1}, {"amount", "300"}});
         const Reply verified =
             t.ok("v2/recharge/sms/verify", {{"smsCode", t.lastCode(kCrashPhone)}});
         return CrashCall{"v2/regular/submit",
                          {{"addRatePeriodId", "AR03"},
                           {"rechargeAmount", "300"},
                           {"experienceGoldId", ""},
                           {"payToken", verified.data.value("payToken", "")},
                           {"passwordType", "0"}}};
     },
     "addRate"},
    {"add-rate by card", nullptr,
     [](CrashAtomicityTest& t) {
         // Paying by card takes two tokens: this buy token, seeded for 30000 fen to match the 300
         // of the request, and the pay token that confirmed adds.
         t.state({{"rechargeBuyToken", "BT"},
                  {"rechargeBuyTokenFen", 30000},
                  {"rechargeBuyTokenIssued", kNow}});
         return confirmed(t, 15,
                          {"v3/regular/agent/submit",
                           {{"addRatePeriodId", "AR03"},
                            {"rechargeAmount", "300"},
                            {"experienceGoldId", ""},
                            {"buyToken", "BT"},
                            {"passwordType", "0"}}});
     },
     "addRate"},
    {"add-rate by card and SMS", nullptr,
     [](CrashAtomicityTest& t) {
         // The order number of this reply and the code sent with it belong together, so both come
         // from the same call.
         const Reply sms = t.ok("regular/quick/verify", {{"rechargeAmount", "300"}});
         return CrashCall{"v2/regular/quick/submit",
                          {{"addRatePeriodId", "AR03"},
                           {"rechargeAmount", "300"},
                           {"experienceGoldId", ""},
                           {"orderNo", sms.data.value("orderNo", "")},
                           {"smsCode", t.lastCode(kCrashPhone)}}};
     },
     "addRate"},
    // Seven-days.
    {"seven-days join from the balance", nullptr,
     [](CrashAtomicityTest& t) {
         // The same product is confirmed under check type 18 from the balance and under 30 by card
         // in the next row.
         return confirmed(t, 18,
                          {"v3/sevenDaysPlan/purchase/submit",
                           {{"amount", "1000"}, {"experienceGoldId", ""}, {"passwordType", 1}}});
     },
     "sevenDaysJoin"},
    {"seven-days join by card", nullptr,
     [](CrashAtomicityTest& t) {
         return confirmed(t, 30,
                          {"v1/plan/sevenDay/agent/submit",
                           {{"amount", "1000"}, {"experienceGoldId", ""}, {"passwordType", 1}}});
     },
     "sevenDaysJoin"},
    {"seven-days join by card and the bank's SMS", nullptr,
     [](CrashAtomicityTest& t) {
         // This step is there for its code: the submit sends the code and the amount, but no order
         // number.
         t.ok("v1/recharge/quick/send", {{"orderNo", ""}});
         return CrashCall{"v1/plan/sevenDay/quick/submit",
                          {{"amount", "1000.000000"},
                           {"smsCode", t.lastCode(kCrashPhone)},
                           {"experienceGoldId", ""}}};
     },
     "sevenDaysJoin"},
    {"seven-days join by card and the first-purchase SMS", nullptr,
     [](CrashAtomicityTest& t) {
         t.ok("v1/recharge/sms/send", {{"businessType", 1}, {"amount", "1000"}});
         return CrashCall{
             "v1/plan/sevenDay/sms/submit",
             {{"amount", "1000"}, {"smsCode", t.lastCode(kCrashPhone)}, {"experienceGoldId", ""}}};
     },
     "sevenDaysJoin"},
    {"seven-days exit",
     {{"sevenDaysFen", 500000}},
     [](CrashAtomicityTest&) {
         // 500000 fen is 5,000.00 in the product, so taking out 1000 leaves a rest. The password
         // itself is sent, with no pay token.
         return CrashCall{
             "v1/sevenDaysPlan/turnOut/submit",
             {{"amount", "1000"}, {"passwordType", 1}, {"password", md5Upper(kCrashPassword)}}};
     },
     "sevenDaysExit"},
    // Dream plans.
    {"dream create", nullptr,
     [](CrashAtomicityTest&) {
         // No kind follows, since creating a plan moves no money.
         return CrashCall{"plan/v2/createDreamPlan",
                          {{"dreamTypeId", "1"},
                           {"dreamTypeName", "我的梦想"},
                           {"dreamDescription", "去旅行"},
                           {"goalMoney", "10000"},
                           {"goalDate", "12"},
                           {"subTagId", ""}}};
     }},
    {"dream save-in", kCrashDreamPlan,
     [](CrashAtomicityTest& t) {
         return confirmed(
             t, 7, {"plan/addDreamPlan", {{"dreamPlanId", "dp1"}, {"savedMoney", "100.00"}}});
     },
     "dreamSaveIn"},
    {"dream stop", kCrashDreamPlan,
     [](CrashAtomicityTest& t) {
         return confirmed(t, 8, {"v1/plan/dreamPlan/stop", {{"dreamPlanId", "dp1"}, {"type", 2}}});
     },
     "dreamStop"},
    // Dream turn-ins.
    {"turn-in add", kCrashDreamPlan,
     [](CrashAtomicityTest& t) {
         // The seed has no turn-in yet; the next two rows seed one, to be changed and to be
         // stopped.
         return confirmed(
             t, 22,
             {"v1/dreamPlan/autoTurnIn/add",
              {{"dreamPlanId", "dp1"}, {"periodsType", 2}, {"date", 15}, {"payType", 1}}});
     }},
    {"turn-in modify", withCrashTurnIn(kCrashDreamPlan),
     [](CrashAtomicityTest& t) {
         // The date goes from 15 to 20, so the stored plan really differs afterwards, which
         // checkMove demands.
         return confirmed(
             t, 23,
             {"v1/plan/dream/autoTurnIn/modify",
              {{"dreamPlanId", "dp1"}, {"periodsType", 2}, {"date", 20}, {"payType", 1}}});
     }},
    {"turn-in stop", withCrashTurnIn(kCrashDreamPlan),
     [](CrashAtomicityTest& t) {
         return confirmed(t, 24, {"v1/plan/dream/autoTurnIn/stop", {{"dreamPlanId", "dp1"}}});
     }},
    {"turn-in, the scheduled run", withCrashTurnIn(kCrashDreamPlan), nullptr, "dreamTurnIn", 14},
    // Salary plans.
    {"salary add", nullptr,
     [](CrashAtomicityTest& t) {
         return confirmed(
             t, 9, {"v1/plan/salaryPlan/add", {{"turnInDate", 10}, {"turnInSalary", "1000.00"}}});
     }},
    {"salary change", kCrashSalaryPlan,
     [](CrashAtomicityTest& t) {
         // Both the day and the amount differ from the seeded plan's 10 and 1000.00.
         return confirmed(t, 10,
                          {"plan/salaryPlan/v3/modifySalaryPlan",
                           {{"turnInDate", 12}, {"turnInSalary", "800.00"}}});
     }},
    {"salary make-up",
     {{"salaryPlan",
       {{"amount", "1000.00"},
        {"day", 15},
        {"months", {{{"year", 2025}, {"month", 12}, {"status", 2}}}}}}},
     [](CrashAtomicityTest& t) {
         // The id names the year and month of the one month seeded above, December 2025.
         return confirmed(t, 17, {"v1/plan/salaryPlan/supplement", {{"turnInId", "ti2025-12"}}});
     },
     "salaryPlanSupplement"},
    {"salary stop", kCrashSalaryPlan,
     [](CrashAtomicityTest& t) {
         return confirmed(t, 11, {"v1/plan/salaryPlan/stop", {}});
     }},
    {"salary, the scheduled run", kCrashSalaryPlan, nullptr, "salaryPlanIn", 9},
    // Rent and mortgage plans.
    {"rent add", nullptr,
     [](CrashAtomicityTest& t) {
         return confirmed(t, 12,
                          {"plan/addRentOrMortgagePlan",
                           {{"planType", 1},
                            {"rentCycleType", 1},
                            {"joinInAmount", "3000.00"},
                            {"joinInDate", "5"}}});
     }},
    {"rent change", kCrashRentPlan,
     [](CrashAtomicityTest& t) {
         // Changes rp1 from 3000.00 on the 5th to 2500.00 on the 6th, so the stored row is bound
         // to differ.
         return confirmed(t, 13,
                          {"plan/modifyRentOrMortgagePlan",
                           {{"rentOrMortgagePlanId", "rp1"},
                            {"planType", 1},
                            {"rentCycleType", 1},
                            {"joinInAmount", "2500.00"},
                            {"joinInDate", "6"}}});
     }},
    {"rent stop", kCrashRentPlan,
     [](CrashAtomicityTest& t) {
         return confirmed(t, 14,
                          {"v1/plan/rentOrMortgagePlan/stop", {{"rentOrMortgagePlanId", "rp1"}}});
     }},
    {"rent, the scheduled deduction", kCrashRentPlan, nullptr, "rentPlanPay", 4},
    // Credit cards.
    {"credit-card repay", kCrashRepayCard,
     [](CrashAtomicityTest& t) {
         // Repays 200.00 of the 800.00 bill, so part of it stays open.
         return confirmed(t, 16,
                          {"v1/creditCard/repay/submit",
                           {{"creditCardId", "cc1"}, {"cashAmount", "200.00"}, {"couponId", ""}}});
     },
     "creditCardRepay"},
    {"credit-card book a repayment", kCrashRepayCard,
     [](CrashAtomicityTest& t) {
         // The same amount and date that withCrashBooking seeds for the rows that cancel or run a
         // booking.
         return confirmed(
             t, 20,
             {"v1/creditCard/reserve/submit",
              {{"creditCardId", "cc1"}, {"reserveMoney", "500.00"}, {"reserveDate", "01-20"}}});
     }},
    {"credit-card cancel the booking", withCrashBooking(kCrashRepayCard),
     [](CrashAtomicityTest& t) {
         return confirmed(t, 21, {"v1/creditCard/reserve/cancel", {{"creditCardId", "cc1"}}});
     }},
    {"credit-card mark paid", kCrashRepayCard,
     [](CrashAtomicityTest&) {
         return CrashCall{"v1/creditCard/bill/status/mark",
                          {{"creditCardId", "cc1"}, {"paidOffStatus", 1}}};
     }},
    {"credit-card, the booked repayment's run", withCrashBooking(kCrashRepayCard), nullptr,
     "creditCardRepay", 19},
    {"credit-card add", nullptr,
     [](CrashAtomicityTest& t) {
         // The holder has to be known before the verify step, which sends the same name and
         // number. That step leaves a pending order, and the order's number is read from the
         // user's state.
         t.knownHolder();
         t.ok("v2/creditCard/verify", {{"bankSimpleCode", "CMB"},
                                       {"bankCardNo", "6225880012345678"},
                                       {"cardOwner", kCrashHolderName},
                                       {"identifierNo", kCrashHolderId}});
         const std::string order = t.userState()["creditCardPending"].value("tradeNo", "");
         // The passed face check is written in under that order's number, in place of a real
         // check, so the add has to name the same order.
         t.state({{"faceVerdicts", {{order, {{"passed", true}, {"atMs", kNow}}}}}});
         return CrashCall{"v2/creditCard/add",
                          {{"tradeNo", order}, {"repaymentRemind", 2}, {"repaymentDate", 0}}};
     }},
    // The bound card.
    {.name = "card bind",
     .prepare =
         [](CrashAtomicityTest& t) {
             // The check sends the code to the bank's phone and answers an id; the verify request
             // needs both. The question mark is part of the path handed to the router. The token
             // goes as it is in this request's sign and through rsaField in the next one.
             const Reply checked =
                 t.ok("cmbc/v5/bankCardCheckPower?", {{"realName", kCrashHolderName},
                                                      {"idNo", kCrashHolderId},
                                                      {"cardNo", kCrashNewCard},
                                                      {"bankProvince", ""},
                                                      {"bankCity", ""},
                                                      {"bankName", "工商银行"},
                                                      {"bankSimpleCode", "ICBC"},
                                                      {"phoneNumber", kCrashBankPhone},
                                                      {"sign", t.token()}});
             return CrashCall{"v1/bankCard/bind/sms/verify",
                              {{"checkPowerId", checked.data.value("checkPowerId", "")},
                               {"phoneVerCode", t.lastCode(kCrashBankPhone)},
                               {"bankSimpleCode", "ICBC"},
                               {"sign", rsaField(t.token())}}};
         },
     .boundCard = false,
     .holdsMoney = false},
    {.name = "card replace, nothing held",
     .prepare = [](CrashAtomicityTest& t) { return t.replacementCode(); },
     .holdsMoney = false},
    // Money held: the replacement waits for the face check, which makes it.
    {"card replace after the face check", nullptr,
     [](CrashAtomicityTest& t) {
         // With 100,000.00 on the balance the verify step succeeds but answers assetsStatus 1. The
         // face order is opened next, and the tested move is the face result for that order, whose
         // number is read from the user's state.
         const CrashCall verify = t.replacementCode();
         EXPECT_EQ(t.ok(verify.path, verify.params).data.value("assetsStatus", 0), 1);
         t.ok("v1/bankCard/change/face/tradeNo", {{"cardNo", kCrashNewCard}});
         return CrashCall{"v1/bankCard/change/face/auth",
                          {{"tradeNo", t.userState()["changeCardFace"].value("tradeNo", "")}}};
     }},
    // Maturity payouts.
    {"add-rate maturity", nullptr,
     [](CrashAtomicityTest& t) {
         // The purchase is made and committed at kNow, and the empty request marks the move as a
         // scheduled run. setUpUser then runs up to day 31, so that the payout on day 32 is the
         // child's work.
         t.payToken(5);
         t.ok("v2/regular/submit", {{"addRatePeriodId", "AR01"},
                                    {"rechargeAmount", "1000"},
                                    {"payToken", "PT"},
                                    {"experienceGoldId", ""},
                                    {"passwordType", "0"}});
         return CrashCall{};
     },
     "addRateMaturity", 32},
    {"seven-days maturity", nullptr,
     [](CrashAtomicityTest& t) {
         // Bought at kNow like the one above; the payout is looked for on day 8, after the runs up
         // to day 7.
         t.payToken(18);
         t.ok("v3/sevenDaysPlan/purchase/submit", {{"amount", "2000"},
                                                   {"payToken", "PT"},
                                                   {"experienceGoldId", ""},
                                                   {"passwordType", 1}});
         return CrashCall{};
     },
     "sevenDaysMaturity", 8},
};

TEST_F(CrashAtomicityTest, AKillAfterAnyRowLeavesEachMoveAbsentAndTheLastRunWhole) {
    for (const CrashMove& move : kCrashMoves) {
        SCOPED_TRACE(move.name);
        // A new folder for each move, so no user, plan or trade of one reaches the next. On the
        // first round this just replaces the folder the framework's own set-up made.
        TearDown();
        SetUp();
        checkMove(move);
    }
}

// A failure thrown right after a route's ledger entry (its checks passed, a pay token or
// code used up, the entry written) undoes the whole operation in this process too, and
// nothing the attempt left in memory keeps the same request from then going through once.
TEST_F(CrashAtomicityTest, AThrowAfterTheLedgerEntryUndoesTheOperation) {
    for (const CrashMove& move : kCrashMoves) {
        // The hook below fires on a ledger entry made by a request, so moves without a trade and
        // scheduled runs have no place here.
        if (!move.kind || move.dueDay > 0) continue;
        SCOPED_TRACE(move.name);
        TearDown();
        SetUp();
        const int failed = failuresSoFar();
        const CrashCall request = setUpUser(move);
        // Tested by hand, as a fatal check would end the whole test and skip the moves that
        // follow.
        if (failuresSoFar() != failed) {
            ADD_FAILURE() << "the move's set-up failed";
            continue;
        }
        // Taken before the server opens, so the comparison after the throw covers the rows of its
        // start as well.
        const StoredTables before = storedTables(file());
        auto core = open(baseMs(move));
        const std::size_t recorded = tradesOf(*core, move.kind);
        // Throws from inside the handler, once the ledger has its entry, through runOn to the
        // check below.
        core->ledger().setAfterPostHook(
            [](const TradeRecord&) { throw std::runtime_error("between the writes"); });
        EXPECT_THROW(runOn(*core, request.path, request.params, baseMs(move)), std::runtime_error);
        // Removed before the request is sent again, or the second attempt would throw in the same
        // place.
        core->ledger().setAfterPostHook(nullptr);
        // The server is still open here; the dump reads through its own connection and so sees
        // what was committed, not what the server may still hold.
        EXPECT_EQ(storedTables(file()), before);
        // The very same request, with the token or code the failed attempt had used up, so it can
        // succeed only if that use was undone too.
        const Reply done = runOn(*core, request.path, request.params, baseMs(move));
        EXPECT_EQ(done.error, 0) << done.message;
        EXPECT_EQ(tradesOf(*core, move.kind), recorded + 1) << "one record of the move";
        expectRulesHold(core->ledger());
    }
}

}  // namespace
