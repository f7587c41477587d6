/*
 * Serves two POST routes: one hands out tickets, the other takes batches of gzipped JSON sent
 * under a ticket. A request passes serve(), where an injected fault may answer or delay it, and
 * then access() or upload(). Uploads are decoded under limits on bytes and records while they
 * inflate, and are kept as text until a bound on bytes or events pushes old ones out. Tickets,
 * faults, kept batches and counters are shared between requests behind one mutex, which is
 * released while a batch is decoded or a fault holds a request.
 */
#include "server/collector/CollectorRoutes.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Gzip.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"

namespace qvserver::collector {
namespace {

// Both routes are relative to pathPrefix, which the constructor makes end in a slash, so they have
// no leading one.
constexpr const char kAccessRoute[] = "report/access";
constexpr const char kUploadRoute[] = "report/upload";
// Bytes that are not JSON.
constexpr const char kGarbage[] = "\x01\xff<not json>\x7f";

const char* const kModuleIds[] = {
    "open",           "exit",         "screenshot",   "startupscreen", "register",   "account",
    "changeCard",     "card01",       "card02",       "card03",        "homepage01", "homepage02",
    "assets",         "match",        "current",      "details01",     "details02",  "buy",
    "redeem",         "plan",         "records",      "regular",       "regular02",  "discovery",
    "share",          "invite",       "mine",         "gold",          "about",      "set",
    "changePassword", "findPassword", "changeNumber", "fingerprint",   "dream01",    "dream02",
    "salary01",       "salary02",     "salary03",     "house01",       "house02",    "house03",
    "house04",        "house05",      "seven01",      "seven02",       "seven03",    "seven04",
    "creditcard01",   "creditcard02", "creditcard03",
};

// Form fields; values percent-decoded ("+" stays "+": the client escapes it).
std::map<std::string, std::string> parseForm(std::string_view body) {
    // A name sent twice keeps its last value.
    std::map<std::string, std::string> form;
    for (auto& [name, value] : platform::parseQuery(body)) form[name] = value;
    return form;
}

// Absent and empty fields look the same to the callers, so an empty "view" counts as no views.
std::string field(const std::map<std::string, std::string>& form, const char* name) {
    auto found = form.find(name);
    return found == form.end() ? std::string() : found->second;
}

// Normally 16 random bytes as 32 hex digits. If those cannot be had, four random_device numbers
// are joined in decimal, so the length of a ticket is not fixed.
std::string newTicket() {
    auto bytes = platform::secureRandomBytes(16);
    std::string text;
    if (!bytes) {
        std::random_device device;
        for (int i = 0; i < 4; ++i) text += std::to_string(device());
        return text;
    }
    char hex[3];
    for (unsigned char c : *bytes) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        text += hex;
    }
    return text;
}

// Status 0 marks a refusal of the request itself; upload() answers a bad ticket with -2 instead,
// so the two can be told apart.
nlohmann::json refused(const char* message) { return {{"status", 0}, {"message", message}}; }

constexpr char kBusy[] = "busy, try again later";
constexpr char kTooLarge[] = "batch too large";
constexpr char kUnreadable[] = "unreadable batch";

// Counts the records of a top-level JSON array as its text goes by, piece by piece, and the
// bytes of the largest (a text that is not an array counts none; the parser judges it
// afterwards).
class RecordCounter {
  public:
    // All state is kept in members, so a record or an escape may be split between pieces. For
    // [{"a":1},2] the first bracket sets expecting_, the brace starts record 1, its seven
    // characters make largest_ 7, and the comma at depth 1 lets the 2 start record 2.
    void feed(std::string_view piece) {
        for (const char c : piece) {
            // Runs before the character changes any state, so a closing quote or bracket still
            // counts towards its record. The record's first character is counted below, where
            // recordBytes_ restarts at 1.
            if (depth_ > 1 || (depth_ == 1 && inString_))
                largest_ = std::max(largest_, ++recordBytes_);
            if (inString_) {
                // The character after a backslash is skipped; otherwise an escaped quote would end
                // the string early and commas or brackets in its text would be taken for
                // structure.
                if (escaped_) {
                    escaped_ = false;
                } else if (c == '\\') {
                    escaped_ = true;
                } else if (c == '"') {
                    inString_ = false;
                }
                continue;
            }
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
            // The test for the closing bracket keeps an empty array at zero records.
            if (depth_ == 1 && expecting_ && c != ']') {
                ++count_;
                expecting_ = false;
                recordBytes_ = 1;
            }
            switch (c) {
                case '"':
                    inString_ = true;
                    break;
                case '[':
                case '{':
                    // Only the outermost bracket decides whether the text is an array. An object
                    // leaves array_ false, so its commas start no records and its count stays 0.
                    if (depth_++ == 0) array_ = expecting_ = c == '[';
                    break;
                case ']':
                case '}':
                    // The text is not yet known to be valid JSON; a stray closing bracket must not
                    // wrap the unsigned depth.
                    if (depth_ > 0) --depth_;
                    break;
                case ',':
                    // Commas inside a record are at depth 2 or more and start nothing.
                    expecting_ = array_ && depth_ == 1;
                    break;
                default:
                    break;
            }
        }
    }
    std::size_t count() const { return count_; }
    std::size_t largest() const { return largest_; }

