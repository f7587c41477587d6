/*
 * Builds the form bodies of two password requests, one that registers the device's secret and one
 * that checks a payment with it. Each constructor fixes the path, and buildPostData joins session
 * data, statistics and its own fields with "&".
 */
#include "QVTouchID/Model/QVTouchIDPaymentBuilder.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVPayPassword/Model/QVCheckPaymentPwdRequests.h"

QVTouchIDPaymentBuilder::QVTouchIDPaymentBuilder() { setRequestPath(KQVSetTouchIdPayPwdPath); }

std::shared_ptr<QVTouchIDPaymentBuilder> QVTouchIDPaymentBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVTouchIDPaymentBuilder>();
}

// Replaces the body held by the reused instance, so the caller must read postData before building
// the next request.
void QVTouchIDPaymentBuilder::buildPostData(const std::string& secret) {
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + formPair("touchIdPayPwd", secret);
    setPostData(std::move(body));
}

QVTouchIDCheckPaymentPwdBuilder::QVTouchIDCheckPaymentPwdBuilder() {
    setRequestPath(KQVCheckPaymentPasswordPath);
}

std::shared_ptr<QVTouchIDCheckPaymentPwdBuilder>
QVTouchIDCheckPaymentPwdBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVTouchIDCheckPaymentPwdBuilder>();
}

void QVTouchIDCheckPaymentPwdBuilder::buildPostData(const std::string& secret,
                                                    std::uint64_t checkType) {
    // The session data comes first without a separator; each later part brings its own leading
    // "&".
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + formPair("password", secret);
    body += "&" + formPair("checkType", std::to_string(checkType));
    body += "&" + formPair("passwordType", std::to_string(KQVTouchIDPasswordType));
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    setPostData(std::move(body));
}
