#pragma once
// The buy page's own requests (new protocol; GET sends the query string, POST an encrypted
// JSON body):
//   QVLoadBuyRequest             GET  "v2/recharge/payment/info"    what fills the buy page
//   QVCheckRoutingStatusRequest  GET  "v2/recharge/routing/status"  the routing gate's input
//   QVBuyRechargeRequest         POST "v2/recharge/agent/submit"    purchase by password or
//                                                                   biometrics
// The requests of the confirmation screens (bank SMS 229/230, first-purchase SMS,
// authorisation, real-name check) are the trade-result and first-purchase features'.
//
// Amounts travel as the texts the user typed (never rounded up); the session token
// ("sign") is RSA-encrypted. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

// What a routing check is for (sent as "rechargeType").
enum QVRechargeType : std::int64_t {
    QVRechargeTypeCurrent = 1,    // a purchase of the current product
    QVRechargeTypeAddRate = 2,    // the add-rate plan
    QVRechargeTypeSevenDays = 3,  // the seven-days plan
};

inline constexpr const char KQVLoadBuyPath[] = "v2/recharge/payment/info";
inline constexpr const char KQVCheckRoutingStatusPath[] = "v2/recharge/routing/status";
inline constexpr const char KQVBuyRechargePath[] = "v2/recharge/agent/submit";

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
// "passwordType", "sign" (RSA of the session token, "" when that fails), "password", and
// "buyToken": the routing check's token, which the server holds to the amount it was
// asked for and spends once.
class QVBuyRechargeRequest : public QVBaseRequest {
  public:
    QVBuyRechargeRequest(std::string rechargeAmount, std::int64_t passwordType,
                         std::string password, std::string buyToken = {});
    static std::shared_ptr<QVBuyRechargeRequest> initWithRechargeAmount(std::string rechargeAmount,
                                                                        std::int64_t passwordType,
                                                                        std::string password,
                                                                        std::string buyToken) {
        return std::make_shared<QVBuyRechargeRequest>(std::move(rechargeAmount), passwordType,
                                                      std::move(password), std::move(buyToken));
    }
    std::string requestUrl() const override { return KQVBuyRechargePath; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }

  private:
    std::string rechargeAmount_;
    std::int64_t passwordType_;
    std::string password_;
    std::string buyToken_;
};
