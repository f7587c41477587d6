#pragma once
// The older-protocol requests of the payment-password reset, and the holder's-name request.
//
//  - QVForgetPayPwdJsonBuilder: "password/forgetPaymentPassword", connection type 154:
//    session fragment, identityCard (Base64 of the bare number), name, statistics,
//    packageName.
//  - QVCheckPayPasswordCodeBuilder: "password/checkPaymentPwdAuthCode", connection type
//    156: session fragment, statistics, packageName, authCode, type (the SMS request type:
//    6 for a reset, 7 before a first password).
//  - QVHomeLoadGetEmailRequest: GET "v1/user/contract/emailAddress", read with
//    QVHomeLoadGetEmailParser ("name" and "email" of the reply's data).
//
// Builders and the parser are one reused instance per class; main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeForgetPaymentPassword = 154;
inline constexpr QVConnectionType QVConnectionTypeCheckPaymentPwdAuthCode = 156;
inline constexpr const char KQVForgetPaymentPasswordPath[] = "password/forgetPaymentPassword";
inline constexpr const char KQVCheckPaymentPwdAuthCodePath[] = "password/checkPaymentPwdAuthCode";

class QVForgetPayPwdJsonBuilder : public QVJsonBuilder {
  public:
    QVForgetPayPwdJsonBuilder();
    static std::shared_ptr<QVForgetPayPwdJsonBuilder> jsonBuilderWithSelfClass();
    // buildPostData:name: — the typed number (spaces are removed here) and the name shown.
    void buildPostData(const std::string& identityCard, const std::string& name);
    using QVJsonBuilder::buildPostData;
};

class QVCheckPayPasswordCodeBuilder : public QVJsonBuilder {
  public:
    QVCheckPayPasswordCodeBuilder();
    static std::shared_ptr<QVCheckPayPasswordCodeBuilder> jsonBuilderWithSelfClass();
    // buildPostDataWithAuthCode:type:
    void buildPostDataWithAuthCode(const std::string& authCode, std::uint64_t type);
};

class QVHomeLoadGetEmailRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "v1/user/contract/emailAddress"; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodGet; }
};

struct QVHomeTotalAssetsDownloadProtocolItem {
    std::optional<std::string> email;
    std::optional<std::string> name;
};

class QVHomeLoadGetEmailParser {
  public:
    static std::shared_ptr<QVHomeLoadGetEmailParser> jsonParserWithSelfClass();
    void setDataDictionary(const nlohmann::json& data);
    std::shared_ptr<QVHomeTotalAssetsDownloadProtocolItem> downloadProtocolItem() const {
        return downloadProtocolItem_;
    }

  private:
    std::shared_ptr<QVHomeTotalAssetsDownloadProtocolItem> downloadProtocolItem_ =
        std::make_shared<QVHomeTotalAssetsDownloadProtocolItem>();
};
