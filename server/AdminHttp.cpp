/*
 * Answers admin requests by matching method and operation name against a chain of blocks, each of
 * which returns once it has answered, so a request that matches none reaches the closing 404. The
 * body is parsed before any matching, so a malformed one gets 400 even with an unknown operation.
 * The blocks read their fields from that parsed object and act on the ServerCore, its store or its
 * clock; nothing is kept here between requests.
 */
#include "server/AdminHttp.h"

#include <httplib.h>

#include "platform/foundation/Json.h"
#include "server/ServerCore.h"

namespace qvserver {
namespace {

// A missing key and a value that is not a string both come back empty, so callers can't tell them
// from a field sent as "".
std::string textOf(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void answerJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(platform::Json::dump(body), "application/json");
}

void serveAdmin(ServerCore& core, const httplib::Request& req, httplib::Response& res) {
    // Needs a path at least as long as the prefix, since substr throws past the end.
    // "/_admin/users/state" gives "users/state".
    const std::string op = req.path.substr(std::string("/_admin/").size());
    // Starts as an object because value() throws on a null: an empty clock post would otherwise
    // fail at "reset".
    nlohmann::json body = nlohmann::json::object();
    if (!req.body.empty()) {
        auto parsed = platform::Json::parse(req.body);
        if (!parsed || !parsed->is_object())
            return answerJson(res, 400, {{"error", "body is not a JSON object"}});
        body = std::move(*parsed);
    }
    Store& store = core.store();

    if (req.method == "POST" && op == "users") {
        auto phone = textOf(body, "phone");
        if (phone.empty()) return answerJson(res, 400, {{"error", "phone missing"}});
        auto state = body.contains("state") ? body["state"] : nlohmann::json::object();
        auto user = core.createUserWithSession(phone, state);
        if (!user) return answerJson(res, 400, {{"error", "phone already registered"}});
        return answerJson(
            res, 200, {{"userId", user->userId}, {"token", user->token}, {"phone", user->phone}});
    }
    if (req.method == "POST" && op == "users/state") {
        auto userId = textOf(body, "userId");
        // Without a patch the store is not called at all. Past this check the update has
        // succeeded, which is why the lookup below is dereferenced untested.
        if (!body.contains("patch") || !store.updateUserState(userId, body["patch"])) {
            return answerJson(res, 400, {{"error", "unknown user or patch not an object"}});
        }
        return answerJson(res, 200, {{"state", store.userById(userId)->state}});
    }
    if (req.method == "POST" && op == "sessions/start") {
        auto token = store.startSession(textOf(body, "userId"));
        if (!token) return answerJson(res, 400, {{"error", "unknown user"}});
        return answerJson(res, 200, {{"token", *token}});
    }
    if (req.method == "POST" && op == "sessions/end") {
        // Anything but "replaced", a missing "how" included, counts as Ended.
        auto how =
            textOf(body, "how") == "replaced" ? SessionStatus::Replaced : SessionStatus::Ended;
        if (!store.endSession(textOf(body, "token"), how))
            return answerJson(res, 400, {{"error", "no such active session"}});
        return answerJson(res, 200, nlohmann::json::object());
    }
    if (req.method == "GET" && op == "sms/last") {
        auto code = store.lastSmsCode(req.get_param_value("phone"));
        if (!code) return answerJson(res, 404, {{"error", "no code for that phone"}});
        return answerJson(res, 200, {{"code", *code}});
    }
    if (req.method == "POST" && op == "clock") {
        // The fields are applied in this fixed order, whatever their order in the body, so
        // {"reset": true, "advanceMs": 5000} resets first and then advances.
        if (body.value("reset", false)) core.clock().reset();
        if (body.contains("offsetMs") && body["offsetMs"].is_number())
            core.clock().setOffsetMs(body["offsetMs"].get<std::int64_t>());
        if (body.contains("fixedMs") && body["fixedMs"].is_number())
            core.clock().setFixedMs(body["fixedMs"].get<std::int64_t>());
        // Stricter than the two above: a negative or fractional advance is skipped without an
        // error, and the answer still carries the current time.
        if (body.contains("advanceMs") && body["advanceMs"].is_number_integer() &&
            body["advanceMs"].get<std::int64_t>() >= 0)
            core.clock().advanceMs(body["advanceMs"].get<std::int64_t>());
        // What the move passed over runs now, as it would have on its day.
        core.runDue();
        return answerJson(res, 200, {{"nowMs", core.clock().nowMs()}});
    }
    if (req.method == "POST" && op == "fault") {
        Fault fault;
        auto kind = textOf(body, "kind");
        if (kind == "status")
            fault.kind = Fault::Kind::HttpStatus;
        else if (kind == "delay")
            fault.kind = Fault::Kind::Delay;
        else if (kind == "garbage")
            fault.kind = Fault::Kind::Garbage;
        else if (kind == "error")
            fault.kind = Fault::Kind::Error;
        else if (kind == "drop")
            fault.kind = Fault::Kind::Drop;
        else
            return answerJson(res, 400, {{"error", "unknown fault kind"}});
        // The defaults stand in for absent keys: {"kind": "status"} alone gives status 500, no
        // delay, error code 0 and a count of 1.
        fault.httpStatus = body.value("httpStatus", 500);
        fault.delaySeconds = body.value("delaySeconds", 0.0);
        fault.errorCode = body.value("errorCode", 0L);
        fault.message = textOf(body, "message");
        fault.path = textOf(body, "path");
        fault.count = body.value("count", 1);
        core.injectFault(std::move(fault));
        return answerJson(res, 200, nlohmann::json::object());
    }
    if (req.method == "POST" && op == "banners") {
        // The type is the key the banner is stored under, so it must be a whole number; the other
        // fields may be absent and become empty texts and status 0.
        if (!body.contains("bannerType") || !body["bannerType"].is_number_integer()) {
            return answerJson(res, 400, {{"error", "bannerType missing"}});
        }
        store.setBanner(body["bannerType"].get<long>(),
                        BannerRecord{textOf(body, "imageUrl"), textOf(body, "linkUrl"),
                                     body.value("bannerStatus", 0L)});
        return answerJson(res, 200, nlohmann::json::object());
    }
    answerJson(res, 404, {{"error", "unknown admin operation"}});
}

}  // namespace qvserver
