/*
 * Keeps the route table and reads loosely typed request parameters as text, integers or money.
 * Adding a route normalizes its path and wraps its handler in a store transaction; lookup
 * normalizes the same way, so differently written paths meet at one entry. Account seeders and due
 * runners are kept in the order they were added.
 */
#include "server/Router.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/OperationKeys.h"
#include "server/Store.h"

namespace qvserver {

Reply Reply::ok(nlohmann::json data, std::string message) {
    Reply reply;
    // Data that is no object, such as an array or null, becomes {}, so "data" is an object in
    // every reply made here.
    reply.data = data.is_object() ? std::move(data) : nlohmann::json::object();
    reply.message = std::move(message);
    return reply;
}

Reply Reply::fail(long error, std::string message, nlohmann::json data) {
    Reply reply;
    reply.error = error;
    reply.message = std::move(message);
    reply.data = data.is_object() ? std::move(data) : nlohmann::json::object();
    return reply;
}

std::optional<std::string> RequestContext::text(const std::string& name) const {
    auto it = params.find(name);
    if (it == params.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    // A fraction keeps its JSON spelling, 100.5 giving "100.5", which fen() then parses like a
    // string parameter.
    if (it->is_number()) return it->dump();
    // A boolean is no text: true must not read as an amount of 1.
    return std::nullopt;
}

std::optional<std::int64_t> RequestContext::fen(const std::string& name) const {
    auto it = params.find(name);
    if (it == params.end() || !(it->is_string() || it->is_number())) return std::nullopt;
    return fenFromText(it->is_string() ? it->get<std::string>() : text(name).value_or(""));
}

std::optional<std::int64_t> RequestContext::integer(const std::string& name) const {
    auto it = params.find(name);
    if (it == params.end()) return std::nullopt;
    // Tested before is_number_integer(), which is also true for unsigned values;
    // 9223372036854775808 would otherwise be converted to a wrong int64 instead of giving nothing.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) {
        // Only a whole number inside int64 reads as one: 2.0 is 2, 2.5 and 1e300 nothing.
        const double value = it->get<double>();
        // The largest int64 has no exact double and would round up to 2^63, hence the upper test
        // is >=. The lower bound -2^63 is itself a valid int64 and passes.
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        if (!std::isfinite(value) || value != std::trunc(value) || value < -kLimit ||
            value >= kLimit)
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    // A boolean is no integer: true must not read as 1.
    if (!it->is_string()) return std::nullopt;
    const std::string& s = it->get_ref<const std::string&>();
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be the number: "-5" reads as -5, while "12a", " 12", "+12", an empty
    // text or one beyond int64 gives nothing.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

// Only the ends are trimmed: "//v1/x?" becomes "v1/x", but a trailing slash or a "?" inside the
// path stays and makes a different key.
std::string Router::normalizePath(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '?') path.remove_suffix(1);
    return std::string(path);
}

namespace {

// The handler as one operation: its writes commit when it returns and are undone when it
// throws (the server answers that as busy). A request with an operation key acts once under
// it: the key and the outcome are written in the same transaction. Requests that end while
// others wait commit together (Database.h), each still its own unit.
Handler asOneOperation(Handler handler) {
    return [handler = std::move(handler)](RequestContext& ctx) -> Reply {
        // Without a store there is nothing to commit, so the handler runs bare and an operation
        // key has no effect.
        if (!ctx.store) return handler(ctx);
        auto tx = ctx.store->transaction();
        if (!tx.ok()) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
        Reply reply = ctx.operationKey ? runOnceUnderKey(ctx.store->database(), *ctx.operationKey,
                                                         ctx.userId.value_or(""), ctx.path,
                                                         operationFingerprint(ctx.path, ctx.params),
                                                         ctx.nowMs, [&] { return handler(ctx); })
                                       : handler(ctx);
        // The reply is handed out only after the commit, so a client is not told of success for
        // writes that were lost. The commit runs whatever error the reply carries: a handler that
        // must undo its writes has to throw, not return Reply::fail.
        if (!tx.commitWithOthers()) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
        return reply;
    };
}

}  // namespace

void Router::add(Route route) {
    route.path = normalizePath(route.path);
    // An empty handler stays empty; wrapped, it would look callable and throw when called.
    if (route.handler) route.handler = asOneOperation(std::move(route.handler));
    // The key is copied out first because the next line moves the route away.
    auto key = std::make_pair(route.method, route.path);
    routes_[key] = std::move(route);
}

const Route* Router::find(std::string_view method, std::string_view path) const {
    std::string normalized = normalizePath(path);
    auto it = routes_.find({std::string(method), normalized});
    if (it != routes_.end()) return &it->second;
    // An exact method wins over "ANY". The returned pointer stays valid as other routes are added,
    // since map entries do not move.
    it = routes_.find({"ANY", normalized});
    return it != routes_.end() ? &it->second : nullptr;
}

void Router::addContent(std::string path, Content content) {
    contents_[std::move(path)] = std::move(content);
}

const Content* Router::findContent(std::string_view path) const {
    // Content paths are compared exactly as added, without normalizing, so the leading slash
    // counts.
    auto it = contents_.find(path);
    return it == contents_.end() ? nullptr : &it->second;
}

void Router::addAccountSeeder(AccountSeeder seeder) { seeders_.push_back(std::move(seeder)); }

void Router::addDueRunner(std::string name, DueRunner runner) {
    // The scheduler finds a day left due by this name; renaming a runner drops the days still kept
    // under the old one.
    dueRunners_.push_back({std::move(name), std::move(runner)});
}

bool Router::seedAccount(RequestContext& ctx, const nlohmann::json& members,
                         std::string* error) const {
    // One transaction spans all the seeders, so when a later one refuses, returning without a
    // commit also undoes what the earlier ones wrote.
    std::optional<Database::Transaction> tx;
    if (ctx.store) tx.emplace(ctx.store->database());
    for (const auto& seeder : seeders_)
        if (!seeder(ctx, members, error)) return false;
    return !tx || tx->commit();
}

}  // namespace qvserver
