#pragma once
// The record of a successful login as every login reply carries it in "data" (the SMS-code
// login, the WeChat login and binding, the SMS-up login): the session, the user's account
// figures and, for a login a web page asked for, which plan page to open afterwards.
//
// setData() reads:
//  - top level: "serverTime", "qvNewTaskLinkUrl";
//  - "account", "tokenInfo", "dreamPlanObject", "rentOrMortgagePlanObject",
//    "salaryPlanObject", "creditCardObject": each only when it is an object; a missing one
//    (or one of another kind) leaves the fields it feeds as they were, so a reused record
//    keeps an earlier reply's values;
//  - strings through the safe getters (missing or null → "", a number → its decimal text),
//    integers missing → 0, doubles missing → 0, booleans missing → NO.
// After the account block, present or not, isBindCard follows bankCard (non-empty → YES);
// the wire's "isBindCard" never survives. "data" that is not an object changes nothing.
//
// A plain value; any thread.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

struct QVLoginInfo {
    // ---- Top level
    std::uint64_t serverTime = 0;
    std::string qvNewTaskLinkUrl;

    // ---- "account"
    std::string url;
    std::string name;
    double demand = 0;
    std::string userId;  // the session's user id
    double balance = 0;
    std::string nickName;
    std::string bankCard;  // the bound debit card as the server shows it; "" when none
    std::string bankName;
    std::string phoneNumber;  // the session's phone number
    std::string identityCard;
    std::int64_t verifyStatus = 0;
    std::string headImageUrl;  // shown by the lock screens
    double privilegePrincipal = 0;
    std::string balanceDescription;
    std::int64_t paymentPasswordStatus = 0;
    // 1 when this login created the account (a registration); else an existing account.
    std::int64_t loginUserType = 0;
    std::string tqUrl;
    bool isBindCard = false;  // bankCard non-empty
    double totalAssets = 0;
    std::string myCashUrl;
    std::string myMessage;
    std::string encodeName;
    std::int64_t messageCount = 0;
    std::string myInvitation;
    std::string commonProblem;
    std::string dealRecordUrl;
    std::string totalAssetsLinkUrl;
    std::int64_t privilegePrincipalShowFlg = 0;
    std::string privilegePrincipalEventId;

    // ---- "tokenInfo"
    std::string token;  // the session token
    bool expirationTime = false;

    // ---- Plan objects: the after-login jump of a login a web page asked for
    // "dreamPlanObject": 2 set-up page, 3 plan list; anything else opens nothing.
    std::uint64_t dreamPlanJumpType = 0;
    // "rentOrMortgagePlanObject": 2 set-up page, 3 plan list.
    std::uint64_t rentOrMortgagePlanJumpType = 0;
    std::string rentOrMortgagePlanId;
    // "salaryPlanObject": 2 set-up page, 5 the existing plan's page.
    std::string salaryPlanId;
    std::string salaryPlanDetailId;
    std::uint64_t salaryPlanJumpType = 0;
    // "creditCardObject": 1 bind page, 2 card list.
    std::int64_t creditCardJumpType = 0;

    // Fills the record from a reply's "data" as described above.
    void setData(const nlohmann::json& data);
};
