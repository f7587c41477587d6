#pragma once
// The payment-password check of the older protocol, "password/v3/checkPaymentPassword",
// connection type 153. Used by the password pop-up, the change of the password and
// biometric payment.
//
// Body, in this order: the session fragment (user id, token, verification sign),
// "password", "checkType", "passwordType", the statistics fragment and "packageName".
// Password type 0: the caller hands the password already protected (RSA of the upper-case
// MD5 of the six digits) and the builder puts it in as it is. Password type 1 (a biometric
// credential): the builder puts in the MD5 of the given text. Values are form-escaped like
// every builder's, so the Base64 of the RSA output arrives intact.
//
// The reply's "data" holds "payToken". Wrong passwords answer -11 or -10401, a locked
// password -12 or -10402; the server counts the tries and words the messages.
//
// One reused instance per class (jsonBuilderWithSelfClass / jsonParserWithSelfClass);
// main thread only. Neither class logs or keeps the password beyond the last body.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"

inline constexpr QVConnectionType QVConnectionTypeCheckPaymentPassword = 153;
inline constexpr const char KQVCheckPaymentPasswordPath[] = "password/v3/checkPaymentPassword";

// The older protocol's own codes next to the shared ones (KQVErrorCodePayPasswordWrong,
// KQVErrorCodePayPasswordLocked).
inline constexpr long KQVCheckPaymentPwdWrongCode = -11;
inline constexpr long KQVCheckPaymentPwdLockedCode = -12;

// How the password field was formed.
using QVCheckPaymentPwdPasswordType = std::uint64_t;
inline constexpr QVCheckPaymentPwdPasswordType QVCheckPaymentPwdPasswordTypePassword = 0;
inline constexpr QVCheckPaymentPwdPasswordType QVCheckPaymentPwdPasswordTypeTouchID = 1;

class QVCheckPaymentPwdJsonBuilder : public QVJsonBuilder {
  public:
    QVCheckPaymentPwdJsonBuilder();
    static std::shared_ptr<QVCheckPaymentPwdJsonBuilder> jsonBuilderWithSelfClass();

    // Sets postData; see the top of this file for the password field.
    void buildPostData(const std::string& password, QVCheckPaymentPwdType checkPaymentPwdType,
                       QVCheckPaymentPwdPasswordType passwordType);
    using QVJsonBuilder::buildPostData;
    // Forgets the last body (it holds the protected password).
    void clearData() override;
};

class QVCheckPaymentPwdJsonParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVCheckPaymentPwdJsonParser> jsonParserWithSelfClass();

    void parseData(const nlohmann::json& data) override;
    void clearData() { payToken_.clear(); }

    const std::string& payToken() const { return payToken_; }

    // Whether an error code means a wrong or a locked password.
    static bool isWrongPasswordCode(long code);
    static bool isLockedPasswordCode(long code);

  private:
    std::string payToken_;
};