  private:
    std::size_t depth_ = 0;
    std::size_t count_ = 0;
    std::size_t recordBytes_ = 0;  // of the record being read
    // Grows while a record is still being read, so a limit can be noticed before the record ends.
    std::size_t largest_ = 0;
    bool array_ = false;      // the text is an array
    bool expecting_ = false;  // inside it, before a record
    bool inString_ = false;
    bool escaped_ = false;
};

// A batch field decoded within maxBytes inflated and maxRecords records of at most
// maxRecordBytes each; held (when given) is told each piece inflated.
std::optional<nlohmann::json> decodeWithin(std::string_view escaped, std::size_t maxBytes,
                                           std::size_t maxRecords, std::size_t maxRecordBytes,
                                           const std::function<void(std::size_t)>& held) {
    if (escaped.empty()) return std::nullopt;
    auto base64 = platform::percentDecode(escaped);
    if (!base64) return std::nullopt;
    auto gzip = platform::base64DecodeLenient(*base64);
    // Frees the encoded copy, which is no longer needed once decoded, before the inflated text
    // grows.
    base64.reset();
    if (!gzip || !platform::isGzip(*gzip)) return std::nullopt;
    RecordCounter records;
    std::string json;
    const auto status = platform::inflateInto(
        *gzip, platform::CompressionFormat::Gzip, json, maxBytes, [&](std::string_view piece) {
            // Reported before the limits are tested, so the piece that breaks a limit is counted
            // too.
            if (held) held(piece.size());
            records.feed(piece);
            // Tested after each piece, so too many or too large records are noticed during
            // inflation, before the parser builds a tree from them.
            return records.count() <= maxRecords && records.largest() <= maxRecordBytes;
        });
    if (status != platform::InflateStatus::Ok) return std::nullopt;
    return platform::Json::parse(json);
}

}  // namespace

// The slash at the end is added first, so the prefix is not empty when front() is read: "" becomes
// "/", and "a" becomes "a/" and then "/a/". Only null modules get the default; an empty object
// stays empty.
CollectorService::CollectorService(CollectorOptions options) : options_(std::move(options)) {
    if (options_.modules.is_null()) options_.modules = allModulesEnabled();
    if (options_.pathPrefix.empty() || options_.pathPrefix.back() != '/')
        options_.pathPrefix += '/';
    if (options_.pathPrefix.front() != '/') options_.pathPrefix.insert(0, "/");
}

CollectorService::~CollectorService() { stop(); }

nlohmann::json CollectorService::allModulesEnabled() {
    nlohmann::json modules = nlohmann::json::object();
    for (const char* id : kModuleIds) modules[id] = true;
    return modules;
}

