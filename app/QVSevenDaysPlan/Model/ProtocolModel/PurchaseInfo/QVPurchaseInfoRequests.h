#pragma once
// The seven-days join page's own requests (new protocol; GET sends the query string, POST
// an encrypted JSON body):
//   QVSevenDaysPlanPurchaseInfoRequest   GET  "v3/sevenDaysPlan/purchase/info"   "imageType"
//   QVSevenDayPaymentRequest             GET  "v1/plan/sevenDay/payment"         "amount"
//   QVSevenDaysPlanPurchaseSubmitRequest POST "v3/sevenDaysPlan/purchase/submit" from the balance
//   QVSevenDaysAgentSubmitRequest        POST "v1/plan/sevenDay/agent/submit"    by bank card
// The routing check is the purchase flow's QVCheckRoutingStatusRequest (recharge type 3).
// Both submits carry "amount", "payToken", "experienceGoldId" (texts, "" when absent) and
// "passwordType" (a number). Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

inline constexpr const char KQVSevenDaysPlanPurchaseInfoPath[] = "v3/sevenDaysPlan/purchase/info";
inline constexpr const char KQVSevenDayPaymentPath[] = "v1/plan/sevenDay/payment";
inline constexpr const char KQVSevenDaysPlanPurchaseSubmitPath[] =
    "v3/sevenDaysPlan/purchase/submit";
inline constexpr const char KQVSevenDaysAgentSubmitPath[] = "v1/plan/sevenDay/agent/submit";

class QVSevenDaysPlanPurchaseInfoRequest : public QVBaseRequest {
  public:
    // "imageType": the main screen's scale plus 1, cut to a whole number.
    QVSevenDaysPlanPurchaseInfoRequest();
    static std::shared_ptr<QVSevenDaysPlanPurchaseInfoRequest> initWithProjectForPurchaseData() {
        return std::make_shared<QVSevenDaysPlanPurchaseInfoRequest>();
    }
    std::int64_t imageType() const { return imageType_; }
    std::string requestUrl() const override { return KQVSevenDaysPlanPurchaseInfoPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodGet; }

  private:
    std::int64_t imageType_ = 0;
};

class QVSevenDayPaymentRequest : public QVBaseRequest {
  public:
    explicit QVSevenDayPaymentRequest(std::string amount) : amount_(std::move(amount)) {}
    std::string requestUrl() const override { return KQVSevenDayPaymentPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodGet; }

  private:
    std::string amount_;
};

// The body both submits share.
class QVSevenDaysSubmitRequestBase : public QVBaseRequest {
  public:
    QVSevenDaysSubmitRequestBase(std::string amount, std::string payToken,
                                 std::string experienceGoldId, std::int64_t passwordType);
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }

  private:
    std::string amount_;
    std::string payToken_;
    std::string experienceGoldId_;
    std::int64_t passwordType_ = 0;
};

class QVSevenDaysPlanPurchaseSubmitRequest : public QVSevenDaysSubmitRequestBase {
  public:
    using QVSevenDaysSubmitRequestBase::QVSevenDaysSubmitRequestBase;
    std::string requestUrl() const override { return KQVSevenDaysPlanPurchaseSubmitPath; }
};

class QVSevenDaysAgentSubmitRequest : public QVSevenDaysSubmitRequestBase {
  public:
    using QVSevenDaysSubmitRequestBase::QVSevenDaysSubmitRequestBase;
    std::string requestUrl() const override { return KQVSevenDaysAgentSubmitPath; }
};
