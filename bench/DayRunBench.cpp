// What qv-server's day's run costs as the ledger grows: 1,000 users whose trades over the
// past year total 100,000 and 1,000,000, and one day's run (every user's earnings and
// standing orders) timed as the clock passes midnight. With the second argument 1, another
// thread meanwhile posts a purchase for a user of its own again and again, each in its own
// transaction as a request does; probe_max_ms is the longest one waited.
//
//   qv_bench_dayrun [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchServer.h"
#include "server/Ledger.h"
#include "server/ServerCore.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SalaryPlanRoutes.h"

namespace {

using namespace qvserver;
using Clock = std::chrono::steady_clock;

constexpr int kUsers = 1000;
// 2026-01-01 08:00 in China: the history lies in the year before it.
constexpr std::int64_t kStartMs = 1767225600000;

struct DayRunState {
    BenchServer server{"dayrun"};
    std::unique_ptr<ServerCore>& core = server.core;
    std::string probeUser;
    std::int64_t nowMs = kStartMs;

    explicit DayRunState(int trades) {
        core->clock().setFixedMs(nowMs);
        const std::string probe = server.startWithUser("13999999999");
        if (probe.empty()) return;
        Ledger& ledger = core->ledger();
        // One transaction for the lot: the history is set-up, not what is measured.
        auto tx = ledger.transaction();
        std::vector<std::string> users;
        for (int u = 0; u < kUsers; ++u) {
            auto session = core->createUserWithSession("138" + std::to_string(10000000 + u));
            if (session) users.push_back(session->userId);
        }
        const int perUser = trades / kUsers;
        for (std::size_t u = 0; u < users.size(); ++u) {
            for (int i = 0; i < perUser; ++i) {
                // Spread over the year before the start, oldest first.
                const std::int64_t at = kStartMs - 365 * kDayMs +
                                        (static_cast<std::int64_t>(i) * 365 * kDayMs) / perUser;
                ServerClock::Scope scope(core->clock(), at + static_cast<std::int64_t>(u) * 1000);
                TradeRecord trade;
                trade.userId = users[u];
                const int pick = i % 10;
                if (pick < 6) {
                    trade.kind = "buy";
                    trade.product = "demand";
                    trade.amountFen = 10000 + i;
                    trade.holdingDeltaFen = trade.amountFen;
                } else if (pick < 8) {
                    trade.kind = "withdraw";
                    trade.product = "demand";
                    trade.amountFen = 3000;
                    trade.holdingDeltaFen = -trade.amountFen;
                } else {
                    trade.kind = "salaryPlanIn";
                    trade.product = kSalaryPlanProduct;
                    trade.counterProduct = "demand";
                    trade.amountFen = 2000;
                    trade.holdingDeltaFen = trade.amountFen;
                }
                (void)ledger.post(trade);
            }
        }
        if (!tx.commit()) std::fprintf(stderr, "qv_bench_dayrun: set-up not stored\n");
        core->runDue();
        probeUser = probe;
    }
};

DayRunState& stateFor(int trades) {
    // Built once per size: a million trades take a while to post.
    static std::unique_ptr<DayRunState> state;
    static int built = 0;
    if (built != trades) {
        state.reset();
        state = std::make_unique<DayRunState>(trades);
        built = trades;
    }
    return *state;
}

void BM_DayRun(benchmark::State& bench) {
    DayRunState& s = stateFor(static_cast<int>(bench.range(0)));
    if (s.probeUser.empty()) {
        bench.SkipWithError("no server");
        return;
    }
    double probeMaxMs = 0;
    for (auto _ : bench) {
        s.nowMs += kDayMs;
        s.core->clock().setFixedMs(s.nowMs);
        std::atomic<bool> done{bench.range(1) == 0};
        double longest = 0;
        std::thread probe([&] {
            while (!done.load()) {
                const auto sent = Clock::now();
                TradeRecord trade;
                trade.userId = s.probeUser;
                trade.kind = "buy";
                trade.product = "demand";
                trade.amountFen = 100;
                trade.holdingDeltaFen = 100;
                {
                    // As a request does: one transaction for the operation.
                    auto tx = s.core->ledger().transaction();
                    (void)s.core->ledger().post(trade);
                    (void)tx.commit();
                }
                longest = std::max(
                    longest,
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const auto start = Clock::now();
        const int days = s.core->runDue();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        done = true;
        probe.join();
        if (days != 1) bench.SkipWithError("the day did not run");
        bench.SetIterationTime(seconds);
        probeMaxMs = std::max(probeMaxMs, longest);
    }
    bench.counters["probe_max_ms"] = probeMaxMs;
}

// Arguments: trades, and whether a purchase is sent meanwhile.
BENCHMARK(BM_DayRun)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
