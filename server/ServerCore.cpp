#include "server/ServerCore.h"

#include <QVBuildSettings.h>
#include <QVSourcePaths.h>
#include <httplib.h>
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Json.h"
#include "platform/services/FaceVendorVerdict.h"
#include "server/AdminHttp.h"
#include "server/Earnings.h"
#include "server/FaceVendor.h"
#include "server/HttpConnections.h"
#include "server/OperationKeys.h"
#include "server/Protocol.h"
#include "server/RequestBodyRules.h"
#include "server/Scheduler.h"
#include "server/SecretWork.h"
#include "server/TlsCertificate.h"
#include "server/collector/CollectorRoutes.h"
#include "server/routes/AccountHeadRoutes.h"
#include "server/routes/AccountRoutes.h"
#include "server/routes/AddRateAssetsRoutes.h"
#include "server/routes/AddRateRoutes.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/BindCardRoutes.h"
#include "server/routes/CaptchaRoutes.h"
#include "server/routes/ChangeCardBindRoutes.h"
#include "server/routes/ChangeCardFaceRoutes.h"
#include "server/routes/ChangeCardRoutes.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "server/routes/CreditCardBillRoutes.h"
#include "server/routes/CreditCardRepayRoutes.h"
#include "server/routes/CreditCardRoutes.h"
#include "server/routes/DiscoveryRoutes.h"
#include "server/routes/DreamCreateRoutes.h"
#include "server/routes/DreamPlanListRoutes.h"
#include "server/routes/DreamPlanRoutes.h"
#include "server/routes/DreamPlanSaveRoutes.h"
#include "server/routes/DreamTurnInRoutes.h"
#include "server/routes/HomeRoutes.h"
#include "server/routes/LoginRoutes.h"
#include "server/routes/LoginSmsRoutes.h"
#include "server/routes/OperationKeyRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/ProductRoutes.h"
#include "server/routes/PurchaseRoutes.h"
#include "server/routes/RentPlanRoutes.h"
#include "server/routes/SalaryPlanRoutes.h"
#include "server/routes/SevenDaysJoinRoutes.h"
#include "server/routes/SevenDaysRecordRoutes.h"
#include "server/routes/SevenDaysRoutes.h"
#include "server/routes/ShellEntriesRoutes.h"
#include "server/routes/ShellFrameRoutes.h"
#include "server/routes/ShellLaunchRoutes.h"
#include "server/routes/ShellWebRoutes.h"
#include "server/routes/ThirdPartyLoginRoutes.h"
#include "server/routes/TradeRecordRoutes.h"
#include "server/routes/TradeResultRoutes.h"
#include "server/routes/WithdrawalRoutes.h"

namespace qvserver {
namespace {

// cpp-httplib parses multipart bodies itself and refuses the app's (no CRLF after the
// closing boundary). The pre-routing step hides the multipart type under this name so the
// raw body reaches us.
constexpr const char kRawContentTypeHeader[] = "X-Qvserver-Multipart-Content-Type";
constexpr std::size_t kMaxLoggedRequests = 256;
// What the request log may hold of bodies: one body, and all of them together.
constexpr std::size_t kMaxLoggedBodyBytes = 1u << 20;
constexpr std::size_t kMaxLoggedBytes = 16u << 20;
constexpr std::size_t kMaxPayload = 32u * 1024u * 1024u;
// Bytes no reply form decodes: not gzip, not Base64, not JSON.
constexpr const char kGarbage[] = "\x01\xff<garbage>\x7f";

std::string rawQuery(const httplib::Request& req) {
    auto q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

Reply badRequest() { return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest); }

// The cores the process may run on.
int usableCores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = CPU_COUNT(&set);
    return std::max(1, cores);
}

// One hash per core, less one left to every other request.
int defaultSecretHashWorkers() { return std::max(1, usableCores() - 1); }

// malloc gives each new thread an arena of its own, up to eight per core of the machine;
// each keeps what its thread freed. Requests go to whichever of the workers is free, so
// over a long run every worker fills an arena and the memory held only grows. A few arenas,
// shared, serve as fast here. Set before the workers start (once per process).
void boundMallocArenas() {
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_ARENA_MAX, std::max(2, usableCores())); });
}

}  // namespace

