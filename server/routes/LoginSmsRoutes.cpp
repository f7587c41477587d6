#include "server/routes/LoginSmsRoutes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "server/Store.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/ThirdPartyLoginRoutes.h"

namespace qvserver {
namespace {

struct LoginSmsAttempt {
    std::string smsCode;
    std::string smsMessage;
    std::int64_t expiresMs = 0;
    bool received = false;
    std::optional<std::string> refusal;
};

struct LoginSmsState {
    std::mutex mutex;
    std::map<std::string, LoginSmsAttempt> byPhone;
};

// One state per server; the routes hold it, the registry only finds it for the hooks.
PerServerState<LoginSmsState>& loginSmsStates() {
    static PerServerState<LoginSmsState> registry;
    return registry;
}

std::shared_ptr<LoginSmsState> stateOf(const ServerCore& core) {
    return loginSmsStates().find(&core);
}

// Six random digits.
std::optional<std::string> attemptCode() {
    auto random = platform::secureRandomBytes(6);
    if (!random) return std::nullopt;
    std::string code;
    for (unsigned char c : *random) code += static_cast<char>('0' + c % 10);
    return code;
}

Reply loadLoginSms(RequestContext& ctx, LoginSmsState& state) {
    const std::string phone = ctx.text("phoneNumber").value_or("");
    if (!isPhoneNumber(phone)) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    auto code = attemptCode();
    if (!code) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    LoginSmsAttempt attempt;
    attempt.smsCode = *code;
    attempt.smsMessage = "DL" + *code;
    attempt.expiresMs = ctx.nowMs + kLoginSmsLifetimeMs;
    {
        std::lock_guard lock(state.mutex);
        state.byPhone[phone] = attempt;
    }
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

    std::unique_lock lock(state.mutex);
    auto it = state.byPhone.find(phone);
    if (it == state.byPhone.end() || it->second.smsCode != smsCode ||
        it->second.expiresMs < ctx.nowMs) {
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

template <class Change>
bool withLiveAttempt(ServerCore& core, const std::string& phone, Change change) {
    auto state = stateOf(core);
    if (!state) return false;
    const std::int64_t now = core.clock().nowMs();
    std::lock_guard lock(state->mutex);
    auto it = state->byPhone.find(phone);
    if (it == state->byPhone.end() || it->second.expiresMs < now) return false;
    return change(it->second);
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
    return withLiveAttempt(core, phone, [&message](LoginSmsAttempt& attempt) {
        attempt.refusal = message;
        return true;
    });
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
