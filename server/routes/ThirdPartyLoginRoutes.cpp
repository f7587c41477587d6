/*
 * Logs users in by WeChat identity and ties identities to accounts, through one ThirdPartyState
 * per server. A login code becomes an identity: a bound one gets a session at once, an unbound one
 * gets a token that thirdPartyBindAccount exchanges, with a phone number and its SMS code, for a
 * binding and a session. Signed-in users bind or unbind through changeThirdPartyBindStatus, where
 * taking an identity from another account needs two calls, one for a proposal and one to accept
 * it. Login looks bindings up in the in-memory map; these routes also write them to the user's
 * stored state.
 */
#include "server/routes/ThirdPartyLoginRoutes.h"

#include <QVBuildSettings.h>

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
#include "server/routes/BankCardRoutes.h"
#include "server/routes/LoginRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"

namespace qvserver {
namespace {

// Remembers which identity a token stands for between the login that found it unbound and the
// request that brings a phone number. A successful binding erases it, so one token makes one
// binding.
struct BindToken {
    std::string openId;
    std::int64_t expiresMs = 0;
};

// A WeChat identity bound elsewhere that a signed-in user may move to their account.
struct BindProposal {
    std::string openId;
    std::string nickName;
    // The user the move was offered to, not the one the identity is bound to now.
    std::string userId;
    std::int64_t expiresMs = 0;
};

// The mutex guards all four maps, and iterators into them are valid only while it is held.
struct ThirdPartyState {
    std::mutex mutex;
    std::map<std::string, WeChatIdentity> identityByCode;
    // Keyed by openId, so an identity has at most one user. The reverse, one identity per user, is
    // not given by the map: the bind routes keep it by searching the values.
    std::map<std::string, std::string> userIdByOpenId;
    std::map<std::string, BindToken> bindTokens;
    std::map<std::string, BindProposal> proposals;
};

// One state per server; the routes hold it, the registry only finds it for the hooks.
PerServerState<ThirdPartyState>& thirdPartyStates() {
    // Built on first use, which C++ makes thread-safe for a function-local static.
    static PerServerState<ThirdPartyState> registry;
    return registry;
}

// Null for a server whose routes were not registered, so the hooks below test the result before
// they lock.
std::shared_ptr<ThirdPartyState> thirdPartyStateOf(const ServerCore& core) {
    return thirdPartyStates().find(&core);
}

// Caller holds state.mutex. An unnamed code gets "wx" plus the first 16 hex digits of its MD5, 18
// characters in all. The same code therefore gives the same openId each time, and a later login
// with it finds the earlier binding without the identity being stored.
WeChatIdentity identityFor(ThirdPartyState& state, const std::string& code) {
    auto it = state.identityByCode.find(code);
    if (it != state.identityByCode.end()) return it->second;
    return {"wx" + platform::md5Hex(code).substr(0, 16), "微信用户", ""};
}

// Answers in one of two ways: a bound identity starts a session and returns the login record, an
// unbound one leaves a bind token in the state. A missing "thirdType" compares unequal to 1 and is
// refused like a wrong one.
Reply thirdPartyLogin(RequestContext& ctx, ThirdPartyState& state) {
    const std::string code = ctx.text("tokenCode").value_or("");
    if (code.empty() || ctx.integer("thirdType") != 1 || !deviceSignAccepted(ctx))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);

    std::unique_lock lock(state.mutex);
    const WeChatIdentity identity = identityFor(state, code);
    auto bound = state.userIdByOpenId.find(identity.openId);
    if (bound != state.userIdByOpenId.end()) {
        // Copied while the lock is held, since the map entry may change or go once it is released.
        const std::string userId = bound->second;
        // The store work needs nothing more from the state, so other WeChat requests need not wait
        // for it.
        lock.unlock();
        auto user = ctx.store->userById(userId);
        // No session is started for a binding whose user the store cannot find; both failures give
        // the same busy reply.
        auto token = user ? ctx.store->startSession(userId) : std::nullopt;
        if (!user || !token) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
        nlohmann::json data = loginRecordData(ctx, *user, *token, false);
        data["bindStatus"] = 1;
        return Reply::ok(std::move(data));
    }
    const std::string bindToken = randomHex(16);
    if (bindToken.empty()) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    // With ctx.nowMs at 1,000,000 the token expires at 1,600,000: it is still accepted at that
    // millisecond and refused one later.
    state.bindTokens[bindToken] = {identity.openId, ctx.nowMs + kBindTokenLifetimeMs};
    return Reply::ok({{"bindStatus", 2},
                      {"bindToken", bindToken},
                      {"bindTitle", identity.nickName},
                      {"bindDescription", "绑定手机号后即可使用微信登录"},
                      {"bindHeadImageUrl", identity.headImageUrl}});
}

// Checks run from cheap to irreversible: request fields and signs, bind token, existing bindings,
// then the SMS code, and last the account and session. The mutex is held throughout, so two
// requests with the same token cannot both bind, and the token iterator stays valid until its
// erase.
Reply thirdPartyBindAccount(RequestContext& ctx, ThirdPartyState& state) {
    const std::string phone = ctx.text("phoneNumber").value_or("");
    const std::string code = ctx.text("authCode").value_or("");
    const std::string bindToken = ctx.text("bindToken").value_or("");
    if (!isPhoneNumber(phone) || code.empty() || !loginSignMatches(ctx, phone, code) ||
        !deviceSignAccepted(ctx))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);

