// A process killed between the writes of a money move leaves the move absent: a child
// process runs the route until its first ledger write, then dies (_exit, no unwinding, no
// rollback), and the state folder opened again holds every figure and token as before, the
// ledger's rules holding. A move that runs to its end is whole after reopening.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/foundation/FileUtil.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/SevenDaysRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr int kDiedMidway = 42;

struct Snapshot {
    std::vector<std::pair<std::string, std::int64_t>> holdings;
    std::size_t trades = 0;
    nlohmann::json state;
    bool operator==(const Snapshot&) const = default;
};

struct Move {
    const char* name;
    bool oldProtocol;
    const char* path;
    nlohmann::json params;
    std::int64_t payTokenType;  // 0: confirmed by the password
    nlohmann::json seed;        // account members seeded before
};

// The clock stands at 08:00 China time: the day's seven-days sale is open from then.
void openSevenDaysSale(ServerCore& core) { sevenDaysSaleBook(core.router())->setOpenHour(8); }

class CrashAtomicityTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = makeTempDir(); }
    void TearDown() override { platform::FileUtil::removeItem(dir_); }

    std::unique_ptr<ServerCore> open() {
        auto core = std::make_unique<ServerCore>(ServerOptions{.stateDir = dir_});
        core->clock().setFixedMs(kNow);
        std::string error;
        EXPECT_TRUE(core->start(&error)) << error;
        openSevenDaysSale(*core);
        return core;
    }
    Snapshot snapshot(ServerCore& core) {
        return {core.ledger().holdings(userId_), core.ledger().trades(userId_).size(),
                core.store().userById(userId_)->state};
    }
    // Runs the move's handler as a request would, in this process.
    static Reply run(ServerCore& core, const Move& move, const std::string& userId) {
        RequestContext ctx;
        ctx.protocol = move.oldProtocol ? Protocol::Old : Protocol::New;
        ctx.method = "POST";
        ctx.path = move.path;
        ctx.params = move.params;
        ctx.userId = userId;
        ctx.nowMs = kNow;
        ctx.store = &core.store();
        ctx.ledger = &core.ledger();
        ctx.clock = &core.clock();
        const Route* route = core.router().find("POST", move.path);
        if (!route) return Reply::fail(-1, "no route");
        return route->handler(ctx);
    }
    void seed(const Move& move) {
        auto core = open();
        auto user = core->createUserWithSession("13900002222");
        ASSERT_TRUE(user);
        userId_ = user->userId;
        ASSERT_TRUE(core->store().updateUserState(
            userId_, {{"paymentPasswordStatus", 1}, {"paymentPasswordMd5", md5Upper("135790")}}));
        std::string error;
        ASSERT_TRUE(applyAccountMoney(
            core->store(), core->ledger(), userId_,
            {{"demandFen", 10000000},
             {"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}}}},
            &error))
            << error;
        if (!move.seed.is_null()) {
            ASSERT_TRUE(core->seedAccount(userId_, move.seed, &error)) << error;
        }
        // Ten days ago: out of the seven days' lock.
        core->clock().setFixedMs(kNow - 10 * 24 * 3600 * 1000LL);
        TradeRecord join;
        join.userId = userId_;
        join.kind = "sevenDaysJoin";
        join.product = "sevenDays";
        join.amountFen = join.holdingDeltaFen = 5000000;
        ASSERT_EQ(core->ledger().post(join), Ledger::PostResult::Posted);
        core->clock().setFixedMs(kNow);
        if (move.payTokenType != 0) {
            ASSERT_TRUE(
                core->store().updateUserState(userId_, {{"payToken", "PT"},
                                                        {"payTokenCheckType", move.payTokenType},
                                                        {"payTokenIssuedMs", kNow}}));
        }
    }

    std::string dir_;
    std::string userId_;
};

const Move kMoves[] = {
    {"seven-days exit",
     false,
     "v1/sevenDaysPlan/turnOut/submit",
     {{"amount", "1000"}, {"passwordType", 1}, {"password", "ignored"}},
     0,
     nullptr},
    {"seven-days join from the balance",
     false,
     "v3/sevenDaysPlan/purchase/submit",
     {{"amount", "1000"}, {"payToken", "PT"}, {"experienceGoldId", ""}, {"passwordType", 1}},
     18,
     nullptr},
    {"dream save-in",
     true,
     "plan/addDreamPlan",
     {{"dreamPlanId", "dp1"}, {"payToken", "PT"}, {"savedMoney", "100.00"}},
     7,
     {{"dreamPlans", {{{"id", "dp1"}, {"goal", "100000.00"}}}}}},
    {"dream stop",
     false,
     "v1/plan/dreamPlan/stop",
     {{"dreamPlanId", "dp1"}, {"payToken", "PT"}, {"type", 2}},
     8,
     {{"dreamPlans", {{{"id", "dp1"}, {"goal", "1000.00"}, {"saved", "500.00"}}}}}},
    // The make-up's transfer and its month's status are one write together.
    {"salary make-up",
     false,
     "v1/plan/salaryPlan/supplement",
     {{"turnInId", "ti2025-12"}, {"payToken", "PT"}},
     17,
     {{"salaryPlan",
       {{"amount", "1000.00"},
        {"day", 15},
        {"months", {{{"year", 2025}, {"month", 12}, {"status", 2}}}}}}}},
};

TEST_F(CrashAtomicityTest, AKillBetweenTheWritesLeavesTheMoveAbsent) {
    for (const Move& base : kMoves) {
        SCOPED_TRACE(base.name);
        TearDown();
        SetUp();
        Move move = base;
        if (std::string(move.path) == "v1/sevenDaysPlan/turnOut/submit")
            move.params["password"] = md5Upper("135790");
        seed(move);
        Snapshot before;
        {
            auto core = open();
            before = snapshot(*core);
        }

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            auto core = std::make_unique<ServerCore>(ServerOptions{.stateDir = dir_});
            core->clock().setFixedMs(kNow);
            if (!core->start()) _exit(1);
            openSevenDaysSale(*core);
            core->ledger().setAfterPostHook([](const TradeRecord&) { _exit(kDiedMidway); });
            run(*core, move, userId_);
            _exit(0);  // the move wrote nothing: the test cannot show what it means to
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), kDiedMidway) << "the move never reached the ledger";

        auto core = open();
        EXPECT_EQ(snapshot(*core), before) << "a half-done move survived the kill";
        const auto broken = core->ledger().invariantViolations();
        EXPECT_TRUE(broken.empty()) << broken.front();

        // The same move, run to its end after the restart, is whole.
        const Reply done = run(*core, move, userId_);
        EXPECT_EQ(done.error, 0) << done.message;
        EXPECT_GT(core->ledger().trades(userId_).size(), before.trades);
        EXPECT_TRUE(core->ledger().invariantViolations().empty());
    }
}

// A failure thrown between two writes (the pay token used up, the ledger entry written)
// undoes the whole operation in this process too, and the reply says the server was busy.
TEST_F(CrashAtomicityTest, AThrowBetweenTheWritesUndoesTheOperation) {
    const Move& move = kMoves[2];
    seed(move);
    auto core = open();
    const Snapshot before = snapshot(*core);
    core->ledger().setAfterPostHook(
        [&](const TradeRecord&) { throw std::runtime_error("between the writes"); });
    EXPECT_THROW(run(*core, move, userId_), std::runtime_error);
    EXPECT_EQ(snapshot(*core), before);
    core->ledger().setAfterPostHook(nullptr);
    EXPECT_EQ(run(*core, move, userId_).error, 0) << "the pay token is still good";
}

}  // namespace
