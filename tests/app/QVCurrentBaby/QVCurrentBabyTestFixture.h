/*
 * Builds replies for the current product's detail request and signs a user in or out without a
 * login screen. A test takes the json from currentBabyDetailData, alters or erases members, and
 * passes it to currentBabyDetailReply, which wraps it and returns the text a parser would receive.
 * The two builders keep no state, so changes made by one test can't reach another. The sign-in
 * helpers do write to the shared user account, so what they set lasts until it is cleared.
 */
#pragma once
// A launched phone for the current product (main frame, routes, manual clock, requests sent
// nowhere unless a test starts qv-server) and detail replies made to measure.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

// The "data" of a full detail reply, as qv-server words it; tests change members.
inline nlohmann::json currentBabyDetailData() {
    // In nlohmann's brace syntax a list made up only of pairs that start with a string becomes an
    // object, and other lists become arrays. So "operations" is one object, while
    // "displayInformations" is an array of four. startTime is in seconds and lies 600 after the
    // default server time of the reply, so by default the start is ten minutes away.
    return {
        {"hisAnnualizedRateRate", "4.2350%"},
        {"hisAnnualizedRateTitle", "历史年化收益率(%)"},
        {"extremeIncome", "1.1603元"},
        {"extremeIncomeTitle", "万份收益(元)"},
        {"accumulatedTurnover", "18.62亿元"},
        {"registNumber", "326.5万人"},
        {"complianceStatus", 0},
        {"productAverAmount", "12.86万元"},
        {"productAverAmountDescription", "今日成交额"},
        {"productAverOwner", "5832人"},
        {"productAverOwnerDescription", "今日投资人数"},
        {"productAverAmountJumpType", 1},
        {"productAverOwnerJumpType", 0},
        {"productAverAmountJumpUrl", "https://m.qvwealth.test/amount.html"},
        {"productAverOwnerJumpUrl", "https://m.qvwealth.test/owner.html"},
        {"demandTopTips", "<b>新用户</b>首次买入享专属收益"},
        {"userType", 2},
        {"iosScale", 1.5},
        {"demandStatus", 2},
        {"startTime", 1767226200},
        {"whyChooseMeLinkUrl", "https://m.qvwealth.test/why.html"},
        {"overallGuaranteeUrl", "https://m.qvwealth.test/guarantee.html"},
        {"whyChooseMeDescription", "为什么选择"},
        {"openNewInterestType", 1},
        {"extremePolylineTitle", "七日年化收益率(%)"},
        {"showAddRate", 1},
        {"addRateIntroduceUrl", "https://m.qvwealth.test/addrate.html"},
        {"extremePolylineData",
         {{{"date", "12-10"}, {"rate", "4.1000"}}, {{"date", "12-11"}, {"rate", "4.2000"}}}},
        {"displayInformations",
         {{{"informationTitle", "产品介绍"}, {"informationLinkUrl", "https://m.qvwealth.test/1"}},
          {{"informationTitle", "安全保障"}, {"informationLinkUrl", "https://m.qvwealth.test/2"}},
          {{"informationTitle", "常见问题"}, {"informationLinkUrl", "https://m.qvwealth.test/3"}},
          {{"informationTitle", "服务协议"}, {"informationLinkUrl", "https://m.qvwealth.test/4"}}}},
        {"demandDetailImageUrlList", {"https://m.qvwealth.test/compare1.png"}},
        {"operations",
         {{"showStatus", 1}, {"jumpType", 3}, {"imageUrl", ""}, {"linkUrl", "https://x.test"}}}};
}

// The reply's bytes: the envelope with the type, error, message and server time, and data.
inline std::string currentBabyDetailReply(const nlohmann::json& data, long type = 101,
                                          long error = 0, const std::string& message = "",
                                          double serverTimeMs = 1767225600000.0) {
    // serverTimeMs is a double, so it is written with a fraction, as 1767225600000.0, and a reader
    // must accept a floating-point number there.
    nlohmann::json reply = {
        {"control",
         {{"type", type}, {"error", error}, {"message", message}, {"serverTime", serverTimeMs}}}};
    // A null json leaves the "data" key out altogether instead of writing a null; an empty object
    // is still written as data.
    if (!data.is_null()) reply["data"] = data;
    return reply.dump();
}

class QVCurrentBabyTest : public QVEntriesTest {
  protected:
    // The token follows from the id, "7" giving "token-7", so two users differ in both; the phone
    // number is the same for everyone.
    static void logInAs(const std::string& userId) {
        auto& account = QVUserAccount::sharedUserAccount();
        account.setUserId(userId);
        account.setToken("token-" + userId);
        account.setPhoneNumber("13800001234");
    }
    static void logOut() { QVUserAccount::sharedUserAccount().clearUserAccount(); }
};
