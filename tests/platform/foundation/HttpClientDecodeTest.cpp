// A request's decodeOffMain: run where the reply arrives, never on the main thread, and
// handed to the completion with the reply.
#include <gtest/gtest.h>
#include <httplib.h>

#include <any>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/QVLoopbackWait.h"

using namespace platform;

namespace {

bool pumpUntilDecoded(const std::function<bool()>& done) { return qvRunLoopUntil(done); }

// Serves two fixed replies from its own thread on a loopback port the system picks. The
// constructor returns once the server is running, so a test can send at once.
struct DecodeServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    DecodeServer() {
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain words", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        // One request per connection: the shared client outlives this server, and a connection it
        // kept open could hold up the join in the destructor.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~DecodeServer() {
        // stop() ends listen_after_bind, which lets the thread finish; a thread destroyed while
        // still joinable would end the process.
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

TEST(HttpClientDecode, RunsOffTheMainThreadAndRidesWithTheReply) {
    DecodeServer server;
    struct Case {
        std::string what;
        std::string url;
        bool throws;
        bool decodes;         // decodeOffMain ran
        std::string decoded;  // what the completion finds, "" for nothing
    };
    const std::vector<Case> cases = {
        {"a reply", server.url("/text"), false, true, "PLAIN WORDS"},
        {"an error status is a reply", server.url("/missing"), false, true, "GONE"},
        {"a decoder that throws", server.url("/text"), true, true, ""},
        {"no reply at all", "http://127.0.0.1:9/refused", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Atomic because the decoder sets them on another thread. onMain stays false when the
        // decoder never runs, so its check also holds for the case without a reply.
        std::atomic<bool> ran{false}, onMain{false};
        HttpRequest request;
        request.url = c.url;
        request.decodeOffMain = [&, throws = c.throws](HttpResponse& r) {
            ran = true;
            onMain = isMainThread();
            // Thrown before r.decoded is set, so the completion finds it empty, yet still gets the
            // reply with its status and body.
            if (throws) throw std::runtime_error("bad bytes");
            std::string text(r.body.begin(), r.body.end());
            for (char& ch : text) ch = static_cast<char>(std::toupper(ch));
            r.decoded = text;
        };
        std::vector<HttpResponse> calls;
        HttpClient::shared().send(std::move(request),
                                  [&](HttpResponse r) { calls.push_back(std::move(r)); });
        ASSERT_TRUE(pumpUntilDecoded([&] { return !calls.empty(); }));
        EXPECT_EQ(ran.load(), c.decodes);
        EXPECT_FALSE(onMain.load());
        // The pointer form of any_cast gives null for an empty value instead of throwing, which
        // the next line turns into "".
        const auto* decoded = std::any_cast<std::string>(&calls[0].decoded);
        EXPECT_EQ(decoded ? *decoded : std::string(), c.decoded);
        if (c.decodes) {
            EXPECT_FALSE(calls[0].body.empty());  // the body is still there
        }
    }
}

}  // namespace
