#pragma once
// qv-server's stand-in for the service's analytics collector: "report/access" hands out a
// ticket, a request id and the modules whose events are wanted; "report/upload" checks the
// ticket and decodes each batch field (percent-escaping, Base64, gzip, JSON) and keeps the
// events and page records so tests can ask what arrived.
//
// Replies are plain JSON objects (no envelope): {"status": 1, ...} accepted, 0 refused,
// -2 on upload for an unknown or expired ticket (the client authenticates again). The app
// keeps the rows of any batch not accepted and sends them again on its next look, so a
// refusal means "later", never "lost".
//
// What an upload may cost is bounded by the app's batches: each field is inflated into at
// most its own limit, counting its records as they come out (one past kMaxBatchEvents
// refuses it, as does one record far larger than any the app makes), and at most
// kUploadsInflatingAtOnce uploads inflate at once (others are refused as busy at once,
// without waiting).
//
// What it keeps is bounded by bytes (the batches' inflated JSON) as well as events, in all
// and per ticket and per address: a sender past its own share loses its own oldest batches,
// and past a whole bound (bytes or events) the largest holder's oldest go first, so one
// flood does not push out everyone else's. Live tickets are bounded alike, per address and
// in all (a client whose ticket went authenticates again on its -2).
//
// Threading: serve() runs on the HTTP server's worker threads; every call is thread-safe.
// stop() wakes requests held by a Hang fault; call it before stopping the HTTP server.
//
// Mounting: mountCollectorRoutes(server, service) adds POST handlers for
// <pathPrefix>report/access and <pathPrefix>report/upload. cpp-httplib matches handlers in
// the order they were added, so mount before any catch-all (".*") handler.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qvserver::collector {

// The app's batch holds at most this many events, and as many page rows.
inline constexpr std::size_t kMaxBatchEvents = 1000;
// What each field of a batch may inflate to. One of the app's event records is about 750
// bytes of JSON, a page row about 200 and the public record about 1 KB: room for about
// 2.5 times that.
inline constexpr std::size_t kMaxEventsJsonBytes = kMaxBatchEvents * 2048;
inline constexpr std::size_t kMaxViewsJsonBytes = kMaxBatchEvents * 512;
inline constexpr std::size_t kMaxPublicJsonBytes = 16 * 1024;
inline constexpr std::size_t kMaxBatchJsonBytes =
    kMaxEventsJsonBytes + kMaxViewsJsonBytes + kMaxPublicJsonBytes;
// An upload's form: Base64 of gzip, percent-escaped, is at most about 1.6 times what it
// inflates to.
inline constexpr std::size_t kMaxUploadBodyBytes = 2 * kMaxBatchJsonBytes;
inline constexpr std::size_t kMaxAccessBodyBytes = 16 * 1024;
inline constexpr std::size_t kUploadsInflatingAtOnce = 4;
// The largest record a batch may hold. The app's event record is about 750 bytes with its
// content cut to KQVBuriedPointMaxContentBytes (2 KB); a page row about 200.
inline constexpr std::size_t kMaxEventRecordBytes = 8 * 1024;
inline constexpr std::size_t kMaxViewRecordBytes = 2 * 1024;

struct CollectorOptions {
    // The app key clients must send; an empty key accepts none.
    std::string appKey;
    // The collector's base path; the client's collector address ends in it.
    std::string pathPrefix = "/";
    // Module id to truth value, sent with every accepted authentication; null: every
    // module of the app enabled.
    nlohmann::json modules = nullptr;
    std::int64_t strategy = 1;
    // How long a ticket is valid.
    std::int64_t ticketLifetimeMs = 24LL * 3600 * 1000;
    // Milliseconds since 1970; the system clock when empty.
    std::function<std::int64_t()> nowMs;
    // What it keeps for looking at (accessRequests, batches, events): at most this many
    // events (from one sender, its oldest batches go first; see above for several; the
    // newest batch stays whatever its size) and access requests. A test that needs more
    // asks for more.
    std::size_t keptEvents = 10000;
    std::size_t keptAccesses = 1000;
    // And at most this many bytes of batches (an app batch of 1,000 events is about 736 KB),
    // in all and from one ticket or one address.
    std::size_t keptBytes = 32u << 20;
    std::size_t keptBytesPerTicket = 8u << 20;
    std::size_t keptBytesPerAddress = 8u << 20;
    // Live tickets, in all and given to one address (many phones may share one).
    std::size_t keptTickets = 10000;
    std::size_t keptTicketsPerAddress = 256;
};

// A one-off misbehaviour for the next matching request(s). None of them stores anything.
struct CollectorFault {
    enum class Kind {
        HttpStatus,  // answer the HTTP status with an empty body
        Hang,        // hold the request (until holdSeconds pass or stop()), then 503
        Delay,       // hold the request as Hang does, then answer it as usual
        Garbage,     // 200 with a body that is not JSON
        Status,      // 200 with {"status": status} and nothing else
    };
    Kind kind = Kind::HttpStatus;
    int httpStatus = 500;
    double holdSeconds = 10;
    long status = 0;
    // "report/access" or "report/upload"; empty matches both.
    std::string path = {};
    int count = 1;
};

struct CollectorAccess {
    std::string userId;
    std::string appKey;
    std::string rid;
    std::string version;
    bool accepted = false;
};