// access() and upload() call this while they hold mutex_, so it takes no lock itself.
std::int64_t CollectorService::now() const {
    if (options_.nowMs) return options_.nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Matches the full path exactly; a trailing slash or a longer path is not handled.
bool CollectorService::handles(std::string_view path) const {
    return path == options_.pathPrefix + kAccessRoute || path == options_.pathPrefix + kUploadRoute;
}

// The flag is set under the mutex so that a request about to wait cannot miss the wake-up. It
// stays set, even through clear(), so later Hang and Delay faults do not wait.
void CollectorService::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

// Lets requests held by a Delay fault go on; a Hang ends only by its time or stop(). Until clear()
// resets the flag, new Delay faults pass without waiting.
void CollectorService::releaseHeld() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    wake_.notify_all();
}

// Takes the earliest injected fault that fits the route. An empty path fits both routes; otherwise
// it must equal the route without the prefix, such as "report/upload". A fault with count 2 is
// given to two requests and then dropped. The copy is made before the erase, which ends the
// original.
std::optional<CollectorFault> CollectorService::takeFault(const std::string& route) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->path.empty() && it->path != route) continue;
        CollectorFault fault = *it;
        if (--it->count <= 0) faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

void CollectorService::serve(const httplib::Request& request, httplib::Response& response) {
    // substr throws when its start lies past the end, so a path shorter than the prefix is
    // clamped. The result is only meaningful once handles() has accepted the path.
    const std::string route =
        request.path.substr(std::min(request.path.size(), options_.pathPrefix.size()));
    if (!handles(request.path)) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    // Counted before faults and ticket checks, so uploads that are failed on purpose or refused
    // count as well.
    if (route == kUploadRoute) {
        std::lock_guard lock(mutex_);
        ++uploads_;
    }
    if (auto fault = takeFault(route)) {
        switch (fault->kind) {
            case CollectorFault::Kind::HttpStatus:
                response.status = fault->httpStatus;
                response.set_content("", "text/plain");
                return;
            // The wait releases mutex_, so other requests are served meanwhile.
            case CollectorFault::Kind::Hang: {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, std::chrono::duration<double>(fault->holdSeconds),
                               [this] { return stopping_; });
                response.status = 503;
                response.set_content("", "text/plain");
                return;
            }
            // Leaving the case unlocks mutex_, which access() and upload() take again when the
            // request is then handled as usual.
            case CollectorFault::Kind::Delay: {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, std::chrono::duration<double>(fault->holdSeconds),
                               [this] { return stopping_ || released_; });
                break;
            }
            // Sent with status 200 and a JSON content type, so only parsing the body shows that it
            // is bad.
            case CollectorFault::Kind::Garbage:
                response.status = 200;
                response.set_content(kGarbage, "application/json;charset=UTF-8");
                return;
            case CollectorFault::Kind::Status:
                response.status = 200;
                response.set_content(platform::Json::dump({{"status", fault->status}}),
                                     "application/json;charset=UTF-8");
                return;
        }
    }
    const auto form = parseForm(request.body);
    nlohmann::json reply = route == kAccessRoute ? access(form, request.remote_addr)
                                                 : upload(form, request.remote_addr);
    response.status = 200;
    response.set_content(platform::Json::dump(reply), "application/json;charset=UTF-8");
}