    std::lock_guard lock(state.mutex);
    auto token = state.bindTokens.find(bindToken);
    if (bindToken.empty() || token == state.bindTokens.end() || token->second.expiresMs < ctx.nowMs)
        return Reply::fail(KQVErrorCodeThirdPartyBindTokenInvalid,
                           kMessageThirdPartyBindTokenInvalid);
    // Copied because the token entry is erased before openId is written to the user's state at the
    // end.
    const std::string openId = token->second.openId;
    // The identity may have been bound after this token was handed out, for instance through a
    // second token for the same openId. Going on would move it away from its user.
    if (state.userIdByOpenId.count(openId))
        return Reply::fail(KQVErrorCodeThirdPartyBindTokenInvalid,
                           kMessageThirdPartyBindTokenInvalid);

    auto user = ctx.store->userByPhone(phone);
    if (user) {
        // The map is keyed by openId, so finding whether this user already has an identity takes a
        // walk over the values. A number without an account cannot be bound and skips it.
        for (const auto& [boundOpenId, userId] : state.userIdByOpenId) {
            if (userId == user->userId)
                return Reply::fail(KQVErrorCodeThirdPartyAlreadyBound,
                                   kMessageThirdPartyAlreadyBound);
        }
    }
    // Only now, with everything else accepted, is the code used up.
    if (auto refused = smsCodeRefused(ctx, phone, kLoginSmsPurpose, code,
                                      {KQVLoginAuthCodeErrorCode, KQVErrorCodeSmsLocked,
                                       kMessageLoginAuthCode, kMessageLoginAuthCode}))
        return *refused;
    // Taken before createUser fills user; afterwards a new account could not be told from an old
    // one.
    const bool isNew = !user;
    if (!user) user = ctx.store->createUser(phone);
    if (!user) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    auto session = ctx.store->startSession(user->userId);
    if (!session) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    // Binding and token change only after the session exists. On any earlier failure the token
    // stays, so a mistyped SMS code can be tried again with it until it expires.
    state.userIdByOpenId[openId] = user->userId;
    state.bindTokens.erase(token);
    ctx.store->updateUserState(user->userId, {{"wechatOpenId", openId}});
    return Reply::ok(loginRecordData(ctx, *user, *session, isNew));
}

// Binds the identity to the user (dropping the user's earlier identity and the identity's
// earlier user); caller holds state.mutex.
void bindLocked(RequestContext& ctx, ThirdPartyState& state, const std::string& openId,
                const std::string& nickName, const std::string& userId) {
    // The user's other identities go first, which leaves one per user. If U has A and now binds B,
    // A is erased; if U already has B, that entry stays and is written again below.
    for (auto it = state.userIdByOpenId.begin(); it != state.userIdByOpenId.end();) {
        if (it->second == userId && it->first != openId)
            it = state.userIdByOpenId.erase(it);
        else
            ++it;
    }
    // The identity's former user loses the WeChat fields in the store too. This must come before
    // the assignment below, which overwrites the only record of who that user was.
    auto previous = state.userIdByOpenId.find(openId);
    if (previous != state.userIdByOpenId.end() && previous->second != userId)
        ctx.store->updateUserState(previous->second,
                                   {{"wechatOpenId", nullptr}, {"wechatNickName", nullptr}});
    state.userIdByOpenId[openId] = userId;
    ctx.store->updateUserState(userId, {{"wechatOpenId", openId}, {"wechatNickName", nickName}});
}

