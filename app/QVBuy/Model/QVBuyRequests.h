#pragma once
// The server requests of a purchase of the current product and of its confirmation
// screens.
//
// New protocol (QVBaseRequest; GET sends the query string, POST an encrypted JSON body):
//   QVLoadBuyRequest               GET  "v2/recharge/payment/info"   what fills the buy page
//   QVCheckRoutingStatusRequest    GET  "v2/recharge/routing/status" the routing gate's input
//   QVBuyRechargeRequest           POST "v2/recharge/agent/submit"   purchase by password or
//                                                                    biometrics
//   QVFirstBuyWithSmsSendRequest   POST "v1/recharge/sms/send"       first-purchase SMS
//   QVSevenDaysQuickSendRequest    POST "v1/recharge/quick/send"     seven-days quick-pay SMS
//   QVAuthorizeRequest             POST "v1/recharge/auth"           the user's authorisation
// Older protocol (form bodies; the reply's "control"."type" echoes the connection type):
//   QVLoadPaySmsBuilder     229 "rechargePayment/quick/verify"     the bank's SMS
//   QVSubmitSmsBuyBuilder   230 "rechargePayment/quick/v2/submit"  purchase by bank SMS
//   QVAuthenticationBuilder 219 "cmbc/v2/loadCertification"        real-name check
//
// Amounts travel as the texts the user typed (never rounded up); the older bodies print
// them with six ("229") or two ("230") decimals from the exact amount. Phone numbers and
// the session token ("sign") are RSA-encrypted one by one.
//
// Builders are reused per class (jsonBuilderWithSelfClass); main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBaseLib/QVUtils/QVMoney.h"

// What a routing check is for (sent as "rechargeType").
enum QVRechargeType : std::int64_t {
    QVRechargeTypeCurrent = 1,    // a purchase of the current product
    QVRechargeTypeAddRate = 2,    // the add-rate plan
    QVRechargeTypeSevenDays = 3,  // the seven-days plan
};

inline constexpr const char KQVLoadBuyPath[] = "v2/recharge/payment/info";
inline constexpr const char KQVCheckRoutingStatusPath[] = "v2/recharge/routing/status";
inline constexpr const char KQVBuyRechargePath[] = "v2/recharge/agent/submit";
inline constexpr const char KQVFirstBuyWithSmsSendPath[] = "v1/recharge/sms/send";
inline constexpr const char KQVSevenDaysQuickSendPath[] = "v1/recharge/quick/send";
inline constexpr const char KQVAuthorizePath[] = "v1/recharge/auth";
inline constexpr const char KQVLoadPaySmsPath[] = "rechargePayment/quick/verify";
inline constexpr const char KQVSubmitSmsBuyPath[] = "rechargePayment/quick/v2/submit";
inline constexpr const char KQVAuthenticationPath[] = "cmbc/v2/loadCertification";

inline constexpr QVConnectionType QVConnectionTypeLoadPaySms = 229;
inline constexpr QVConnectionType QVConnectionTypeSubmitSmsBuy = 230;
inline constexpr QVConnectionType QVConnectionTypeAuthentication = 219;

// The current product's project identifier (a build setting).
const char* QVCurrentProductProjectId();

// Payment information. "imageType": the main screen's whole scale plus 1; "projectId".
class QVLoadBuyRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return KQVLoadBuyPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodGet; }
};

// Routing check: "rechargeAmount" (the amount text, "" when none), "longitude" and
// "latitude" always "0.0", "rechargeType".
class QVCheckRoutingStatusRequest : public QVBaseRequest {
  public:
    QVCheckRoutingStatusRequest(std::string rechargeAmount, QVRechargeType rechargeType);
    static std::shared_ptr<QVCheckRoutingStatusRequest> initWithRechargeAmount(
        std::string rechargeAmount, QVRechargeType rechargeType) {
        return std::make_shared<QVCheckRoutingStatusRequest>(std::move(rechargeAmount),
                                                             rechargeType);
    }
    std::string requestUrl() const override { return KQVCheckRoutingStatusPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodGet; }

  private:
    std::string rechargeAmount_;
    QVRechargeType rechargeType_;
};

