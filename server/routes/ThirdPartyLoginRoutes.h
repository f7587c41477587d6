#pragma once
// WeChat login and the binding of a phone number to a WeChat account (older protocol):
//  - "v2/thirdPartyLogin" (type 187): the WeChat authorization code ("tokenCode", service
//    "thirdType" 1) names a WeChat identity. An identity bound to a user logs that user in
//    ("bindStatus" 1 with the login record); an unbound one gets a bind token valid for
//    kBindTokenLifetimeMs and its profile ("bindStatus" 2).
//  - "v2/thirdPartyBindAccount" (type 188): the bind token, the phone number (RSA) and its
//    login SMS code (request type 1; a wrong one answers KQVLoginAuthCodeErrorCode); the sign is
//    the login sign over number and code. The number's account (made when it has none) is bound to
//    the identity and logged in. A number already bound to another WeChat account is refused; the
//    code is used up only once everything else was accepted.
//  - "changeThirdPartyBindStatus" (type 189, signed in): "actionType" 1 binds the identity of
//    "tokenCode" (one bound to another account is answered "thirdPartyStatus" 2 with a
//    proposal id "uniqueBindId"), 2 unbinds, 3 accepts the proposal (only its own user may).
// The login roads check the RSA device sign against the verification sign's when both are sent.
//
// Codes a test has not named map to an identity of their own (the code's digest), so the
// WeChat stand-in's fixed code works in the simulator. State lives in memory per server.
// Thread-safe.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVWireErrorCodes.h"

namespace qvserver {

class Router;
class ServerCore;
struct RequestContext;
struct UserRecord;

inline constexpr const char kMessageThirdPartyBindTokenInvalid[] =
    "微信授权已失效，请重新使用微信登录";
inline constexpr const char kMessageThirdPartyAlreadyBound[] = "该手机号已绑定其他微信账号";
inline constexpr std::int64_t kBindTokenLifetimeMs = 10 * 60 * 1000;

struct WeChatIdentity {
    std::string openId;
    std::string nickName;
    std::string headImageUrl;
};

void registerThirdPartyLoginRoutes(Router& router, ServerCore& core);

// Tests and the simulator: the identity an authorization code stands for.
void setWeChatIdentity(ServerCore& core, const std::string& code, const WeChatIdentity& identity);
// The identity a code stands for (named by a test, else the code's own).
WeChatIdentity weChatIdentityForCode(ServerCore& core, const std::string& code);
// Binds an identity to a user directly, as an earlier binding would have.
void bindWeChatIdentity(ServerCore& core, const std::string& openId, const std::string& userId);
// The user an identity is bound to.
std::optional<std::string> weChatBinding(ServerCore& core, const std::string& openId);

// The login record every login reply carries in "data" (session, account, token).
nlohmann::json loginRecordData(const RequestContext& ctx, const UserRecord& user,
                               const std::string& token, bool isNewUser);
// The login sign: upper-case MD5 of phone, code and the login-sign salt.
bool loginSignMatches(const RequestContext& ctx, const std::string& phone, const std::string& code);
// The body's RSA "deviceSign" is present and agrees with the verification sign's.
bool deviceSignAccepted(const RequestContext& ctx);

}  // namespace qvserver