// Status 1 is bound, 0 unbound and 2 a proposal waiting for consent; only the last passes an id
// and a tip.
nlohmann::json bindStatusData(long status, const std::string& nickName,
                              const std::string& uniqueBindId = {}, const std::string& tips = {}) {
    return {{"thirdPartyStatus", status},
            {"bindNickName", nickName},
            {"uniqueBindId", uniqueBindId},
            {"changeBindTips", tips}};
}

// actionType 1 binds by authorisation code, 2 unbinds, 3 accepts a proposed change.
Reply changeThirdPartyBindStatus(RequestContext& ctx, ThirdPartyState& state) {
    // A route with Auth::Required still checks userId here, because it is dereferenced just below.
    if (!ctx.userId || !ctx.store || ctx.integer("thirdType") != 1)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    const std::string& userId = *ctx.userId;
    // Held over the whole switch, as bindLocked requires.
    std::lock_guard lock(state.mutex);
    // A missing actionType becomes 0 and ends in the default refusal.
    switch (ctx.integer("actionType").value_or(0)) {
        case 1: {
            const std::string code = ctx.text("tokenCode").value_or("");
            if (code.empty()) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
            const WeChatIdentity identity = identityFor(state, code);
            auto bound = state.userIdByOpenId.find(identity.openId);
            // An identity already bound to this same user is no conflict: it goes on to
            // bindLocked, which refreshes the stored nickname.
            if (bound != state.userIdByOpenId.end() && bound->second != userId) {
                std::string id = randomHex(16);
                // Nothing is rebound yet. The proposal keeps identity and user, so action 3 needs
                // just the id and not a second authorisation code.
                state.proposals[id] = {identity.openId, identity.nickName, userId,
                                       ctx.nowMs + kBindTokenLifetimeMs};
                return Reply::ok(bindStatusData(2, identity.nickName, id,
                                                "该微信已绑定其他账号，是否改为绑定当前账号？"));
            }
            bindLocked(ctx, state, identity.openId, identity.nickName, userId);
            return Reply::ok(bindStatusData(1, identity.nickName));
        }
        // Unbinding a user who has no identity changes nothing in the map and still answers status
        // 0.
        case 2: {
            for (auto it = state.userIdByOpenId.begin(); it != state.userIdByOpenId.end();) {
                if (it->second == userId)
                    it = state.userIdByOpenId.erase(it);
                else
                    ++it;
            }
            ctx.store->updateUserState(userId,
                                       {{"wechatOpenId", nullptr}, {"wechatNickName", nullptr}});
            return Reply::ok(bindStatusData(0, ""));
        }
        case 3: {
            auto proposal = state.proposals.find(ctx.text("uniqueBindId").value_or(""));
            // Only the user it was made for may accept it, once, while it lasts.
            if (proposal == state.proposals.end() || proposal->second.userId != userId ||
                proposal->second.expiresMs < ctx.nowMs)
                return Reply::fail(KQVErrorCodeBadRequest, kMessageThirdPartyBindTokenInvalid);
            // Copied before the erase, since both the binding and the reply read it afterwards.
            BindProposal accepted = proposal->second;
            state.proposals.erase(proposal);
            bindLocked(ctx, state, accepted.openId, accepted.nickName, userId);
            return Reply::ok(bindStatusData(1, accepted.nickName));
        }
        default:
            return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    }
}

}  // namespace

nlohmann::json loginRecordData(const RequestContext& ctx, const UserRecord& user,
                               const std::string& token, bool isNewUser) {
    // The layout of the SMS-code login's record, so every road logs in alike.
    const auto& s = user.state;
    // Treats a null value like a missing key, so a field cleared with null reads as its fallback:
    // a null "balance" gives 0.
    auto member = [&s](const char* key, nlohmann::json fallback) {
        auto it = s.find(key);
        return it == s.end() || it->is_null() ? fallback : *it;
    };
    // Card and identity numbers pass through the masking helpers. "loginUserType" is 1 for an
    // account made by this very login and 2 for any other.
    return {
        {"serverTime", ctx.nowMs},
        {"qvNewTaskLinkUrl", member("qvNewTaskLinkUrl", "")},
        {"account",
         {{"userId", user.userId},
          {"phoneNumber", user.phone},
          {"name", member("name", "")},
          {"nickName", member("nickName", "")},
          {"bankCard", maskCardNumber(stateText(s, "bankCard"))},
          {"bankName", member("bankName", "")},
          {"identityCard", maskIdNumber(stateText(s, "identityCard"))},
          {"verifyStatus", member("verifyStatus", 0)},
          {"headImageUrl", member("headImageUrl", "")},
          {"paymentPasswordStatus", member("paymentPasswordStatus", 0)},
          {"balance", member("balance", 0)},
          {"totalAssets", member("totalAssets", 0)},
          {"loginUserType", isNewUser ? 1 : 2}}},
        {"tokenInfo", {{"token", token}, {"expirationTime", false}}},
        {"dreamPlanObject", {{"jumpType", member("dreamPlanJumpType", 0)}}},
        {"salaryPlanObject",
         {{"jumpType", member("salaryPlanJumpType", 0)},
          {"planId", member("salaryPlanId", "")},
          {"planDetailId", member("salaryPlanDetailId", "")}}},
        {"rentOrMortgagePlanObject",
         {{"jumpType", member("rentOrMortgagePlanJumpType", 0)},
          {"planId", member("rentOrMortgagePlanId", "")}}},
        {"creditCardObject", {{"jumpType", member("creditCardJumpType", 0)}}},
    };
}