// Purchase confirmed by payment password (type 1: the MD5 the pop-up hands over) or
// biometrics (type 2: the biometric payment token). Body: "rechargeAmount",
// "passwordType", "sign" (RSA of the session token, "" when that fails), "password".
class QVBuyRechargeRequest : public QVBaseRequest {
  public:
    QVBuyRechargeRequest(std::string rechargeAmount, std::int64_t passwordType,
                         std::string password);
    static std::shared_ptr<QVBuyRechargeRequest> initWithRechargeAmount(std::string rechargeAmount,
                                                                        std::int64_t passwordType,
                                                                        std::string password) {
        return std::make_shared<QVBuyRechargeRequest>(std::move(rechargeAmount), passwordType,
                                                      std::move(password));
    }
    std::string requestUrl() const override { return KQVBuyRechargePath; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }

  private:
    std::string rechargeAmount_;
    std::int64_t passwordType_;
    std::string password_;
};

// First-purchase SMS: "businessType", "amount" ("" when none), "date" ("" when none).
class QVFirstBuyWithSmsSendRequest : public QVBaseRequest {
  public:
    QVFirstBuyWithSmsSendRequest(std::uint64_t businessType, std::string amount, std::string date);
    static std::shared_ptr<QVFirstBuyWithSmsSendRequest> initWithBusinessType(
        std::uint64_t businessType, std::string amount, std::string date) {
        return std::make_shared<QVFirstBuyWithSmsSendRequest>(businessType, std::move(amount),
                                                              std::move(date));
    }
    std::string requestUrl() const override { return KQVFirstBuyWithSmsSendPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }

  private:
    std::uint64_t businessType_;
    std::string amount_;
    std::string date_;
};

// Seven-days quick-pay SMS: "tradeAmount" (number), "isResendSms", "orderNo", "tradeType".
// The reply's data carries "orderNo" and "quickCode".
class QVSevenDaysQuickSendRequest : public QVBaseRequest {
  public:
    QVSevenDaysQuickSendRequest(QVMoney tradeAmount, std::int64_t isResendSms, std::string orderNo,
                                std::int64_t tradeType);
    static std::shared_ptr<QVSevenDaysQuickSendRequest> initSevenDaysQuickSendWithTradeAmount(
        QVMoney tradeAmount, std::int64_t isResendSms, std::string orderNo,
        std::int64_t tradeType) {
        return std::make_shared<QVSevenDaysQuickSendRequest>(tradeAmount, isResendSms,
                                                             std::move(orderNo), tradeType);
    }
    std::string requestUrl() const override { return KQVSevenDaysQuickSendPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }

  private:
    QVMoney tradeAmount_;
    std::int64_t isResendSms_;
    std::string orderNo_;
    std::int64_t tradeType_;
};

// The user's authorisation; no parameters; the reply's data is not read.
class QVAuthorizeRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return KQVAuthorizePath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
};

// The bank's SMS of a purchase (229).
class QVLoadPaySmsBuilder : public QVJsonBuilder {
  public:
    QVLoadPaySmsBuilder();
    static std::shared_ptr<QVLoadPaySmsBuilder> jsonBuilderWithSelfClass();
    // The amount goes with six decimals (100 -> "100.000000"); the phone number is
    // RSA-encrypted; orderNo is "" when there is none.
    void buildPostData(QVMoney amount, const std::string& buyToken, const std::string& phoneNumber,
                       std::int64_t phoneNumberType, const std::string& orderNo,
                       std::int64_t isResendSms);
    using QVJsonBuilder::buildPostData;
};

// Purchase by bank SMS (230).
class QVSubmitSmsBuyBuilder : public QVJsonBuilder {
  public:
    QVSubmitSmsBuyBuilder();
    static std::shared_ptr<QVSubmitSmsBuyBuilder> jsonBuilderWithSelfClass();
    // The amount goes with two decimals (100 -> "100.00"); the SMS code as typed.
    void buildPostData(QVMoney amount, const std::string& buyToken, const std::string& phoneNumber,
                       const std::string& smsCode, std::int64_t phoneNumberType,
                       const std::string& orderNo, std::int64_t quickCode);
    using QVJsonBuilder::buildPostData;
};

// Real-name check (219): the caller passes name and ID number already RSA-encrypted.
class QVAuthenticationBuilder : public QVJsonBuilder {
  public:
    QVAuthenticationBuilder();
    static std::shared_ptr<QVAuthenticationBuilder> jsonBuilderWithSelfClass();
    void buildPostData(const std::string& realName, const std::string& cardNumber);
    using QVJsonBuilder::buildPostData;
};
