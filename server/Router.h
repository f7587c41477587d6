#pragma once
// The route table: an endpoint is a path, how it is reached and a handler that returns
// the reply's "data" or an error code. Everything around the handler (decrypting and
// decoding the request, the device-sign and session checks, the envelope, gzip and
// encryption of the reply) is done once by ServerCore.
//
// Adding an endpoint:
//     router.add({.path = "v1/recharge/status", .auth = Auth::Required,
//                 .handler = [](RequestContext& ctx) { return Reply::ok({...}); }});
//
// Routes are registered before the server starts; lookups then run on request threads
// without locking. Each handler runs as one operation (Store::transaction()): its checks
// and every write it makes to the store and the ledger commit together when it returns, and
// are undone when it throws; operations run one at a time, so N identical requests at once
// pass a once-only check once. Handlers reach state only through the context.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Multipart.h"

namespace qvserver {

class Store;
class Ledger;
class ServerClock;

enum class Protocol {
    New,  // encrypted JSON body or query string; reply by the request's Accept
    Old,  // form body; reply plain JSON with the connection type echoed
};

enum class Auth {
    None,      // no session looked at
    Optional,  // a valid session is attached when sent; an unknown one counts as none, an
               // ended or replaced one is refused as where it is required
    Required,  // -20401 / -101 without a valid session
};

struct Reply {
    long error = 0;
    std::string message;
    nlohmann::json data = nlohmann::json::object();

    static Reply ok(nlohmann::json data = nlohmann::json::object(), std::string message = {});
    static Reply fail(long error, std::string message,
                      nlohmann::json data = nlohmann::json::object());
};

struct RequestContext {
    Protocol protocol = Protocol::New;
    std::string method;  // "GET" or "POST"
    std::string path;    // below /app/, without leading slashes or a trailing "?"
    // New protocol: the decrypted JSON object of a POST, or the query string of a GET
    // (values as strings). Old protocol: the form fields, percent-decoded, with the route's
    // RSA fields decrypted. Upload: the form's text fields.
    nlohmann::json params = nlohmann::json::object();
    std::optional<MultipartBody> upload;
    // The signed-in user, when the route looks at sessions and one is valid.
    std::optional<std::string> userId;
    std::optional<std::string> token;
    // The device sign carried by the verification sign, when one was sent.
    std::optional<std::string> deviceSign;
    // The operation key the request carries (OperationKeys.h), when it sends one.
    std::optional<std::string> operationKey;
    std::int64_t nowMs = 0;  // server time of the request
    // "http://127.0.0.1:<port>" (https with TLS): for links the reply hands out.
    std::string origin;
    // The network address the request came from ("" when unknown).
    std::string clientAddress;
    Store* store = nullptr;
    Ledger* ledger = nullptr;
    const ServerClock* clock = nullptr;

    // Parameter helpers: a string or number parameter as text / integer (a boolean is
    // neither; a number is an integer only when whole and inside int64).
    std::optional<std::string> text(const std::string& name) const;
    std::optional<std::int64_t> integer(const std::string& name) const;
    // An amount of money in fen, sent as the wire writes one: a text ("100", "100.50") or a
    // number; nullopt for anything else (true is not 1.00 yuan) or more than two decimals.
    std::optional<std::int64_t> fen(const std::string& name) const;
};

using Handler = std::function<Reply(RequestContext&)>;

// Seeds the state of one account from the members of an admin "account" call (qv-sim's
// `account <phone> {...}`, tests): each route file reads the members it owns and ignores the
// rest. ctx carries the user, the store, the ledger and the clock. False with *error set
// refuses the call.
using AccountSeeder =
    std::function<bool(RequestContext& ctx, const nlohmann::json& members, std::string* error)>;

// Work the server does by itself when its clock passes the start of a day (standing orders,
// earnings): see Scheduler.h. ctx carries the user, the store, the ledger and the clock, and
// ctx.nowMs is 00:00 (China time) of the day being run, the clock answering that moment.
// The runner does what falls due that day for that user, each movement in a transaction of
// its own, and nothing it already did (it is called again after a crash or a restart).
// Work it could not commit (the ledger refused an entry) stays due: the runner keeps the rest
// and throws DueWorkLeft, and the scheduler runs that user's day again for it on its next
// pass. Any other throw undoes all the runner wrote that day, and the day stays due as well.
using DueRunner = std::function<void(RequestContext& ctx)>;

struct DueWorkLeft : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A runner under the name it is kept by while one of its days is due again.
struct NamedDueRunner {
    std::string name;
    DueRunner run;
};

// A fixed file the server hands out as it is (web pages, downloads) at a path outside
// /app/, for GET.
struct Content {
    std::string contentType;
    std::string body;
};

struct Route {
    Protocol protocol = Protocol::New;
    std::string method = "GET";  // "GET", "POST" or "ANY"
    std::string path = {};       // as the client names it; leading "/" and trailing "?" ignored
    Auth auth = Auth::None;
    // The type answered in "control"."type": the old protocol echoes its connection type;
    // a new-protocol route sets one only where its client checks the envelope type.
    long connectionType = 0;
    // Old protocol: form fields the client RSA-encrypts; decrypted before the handler.
    std::vector<std::string> rsaFields = {};
    // New protocol: a multipart/form-data upload instead of an encrypted body.
    bool upload = false;
    // New protocol: require a readable, timely "DeviceSign" header.
    bool checkDeviceSign = true;
    Handler handler = {};
};

class Router {
  public:
    // Later additions of the same method and path replace earlier ones.
    void add(Route route);
    // The route for a request path below /app/ ("v1/x", "/profile/x", "v5/sendAuthCode?").
    const Route* find(std::string_view method, std::string_view path) const;
    // "v5/sendAuthCode?" and "/x" → "v5/sendAuthCode" and "x".
    static std::string normalizePath(std::string_view path);

    // Fixed content at a full path ("/h5/x.html"); a later addition replaces an earlier one.
    void addContent(std::string path, Content content);
    const Content* findContent(std::string_view path) const;

    void addAccountSeeder(AccountSeeder seeder);
    // Runs every seeder in the order added; stops at the first that refuses.
    bool seedAccount(RequestContext& ctx, const nlohmann::json& members, std::string* error) const;

    // Runners of a day's due work, run in the order added; names are unique and stored.
    void addDueRunner(std::string name, DueRunner runner);
    const std::vector<NamedDueRunner>& dueRunners() const { return dueRunners_; }

  private:
    std::map<std::pair<std::string, std::string>, Route> routes_;
    std::map<std::string, Content, std::less<>> contents_;
    std::vector<AccountSeeder> seeders_;
    std::vector<NamedDueRunner> dueRunners_;
};

}  // namespace qvserver
