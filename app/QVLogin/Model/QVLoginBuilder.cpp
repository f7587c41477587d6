#include "QVLogin/Model/QVLoginBuilder.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "platform/foundation/UUID.h"

QVLoginBuilder::QVLoginBuilder() { setRequestPath(KQVLoginRequestPath); }

std::shared_ptr<QVLoginBuilder> QVLoginBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVLoginBuilder>();
}

std::string QVLoginBuilder::loginSign(const std::string& phoneNumber, const std::string& authCode) {
    return QVAppSign::md5Hash(QVAppSign::appSign(phoneNumber + authCode));
}

void QVLoginBuilder::buildPostData(const std::string& phoneNumber, const std::string& authCode) {
    // Without a usable certificate the number and the device sign are left out rather than
    // sent in clear; the server then refuses the login.
    const std::string encryptedPhone = QVAppSign::encryptWithRSA(phoneNumber).value_or("");
    const std::string encryptedDeviceSign =
        QVAppSign::encryptWithRSA(QVPortMgr::deviceSign()).value_or("");

    // No session fragment: there is no session yet. Longitude and latitude are always empty.
    std::string body = formPair("phoneNumber", encryptedPhone);
    body += "&" + formPair("authCode", authCode);
    body += "&" + formPair("sign", loginSign(phoneNumber, authCode));
    body += "&" + formPair("idfa", platform::DeviceIdentifiers::advertisingIdentifier());
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&longitude=&latitude=";
    body += "&" + formPair("deviceSign", encryptedDeviceSign);
    body += "&" + formPair("appId", QVAppInfo::appleID());
    setPostData(std::move(body));
}
