/*
 * Turns a binding action into the text body of one request and copies the reply's fields into a
 * record that the parser keeps for its whole life. The builder sets the path once, when it is
 * made, while buildPostData has to run for each action because the body carries that action's
 * values. parseData reports no result; callers read the record afterwards.
 */
#include "QVSetting/Model/QVChangeThirdPartyBindStatus.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

QVChangeThirdPartyBindStatusBuilder::QVChangeThirdPartyBindStatusBuilder() {
    setRequestPath(KQVChangeThirdPartyBindStatusPath);
}

void QVChangeThirdPartyBindStatusBuilder::buildPostData(std::int64_t platformType,
                                                        std::int64_t actionType,
                                                        const std::string& tokenCode,
                                                        const std::string& uniqueBindId) {
    // The server reads this body as it is: no field is escaped.
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&packageName=" + QVAppInfo::packageName();
    body += "&" + QVBaseLibCommon::statistics();
    // Empty values keep their keys: platformType 1, action 2 and no token or id end the body with
    // "&tokenCode=&thirdType=1&actionType=2&uniqueBindId=".
    body += "&tokenCode=" + tokenCode;
    body += "&thirdType=" + std::to_string(platformType);
    body += "&actionType=" + std::to_string(actionType);
    body += "&uniqueBindId=" + uniqueBindId;
    setPostData(std::move(body));
}

QVChangeThirdPartyBindStatusParser::QVChangeThirdPartyBindStatusParser()
    : changeThirdPartyBindStatusItem_(std::make_shared<QVChangeThirdPartyBindStatusItem>()) {}

void QVChangeThirdPartyBindStatusParser::parseData(const nlohmann::json& data) {
    // The record then still holds the values of the reply before.
    if (!data.is_object()) return;
    // Refilled in place, so whoever holds the record sees its values change with the next reply.
    auto& item = *changeThirdPartyBindStatusItem_;
    item.bindNickName = QVSafety::stringValueForKey(data, "bindNickName", "");
    item.uniqueBindId = QVSafety::stringValueForKey(data, "uniqueBindId", "");
    item.changeBindTips = QVSafety::stringValueForKey(data, "changeBindTips", "");
    item.thirdPartyStatus = QVSafety::integerValueForKey(data, "thirdPartyStatus", 0);
}
