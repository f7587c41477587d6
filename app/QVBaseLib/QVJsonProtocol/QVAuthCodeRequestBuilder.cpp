#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVFormText.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"

QVAuthCodeRequestBuilder::QVAuthCodeRequestBuilder() { setRequestPath(KQVAuthCodeRequestPath); }

std::shared_ptr<QVAuthCodeRequestBuilder> QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVAuthCodeRequestBuilder>();
}

void QVAuthCodeRequestBuilder::buildPostData(const std::string& phoneNumber,
                                             const std::optional<std::string>& validateCode,
                                             const std::optional<std::string>& openId,
                                             std::uint64_t smsRequestType,
                                             std::uint64_t authCodeChannelType) {
    const std::string packageName = QVAppInfo::packageName();
    // Without a usable certificate the number is left out rather than sent in clear.
    const std::string encryptedPhone = QVAppSign::encryptWithRSA(phoneNumber).value_or("");

    // "phoneNumber=%@&type=%lu&channel=%lu&%@&packageName=%@", values as they are.
    std::string body = "phoneNumber=" + formValue(encryptedPhone) +
                       "&type=" + std::to_string(smsRequestType) +
                       "&channel=" + std::to_string(authCodeChannelType) + "&" +
                       QVBaseLibCommon::statistics() + "&packageName=" + formValue(packageName);

    if (smsRequestType == 3 || smsRequestType == 6 || smsRequestType == 7) {
        // "&%@&packageName=%@": the session fragment, and the package a second time. The
        // payment password's codes carry it too: a code is its requester's, and its check
        // is the signed-in account's.
        body += "&" + QVUserAccount::sharedUserAccount().postDataWithUserInfo() +
                "&packageName=" + formValue(packageName);
    } else if (smsRequestType == 1 || smsRequestType == 2) {
        const auto time = static_cast<std::uint64_t>(QVDate::currentSystemTimeInterval());
        const std::string sign =
            QVAppSign::md5Hash(phoneNumber + QVDate::signTimeStringFromIntegerTime(time));
        body += "&validateCode=" + QVFormText(validateCode.value_or("")) +
                "&openId=" + formValue(openId.value_or("")) + "&sign=" + formValue(sign) +
                "&time=" + formValue(QVDate::timeStringFromIntegerTime(time));
    }
    setPostData(std::move(body));
}