std::optional<std::string> LoggedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name)) return value;
    }
    return std::nullopt;
}

struct ServerCore::Impl {
    explicit Impl(ServerCore& owner) : core(owner) {}

    ServerCore& core;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    std::unique_ptr<Store> store;
    std::unique_ptr<Ledger> ledger;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<SecretHashGate> secretGate;
    // Routes whose handler has stopped for a hash: their requests take a place at the gate
    // before anything costly is done for them (SecretWork.h).
    std::mutex hashRoutesMutex;
    std::set<const Route*> hashRoutes;
    std::shared_ptr<collector::CollectorService> collector;
    std::optional<platform::RsaPrivateKey> privateKey;
    int port = 0;
    std::string certPath;

    mutable std::mutex mutex;  // guards what follows
    std::condition_variable wake;
    bool stopping = false;
    std::uint64_t delayReleases = 0;  // releaseDelays() calls so far
    int delayed = 0;                  // requests that took a Delay fault, not yet answered
    std::deque<Fault> faults;
    std::deque<LoggedRequest> log;
    std::size_t loggedBytes = 0;  // bodies held by log

    void serve(const httplib::Request& req, httplib::Response& res);
    // What every request goes through before routing.
    void prepare(httplib::Request& request);
    Reply process(const Route& route, const httplib::Request& req, RequestContext& ctx);
    // For a route that has stopped for a hash: the request's place at the hash gate, in the
    // session it names (not yet checked) or else its address; false when the gate refuses.
    bool admitForHash(const Route& route, const httplib::Request& req,
                      const std::optional<std::string>& token, SecretHashPlace& place);
    std::optional<Reply> checkSign(const std::string& base64, RequestContext& ctx);
    std::optional<Reply> checkSession(Auth auth, const std::optional<std::string>& userId,
                                      const std::optional<std::string>& token, RequestContext& ctx);
    // The fault for the path, if any, and the release count when it was taken.
    std::optional<Fault> takeFault(const std::string& path, std::uint64_t* releases);
    // False when stopped meanwhile; ends early when delays are released after `releases`.
    bool sleepFor(double seconds, std::uint64_t releases);
    void finish(LoggedRequest entry, const httplib::Response& res);
};

