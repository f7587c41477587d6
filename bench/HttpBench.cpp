// One HTTP round trip on loopback through the platform client: request out on the I/O
// thread, completion back on the main run loop.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Serves fixed replies on a free loopback port from a thread of its own. Each benchmark builds one
// before its timed loop, then sends requests one at a time through roundTrip, which turns the main
// run loop until the completion has run or ten seconds pass.
struct LoopbackServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    LoopbackServer() {
        server.set_tcp_nodelay(true);
        server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("pong", "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        });
        // Bound before the thread starts, so the port is known by the time a benchmark builds its
        // URL.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~LoopbackServer() {
        // Stopping first makes listen_after_bind return; without it the join would wait forever.
        server.stop();
        thread.join();
    }
};

// Sends one request and turns the main loop until its completion has run.
bool roundTrip(platform::HttpRequest request) {
    bool done = false, ok = false;
    platform::HttpClient::shared().send(std::move(request), [&](platform::HttpResponse r) {
        // A reply with any status but 200 counts as failed, as does a transport error; on a
        // timeout ok stays false.
        ok = !r.failed() && r.statusCode == 200;
        done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // Yields rather than sleeps when no task ran, since a sleep would add to the measured
        // latency.
        if (platform::RunLoop::main().runOnce() == 0) std::this_thread::yield();
    }
    return ok;
}

}  // namespace

static void BM_HttpGetRoundTrip(benchmark::State& state) {
    LoopbackServer server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/ping";
    for (auto _ : state) {
        platform::HttpRequest request;
        request.url = url;
        if (!roundTrip(std::move(request))) state.SkipWithError("request failed");
    }
}
// Wall time, because the round trip includes work and waiting outside this thread's CPU time.
BENCHMARK(BM_HttpGetRoundTrip)->UseRealTime();

static void BM_HttpPostRoundTrip(benchmark::State& state) {
    LoopbackServer server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/echo";
    std::vector<std::uint8_t> body(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        platform::HttpRequest request;
        request.method = platform::HttpMethod::Post;
        request.url = url;
        // Copied each time, since the request is moved away; the copy is part of the measured
        // time.
        request.body = body;
        request.headers.set("Content-Type", "application/octet-stream");
        if (!roundTrip(std::move(request))) state.SkipWithError("request failed");
    }
    // Counts the body once though it travels both ways: 1,000 iterations at 1,024 give 1,024,000
    // bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HttpPostRoundTrip)->Arg(1024)->Arg(64 * 1024)->UseRealTime();
