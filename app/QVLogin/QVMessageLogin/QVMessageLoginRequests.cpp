/*
 * Writes the form bodies of the two SMS-login requests and turns their replies into typed fields.
 * The smsCode read from the first reply goes into the second request, where it names the attempt
 * being asked about. Builders and parsers are reused, so buildPostData sets a whole new body for
 * each request and clearData drops what an earlier reply left behind.
 */
#include "QVLogin/QVMessageLogin/QVMessageLoginRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVLogin/Model/QVLoginBuilder.h"
#include "platform/foundation/UUID.h"

// ---- loadLoginSms

QVLoadLoginSmsBuilder::QVLoadLoginSmsBuilder() { setRequestPath(KQVLoadLoginSmsPath); }

std::shared_ptr<QVLoadLoginSmsBuilder> QVLoadLoginSmsBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVLoadLoginSmsBuilder>();
}

// If encryption yields no value, the key still goes out, as "phoneNumber=" with nothing after it,
// and the request is built all the same.
void QVLoadLoginSmsBuilder::buildPostData(const std::string& phoneNumber) {
    // Without a usable certificate the number is left out rather than sent in clear.
    const std::string encryptedPhone = QVAppSign::encryptWithRSA(phoneNumber).value_or("");
    // The session prefix opens the body without "&"; each later part brings its own separator. The
    // statistics are appended as they stand, so they must already be in form syntax.
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + formPair("phoneNumber", encryptedPhone);
    setPostData(std::move(body));
}

// ---- v2/checkLoginSmsStatus

QVCheckLoginSmsStatusBuilder::QVCheckLoginSmsStatusBuilder() {
    setRequestPath(KQVCheckLoginSmsStatusPath);
}

std::shared_ptr<QVCheckLoginSmsStatusBuilder>
QVCheckLoginSmsStatusBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVCheckLoginSmsStatusBuilder>();
}

// The number is used twice: encrypted in phoneNumber, and plain as input to the sign. Passing
// encryptedPhone to loginSign would change the signed text.
void QVCheckLoginSmsStatusBuilder::buildPostData(const std::string& phoneNumber,
                                                 const std::string& smsCode) {
    const std::string encryptedPhone = QVAppSign::encryptWithRSA(phoneNumber).value_or("");
    const std::string encryptedDeviceSign =
        QVAppSign::encryptWithRSA(QVPortMgr::deviceSign()).value_or("");
    std::string registrationID;
    registrationID = QVAppRoutes::shared().pushClientId();

    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + formPair("phoneNumber", encryptedPhone);
    body += "&" + formPair("smsCode", smsCode);
    body += "&" + formPair("idfa", platform::DeviceIdentifiers::advertisingIdentifier());
    body += "&" + formPair("registrationID", registrationID);
    // Phone number, then the code, then the login-sign salt.
    body += "&" + formPair("sign", QVLoginBuilder::loginSign(phoneNumber, smsCode));
    // Both keys are sent with empty values, so there is nothing to escape.
    body += "&longitude=&latitude=";
    body += "&" + formPair("deviceSign", encryptedDeviceSign);
    setPostData(std::move(body));
}

// ---- Replies

std::shared_ptr<QVLoadLoginSmsParser> QVLoadLoginSmsParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVLoadLoginSmsParser>();
}

void QVLoadLoginSmsParser::clearData() { loginSmsItem_ = {}; }

// Each field is overwritten, so a reply with only "smsCode" leaves the number and the text empty.
void QVLoadLoginSmsParser::parseData(const nlohmann::json& data) {
    using namespace QVSafety;
    loginSmsItem_.smsCode = stringValueForKey(data, "smsCode", std::string());
    loginSmsItem_.smsNumber = stringValueForKey(data, "smsNumber", std::string());
    loginSmsItem_.smsMessage = stringValueForKey(data, "smsMessage", std::string());
}

std::shared_ptr<QVCheckLoginSmsStatusParser>
QVCheckLoginSmsStatusParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVCheckLoginSmsStatusParser>();
}

void QVCheckLoginSmsStatusParser::clearData() {
    // Resets to 0, which matches none of the named states 1 to 3.
    loginStatus_ = {};
    checkMessage_.clear();
}

void QVCheckLoginSmsStatusParser::parseData(const nlohmann::json& data) {
    using namespace QVSafety;
    // The enum has a fixed 64-bit base, so an unlisted number survives the cast: 7 stays 7 and
    // equals no named state, and a missing key gives 0.
    loginStatus_ = static_cast<QVLoginSmsStatus>(integerValueForKey(data, "loginStatus", 0));
    checkMessage_ = stringValueForKey(data, "checkMessage", std::string());
    // Runs whatever the status is, so the record counts as a login only once loginStatus() is 2.
    loginInfo_.setData(data);
}
