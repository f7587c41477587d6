#include "server/routes/LoginSmsRoutes.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"
#include "server/routes/ThirdPartyLoginRoutes.h"

namespace qvserver {
namespace {

struct LoginSmsAttempt {
    std::string owner;  // the requester that started it (requesterOf)
    std::string smsCode;
    std::string smsMessage;
    std::int64_t expiresMs = 0;
    bool received = false;
    int wrongTries = 0;  // its owner's checks with another code
    std::optional<std::string> refusal;
};

// Times of a requester's counted requests, the last hour's only.
using RecentTimes = std::map<std::string, std::deque<std::int64_t>>;

struct LoginSmsState {
    std::mutex mutex;
    // Live attempts by phone, oldest first: one per requester and number, so a stranger's
    // start leaves the owner's attempt as it is.
    std::multimap<std::string, LoginSmsAttempt> byPhone;
    RecentTimes starts;       // by device and by address
    RecentTimes wrongChecks;  // by device and by address
    std::int64_t sweptMs = 0;
};

// One state per server; the routes hold it, the registry only finds it for the hooks.
PerServerState<LoginSmsState>& loginSmsStates() {
    static PerServerState<LoginSmsState> registry;
    return registry;
}

std::shared_ptr<LoginSmsState> stateOf(const ServerCore& core) {
    return loginSmsStates().find(&core);
}

// Who asks: the device, or the address for a request that names none.
struct LoginSmsRequester {
    std::string device;
    std::string address;
};

LoginSmsRequester requesterOf(const RequestContext& ctx) {
    const std::string address = "address:" + ctx.clientAddress;
    std::string device = requestDevice(ctx);
    return {device.empty() ? address : std::move(device), address};
}

// Drops what has expired, at most once a minute: what is kept stays bounded by the starts
// and checks the limits let through in an hour.
void sweep(LoginSmsState& state, std::int64_t nowMs) {
    if (nowMs - state.sweptMs < 60 * 1000 && nowMs >= state.sweptMs) return;
    state.sweptMs = nowMs;
    std::erase_if(state.byPhone,
                  [nowMs](const auto& entry) { return entry.second.expiresMs < nowMs; });
    for (RecentTimes* times : {&state.starts, &state.wrongChecks}) {
        for (auto it = times->begin(); it != times->end();) {
            auto& list = it->second;
            while (!list.empty() && list.front() + kLoginSmsLimitWindowMs <= nowMs)
                list.pop_front();
            it = list.empty() ? times->erase(it) : std::next(it);
        }
    }
}

// How long until the key's count is under limit again; 0 when it is now.
std::int64_t waitUnderLimit(RecentTimes& times, const std::string& key, int limit,
                            std::int64_t nowMs) {
    auto it = times.find(key);
    if (it == times.end()) return 0;
    auto& list = it->second;
    while (!list.empty() && list.front() + kLoginSmsLimitWindowMs <= nowMs) list.pop_front();
    if (static_cast<int>(list.size()) < limit) return 0;
    return list[list.size() - static_cast<std::size_t>(limit)] + kLoginSmsLimitWindowMs - nowMs;
}

std::int64_t requesterWait(RecentTimes& times, const LoginSmsRequester& who, int perDevice,
                           int perAddress, std::int64_t nowMs) {
    return std::max(waitUnderLimit(times, who.device, perDevice, nowMs),
                    waitUnderLimit(times, who.address, perAddress, nowMs));
}

void count(RecentTimes& times, const LoginSmsRequester& who, std::int64_t nowMs) {
    times[who.device].push_back(nowMs);
    if (who.address != who.device) times[who.address].push_back(nowMs);
}

// "…，请5分钟后再试": the wait rounded up to whole minutes.
std::string afterWait(const char* what, std::int64_t waitMs) {
    const std::int64_t minutes = std::max<std::int64_t>(1, (waitMs + 59999) / 60000);
    return std::string(what) + "，请" + std::to_string(minutes) + "分钟后再试";
}

// Six random digits, none the number's other live attempts have.
std::optional<std::string> attemptCode(const LoginSmsState& state, const std::string& phone) {
    for (int tries = 0; tries < 8; ++tries) {
        auto random = platform::secureRandomBytes(6);
        if (!random) return std::nullopt;
        std::string code;
        for (unsigned char c : *random) code += static_cast<char>('0' + c % 10);
        auto [first, last] = state.byPhone.equal_range(phone);
        if (std::none_of(first, last, [&code](const auto& e) { return e.second.smsCode == code; }))
            return code;
    }
    return std::nullopt;
}

Reply loadLoginSms(RequestContext& ctx, LoginSmsState& state) {
    const std::string phone = ctx.text("phoneNumber").value_or("");
    if (!isPhoneNumber(phone)) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const LoginSmsRequester who = requesterOf(ctx);
    std::lock_guard lock(state.mutex);
    sweep(state, ctx.nowMs);
    if (auto wait = requesterWait(state.starts, who, kLoginSmsStartsPerDevice,
                                  kLoginSmsStartsPerAddress, ctx.nowMs))
        return Reply::fail(KQVErrorCodeSendCodeRefused,
                           afterWait(kMessageLoginSmsStartsTooMany, wait));
    auto code = attemptCode(state, phone);
    if (!code) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    count(state.starts, who, ctx.nowMs);
    // A requester's new start replaces only its own earlier one.
    auto [first, last] = state.byPhone.equal_range(phone);
    for (auto it = first; it != last;)
        it = it->second.owner == who.device ? state.byPhone.erase(it) : std::next(it);
    LoginSmsAttempt attempt;
    attempt.owner = who.device;
    attempt.smsCode = *code;
    attempt.smsMessage = "DL" + *code;
    attempt.expiresMs = ctx.nowMs + kLoginSmsLifetimeMs;
    state.byPhone.emplace(phone, attempt);
    return Reply::ok({{"smsCode", attempt.smsCode},
                      {"smsNumber", kLoginSmsServiceNumber},
                      {"smsMessage", attempt.smsMessage}});
}

Reply checkLoginSmsStatus(RequestContext& ctx, LoginSmsState& state) {
    const std::string phone = ctx.text("phoneNumber").value_or("");
    const std::string smsCode = ctx.text("smsCode").value_or("");
    if (!isPhoneNumber(phone) || smsCode.empty() || !loginSignMatches(ctx, phone, smsCode) ||
        !deviceSignAccepted(ctx))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);