// Every attempt is recorded, refused ones with accepted false. An accepted one gets a new rid and
// a ticket, and upload() later wants the two together.
nlohmann::json CollectorService::access(const std::map<std::string, std::string>& form,
                                        const std::string& address) {
    CollectorAccess seen{field(form, "userid"), field(form, "appKey"), field(form, "rid"),
                         field(form, "version"), false};
    std::lock_guard lock(mutex_);
    // With no app key configured nobody is accepted, not even a request whose key is empty too.
    if (options_.appKey.empty() || seen.appKey != options_.appKey) {
        keepAccess(seen);
        return refused("unknown app key");
    }
    seen.accepted = true;
    keepAccess(seen);
    const std::int64_t rid = nextRid_++;
    const std::int64_t nowMs = now();
    // With nowMs 1000 and a lifetime of 500 the ticket ends at 1500; the comparisons are strict,
    // so it still holds at 1500 and is expired at 1501.
    const std::int64_t effectTime = nowMs + options_.ticketLifetimeMs;
    // Expired tickets are refused either way; forgetting them keeps the map small.
    std::erase_if(tickets_, [nowMs](const auto& entry) { return entry.second.expiresMs < nowMs; });
    // Live ones are bounded too, per address and in all: past a bound the oldest goes (of
    // this address first; rids go up), whose holder authenticates again when it is refused.
    auto oldestWhere = [this](const auto& holds) {
        // Returns end() when no ticket fits, which must not be erased; both uses below first make
        // sure that one does.
        auto oldest = tickets_.end();
        for (auto it = tickets_.begin(); it != tickets_.end(); ++it)
            if (holds(it->second) &&
                (oldest == tickets_.end() || it->second.rid < oldest->second.rid))
                oldest = it;
        return oldest;
    };
    const auto fromAddress = [&address](const Ticket& t) { return t.address == address; };
    // Counted after the expired tickets are gone, so those do not use up the address's share.
    const auto held = std::count_if(tickets_.begin(), tickets_.end(),
                                    [&](const auto& entry) { return fromAddress(entry.second); });
    // Room is made before the new ticket is added, so the new one is never the one to go. With a
    // bound of 3 and 3 held, one leaves and the new one makes 3 again. The test for held > 0
    // matters when the bound is 0.
    if (static_cast<std::size_t>(held) >= options_.keptTicketsPerAddress && held > 0)
        tickets_.erase(oldestWhere(fromAddress));
    if (!tickets_.empty() && tickets_.size() >= options_.keptTickets)
        tickets_.erase(oldestWhere([](const Ticket&) { return true; }));
    std::string ticket = newTicket();
    tickets_[ticket] = Ticket{rid, effectTime, address};
    return {
        {"status", 1},
        {"rid", rid},
        {"strategy", options_.strategy},
        {"result", {{"ticket", ticket}, {"effectTime", effectTime}, {"module", options_.modules}}},
    };
}

