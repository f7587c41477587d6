/*
 * Builds the WeChat login and account-binding requests and sorts the login reply into one of two
 * results. An authorization code goes out as tokenCode; the reply's bindStatus then decides
 * whether the data is read as a login record or as a bind item. In the second case the item's
 * bindToken is sent back with a phone number and its code to bind the account.
 */
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVLogin/Model/QVLoginBuilder.h"

// Overwrites all four fields, so a reused item keeps nothing from an earlier reply.
void QVThirdPartyBindItem::setData(const nlohmann::json& data) {
    using namespace QVSafety;
    bindToken = stringValueForKey(data, "bindToken", std::string());
    bindTitle = stringValueForKey(data, "bindTitle", std::string());
    bindDescription = stringValueForKey(data, "bindDescription", std::string());
    bindHeadImageUrl = stringValueForKey(data, "bindHeadImageUrl", std::string());
}

// ---- WeChat login

QVThirdPartyLoginBuilder::QVThirdPartyLoginBuilder() { setRequestPath(KQVThirdPartyLoginPath); }

std::shared_ptr<QVThirdPartyLoginBuilder> QVThirdPartyLoginBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVThirdPartyLoginBuilder>();
}

void QVThirdPartyLoginBuilder::buildPostData(const std::string& tokenCode, long thirdType) {
    // Without a usable certificate the device sign is left out rather than sent in clear.
    const std::string encryptedDeviceSign =
        QVAppSign::encryptWithRSA(QVPortMgr::deviceSign()).value_or("");
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("tokenCode", tokenCode);
    // A decimal number needs no escaping, so it is appended directly: type 1 gives "&thirdType=1".
    body += "&thirdType=" + std::to_string(thirdType);
    body += "&" + formPair("deviceSign", encryptedDeviceSign);
    setPostData(std::move(body));
}

// ---- Binding

QVThirdPartyBindAccountBuilder::QVThirdPartyBindAccountBuilder() {
    setRequestPath(KQVThirdPartyBindAccountPath);
}

std::shared_ptr<QVThirdPartyBindAccountBuilder>
QVThirdPartyBindAccountBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVThirdPartyBindAccountBuilder>();
}

// loginSign takes the plain number followed by the code, while the body carries the number only
// encrypted. The two encryptions fail separately: one without a result leaves its own value empty
// and the rest of the body unchanged.
void QVThirdPartyBindAccountBuilder::buildPostData(const std::string& bindToken,
                                                   const std::string& phoneNumber,
                                                   const std::string& authCode) {
    const std::string encryptedPhone = QVAppSign::encryptWithRSA(phoneNumber).value_or("");
    const std::string encryptedDeviceSign =
        QVAppSign::encryptWithRSA(QVPortMgr::deviceSign()).value_or("");
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + QVBaseLibCommon::statistics();
    body += "&latitude=&longitude=";
    body += "&" + formPair("bindToken", bindToken);
    body += "&" + formPair("phoneNumber", encryptedPhone);
    body += "&" + formPair("authCode", authCode);
    // The same sign as the SMS-code login's.
    body += "&" + formPair("sign", QVLoginBuilder::loginSign(phoneNumber, authCode));
    body += "&" + formPair("deviceSign", encryptedDeviceSign);
    setPostData(std::move(body));
}

// ---- WeChat-login reply

std::shared_ptr<QVThirdPartyLoginParser> QVThirdPartyLoginParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVThirdPartyLoginParser>();
}

// Only the status returns to its zero value. The login record and the bind item keep what an
// earlier reply gave them, so neither may be read without checking the status first.
void QVThirdPartyLoginParser::clearData() { thirdPartyLoginBindStatus_ = {}; }

// Fills just one of the two results per reply, the one that matches the status.
void QVThirdPartyLoginParser::parseData(const nlohmann::json& data) {
    using namespace QVSafety;
    // A missing "bindStatus" is read as 0.
    thirdPartyLoginBindStatus_ =
        static_cast<QVThirdPartyLoginBindStatus>(integerValueForKey(data, "bindStatus", 0));
    if (thirdPartyLoginBindStatus_ == QVThirdPartyLoginBindStatusBound) {
        // The record has the layout of the SMS-code login's reply.
        loginInfo_.setData(data);
    } else {
        // Every status other than bound lands here, unlisted numbers included. loginInfo_ is not
        // touched on this path and may still hold an earlier login.
        thirdPartyBindItem_.setData(data);
    }
}