struct CollectorBatch {
    std::int64_t rid = 0;
    std::string ticket;
    std::string version;
    std::string address;    // the sender's
    std::size_t bytes = 0;  // its records' JSON as kept, which the kept bounds count
    nlohmann::json events = nlohmann::json::array();
    nlohmann::json publicRecord = nlohmann::json::object();
    nlohmann::json views = nlohmann::json::array();
};

class CollectorService {
  public:
    explicit CollectorService(CollectorOptions options);
    ~CollectorService();
    CollectorService(const CollectorService&) = delete;
    CollectorService& operator=(const CollectorService&) = delete;

    const CollectorOptions& options() const { return options_; }
    // True for the two collector paths under the prefix.
    bool handles(std::string_view path) const;
    // Answers one request (POST form body).
    void serve(const httplib::Request& request, httplib::Response& response);
    // Wakes held requests; later Hang faults no longer wait.
    void stop();
    // Lets Delay-held requests answer, now and from now on (until clear()), so a test can
    // look at the client while a request is surely in flight.
    void releaseHeld();

    void setModules(nlohmann::json modules);
    void injectFault(CollectorFault fault);
    void clearFaults();
    // Every ticket issued so far is refused from now on (-2).
    void expireTickets();

    std::vector<CollectorAccess> accessRequests() const;
    // Accepted batches, in arrival order.
    std::vector<CollectorBatch> batches() const;
    // Every accepted event / page record, in arrival order.
    nlohmann::json events() const;
    nlohmann::json views() const;
    // Upload requests seen, whatever their outcome.
    std::size_t uploadRequestCount() const;
    // The most bytes uploads being decoded held inflated at once, all together, since start
    // or clear().
    std::size_t peakInflatedBytes() const;
    // The bytes of the batches kept now, and the most they were since start or clear().
    std::size_t keptBytes() const;
    std::size_t peakKeptBytes() const;
    void clear();

    // Every module id the app records under, enabled.
    static nlohmann::json allModulesEnabled();
    // One batch field as the client sends it: percent-escaped Base64 (with line breaks) of
    // gzip of JSON, within the bounds of a batch's events. None when any step fails.
    static std::optional<nlohmann::json> decodeBatchField(std::string_view escaped);

    // The largest request body a collector path reads (its uploads are the app's batches).
    std::size_t bodyLimit(std::string_view path) const;
    // The reply to a request refused before its body was read: too large, or busy.
    static std::string refusalText(bool tooLarge);

  private:
    struct Ticket {
        std::int64_t rid = 0;
        std::int64_t expiresMs = 0;
        std::string address;  // that it was given to
    };

    std::int64_t now() const;
    std::optional<CollectorFault> takeFault(const std::string& route);
    nlohmann::json access(const std::map<std::string, std::string>& form,
                          const std::string& address);
    // Keeps the access within the bound; the caller holds mutex_.
    void keepAccess(CollectorAccess access);
    nlohmann::json upload(const std::map<std::string, std::string>& form,
                          const std::string& address);
    // decodeBatchField within maxBytes inflated, maxRecords top-level records of at most
    // maxRecordBytes each, counting what it holds inflated in inflatedNow_.
    std::optional<nlohmann::json> decodeField(std::string_view escaped, std::size_t maxBytes,
                                              std::size_t maxRecords, std::size_t maxRecordBytes);
    // A batch as kept: its records as compact JSON text, a fifth of what they take parsed.
    struct KeptBatch {
        CollectorBatch about;  // without its records
        std::size_t eventCount = 0;
        std::string events, views, publicRecord;
    };
    static CollectorBatch whole(const KeptBatch& kept);
    // Keeps the batch within the bounds; the caller holds mutex_.
    void keepBatch(CollectorBatch batch);
    void forgetBatch(std::deque<KeptBatch>::iterator kept);

    CollectorOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool released_ = false;  // releaseHeld() was called
    std::deque<CollectorFault> faults_;
    std::map<std::string, Ticket> tickets_;
    std::int64_t nextRid_ = 1;
    std::deque<CollectorAccess> accesses_;
    std::deque<KeptBatch> batches_;
    std::size_t keptEventCount_ = 0;  // events in batches_
    std::size_t keptBytes_ = 0;       // bytes of batches_
    std::size_t keptBytesPeak_ = 0;
    using Held = std::size_t;
    // Bytes kept per ticket and per address, events per address (entries above zero).
    std::map<std::string, Held> keptByTicket_, keptByAddress_, keptEventsByAddress_;
    std::size_t uploads_ = 0;
    std::size_t inflating_ = 0;     // uploads decoding now
    std::size_t inflatedNow_ = 0;   // bytes they hold inflated
    std::size_t inflatedPeak_ = 0;  // the most inflatedNow_ was
};

// cpp-httplib answers 413 to any form body above 8 KiB (a compile-time limit) before a
// handler runs, and batches are larger. Called from the server's pre-routing handler, this
// relabels a collector request's form body as plain bytes so it reaches serve() untouched
// (serve() reads the form itself).
void prepareCollectorRequest(const CollectorService& service, const httplib::Request& request);

// Adds the collector's POST routes to an HTTP server; the service must outlive it. With
// installPreRouting the server's pre-routing handler is set to prepareCollectorRequest;
// a server that has its own calls prepareCollectorRequest from it instead.
void mountCollectorRoutes(httplib::Server& server, std::shared_ptr<CollectorService> service,
                          bool installPreRouting = true);

}  // namespace qvserver::collector