// Checks go from cheap to costly: the ticket, then a free decoding slot, then the fields. A batch
// is stored only when every field sent was readable, so a refused one leaves nothing behind. The
// ticket is not used up and serves further uploads until it expires or is dropped.
nlohmann::json CollectorService::upload(const std::map<std::string, std::string>& form,
                                        const std::string& address) {
    const std::string ticket = field(form, "ticket");
    // A missing or non-numeric rid makes stoll throw and stays -1, which is then compared with the
    // ticket's rid like any other value.
    std::int64_t rid = -1;
    try {
        rid = std::stoll(field(form, "rid"));
    } catch (...) {
    }
    {
        std::lock_guard lock(mutex_);
        auto found = tickets_.find(ticket);
        // Unknown, dropped, mismatched and expired tickets get the same answer.
        if (found == tickets_.end() || found->second.rid != rid ||
            found->second.expiresMs < now()) {
            return {{"status", -2}, {"message", "ticket expired"}};
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Test and increment share one lock, so two uploads cannot both take the last slot.
        if (inflating_ >= kUploadsInflatingAtOnce) return refused(kBusy);
        ++inflating_;
    }
    // Gives the slot back on every way out, exceptions included. Its destructor locks mutex_, so
    // the lock taken at the end of upload() must be declared after slot: it is then released
    // first, and the destructor does not wait for its own thread.
    struct InflatingSlot {
        CollectorService& service;
        ~InflatingSlot() {
            std::lock_guard lock(service.mutex_);
            --service.inflating_;
        }
    } slot{*this};
    CollectorBatch batch;
    batch.rid = rid;
    batch.ticket = ticket;
    batch.version = field(form, "version");
    batch.address = address;
    auto events = decodeField(field(form, "data"), kMaxEventsJsonBytes, kMaxBatchEvents,
                              kMaxEventRecordBytes);
    // An empty array is refused too, so each stored batch has at least one event.
    if (!events || !events->is_array() || events->empty()) return refused(kUnreadable);
    // The public record is one object, not records: its own bound is its size.
    auto publicRecord =
        decodeField(field(form, "public"), kMaxPublicJsonBytes, 0, kMaxPublicJsonBytes);
    if (!publicRecord || !publicRecord->is_object()) return refused(kUnreadable);
    const std::string viewField = field(form, "view");
    // Views are optional, but if they are sent and cannot be read, the whole batch is refused.
    if (!viewField.empty()) {
        auto views =
            decodeField(viewField, kMaxViewsJsonBytes, kMaxBatchEvents, kMaxViewRecordBytes);
        if (!views || !views->is_array()) return refused(kUnreadable);
        batch.views = std::move(*views);
    }
    batch.events = std::move(*events);
    batch.publicRecord = std::move(*publicRecord);
    // Taken only now because decodeField() locks mutex_ itself for each inflated piece.
    std::lock_guard lock(mutex_);
    keepBatch(std::move(batch));
    return {{"status", 1}};
}

// The caller holds mutex_. The batch is added and counted first, then older ones are dropped until
// the bounds hold: per ticket, per address, total bytes, total events. The newest batch is never
// dropped, so one that alone exceeds a bound stays.
void CollectorService::keepBatch(CollectorBatch batch) {
    KeptBatch kept;
    kept.eventCount = batch.events.size();
    kept.events = batch.events.dump();
    kept.views = batch.views.dump();
    kept.publicRecord = batch.publicRecord.dump();
    // Frees the parsed trees; from here on the batch is held only as the dumped text, which is
    // what bytes measures.
    batch.events = batch.views = batch.publicRecord = nullptr;
    batch.bytes = kept.events.size() + kept.views.size() + kept.publicRecord.size();
    kept.about = std::move(batch);
    // Copies, because kept is moved into the deque below while these keys are still needed.
    const std::string ticket = kept.about.ticket;
    const std::string address = kept.about.address;
    const std::size_t bytes = kept.about.bytes;
    keptEventCount_ += kept.eventCount;
    keptBytes_ += bytes;
    keptByTicket_[ticket] += bytes;
    keptByAddress_[address] += bytes;
    keptEventsByAddress_[address] += kept.eventCount;
    batches_.push_back(std::move(kept));
    // Taken before anything is dropped, so the peak can exceed the bound by the batch just added.
    keptBytesPeak_ = std::max(keptBytesPeak_, keptBytes_);
    // The oldest batch other than the newest for which holds(batch) is true.
    auto oldestOf = [this](const auto& holds) {
        // The search stops before the newest batch, so a result equal to that position means that
        // nothing was found; the loops below end on it.
        return std::find_if(batches_.begin(), std::prev(batches_.end()), holds);
    };
    // A sender past its own share gives up its own oldest batches.
    while (keptByTicket_[ticket] > options_.keptBytesPerTicket) {
        // With a share of 100 and batches of 60 and then 50, the total of 110 drops the first and
        // leaves 50.
        auto oldest = oldestOf([&](const KeptBatch& b) { return b.about.ticket == ticket; });
        if (oldest == std::prev(batches_.end())) break;
        forgetBatch(oldest);
    }
    while (keptByAddress_[address] > options_.keptBytesPerAddress) {
        auto oldest = oldestOf([&](const KeptBatch& b) { return b.about.address == address; });
        if (oldest == std::prev(batches_.end())) break;
        forgetBatch(oldest);
    }
    // Past a whole bound, the oldest batch of the address that holds the most of it goes; of
    // addresses holding as much, the one that came last (who was there first stays).
    auto forgetOldestOfLargest = [&](const std::map<std::string, Held>& held) {
        // batches_ runs from oldest to newest and try_emplace keeps the first entry, so each
        // address maps to its oldest batch. The newest batch is left out here, though its size is
        // part of its address's total.
        std::map<std::string, std::deque<KeptBatch>::iterator> oldest;
        for (auto it = batches_.begin(); it != std::prev(batches_.end()); ++it)
            oldest.try_emplace(it->about.address, it);
        auto chosen = batches_.begin();
        Held most = 0;
        for (const auto& [holder, batch] : oldest) {
            const Held holds = held.at(holder);
            // A later position in the deque compares greater. If two addresses hold 300 each, the
            // one whose oldest batch arrived later loses that batch.
            if (holds > most || (holds == most && batch > chosen)) {
                most = holds;
                chosen = batch;
            }
        }
        forgetBatch(chosen);
    };
    // The size test keeps the newest batch and also ensures that there is an older one to choose.
    while (batches_.size() > 1 && keptBytes_ > options_.keptBytes)
        forgetOldestOfLargest(keptByAddress_);
    while (batches_.size() > 1 && keptEventCount_ > options_.keptEvents)
        forgetOldestOfLargest(keptEventsByAddress_);
}

// The caller holds mutex_. Takes back exactly what keepBatch() added. Erasing invalidates deque
// iterators, so callers search again after each call.
void CollectorService::forgetBatch(std::deque<KeptBatch>::iterator kept) {
    const CollectorBatch* batch = &kept->about;
    keptEventCount_ -= kept->eventCount;
    keptBytes_ -= batch->bytes;
    // The key must be present, as it is for any kept batch. Entries that reach zero are removed,
    // so the maps do not grow with senders that hold nothing.
    auto take = [](std::map<std::string, Held>& held, const std::string& key, Held amount) {
        auto found = held.find(key);
        found->second -= amount;
        if (found->second == 0) held.erase(found);
    };
    take(keptByTicket_, batch->ticket, batch->bytes);
    take(keptByAddress_, batch->address, batch->bytes);
    take(keptEventsByAddress_, batch->address, kept->eventCount);
    // Must come last: batch points into this element.
    batches_.erase(kept);
}

// The caller holds mutex_. Past the bound the oldest entries go first.
void CollectorService::keepAccess(CollectorAccess access) {
    accesses_.push_back(std::move(access));
    while (accesses_.size() > options_.keptAccesses) accesses_.pop_front();
}

// Applies the limits of the "data" field, but leaves the service's inflation counters alone.
std::optional<nlohmann::json> CollectorService::decodeBatchField(std::string_view escaped) {
    return decodeWithin(escaped, kMaxEventsJsonBytes, kMaxBatchEvents, kMaxEventRecordBytes,
                        nullptr);
}

// Must be called without mutex_, which the callback takes for each piece. The shared total covers
// all uploads being decoded: with 5 MB and 3 MB inflated at the same time the peak is 8 MB.
std::optional<nlohmann::json> CollectorService::decodeField(std::string_view escaped,
                                                            std::size_t maxBytes,
                                                            std::size_t maxRecords,
                                                            std::size_t maxRecordBytes) {
    std::size_t mine = 0;
    auto result =
        decodeWithin(escaped, maxBytes, maxRecords, maxRecordBytes, [&](std::size_t bytes) {
            mine += bytes;
            std::lock_guard lock(mutex_);
            inflatedNow_ += bytes;
            inflatedPeak_ = std::max(inflatedPeak_, inflatedNow_);
        });
    // The inflated text is gone once parsed (or refused).
    std::lock_guard lock(mutex_);
    // Subtracts what this call reported, whether decoding succeeded or not, so a refused field
    // leaves nothing in the total.
    inflatedNow_ -= mine;
    return result;
}

std::size_t CollectorService::bodyLimit(std::string_view path) const {
    // Any path other than the upload route gets the access limit.
    return path == options_.pathPrefix + kUploadRoute ? kMaxUploadBodyBytes : kMaxAccessBodyBytes;
}

std::string CollectorService::refusalText(bool tooLarge) {
    return platform::Json::dump(refused(tooLarge ? kTooLarge : kBusy));
}

// Seen by the next accepted access request; replies already sent keep their modules. Unlike in the
// constructor, null is not replaced by the default.
void CollectorService::setModules(nlohmann::json modules) {
    std::lock_guard lock(mutex_);
    options_.modules = std::move(modules);
}

void CollectorService::injectFault(CollectorFault fault) {
    // takeFault() lowers the count only after choosing a fault, so one with count 0 would still be
    // served once.
    if (fault.count <= 0) return;
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

// A request already held by a fault has its own copy and goes on waiting.
void CollectorService::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Forgets the tickets instead of changing their times, so the next upload under one gets status
// -2.
void CollectorService::expireTickets() {
    std::lock_guard lock(mutex_);
    tickets_.clear();
}

std::vector<CollectorAccess> CollectorService::accessRequests() const {
    std::lock_guard lock(mutex_);
    return {accesses_.begin(), accesses_.end()};
}

// Parses the stored texts again, so the result is a full copy and changing it does not touch what
// is kept.
CollectorBatch CollectorService::whole(const KeptBatch& kept) {
    CollectorBatch batch = kept.about;
    // Kept as it was dumped, so it reads back.
    batch.events = platform::Json::parse(kept.events).value_or(nlohmann::json::array());
    batch.views = platform::Json::parse(kept.views).value_or(nlohmann::json::array());
    batch.publicRecord =
        platform::Json::parse(kept.publicRecord).value_or(nlohmann::json::object());
    return batch;
}

// Oldest first. Parsing happens under the lock, so requests that need mutex_ wait until all
// batches are rebuilt.
std::vector<CollectorBatch> CollectorService::batches() const {
    std::lock_guard lock(mutex_);
    std::vector<CollectorBatch> all;
    for (const auto& kept : batches_) all.push_back(whole(kept));
    return all;
}

// batches() does the locking and returns copies, so moving the events out leaves the kept batches
// whole.
nlohmann::json CollectorService::events() const {
    nlohmann::json all = nlohmann::json::array();
    for (auto& batch : batches())
        for (auto& event : batch.events) all.push_back(std::move(event));
    return all;
}

nlohmann::json CollectorService::views() const {
    nlohmann::json all = nlohmann::json::array();
    for (auto& batch : batches())
        for (auto& view : batch.views) all.push_back(std::move(view));
    return all;
}

std::size_t CollectorService::uploadRequestCount() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::size_t CollectorService::peakInflatedBytes() const {
    std::lock_guard lock(mutex_);
    return inflatedPeak_;
}

std::size_t CollectorService::keptBytes() const {
    std::lock_guard lock(mutex_);
    return keptBytes_;
}

std::size_t CollectorService::peakKeptBytes() const {
    std::lock_guard lock(mutex_);
    return keptBytesPeak_;
}

// Running uploads are left alone: inflating_ and inflatedNow_ keep their values, because those
// uploads will still subtract their share and would wrap a zeroed counter. nextRid_ also goes on,
// so old rids are not given out again.
void CollectorService::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    released_ = false;
    tickets_.clear();
    accesses_.clear();
    batches_.clear();
    keptEventCount_ = 0;
    keptBytes_ = keptBytesPeak_ = 0;
    keptByTicket_.clear();
    keptByAddress_.clear();
    keptEventsByAddress_.clear();
    uploads_ = 0;
    // The new peak starts from what is being inflated at this moment, not from zero.
    inflatedPeak_ = inflatedNow_;
}

void prepareCollectorRequest(const CollectorService& service, const httplib::Request& request) {
    if (!service.handles(request.path)) return;
    // The request object is the server's to change before routing (handed out as const).
    auto& mutableRequest = const_cast<httplib::Request&>(request);
    // httplib handles bodies labelled as url-encoded forms itself, under a length limit of its
    // own. Relabelled, the body arrives raw in request.body, where serve() parses it. Headers may
    // repeat, so the old ones are erased before one is added.
    mutableRequest.headers.erase("Content-Type");
    mutableRequest.headers.emplace("Content-Type", "application/octet-stream");
}

void mountCollectorRoutes(httplib::Server& server, std::shared_ptr<CollectorService> service,
                          bool installPreRouting) {
    // A server has one pre-routing handler, and setting it replaces the earlier one. A caller with
    // its own passes false and must call prepareCollectorRequest() from it.
    if (installPreRouting) {
        server.set_pre_routing_handler(
            [service](const httplib::Request& request, httplib::Response&) {
                prepareCollectorRequest(*service, request);
                return httplib::Server::HandlerResponse::Unhandled;
            });
    }
    // The handlers share ownership, so the service lives at least as long as the routes that use
    // it.
    auto handler = [service](const httplib::Request& request, httplib::Response& response) {
        service->serve(request, response);
    };
    const std::string prefix = service->options().pathPrefix;
    server.Post(prefix + kAccessRoute, handler);
    server.Post(prefix + kUploadRoute, handler);
}

}  // namespace qvserver::collector
