#pragma once
// The requests of the payment SMS screen:
//  - older protocol "rechargePayment/quick/verify" (229): a bank SMS for a purchase;
//  - older protocol "rechargePayment/quick/v2/submit" (230): the purchase by that code;
//  - older protocol "regular/quick/verify" (442): a bank SMS for an add-rate pre-recharge;
//  - "v1/recharge/quick/send" (POST): a bank SMS for a seven-days quick payment;
//  - "v1/plan/sevenDay/quick/submit" (POST): the seven-days payment by that code.
// Code replies carry "orderNo" and "quickCode"; the purchase reply carries the result rows
// ("descriptionList"), "shareInfo", "sevenDayBtnInfo", "activityInfo" and the purchase
// extras at its top level.
//
// Builders and parsers are one reused instance per class; every parse starts from empty
// records. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

inline constexpr QVConnectionType QVConnectionTypeLoadPaySms = 229;
inline constexpr QVConnectionType QVConnectionTypeSubmitSmsBuy = 230;
inline constexpr QVConnectionType QVConnectionTypePreRechargeSms = 442;
inline constexpr const char KQVLoadPaySmsPath[] = "rechargePayment/quick/verify";
inline constexpr const char KQVSubmitSmsBuyPath[] = "rechargePayment/quick/v2/submit";
inline constexpr const char KQVPreRechargeSmsPath[] = "regular/quick/verify";
inline constexpr const char KQVRechargeQuickSendPath[] = "v1/recharge/quick/send";
inline constexpr const char KQVSevenDayQuickSubmitPath[] = "v1/plan/sevenDay/quick/submit";

// The bodies, in the order the fields go (RSA values are Base64 as they are):
//  229: user fragment, "rechargeAmount" (six decimals), "sign" (RSA of the session token),
//       "buyToken", "phoneNumber" (RSA), "phoneNumberType", "orderNo", "isResendSms",
//       "packageName", statistics;
//  230: user fragment, "rechargeAmount" (two decimals), "sign", "buyToken", "phoneNumber"
//       (RSA), "smsCode", "phoneNumberType", "orderNo", "projectId" (the current product's),
//       "quickCode", "packageName", statistics;
//  442: user fragment, statistics, "phoneNumber" (RSA), "isResendSms", "phoneNumberType",
//       "rechargeAmount" (six decimals), "orderNo".
class QVLoadPaySmsBuilder : public QVJsonBuilder {
  public:
    QVLoadPaySmsBuilder();
    static std::shared_ptr<QVLoadPaySmsBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVLoadPaySmsBuilder>();
    }
    void buildPostData(double amount, const std::string& buyToken, const std::string& phoneNumber,
                       long phoneNumberType, const std::string& orderNo, long isResendSms);
    using QVJsonBuilder::buildPostData;
};

class QVPreRechargeSmsBuilder : public QVJsonBuilder {
  public:
    QVPreRechargeSmsBuilder();
    static std::shared_ptr<QVPreRechargeSmsBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVPreRechargeSmsBuilder>();
    }
    void buildPostData(double amount, const std::string& phoneNumber, const std::string& orderNo,
                       long isResendSms, long phoneNumberType);
    using QVJsonBuilder::buildPostData;
};

class QVSubmitSmsBuyBuilder : public QVJsonBuilder {
  public:
    QVSubmitSmsBuyBuilder();
    static std::shared_ptr<QVSubmitSmsBuyBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVSubmitSmsBuyBuilder>();
    }
    void buildPostData(double amount, const std::string& buyToken, const std::string& phoneNumber,
                       const std::string& smsCode, long phoneNumberType, const std::string& orderNo,
                       std::int64_t quickCode);
    using QVJsonBuilder::buildPostData;
};

// The code replies of 229 and 442.
class QVLoadPaySmsParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadPaySmsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadPaySmsParser>();
    }
    void parseData(const nlohmann::json& data) override;
    void clearData() { orderNo_.clear(), quickCode_ = 0; }
    const std::string& orderNo() const { return orderNo_; }
    std::int64_t quickCode() const { return quickCode_; }

  private:
    std::string orderNo_;
    std::int64_t quickCode_ = 0;
};

class QVPreRechargeSmsParser : public QVLoadPaySmsParser {
  public:
    static std::shared_ptr<QVPreRechargeSmsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVPreRechargeSmsParser>();
    }
};

// The purchase reply of 230.
class QVSubmitSmsBuyParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVSubmitSmsBuyParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSubmitSmsBuyParser>();
    }
    void parseData(const nlohmann::json& data) override;
    void clearData();

    QVAddRateHandleResultItemList handleResultItemList;
    std::shared_ptr<QVBuyActivityItem> activityItem;
    std::shared_ptr<QVBuySubmitBuyResultShareInfo> buySubmitBuyResultShareInfo;
    std::shared_ptr<QVBuySubmitBuyResultItem> resultItem;
    std::shared_ptr<QVSevenDayBtnInfo> sevenDayBtnInfo;
};

class QVSevenDaysQuickSendRequest : public QVBaseRequest {
  public:
    QVSevenDaysQuickSendRequest(std::string tradeAmount, long isResendSms, std::string orderNo,
                                long tradeType)
        : tradeAmount_(std::move(tradeAmount)),
          isResendSms_(isResendSms),
          orderNo_(std::move(orderNo)),
          tradeType_(tradeType) {}
    std::string requestUrl() const override { return KQVRechargeQuickSendPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string tradeAmount_;
    long isResendSms_ = 0;
    std::string orderNo_;
    long tradeType_ = 0;
};

class QVSevenDayPaySmsParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSevenDayPaySmsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSevenDayPaySmsParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::string& orderNo() const { return orderNo_; }
    std::int64_t quickCode() const { return quickCode_; }

  private:
    std::string orderNo_;
    std::int64_t quickCode_ = 0;
};

class QVSevenDayQuickSubmitValidRequest : public QVBaseRequest {
  public:
    QVSevenDayQuickSubmitValidRequest(std::string amount, std::string experienceGoldId,
                                      std::string smsCode, std::string orderNo,
                                      std::string quickCode)
        : amount_(std::move(amount)),
          experienceGoldId_(std::move(experienceGoldId)),
          smsCode_(std::move(smsCode)),
          orderNo_(std::move(orderNo)),
          quickCode_(std::move(quickCode)) {}
    static std::shared_ptr<QVSevenDayQuickSubmitValidRequest> initProjectWithAmount(
        std::string amount, std::string experienceGoldId, std::string smsCode, std::string orderNo,
        std::string quickCode) {
        return std::make_shared<QVSevenDayQuickSubmitValidRequest>(
            std::move(amount), std::move(experienceGoldId), std::move(smsCode), std::move(orderNo),
            std::move(quickCode));
    }
    std::string requestUrl() const override { return KQVSevenDayQuickSubmitPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string amount_, experienceGoldId_, smsCode_, orderNo_, quickCode_;
};

// The seven-days submit reply: "tradeStatus" (1 done, 4 failed), "failedDesc", "businessId".
// A success reports it to the seven-days page as it is. (Its name is its own: the page's
// failure-texts record is another type.)
struct QVSevenDayQuickSubmitResult {
    std::int64_t tradeStatus = 0;
    std::string failedDesc;
    std::string businessId;
};
