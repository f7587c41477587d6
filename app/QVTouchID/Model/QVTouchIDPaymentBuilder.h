#pragma once
// The biometric service's two older-protocol requests: the registration of the device's
// payment secret ("password/setTouchIdPayPwd", 185) and the payment check by that secret
// ("password/v3/checkPaymentPassword", 153, password type 1; its reply is read with
// QVCheckPaymentPwdJsonParser). Both carry the secret as it is: it is random already, and the
// server compares the check's text with the registered one. One reused instance per class.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeSetTouchIdPayPwd = 185;
inline constexpr const char KQVSetTouchIdPayPwdPath[] = "password/setTouchIdPayPwd";
// The check's password type for a biometric payment.
inline constexpr std::uint64_t KQVTouchIDPasswordType = 1;

class QVTouchIDPaymentBuilder : public QVJsonBuilder {
  public:
    QVTouchIDPaymentBuilder();
    static std::shared_ptr<QVTouchIDPaymentBuilder> jsonBuilderWithSelfClass();
    using QVJsonBuilder::buildPostData;
    // "%@&%@&packageName=%@&touchIdPayPwd=%@": session, statistics, package, secret.
    void buildPostData(const std::string& secret);
};

class QVTouchIDCheckPaymentPwdBuilder : public QVJsonBuilder {
  public:
    QVTouchIDCheckPaymentPwdBuilder();
    static std::shared_ptr<QVTouchIDCheckPaymentPwdBuilder> jsonBuilderWithSelfClass();
    using QVJsonBuilder::buildPostData;
    // "%@&password=%@&checkType=%lu&passwordType=%lu&%@&packageName=%@" with the secret as
    // the password and password type 1.
    void buildPostData(const std::string& secret, std::uint64_t checkType);
};