bool loginSignMatches(const RequestContext& ctx, const std::string& phone,
                      const std::string& code) {
    auto sign = ctx.text("sign");
    if (!sign) return false;
    // Phone and code are joined without a separator before the salt: "13800000000" and "123456"
    // are hashed as "13800000000123456" plus the salt. The request's sign is upper-cased first, so
    // either letter case matches.
    return upperCased(*sign) == platform::toHex(platform::md5(phone + code + KQVAppSignSalt), true);
}

bool deviceSignAccepted(const RequestContext& ctx) {
    auto deviceSign = ctx.text("deviceSign");
    if (!deviceSign || deviceSign->empty()) return false;
    // The body's sign is compared only when the context has one too; the short circuit keeps an
    // empty optional from being dereferenced.
    return !ctx.deviceSign || *ctx.deviceSign == *deviceSign;
}

void registerThirdPartyLoginRoutes(Router& router, ServerCore& core) {
    // Each handler captures the shared pointer, so the state lives as long as any of the routes
    // does.
    auto state = std::make_shared<ThirdPartyState>();
    thirdPartyStates().add(&core, state);
    // A session is optional on the two login roads, as their callers are just about to get one;
    // the status change below works on ctx.userId and requires it.
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "v2/thirdPartyLogin",
                .auth = Auth::Optional,
                .connectionType = 187,
                .rsaFields = {"deviceSign"},
                .handler = [state](RequestContext& ctx) { return thirdPartyLogin(ctx, *state); }});
    router.add(
        {.protocol = Protocol::Old,
         .method = "ANY",
         .path = "v2/thirdPartyBindAccount",
         .auth = Auth::Optional,
         .connectionType = 188,
         .rsaFields = {"phoneNumber", "deviceSign"},
         .handler = [state](RequestContext& ctx) { return thirdPartyBindAccount(ctx, *state); }});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "changeThirdPartyBindStatus",
                .auth = Auth::Required,
                .connectionType = 189,
                .handler = [state](RequestContext& ctx) {
                    return changeThirdPartyBindStatus(ctx, *state);
                }});
}

void setWeChatIdentity(ServerCore& core, const std::string& code, const WeChatIdentity& identity) {
    auto state = thirdPartyStateOf(core);
    if (!state) return;
    std::lock_guard lock(state->mutex);
    // Naming a code again replaces its identity; bindings made under the earlier openId stay.
    state->identityByCode[code] = identity;
}

WeChatIdentity weChatIdentityForCode(ServerCore& core, const std::string& code) {
    auto state = thirdPartyStateOf(core);
    // A server without this state gives an identity with all fields empty.
    if (!state) return {};
    std::lock_guard lock(state->mutex);
    return identityFor(*state, code);
}

void bindWeChatIdentity(ServerCore& core, const std::string& openId, const std::string& userId) {
    auto state = thirdPartyStateOf(core);
    if (!state) return;
    std::lock_guard lock(state->mutex);
    // Writes the map alone: unlike bindLocked it neither drops the user's other identities nor
    // touches the stored user state.
    state->userIdByOpenId[openId] = userId;
}

std::optional<std::string> weChatBinding(ServerCore& core, const std::string& openId) {
    auto state = thirdPartyStateOf(core);
    // An unregistered server and an unbound identity give the same nullopt.
    if (!state) return std::nullopt;
    std::lock_guard lock(state->mutex);
    auto it = state->userIdByOpenId.find(openId);
    return it == state->userIdByOpenId.end() ? std::nullopt
                                             : std::optional<std::string>(it->second);
}

}  // namespace qvserver
