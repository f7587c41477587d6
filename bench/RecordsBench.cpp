// How qv-server's record lists grow with the history: for a user with 10, 1,000 and 10,000
// records of a list, how many rows paging reaches and what one page costs; then, for a
// ledger of 1,000, 10,000 and 100,000 trades of other users, what the first page of a user's
// 100 records costs. The lists are the trade records, the add-rate holdings and the salary
// plan's records, each called through its route's handler on this thread (thread CPU, no
// network). One line per size:
//
//   GROWTH records <n>: <list> reaches <r> of <n> rows, page <x> us (<y> us/row) ...
//   GROWTH ledger-size <n> trades: <list> first page <x> us (<y> us/row) ...
//
//   qv_bench_records

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/BenchServer.h"
#include "platform/foundation/FileUtil.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerCore.h"

namespace {

using namespace qvserver;

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct List {
    const char* name;
    const char* method;
    const char* path;
    const char* kind;
    const char* rowsKey;
    const char* cursorKey;
    nlohmann::json params;
};

const List kLists[] = {
    {"trade-records",
     "GET",
     "v1/account/tradeRecords",
     "buy",
     "recordList",
     "startIndex",
     {{"dataType", "1"}, {"count", 20}}},
    {"add-rate",
     "POST",
     "v3/loadAddRateAssets",
     "addRate",
     "addRateAssetsList",
     "startIndex",
     {{"dataType", 1}, {"count", 20}}},
    {"salary",
     "GET",
     "v1/plan/salaryPlan/records",
     "salaryPlanIn",
     "salaryPlanRecordList",
     "indexId",
     {{"dataType", 0}, {"count", 20}}},
};

struct Server {
    BenchServer server{"records"};
    std::unique_ptr<ServerCore>& core = server.core;
    // Started on loopback: its stores open with it; the pages are called directly.
    std::string userId = server.startWithUser();

    void post(const std::string& user, const char* kind, int count) {
        // One transaction for the lot: the history is set-up, not what is measured.
        auto transaction = core->ledger().transaction();
        for (int i = 0; i < count; ++i) {
            TradeRecord trade;
            trade.userId = user;
            trade.kind = kind;
            trade.product = kind;
            trade.amountFen = 10000 + i;
            trade.holdingDeltaFen = trade.amountFen;
            trade.status = TradeStatus::Succeeded;
            trade.extra = {{"endDate", "2099-01-01"}, {"periodMonths", 3}, {"rate", "8"}};
            core->ledger().post(trade);
        }
        if (!transaction.commit()) std::fprintf(stderr, "qv_bench_records: set-up not stored\n");
    }

    // One page through the route's handler: its rows and its CPU seconds.
    std::pair<nlohmann::json, double> page(const List& list, const nlohmann::json& cursor) {
        const Route* route = core->router().find(list.method, list.path);
        if (!route) return {nlohmann::json::array(), 0};
        RequestContext ctx;
        ctx.method = list.method;
        ctx.path = list.path;
        ctx.params = list.params;
        if (!cursor.is_null()) ctx.params["startIndex"] = cursor;
        ctx.userId = userId;
        ctx.nowMs = core->clock().nowMs();
        ctx.store = &core->store();
        ctx.ledger = &core->ledger();
        ctx.clock = &core->clock();
        const double before = threadCpu();
        Reply reply = route->handler(ctx);
        const double cpu = threadCpu() - before;
        return {reply.data.value(list.rowsKey, nlohmann::json::array()), cpu};
    }
};

}  // namespace

int main() {
    for (int n : {10, 1000, 10000}) {
        Server server;
        if (server.userId.empty()) {
            std::fprintf(stderr, "qv_bench_records: no user\n");
            return 1;
        }
        std::printf("GROWTH records %d:", n);
        for (const auto& list : kLists) {
            server.post(server.userId, list.kind, n);
            std::size_t reached = 0, pages = 0;
            double cpu = 0;
            nlohmann::json cursor;
            for (;;) {
                auto [rows, seconds] = server.page(list, cursor);
                if (rows.empty()) break;
                reached += rows.size();
                ++pages;
                cpu += seconds;
                cursor = rows.back()[list.cursorKey];
                if (pages > 2000) break;
            }
            const double perPage = pages ? cpu / static_cast<double>(pages) * 1e6 : 0;
            std::printf(" %s reaches %zu of %d rows, page %.0f us (%.1f us/row);", list.name,
                        reached, n, perPage, reached ? perPage * pages / reached : 0.0);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    for (int n : {1000, 10000, 100000}) {
        Server server;
        std::printf("GROWTH ledger-size %d trades:", n);
        for (const auto& list : kLists) server.post(server.userId, list.kind, 100);
        for (int u = 0; u < 10; ++u) {
            const std::string other = "other-" + std::to_string(u);
            for (const auto& list : kLists)
                server.post(other, list.kind, n / 10 / static_cast<int>(std::size(kLists)));
        }
        for (const auto& list : kLists) {
            double best = 1e9;
            std::size_t rows = 0;
            for (int i = 0; i < 5; ++i) {
                auto [page, seconds] = server.page(list, nullptr);
                rows = page.size();
                best = std::min(best, seconds);
            }
            std::printf(" %s first page %.0f us (%.1f us/row);", list.name, best * 1e6,
                        rows ? best * 1e6 / static_cast<double>(rows) : 0.0);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
