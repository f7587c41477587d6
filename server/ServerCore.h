#pragma once
// qv-server's core: an HTTP(S) server on 127.0.0.1 that speaks the app's two protocols
// over the route table, with its state in SQLite and a clock tests can set.
//
// Threading: start() returns once the socket listens; requests are served on cpp-httplib's
// worker threads. stop() (and the destructor) ends listening, wakes delayed replies and
// joins every thread. The admin calls (store(), clock(), injectFault(), requests()) are
// thread-safe and may be made while the server runs. Routes are added before start().
//
// Protocol work done around every handler (see Router.h):
//  - New protocol, "/app/<path>": GET parameters from the query string; POST bodies are
//    Base64 of AES-128-CBC of a JSON object (body key and IV of the build settings);
//    uploads are multipart/form-data. The "DeviceSign" header (RSA of "<device sign>|<ms>")
//    must decrypt and its time lie within signTolerance of the server clock (-50302 with
//    the server time otherwise). Routes with a session read "Authorization":
//    "basic " + Base64("userId:token"). The reply envelope is encoded as the Accept header
//    asks: "application/gzip+encrypt+json" is encrypted (then Base64) and then gzipped,
//    the order the client undoes; Content-Type names the same form.
//  - Old protocol: form bodies, every value percent-decoded, the route's RSA fields
//    decrypted with the private key; session fields "userId", "token" and
//    "verificationSign" of the body; the route's connection type echoed in
//    "control"."type"; plain JSON replies.
//  - Unknown paths answer HTTP 404. Unreadable input answers envelope error -400.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/ServerClock.h"
#include "server/ServerSecrets.h"
#include "server/Store.h"

namespace httplib {
class Server;
}

namespace qvserver {

namespace collector {
class CollectorService;
struct CollectorOptions;
}  // namespace collector

struct ServerOptions {
    int port = 0;               // 0: an ephemeral port (read it back with port())
    std::string stateDir = {};  // required; created when missing
    bool tls = false;           // HTTPS with a self-signed certificate made at start
    // The RSA private key matching the app's certificate; empty: server/keys/private_key.pem
    // of the source tree.
    std::string privateKeyPath = {};
    // A release server (qv-server without --test-edition): it refuses to start without its
    // own private key, and with the source tree's test key under any name.
    bool releaseEdition = false;
    // The "/_admin/" HTTP endpoints (create users, read SMS codes, set the clock, ...).
    bool adminHttp = false;
    // Largest accepted distance between the verification sign's time and the server's.
    std::chrono::milliseconds signTolerance = std::chrono::minutes(5);
    // Password hashing (SecretWork.h): how many hashes run at once (0: one per core the
    // process may use, less one, at least one) and how many more may wait for one (besides
    // the places kept for addresses holding none); past that, and past a session's own
    // bound, a request is answered busy.
    int secretHashWorkers = 0;
    int secretHashQueue = 32;
    // One line per request (method, path, HTTP status, envelope error); never parameters,
    // tokens or codes. Called on request threads.
    std::function<void(const std::string&)> log = {};
    // The installation's keys (ServerSecrets.h). Absent: the process's test-edition keys,
    // made at random for servers whose state lives no longer than the process (tests, the
    // simulator); qv-server itself always passes its installation's.
    std::optional<ServerSecrets> secrets = {};
};

// A one-off misbehaviour for the next request(s) to /app/ whose path matches.
struct Fault {
    enum class Kind {
        HttpStatus,  // answer the status with an empty body
        Delay,       // wait delaySeconds (cut short by stop() or releaseDelays()), then answer
        Garbage,     // 200 with the expected content type but bytes that decode to nothing
        Error,       // an envelope with errorCode and message (e.g. -50301)
        Drop,        // act, then close the connection before the reply's body
    };
    Kind kind = Kind::HttpStatus;
    int httpStatus = 500;
    double delaySeconds = 0;
    long errorCode = 0;
    std::string message = {};
    std::string path = {};  // normalized request path; empty matches every path
    int count = 1;          // how many requests it applies to
};

// What a request looked like on arrival, for tests of the client's wire form. The server
// keeps the last 256, with at most 16 MB of bodies; a refused request (not 200, or an
// unreadable one) keeps neither body nor parameters, and a body over 1 MB is not kept.
struct LoggedRequest {
    std::string method;
    std::string path;   // the whole request path ("/app/v1/x")
    std::string query;  // raw query string ("" when none)
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                                  // raw body bytes
    bool bodyDropped = false;                          // a body came but is not kept
    nlohmann::json params = nlohmann::json::object();  // decoded parameters
    int httpStatus = 0;
    long error = 0;  // envelope error answered (0 when none or no envelope)

