/*
 * Forms the body of the payment-password check and reads the pay token and the refusal codes of
 * its reply. buildPostData stores the finished text with setPostData and parseData stores the
 * token in payToken_, so a reused instance holds the values of one check at a time.
 */
#include "QVPayPassword/Model/QVCheckPaymentPwdRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVWireErrorCodes.h"

QVCheckPaymentPwdJsonBuilder::QVCheckPaymentPwdJsonBuilder() {
    setRequestPath(KQVCheckPaymentPasswordPath);
}

std::shared_ptr<QVCheckPaymentPwdJsonBuilder>
QVCheckPaymentPwdJsonBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVCheckPaymentPwdJsonBuilder>();
}

void QVCheckPaymentPwdJsonBuilder::buildPostData(const std::string& password,
                                                 QVCheckPaymentPwdType checkPaymentPwdType,
                                                 QVCheckPaymentPwdPasswordType passwordType) {
    // Type values other than 1 take the unhashed branch, so a new value added later would send the
    // caller's text as it stands.
    const std::string field = passwordType == QVCheckPaymentPwdPasswordTypeTouchID
                                  ? QVAppSign::md5Hash(password)
                                  : password;
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + formPair("password", field);
    // The two numbers skip formPair because decimal digits need no form escaping.
    body += "&checkType=" + std::to_string(checkPaymentPwdType);
    body += "&passwordType=" + std::to_string(passwordType);
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    setPostData(std::move(body));
}

void QVCheckPaymentPwdJsonBuilder::clearData() { setPostData({}); }

std::shared_ptr<QVCheckPaymentPwdJsonParser>
QVCheckPaymentPwdJsonParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVCheckPaymentPwdJsonParser>();
}

void QVCheckPaymentPwdJsonParser::parseData(const nlohmann::json& data) {
    // A reply without the field, or with one that stringValue gives no text for, sets an empty
    // token, which also overwrites the token of an earlier reply.
    const auto it = data.find("payToken");
    payToken_ = QVResponseEnvelope::stringValue(it == data.end() ? nullptr : &*it).value_or("");
}

bool QVCheckPaymentPwdJsonParser::isWrongPasswordCode(long code) {
    return code == KQVCheckPaymentPwdWrongCode || code == KQVErrorCodePayPasswordWrong;
}

bool QVCheckPaymentPwdJsonParser::isLockedPasswordCode(long code) {
    return code == KQVCheckPaymentPwdLockedCode || code == KQVErrorCodePayPasswordLocked;
}