std::optional<Fault> ServerCore::Impl::takeFault(const std::string& path, std::uint64_t* releases) {
    std::lock_guard lock(mutex);
    *releases = delayReleases;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (!it->path.empty() && Router::normalizePath(it->path) != path) continue;
        Fault fault = *it;
        if (--it->count <= 0) faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

bool ServerCore::Impl::sleepFor(double seconds, std::uint64_t releases) {
    std::unique_lock lock(mutex);
    wake.wait_for(lock, std::chrono::duration<double>(seconds),
                  [&] { return stopping || delayReleases != releases; });
    return !stopping;
}

void ServerCore::Impl::finish(LoggedRequest entry, const httplib::Response& res) {
    entry.httpStatus = res.status;
    if (core.options_.log) {
        core.options_.log(entry.method + " " + entry.path + " " + std::to_string(res.status) + " " +
                          std::to_string(entry.error));
    }
    // Nothing of a refused request's body is kept, nor of one too large to hold.
    const bool refused = res.status != 200 || entry.error == KQVErrorCodeBadRequest;
    if (refused || entry.body.size() > kMaxLoggedBodyBytes) {
        entry.bodyDropped = !entry.body.empty();
        entry.body.clear();
        entry.body.shrink_to_fit();
        if (refused) entry.params = nlohmann::json::object();
    }
    std::lock_guard lock(mutex);
    loggedBytes += entry.body.size();
    log.push_back(std::move(entry));
    while (log.size() > kMaxLoggedRequests || loggedBytes > kMaxLoggedBytes) {
        loggedBytes -= log.front().body.size();
        log.pop_front();
    }
}

std::optional<Reply> ServerCore::Impl::checkSign(const std::string& base64, RequestContext& ctx) {
    auto plain = base64.empty() ? std::nullopt : core.rsaDecrypt(base64);
    auto sign = plain ? parseVerificationSign(*plain) : std::nullopt;
    if (!sign) return badRequest();
    std::int64_t tolerance = core.options_.signTolerance.count();
    if (sign->timeMs < ctx.nowMs - tolerance || sign->timeMs > ctx.nowMs + tolerance) {
        return Reply::fail(KQVErrorCodeTimeDifference, kMessageClockOff);
    }
    ctx.deviceSign = sign->deviceSign;
    return std::nullopt;
}

std::optional<Reply> ServerCore::Impl::checkSession(Auth auth,
                                                    const std::optional<std::string>& userId,
                                                    const std::optional<std::string>& token,
                                                    RequestContext& ctx) {
    if (auth == Auth::None) return std::nullopt;
    auto refuse = [&](long code, const char* message) -> std::optional<Reply> {
        if (auth == Auth::Optional) return std::nullopt;
        return Reply::fail(code, message);
    };
    if (!userId || !token || userId->empty() || token->empty()) {
        return refuse(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    }
    auto session = store->session(*token);
    if (!session || session->userId != *userId)
        return refuse(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    // A session that was once valid and has ended is refused even where a session is
    // optional: the request speaks for a user who is no longer logged in here.
    if (session->status == SessionStatus::Replaced)
        return Reply::fail(KQVErrorCodeKickedOffline, kMessageKickedOffline);
    if (session->status != SessionStatus::Active)
        return Reply::fail(KQVErrorCodeTokenInvalid, kMessageSessionEnded);
    ctx.userId = *userId;
    ctx.token = *token;
    return std::nullopt;
}

bool ServerCore::Impl::admitForHash(const Route& route, const httplib::Request& req,
                                    const std::optional<std::string>& token,
                                    SecretHashPlace& place) {
    {
        std::lock_guard lock(hashRoutesMutex);
        if (!hashRoutes.count(&route)) return true;
    }
    place = secretGate->admit(req.remote_addr, token.value_or(""));
    return static_cast<bool>(place);
}

Reply ServerCore::Impl::process(const Route& route, const httplib::Request& req,
                                RequestContext& ctx) {
    // Decoding and signatures come first, with nothing held; before the costly parts, a
    // request that may need a hash takes its place at the hash gate or is answered busy.
    std::optional<std::string> userId, token;
    bool session = false;
    SecretHashPlace place;
    auto busy = [] { return Reply::fail(KQVErrorCodeServerBusy, kMessageServer); };
    if (route.protocol == Protocol::New) {
        if (route.upload) {
            std::string contentType = req.has_header(kRawContentTypeHeader)
                                          ? req.get_header_value(kRawContentTypeHeader)
                                          : req.get_header_value("Content-Type");
            auto boundary = multipartBoundary(contentType);
            auto body = boundary ? parseMultipart(req.body, *boundary) : std::nullopt;
            if (!body) return badRequest();
            for (const auto& part : body->parts) {
                if (!part.filename) ctx.params[part.name] = part.data;
            }
            ctx.upload = std::move(*body);
        } else if (req.method == "GET") {
            ctx.params = queryToParams(rawQuery(req));
        } else if (!req.body.empty()) {
            auto params = decryptRequestBody(req.body);
            if (!params) return badRequest();
            ctx.params = std::move(*params);
        }
        if (route.auth != Auth::None) {
            session = true;
            if (auto credentials = parseAuthorization(req.get_header_value("Authorization"))) {
                userId = credentials->first;
                token = credentials->second;
            }
        }
        if (!admitForHash(route, req, token, place)) return busy();
        if (route.checkDeviceSign) {
            if (auto refused = checkSign(req.get_header_value("DeviceSign"), ctx)) return *refused;
        }
    } else {
        ctx.params = queryToParams(rawQuery(req));
        nlohmann::json form = formToParams(req.body);
        for (auto& [name, value] : form.items()) ctx.params[name] = value;
        session = true;
        userId = ctx.text("userId");
        token = ctx.text("token");
        if (!admitForHash(route, req, token, place)) return busy();
        for (const auto& field : route.rsaFields) {
            auto value = ctx.text(field);
            if (!value || value->empty()) continue;
            auto plain = core.rsaDecrypt(*value);
            if (!plain) return badRequest();
            ctx.params[field] = *plain;
        }
        // The session fragment carries the verification sign; requests without the
        // fragment have none to check.
        if (auto sign = ctx.text("verificationSign");
            sign && !sign->empty() && route.checkDeviceSign) {
            if (auto refused = checkSign(*sign, ctx)) return *refused;
        }
    }

    // From the session check to the reply the request is one use of the database: the day's
    // run lets it in whole between two users, and its writes commit with those of requests
    // ending beside it. A handler that stops for a password hash (SecretWork.h) has its
    // writes undone, the hash is made with nothing held, and the handler runs again.
    SecretWork work;
    const nlohmann::json params = ctx.params;  // a run may change them; the next starts afresh
    for (int run = 0;; ++run) {
        Reply reply;
        {
            Database::Transaction hold(store->database());
            ctx.userId.reset();
            ctx.token.reset();
            if (session) {
                if (auto refused = checkSession(route.auth, userId, token, ctx)) return *refused;
            }
            // What fell due for the caller since its last request runs first, so the reply
            // shows it; everyone else's runs beside it.
            scheduler->catchUpForRequest(ctx.userId, ctx.nowMs);
            {
                // The handler's own writes: undone alone when it throws or stops for a hash.
                Database::Transaction handlerWrites(store->database());
                SecretWork::Scope scope(work);
                try {
                    reply = route.handler ? route.handler(ctx) : Reply::ok();
                    // A run that met a hash still to make is undone even where the handler
                    // caught the stop itself: it decided without the hash.
                    if (!work.needed() && !handlerWrites.commit())
                        reply = Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
                } catch (const SecretWorkNeeded&) {
                } catch (...) {
                    reply = Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
                }
            }
            // The reply goes out once what it tells is kept.
            if (!hold.commitWithOthers())
                return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
        }  // the database is let go here
        if (!work.needed()) return reply;
        // A handler asks for one piece per run (a sealed field, then a check or a set's new
        // hash); a stored hash changed under a check makes another.
        constexpr int kMaxSecretRuns = 5;
        if (run + 1 >= kMaxSecretRuns) return busy();
        if (work.neededHash() && !place) {
            // The route's first stop for a hash: from now on it is admitted up front.
            {
                std::lock_guard lock(hashRoutesMutex);
                hashRoutes.insert(&route);
            }
            place = secretGate->admit(req.remote_addr, ctx.token.value_or(""));
            if (!place) return busy();
        }
        work.perform(*secretGate, place);
        ctx.params = params;
    }
}

void ServerCore::Impl::serve(const httplib::Request& req, httplib::Response& res) {
    // The face vendor's back end reports its verdicts here; each report carries its own sign.
    if (req.path == platform::services::kFaceVendorVerdictPath)
        return serveFaceVendorVerdict(*store, core.clock_, req, res);
    if (core.options_.adminHttp && req.path.rfind("/_admin/", 0) == 0) {
        try {
            serveAdmin(core, req, res);
        } catch (const std::exception& e) {
            res.status = 400;
            res.set_content(platform::Json::dump({{"error", e.what()}}), "application/json");
        }
        return;
    }

    LoggedRequest entry;
    entry.method = req.method;
    entry.path = req.path;
    entry.query = rawQuery(req);
    for (const auto& [name, value] : req.headers) {
        if (name == kRawContentTypeHeader) continue;
        entry.headers.emplace_back(name,
                                   name == "Content-Type" && req.has_header(kRawContentTypeHeader)
                                       ? req.get_header_value(kRawContentTypeHeader)
                                       : value);
    }
    entry.body = req.body;

    const Route* route = req.path.rfind("/app/", 0) == 0
                             ? core.router_.find(req.method, req.path.substr(5))
                             : nullptr;
    if (!route && req.method == "GET") {
        if (const Content* content = core.router_.findContent(req.path)) {
            res.status = 200;
            res.set_content(content->body, content->contentType.c_str());
            return finish(std::move(entry), res);
        }
        if (auto picture =
                accountHeadImageContent(*store, req.path, req.get_header_value("Authorization"))) {
            res.status = 200;
            res.set_content(picture->body, picture->contentType.c_str());
            return finish(std::move(entry), res);
        }
        if (auto picture =
                dreamPlanPictureContent(*store, req.path, req.get_header_value("Authorization"))) {
            res.status = 200;
            res.set_content(picture->body, picture->contentType.c_str());
            return finish(std::move(entry), res);
        }
    }
    if (!route) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return finish(std::move(entry), res);
    }
    RequestContext ctx;
    ctx.protocol = route->protocol;
    ctx.method = req.method;
    ctx.path = Router::normalizePath(req.path.substr(5));
    ctx.store = store.get();
    ctx.ledger = ledger.get();
    ctx.clock = &core.clock_;
    ctx.origin = core.origin();
    ctx.clientAddress = req.remote_addr;
    if (req.has_header(kOperationKeyHeader))
        ctx.operationKey = req.get_header_value(kOperationKeyHeader);

    std::uint64_t releases = 0;
    auto fault = takeFault(ctx.path, &releases);
    struct DelayedCount {
        Impl* impl = nullptr;
        ~DelayedCount() {
            if (!impl) return;
            std::lock_guard lock(impl->mutex);
            --impl->delayed;
        }
    } delayedCount;
    if (fault && fault->kind == Fault::Kind::Delay) {
        std::lock_guard lock(mutex);
        ++delayed;
        delayedCount.impl = this;
    }
    if (fault && fault->kind == Fault::Kind::HttpStatus) {
        res.status = fault->httpStatus;
        res.set_content("", "text/plain");
        return finish(std::move(entry), res);
    }
    if (fault && fault->kind == Fault::Kind::Delay && !sleepFor(fault->delaySeconds, releases)) {
        res.status = 503;
        return finish(std::move(entry), res);
    }
    ctx.nowMs = core.clock_.nowMs();

    Reply reply;
    if (fault && fault->kind == Fault::Kind::Error) {
        reply = Reply::fail(fault->errorCode, fault->message);
    } else {
        try {
            reply = process(*route, req, ctx);
        } catch (...) {  // a library throwing on odd input must not take the reply down
            reply = Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
        }
    }
    entry.params = std::move(ctx.params);  // the context ends here: no copy
    entry.error = reply.error;

    if (fault && fault->kind == Fault::Kind::Drop) {
        // The reply's head promises a body that never comes: the client sees the connection
        // drop after the server has acted.
        res.status = 200;
        res.set_content_provider(
            64, "application/json;charset=UTF-8",
            [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return finish(std::move(entry), res);
    }
    const bool garbage = fault && fault->kind == Fault::Kind::Garbage;
    // Old routes echo their connection type; a new route answers the type it names (0 unless
    // its client checks one).
    const long type = route->connectionType;
    const std::string json = platform::Json::dump(
        makeEnvelope(type, reply.error, reply.message, core.clock_.nowMs(), reply.data));
    res.status = 200;
    if (route->protocol == Protocol::New) {
        ReplyForm form = replyFormForAccept(req.get_header_value("Accept"));
        auto bytes = garbage ? std::optional<std::string>(kGarbage) : encodeReply(json, form);
        if (!bytes) {
            res.status = 500;
        } else {
            res.set_content(*bytes, form.contentType.c_str());
        }
    } else {
        res.set_content(garbage ? std::string(kGarbage) : json, "application/json;charset=UTF-8");
    }
    finish(std::move(entry), res);
}

void ServerCore::Impl::prepare(httplib::Request& request) {
    collector::prepareCollectorRequest(*collector, request);
    request.headers.erase(kRawContentTypeHeader);
    // Forms too are read as they came: the library would refuse one over 8 KB with a bare
    // 413, where the old protocol's routes answer an error reply the app can read.
    if (request.is_multipart_form_data() ||
        (request.get_header_value("Content-Type") == "application/x-www-form-urlencoded" &&
         request.path.rfind("/_admin/", 0) != 0)) {
        std::string contentType = request.get_header_value("Content-Type");
        request.headers.erase("Content-Type");
        request.headers.emplace("Content-Type", "application/octet-stream");
        request.headers.emplace(kRawContentTypeHeader, contentType);
    }
}

ServerCore::ServerCore(ServerOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(*this)) {
    registerBaseRoutes(router_);
    // The day's earnings land before the day's standing orders move money.
    registerEarnings(router_);
    registerShellFrameRoutes(router_);
    registerShellLaunchRoutes(router_);
    registerShellWebRoutes(router_);
    registerShellEntriesRoutes(router_);
    registerCaptchaRoutes(router_);
    registerChangePhoneRoutes(router_, *this);
    registerLoginSmsRoutes(router_, *this);
    registerThirdPartyLoginRoutes(router_, *this);
    registerLoginRoutes(router_);
    registerPaymentPasswordRoutes(router_, *this);
    registerPurchaseRoutes(router_);
    registerBindCardRoutes(router_, *this);
    registerBankCardRoutes(router_);
    registerTradeResultRoutes(router_);
    registerHomeRoutes(router_);
    registerProductRoutes(router_);
    registerTradeRecordRoutes(router_);
    registerAccountRoutes(router_);
    registerWithdrawalRoutes(router_);
    registerAddRateRoutes(router_);
    registerAddRateAssetsRoutes(router_);
    registerSevenDaysRoutes(router_);
    registerSevenDaysJoinRoutes(router_);
    registerSevenDaysRecordRoutes(router_);
    registerDreamPlanRoutes(router_);
    registerDreamPlanSaveRoutes(router_);
    registerDreamPlanListRoutes(router_);
    registerDreamTurnInRoutes(router_);
    registerDreamCreateRoutes(router_);
    registerSalaryPlanRoutes(router_);
    registerRentPlanRoutes(router_);
    registerCreditCardRoutes(router_);
    registerCreditCardBillRoutes(router_);
    registerCreditCardRepayRoutes(router_);
    registerChangeCardRoutes(router_);
    registerChangeCardBindRoutes(router_);
    registerChangeCardFaceRoutes(router_, *this);
    registerDiscoveryRoutes(router_);
    registerOperationKeyRoutes(router_);
}

ServerCore::~ServerCore() { stop(); }

bool ServerCore::start(std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (impl_->http) return fail("already started");
    if (options_.stateDir.empty()) return fail("no state folder given");
    if (!platform::FileUtil::createDirectories(options_.stateDir)) {
        return fail("cannot create the state folder " + options_.stateDir);
    }
    if (options_.releaseEdition && options_.privateKeyPath.empty())
        return fail("a release server needs the installation's RSA private key");
    std::string keyPath = options_.privateKeyPath.empty()
                              ? platform::FileUtil::join(KQVServerKeysDir, "private_key.pem")
                              : options_.privateKeyPath;
    auto pem = platform::FileUtil::readFile(keyPath);
    if (pem) impl_->privateKey = platform::RsaPrivateKey::fromPem(*pem);
    if (!impl_->privateKey) return fail("cannot read the RSA private key " + keyPath);
    // Known by its public half, so no copy, new name or other encoding of the file passes.
    if (options_.releaseEdition && isTestRsaKey(*impl_->privateKey))
        return fail("the RSA private key " + keyPath +
                    " is the source tree's test key, which anyone can read: a release server "
                    "needs the installation's own");
    // Sealing reads the keys from here on; the store re-seals what older keys sealed.
    installServerSecrets(options_.secrets ? *options_.secrets : processTestSecrets());
    std::string message;
    impl_->store = Store::open(options_.stateDir, clock_, &message);
    if (!impl_->store) return fail(message);
    impl_->ledger = Ledger::open(options_.stateDir, clock_, &message);
    if (!impl_->ledger) return fail(message);
    impl_->scheduler = std::make_unique<Scheduler>(impl_->store->database(), *impl_->store,
                                                   *impl_->ledger, clock_, router_);
    boundMallocArenas();
    const int hashWorkers =
        options_.secretHashWorkers > 0 ? options_.secretHashWorkers : defaultSecretHashWorkers();
    impl_->secretGate = std::make_unique<SecretHashGate>(hashWorkers, options_.secretHashQueue);
    // A server that starts first runs what fell due while it was down.
    impl_->scheduler->catchUp(clock_.nowMs());

    if (options_.tls) {
        impl_->certPath = platform::FileUtil::join(options_.stateDir, "tls-cert.pem");
        std::string tlsKeyPath = platform::FileUtil::join(options_.stateDir, "tls-key.pem");
        if (!makeSelfSignedCertificate(impl_->certPath, tlsKeyPath, &message)) return fail(message);
        impl_->http =
            std::make_unique<EventLoopServer>(impl_->certPath.c_str(), tlsKeyPath.c_str());
    } else {
        impl_->http = std::make_unique<EventLoopServer>();
    }
    if (!impl_->http->is_valid()) {
        impl_->http.reset();
        return fail("cannot set up the HTTP server");
    }

    auto& http = *impl_->http;
    // Without it every POST reply waits for the peer's delayed ACK (~40 ms).
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(kMaxPayload);
    // Connections stay open for the app's next requests (stop() closes idle ones).
    keepConnectionsAlive(http);
    impl_->collector = std::make_shared<collector::CollectorService>(collectorOptions());
    // Bodies are judged at their heads, refusals answered in each route's protocol.
    static_cast<EventLoopServer&>(http).setBodyRules(
        requestBodyRules(router_, *impl_->collector, clock_, options_.adminHttp));
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        // The request object is ours to change here (cpp-httplib hands it out as const).
        impl_->prepare(const_cast<httplib::Request&>(req));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        impl_->serve(req, res);
    };
    // The analytics collector answers under /collector/ (before the catch-all routes).
    collector::mountCollectorRoutes(http, impl_->collector, false);
    http.Get(".*", handler);
    http.Post(".*", handler);

    int port = options_.port == 0
                   ? http.bind_to_any_port("127.0.0.1")
                   : (http.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
    if (port <= 0) {
        impl_->http.reset();
        return fail("cannot listen on 127.0.0.1:" + std::to_string(options_.port));
    }
    widenListenQueue(http);  // were it to fail, a burst would only wait longer
    impl_->port = port;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = false;
    }
    impl_->thread = std::thread([this] { impl_->http->listen_after_bind(); });
    // stop() only reaches a server that has entered its accept loop.
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ServerCore::stop() {
    if (!impl_->http) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    if (impl_->collector) impl_->collector->stop();
    impl_->http->stop();
    closeConnections(impl_->port);
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->http.reset();
    // Its thread ends after the user it is at; the rest runs at the next start.
    impl_->scheduler.reset();
}

collector::CollectorOptions ServerCore::collectorOptions() const {
    collector::CollectorOptions options;
    // The collector key of the edition this build is made for.
    switch (KQVBuildEdition) {
        case 1:
            options.appKey = KQVEdition1Settings.buriedPointAppKey;
            break;
        case 3:
            options.appKey = KQVEdition3Settings.buriedPointAppKey;
            break;
        default:
            options.appKey = KQVEdition2Settings.buriedPointAppKey;
            break;
    }
    options.pathPrefix = "/collector/";
    options.nowMs = [this] { return clock_.nowMs(); };
    // What arrived last is all anyone looks at here: two of the app's full batches, so that
    // what it keeps levels off early in a long run.
    options.keptEvents = 2 * collector::kMaxBatchEvents;
    options.keptBytes = 4u << 20;
    options.keptBytesPerTicket = options.keptBytesPerAddress = 2u << 20;
    return options;
}

collector::CollectorService* ServerCore::collector() { return impl_->collector.get(); }

bool ServerCore::isRunning() const { return impl_->http && impl_->http->is_running(); }
int ServerCore::port() const { return impl_->port; }

std::string ServerCore::origin() const {
    return std::string(options_.tls ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string ServerCore::baseURL() const { return origin() + "/app/"; }
std::string ServerCore::tlsCertificatePath() const { return impl_->certPath; }
Store& ServerCore::store() { return *impl_->store; }
Ledger& ServerCore::ledger() { return *impl_->ledger; }

int ServerCore::runDue() {
    return impl_->scheduler ? impl_->scheduler->catchUp(clock_.nowMs()) : 0;
}

bool ServerCore::seedAccount(const std::string& userId, const nlohmann::json& members,
                             std::string* error) {
    RequestContext ctx;
    ctx.method = "POST";
    ctx.userId = userId;
    ctx.store = &store();
    ctx.ledger = &ledger();
    ctx.clock = &clock_;
    ctx.nowMs = clock_.nowMs();
    ctx.origin = origin();
    return router_.seedAccount(ctx, members, error);
}

std::optional<NewUserSession> ServerCore::createUserWithSession(const std::string& phone,
                                                                const nlohmann::json& state) {
    auto user = store().createUser(phone, state);
    if (!user) return std::nullopt;
    auto token = store().startSession(user->userId);
    if (!token) return std::nullopt;
    return NewUserSession{user->userId, *token, phone};
}

void ServerCore::injectFault(Fault fault) {
    if (fault.count <= 0) return;
    std::lock_guard lock(impl_->mutex);
    impl_->faults.push_back(std::move(fault));
}

void ServerCore::clearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

int ServerCore::delayedInFlight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->delayed;
}

int ServerCore::secretHashesRunning() const {
    return impl_->secretGate ? impl_->secretGate->running() : 0;
}

int ServerCore::secretHashesWaiting() const {
    return impl_->secretGate ? impl_->secretGate->waiting() : 0;
}

void ServerCore::releaseDelays() {
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->delayReleases;
    }
    impl_->wake.notify_all();
}

std::size_t ServerCore::pendingFaultCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->faults.size();
}

std::vector<LoggedRequest> ServerCore::requests() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->log.begin(), impl_->log.end()};
}

std::optional<LoggedRequest> ServerCore::lastRequest() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->log.empty()) return std::nullopt;
    return impl_->log.back();
}

