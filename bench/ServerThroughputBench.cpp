// qv-server's throughput on loopback as clients grow: 1, 8 and 64 clients, each on its own
// keep-alive connection, send old-protocol forms to a route that writes one ledger entry in
// one transaction (as a purchase does). items_per_second is the server's rate.
//
//   qv_bench_server_throughput [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "bench/BenchServer.h"
#include "server/Ledger.h"
#include "server/ServerCore.h"

namespace {

using namespace qvserver;

struct Server {
    BenchServer server{"throughput"};
    std::string userId;

    Server() {
        server.core->router().add({.protocol = Protocol::Old,
                                   .method = "POST",
                                   .path = "bench/buy",
                                   .handler = [this](RequestContext& ctx) {
                                       TradeRecord trade;
                                       trade.userId = userId;
                                       trade.kind = "buy";
                                       trade.product = "demand";
                                       trade.amountFen =
                                           fenFromText(ctx.text("amount").value_or("")).value_or(0);
                                       trade.holdingDeltaFen = trade.amountFen;
                                       return ctx.ledger->post(trade) == Ledger::PostResult::Posted
                                                  ? Reply::ok()
                                                  : Reply::fail(-1, "refused");
                                   }});
        userId = server.startWithUser();
    }
};

Server& server() {
    static Server shared;
    return shared;
}

void BM_Requests(benchmark::State& state) {
    static std::mutex startMutex;
    {
        std::lock_guard lock(startMutex);
        if (server().userId.empty()) {
            state.SkipWithError("no server");
            return;
        }
    }
    httplib::Client client("127.0.0.1", server().server.core->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // as the app's client: no wait for a delayed ACK
    std::size_t failed = 0;
    for (auto _ : state) {
        auto reply =
            client.Post("/app/bench/buy", "amount=1.00", "application/x-www-form-urlencoded");
        if (!reply || reply->status != 200) ++failed;
    }
    if (failed) state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Requests)->Threads(1)->Threads(8)->Threads(64)->Iterations(300)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
