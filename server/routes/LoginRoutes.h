#pragma once
// The SMS-code login and the logout.
//  - "v5/regLoginAccount" (older protocol, connection type 150, no session): phone number
//    and device sign RSA-encrypted, the SMS code in clear, sign = upper-case MD5 of phone,
//    code and the login-sign salt. The code must be the live one issued by
//    "v5/sendAuthCode" for the login (request type 1) to that number; it is used up. A new
//    number gets an account first (loginUserType 1), a known one is logged in
//    (loginUserType 2). Either way a new session starts (the user's earlier sessions are
//    replaced: they answer -101) and the reply carries the login record: "account",
//    "tokenInfo", the four plan objects, "serverTime" and "qvNewTaskLinkUrl".
//  - "v1/logout" (new protocol, GET, session required): ends the session; the reply's
//    envelope type is 180.
//
// User state read for the record (missing = default): "name", "nickName", "bankCard",
// "bankName", "identityCard", "verifyStatus", "headImageUrl", "paymentPasswordStatus",
// "balance", "totalAssets", "dreamPlanJumpType", "salaryPlanJumpType", "salaryPlanId",
// "salaryPlanDetailId", "rentOrMortgagePlanJumpType", "rentOrMortgagePlanId",
// "creditCardJumpType".

#include "QVWireErrorCodes.h"

namespace qvserver {

class Router;

inline constexpr long kLoginConnectionType = 150;
inline constexpr long kLogoutResponseType = 180;
// The SMS purpose (request type of "v5/sendAuthCode") of a login.
inline constexpr long kLoginSmsPurpose = 1;
inline constexpr const char kMessageLoginAuthCode[] = "验证码错误或已失效，请重新获取";

void registerLoginRoutes(Router& router);

}  // namespace qvserver