    std::optional<std::string> header(std::string_view name) const;  // case-insensitive
};

// One request served without a connection (ServerCore::serveInProcess).
struct InProcessRequest {
    std::string method = "GET";
    std::string target;  // path and query, as on the request line ("/app/v1/x?a=1")
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};
struct InProcessResponse {
    int status = 0;
    std::string contentType;
    std::string body;
};

struct NewUserSession {
    std::string userId;
    std::string token;
    std::string phone;
};

class ServerCore {
  public:
    explicit ServerCore(ServerOptions options);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    // Opens the state, loads the key, binds 127.0.0.1 and starts serving. False with a
    // message when any step fails.
    bool start(std::string* error = nullptr);
    void stop();
    bool isRunning() const;

    int port() const;
    // "http://127.0.0.1:<port>" (https with TLS).
    std::string origin() const;
    // origin() + "/app/": the app's API base address.
    std::string baseURL() const;
    // The PEM certificate clients must trust (TLS only).
    std::string tlsCertificatePath() const;
    const ServerOptions& options() const { return options_; }

    Router& router() { return router_; }
    ServerClock& clock() { return clock_; }
    // Valid after a successful start().
    Store& store();
    Ledger& ledger();
    // Runs the standing orders and earnings that fell due up to the server clock's now (see
    // Scheduler.h); every request does this first. Returns how many days ran.
    int runDue();
    // The analytics collector stand-in (under /collector/), valid once start() has succeeded.
    collector::CollectorService* collector();

    // Admin shortcuts over the store.
    // A user (registered phone) with an active session; nullopt when the phone exists.
    std::optional<NewUserSession> createUserWithSession(
        const std::string& phone, const nlohmann::json& state = nlohmann::json::object());

    // The members of an admin "account" call that the route files seed (plans, records):
    // see AccountSeeder in Router.h.
    bool seedAccount(const std::string& userId, const nlohmann::json& members,
                     std::string* error = nullptr);

    void injectFault(Fault fault);
    void clearFaults();
    // Faults injected and not yet used up by requests.
    std::size_t pendingFaultCount() const;
    // Ends the delay of every request that has taken a Delay fault: each is served now.
    void releaseDelays();
    // Requests that took a Delay fault and have not been answered yet.
    int delayedInFlight() const;
    // Password hashes running now, and requests waiting for one to start.
    int secretHashesRunning() const;
    int secretHashesWaiting() const;

    // Serves one request as the HTTP server would, from routing to the reply's bytes, with
    // no connection (the request-parsing fuzz target). Only after start().
    InProcessResponse serveInProcess(const InProcessRequest& request);

    std::vector<LoggedRequest> requests() const;
    std::optional<LoggedRequest> lastRequest() const;
    void clearRequests();

    // Decrypts one RSA field as the client sends it (Base64, possibly with line breaks).
    std::optional<std::string> rsaDecrypt(std::string_view base64) const;

  private:
    collector::CollectorOptions collectorOptions() const;
    struct Impl;
    ServerOptions options_;
    Router router_;
    ServerClock clock_;
    std::unique_ptr<Impl> impl_;
};

// Registers the endpoints of the base library (v1/recharge/status, v1/operation/banners,
// v1/cash/withdrawals, uploadHeadImageByStream, v5/sendAuthCode?). ServerCore calls it.
void registerBaseRoutes(Router& router);

}  // namespace qvserver
