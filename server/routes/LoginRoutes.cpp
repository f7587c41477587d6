/*
 * Turns a phone number and SMS code into a session, and ends sessions again. A login passes
 * through request checks, the one-time code, user lookup or creation and session start, and the
 * reply record is then built from the user's stored state. Each step returns its own failure, so
 * no account or session is touched before the sign and the code have passed. The handlers keep no
 * state of their own: users and sessions live in ctx.store, where simultaneous requests for one
 * number meet.
 */
#include "server/routes/LoginRoutes.h"

#include <QVBuildSettings.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/Crypto.h"
#include "server/ErrorCodes.h"
#include "server/Router.h"
#include "server/Store.h"
#include "server/routes/BankCardRoutes.h"
#include "server/routes/RouteSupport.h"
#include "server/routes/SmsSendRules.h"
#include "server/routes/ThirdPartyLoginRoutes.h"

namespace qvserver {
namespace {

// Passes a stored value on with whatever JSON type it has; a stored null counts as missing, so
// "balance": null goes out as 0 when the fallback is 0.
nlohmann::json member(const nlohmann::json& state, const char* key, nlohmann::json fallback) {
    auto it = state.find(key);
    return it == state.end() || it->is_null() ? fallback : *it;
}

// Only reads the user and writes nothing back. Nested pairs that start with a string become JSON
// objects, so a plan with a single member still needs its double braces.
nlohmann::json loginRecord(const UserRecord& user, const std::string& token, long loginUserType,
                           std::int64_t nowMs) {
    const auto& s = user.state;
    return {
        {"serverTime", nowMs},
        {"qvNewTaskLinkUrl", member(s, "qvNewTaskLinkUrl", "")},
        {"account",
         {{"userId", user.userId},
          {"phoneNumber", user.phone},
          {"name", member(s, "name", "")},
          {"nickName", member(s, "nickName", "")},
          // The app keeps these only to know the account is bound: masked as the card
          // pages mask them.
          {"bankCard", maskCardNumber(stateText(s, "bankCard"))},
          {"bankName", member(s, "bankName", "")},
          {"identityCard", maskIdNumber(stateText(s, "identityCard"))},
          {"verifyStatus", member(s, "verifyStatus", 0)},
          {"headImageUrl", member(s, "headImageUrl", "")},
          {"paymentPasswordStatus", member(s, "paymentPasswordStatus", 0)},
          {"balance", member(s, "balance", 0)},
          {"totalAssets", member(s, "totalAssets", 0)},
          {"loginUserType", loginUserType}}},
        {"tokenInfo", {{"token", token}, {"expirationTime", false}}},
        {"dreamPlanObject", {{"jumpType", member(s, "dreamPlanJumpType", 0)}}},
        {"salaryPlanObject",
         {{"jumpType", member(s, "salaryPlanJumpType", 0)},
          {"planId", member(s, "salaryPlanId", "")},
          {"planDetailId", member(s, "salaryPlanDetailId", "")}}},
        {"rentOrMortgagePlanObject",
         {{"jumpType", member(s, "rentOrMortgagePlanJumpType", 0)},
          {"planId", member(s, "rentOrMortgagePlanId", "")}}},
        {"creditCardObject", {{"jumpType", member(s, "creditCardJumpType", 0)}}},
    };
}

Reply regLoginAccount(RequestContext& ctx) {
    auto phone = ctx.text("phoneNumber");
    auto code = ctx.text("authCode");
    // The null tests must stay ahead of the dereferences.
    if (!phone || !isPhoneNumber(*phone) || !code || code->empty())
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // Checked before the SMS code, so a request with a wrong sign does not count as a wrong code.
    if (!loginSignMatches(ctx, *phone, *code))
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    // A guesser's wrong codes count against it and the code, never lock the number's owner.
    if (auto refused = smsCodeRefused(ctx, *phone, kLoginSmsPurpose, *code,
                                      {KQVLoginAuthCodeErrorCode, KQVErrorCodeSmsLocked,
                                       kMessageLoginAuthCode, kMessageLoginAuthCode}))
        return *refused;

    // Becomes 1 only if this request's own createUser succeeds: of two racing first logins, one
    // answers 1 and the other, finding the number taken, answers 2.
    long loginUserType = 2;
    auto user = ctx.store->userByPhone(*phone);
    if (!user) {
        user = ctx.store->createUser(*phone);
        loginUserType = 1;
        // A request racing this one may have registered the number first.
        if (!user) {
            user = ctx.store->userByPhone(*phone);
            loginUserType = 2;
        }
    }
    if (!user) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    auto token = ctx.store->startSession(user->userId);
    // An account created above stays even if this fails, so the number's next login answers 2.
    if (!token) return Reply::fail(KQVErrorCodeServerBusy, kMessageServer);
    return Reply::ok(loginRecord(*user, *token, loginUserType, ctx.nowMs));
}

Reply logout(RequestContext& ctx) {
    // The token is optional in the context, so it is tested before use; the reply is a success
    // either way.
    if (ctx.token) ctx.store->endSession(*ctx.token);
    return Reply::ok();
}

}  // namespace

// Login needs Auth::None because its caller has no session yet.
void registerLoginRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "ANY",
                .path = "v5/regLoginAccount",
                .auth = Auth::None,
                .connectionType = kLoginConnectionType,
                .rsaFields = {"phoneNumber", "deviceSign"},
                .handler = regLoginAccount});
    router.add({.path = "v1/logout",
                .auth = Auth::Required,
                .connectionType = kLogoutResponseType,
                .handler = logout});
}

}  // namespace qvserver