    const LoginSmsRequester who = requesterOf(ctx);
    std::unique_lock lock(state.mutex);
    sweep(state, ctx.nowMs);
    // A requester that checked too many codes that were not its own is told so, whatever
    // it names now: the answers are no oracle past the bound.
    if (auto wait = requesterWait(state.wrongChecks, who, kLoginSmsWrongChecksPerDevice,
                                  kLoginSmsWrongChecksPerAddress, ctx.nowMs)) {
        return Reply::ok(
            {{"loginStatus", 3}, {"checkMessage", afterWait(kMessageLoginSmsTriesTooMany, wait)}});
    }
    // The requester's own live attempt for the number: only its starter can check it.
    auto [first, last] = state.byPhone.equal_range(phone);
    auto it = std::find_if(first, last, [&who, &ctx](const auto& entry) {
        return entry.second.owner == who.device && entry.second.expiresMs >= ctx.nowMs;
    });
    if (it == last || it->second.smsCode != smsCode) {
        count(state.wrongChecks, who, ctx.nowMs);
        // The attempt's own wrong codes end it after a few.
        if (it != last && ++it->second.wrongTries >= kLoginSmsWrongTries) state.byPhone.erase(it);
        return Reply::ok({{"loginStatus", 3}, {"checkMessage", kMessageLoginSmsInvalid}});
    }
    if (it->second.refusal) {
        std::string message = *it->second.refusal;
        state.byPhone.erase(it);
        return Reply::ok({{"loginStatus", 3}, {"checkMessage", message}});
    }
    if (!it->second.received) return Reply::ok({{"loginStatus", 1}});
    // The text has arrived: the attempt is used up by this login.
    state.byPhone.erase(it);
    lock.unlock();

    auto user = ctx.store->userByPhone(phone);
    const bool isNew = !user;
    if (!user) user = ctx.store->createUser(phone);
    if (!user) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    auto token = ctx.store->startSession(user->userId);
    if (!token) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    nlohmann::json data = loginRecordData(ctx, *user, *token, isNew);
    data["loginStatus"] = 2;
    return Reply::ok(std::move(data));
}

// Runs change on the phone's live attempts, latest first, until one answers true.
template <class Change>
bool withLiveAttempt(ServerCore& core, const std::string& phone, Change change) {
    auto state = stateOf(core);
    if (!state) return false;
    const std::int64_t now = core.clock().nowMs();
    std::lock_guard lock(state->mutex);
    auto [first, last] = state->byPhone.equal_range(phone);
    for (auto it = last; it != first;) {
        --it;
        if (it->second.expiresMs >= now && change(it->second)) return true;
    }
    return false;
}

}  // namespace

void registerLoginSmsRoutes(Router& router, ServerCore& core) {
    auto state = std::make_shared<LoginSmsState>();
    loginSmsStates().add(&core, state);
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "loadLoginSms",
                .auth = Auth::Optional,
                .connectionType = 183,
                .rsaFields = {"phoneNumber"},
                .handler = [state](RequestContext& ctx) { return loadLoginSms(ctx, *state); }});
    router.add(
        {.protocol = Protocol::Old,
         .method = "ANY",
         .path = "v2/checkLoginSmsStatus",
         .auth = Auth::Optional,
         .connectionType = 184,
         .rsaFields = {"phoneNumber", "deviceSign"},
         .handler = [state](RequestContext& ctx) { return checkLoginSmsStatus(ctx, *state); }});
}

bool markLoginSmsSent(ServerCore& core, const std::string& phone) {
    return withLiveAttempt(core, phone, [](LoginSmsAttempt& attempt) {
        attempt.received = true;
        return true;
    });
}

bool receiveLoginSms(ServerCore& core, const std::string& fromPhone, const std::string& toNumber,
                     const std::string& text) {
    if (toNumber != kLoginSmsServiceNumber) return false;
    return withLiveAttempt(core, fromPhone, [&text](LoginSmsAttempt& attempt) {
        if (attempt.smsMessage != text) return false;
        attempt.received = true;
        return true;
    });
}

bool refuseLoginSms(ServerCore& core, const std::string& phone, const std::string& message) {
    bool refused = false;
    withLiveAttempt(core, phone, [&message, &refused](LoginSmsAttempt& attempt) {
        attempt.refusal = message;
        refused = true;
        return false;  // every live attempt of the number
    });
    return refused;
}

std::optional<std::string> pendingLoginSmsMessage(ServerCore& core, const std::string& phone) {
    std::optional<std::string> message;
    withLiveAttempt(core, phone, [&message](LoginSmsAttempt& attempt) {
        message = attempt.smsMessage;
        return true;
    });
    return message;
}

}  // namespace qvserver
