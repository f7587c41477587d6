#pragma once
// The biometric service's two older-protocol requests: the registration of the device's
// payment secret ("password/setTouchIdPayPwd", 185) and the payment check by that secret
// ("password/v3/checkPaymentPassword", 153, password type 1). One reused instance per class.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeSetTouchIdPayPwd = 185;
inline constexpr QVConnectionType KQVTouchIDCheckPaymentPwdConnectionType = 153;
inline constexpr const char KQVSetTouchIdPayPwdPath[] = "password/setTouchIdPayPwd";
inline constexpr const char KQVTouchIDCheckPaymentPwdPath[] = "password/v3/checkPaymentPassword";
// The check's password type for a biometric payment.
inline constexpr std::uint64_t KQVTouchIDPasswordType = 1;

class QVTouchIDPaymentBuilder : public QVJsonBuilder {
  public:
    QVTouchIDPaymentBuilder();
    static std::shared_ptr<QVTouchIDPaymentBuilder> jsonBuilderWithSelfClass();
    // "%@&%@&packageName=%@&touchIdPayPwd=%@": session, statistics, package, secret.
    void buildPostData(const std::string& secret);
};

class QVTouchIDCheckPaymentPwdBuilder : public QVJsonBuilder {
  public:
    QVTouchIDCheckPaymentPwdBuilder();
    static std::shared_ptr<QVTouchIDCheckPaymentPwdBuilder> jsonBuilderWithSelfClass();
    // "%@&password=%@&checkType=%lu&passwordType=%lu&%@&packageName=%@" with the secret as
    // the password and password type 1.
    void buildPostData(const std::string& secret, std::uint64_t checkType);
};

// The check's reply: "payToken" on success.
class QVTouchIDCheckPaymentPwdParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVTouchIDCheckPaymentPwdParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;
    const std::optional<std::string>& payToken() const { return payToken_; }

  private:
    std::optional<std::string> payToken_;
};
