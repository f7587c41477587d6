/*
 * Takes in signed verdict reports over HTTP and keeps them in the user's state as one JSON object
 * keyed by order number. A report is parsed, then its sign is checked, and only then is the store
 * touched. The lookup and the removal read the same object back through one helper.
 */
#include "server/FaceVendor.h"

#include <httplib.h>

#include "platform/foundation/Json.h"
#include "platform/services/FaceVendorVerdict.h"
#include "server/AdminHttp.h"
#include "server/ServerClock.h"
#include "server/ServerSecrets.h"
#include "server/Store.h"

namespace qvserver {
namespace {

constexpr const char kFaceVerdictsKey[] = "faceVerdicts";
constexpr std::int64_t kFaceVerdictKeptMs = 24LL * 60 * 60 * 1000;

// Returns a copy, so callers may edit it; a missing or non-object value reads as empty.
nlohmann::json verdictsOf(const UserRecord& user) {
    auto it = user.state.find(kFaceVerdictsKey);
    return it != user.state.end() && it->is_object() ? *it : nlohmann::json::object();
}

}  // namespace

void serveFaceVendorVerdict(Store& store, const ServerClock& clock, const httplib::Request& request,
                            httplib::Response& response) {
    if (request.method != "POST") return answerJson(response, 405, {{"error", "POST only"}});
    auto report = platform::Json::parse(request.body);
    if (!report) return answerJson(response, 400, {{"error", "unreadable report"}});
    auto verdict = platform::services::FaceVendorVerdict::fromSignedJson(
        *report, installedServerSecrets()->faceVerdictKey);
    if (!verdict) return answerJson(response, 403, {{"error", "the sign does not hold"}});

    // Opened before the user is read, so the map is read, merged and written back as one unit.
    auto tx = store.transaction();
    auto user = tx.ok() ? store.userById(verdict->userId) : std::nullopt;
    if (!user) return answerJson(response, 404, {{"error", "no such user"}});
    const std::int64_t now = clock.nowMs();
    nlohmann::json kept = nlohmann::json::object();
    const nlohmann::json held = verdictsOf(*user);
    // An entry exactly 86,400,000 ms old is left out, one a millisecond younger stays; without
    // atMs it counts as 0 and goes.
    for (const auto& [orderNo, entry] : held.items())
        if (entry.is_object() && now - entry.value("atMs", std::int64_t{0}) < kFaceVerdictKeptMs)
            kept[orderNo] = entry;
    // A repeated report keeps the first atMs, so repeats do not prolong an entry's life.
    if (!kept.contains(verdict->orderNo))
        kept[verdict->orderNo] = {{"passed", verdict->passed}, {"atMs", now}};
    // A failed write skips the commit, and the transaction rolls back on return.
    if (!store.updateUserState(user->userId, {{kFaceVerdictsKey, kept}}) || !tx.commit())
        return answerJson(response, 500, {{"error", "not stored"}});
    answerJson(response, 200, {{"ok", true}});
}

FaceVerdict faceVerdictFor(Store& store, const std::string& userId, const std::string& orderNo) {
    auto user = store.userById(userId);
    if (!user || orderNo.empty()) return FaceVerdict::None;
    const auto verdicts = verdictsOf(*user);
    auto it = verdicts.find(orderNo);
    if (it == verdicts.end() || !it->is_object()) return FaceVerdict::None;
    // An entry without "passed" counts as not passed.
    return it->value("passed", false) ? FaceVerdict::Passed : FaceVerdict::NotPassed;
}

void dropFaceVerdict(Store& store, const std::string& userId, const std::string& orderNo) {
    auto user = store.userById(userId);
    if (!user) return;
    auto verdicts = verdictsOf(*user);
    if (verdicts.erase(orderNo) > 0) store.updateUserState(userId, {{kFaceVerdictsKey, verdicts}});
}

}  // namespace qvserver