void ServerCore::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
    impl_->loggedBytes = 0;
}

std::optional<std::string> ServerCore::rsaDecrypt(std::string_view base64) const {
    if (!impl_->privateKey) return std::nullopt;
    auto cipher = platform::base64DecodeLenient(base64);
    if (!cipher || cipher->empty()) return std::nullopt;
    auto plain = impl_->privateKey->decrypt(*cipher);
    if (!plain.ok()) return std::nullopt;
    return std::move(plain.bytes);
}

InProcessResponse ServerCore::serveInProcess(const InProcessRequest& request) {
    InProcessResponse answer;
    if (!impl_->store || !impl_->collector) return answer;
    httplib::Request req;
    req.method = request.method;
    req.target = request.target;
    const auto q = request.target.find('?');
    req.path = httplib::detail::decode_url(request.target.substr(0, q), false);
    if (q != std::string::npos)
        httplib::detail::parse_query_text(request.target.substr(q + 1), req.params);
    for (const auto& [name, value] : request.headers) req.headers.emplace(name, value);
    req.body = request.body;
    impl_->prepare(req);
    httplib::Response res;
    impl_->serve(req, res);
    answer.status = res.status;
    answer.contentType = res.get_header_value("Content-Type");
    answer.body = res.body;
    return answer;
}

}  // namespace qvserver
