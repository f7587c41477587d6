/*
 * Describes the four calls of the SMS purchase flow as request objects that answer the base
 * class's questions about path, method and parameters. A caller creates one through its static
 * factory, which returns shared ownership, and the values given then are final, since no class
 * here has a setter. Path and method are fixed inline, while the bodies are assembled in the
 * source file from the private fields whenever they are asked for.
 */
#pragma once
// The requests of the first-purchase SMS layer (all POST):
//  - "v1/recharge/sms/send": a code for "businessType", "amount", "date";
//  - "v2/recharge/sms/verify": the code checked, the reply's data carries "payToken";
//  - "v1/recharge/sms/submit": the purchase of the current product by the code, with the
//    user's token RSA-encrypted as "sign" and the routing check's "buyToken";
//  - "v1/plan/sevenDay/sms/submit": the seven-days purchase by the code.
// A text parameter missing at creation is sent as an empty text. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

// Being inline, these constants have one definition however many sources include the header. The
// verify path is on v2 while the other three are on v1, so a version prefix can't be changed for
// all of them together.
inline constexpr const char KQVFirstBuySmsSendPath[] = "v1/recharge/sms/send";
inline constexpr const char KQVFirstBuySmsVerifyPath[] = "v2/recharge/sms/verify";
inline constexpr const char KQVFirstBuySmsSubmitPath[] = "v1/recharge/sms/submit";
inline constexpr const char KQVFirstBuySevenDaysSubmitPath[] = "v1/plan/sevenDay/sms/submit";

class QVFirstBuyWithSmsSendRequest : public QVBaseRequest {
  public:
    // value_or settles a missing text here, so nullopt and "" give the same body, and the receiver
    // can't tell from it which one the caller passed.
    QVFirstBuyWithSmsSendRequest(std::uint64_t businessType, std::optional<std::string> amount,
                                 std::optional<std::string> date)
        : businessType_(businessType), amount_(amount.value_or("")), date_(date.value_or("")) {}
    static std::shared_ptr<QVFirstBuyWithSmsSendRequest> initWithBusinessType(
        std::uint64_t businessType, std::optional<std::string> amount,
        std::optional<std::string> date) {
        return std::make_shared<QVFirstBuyWithSmsSendRequest>(businessType, std::move(amount),
                                                              std::move(date));
    }
    std::string requestUrl() const override { return KQVFirstBuySmsSendPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::uint64_t businessType_;
    std::string amount_, date_;
};

// Carries only the code and the business type. With no amount, sign or buy token in its body, it
// can check a code but does not describe a purchase; that is left to the two submit requests
// below.
class QVFirstBuyWithSmsVerifyRequest : public QVBaseRequest {
  public:
    QVFirstBuyWithSmsVerifyRequest(std::optional<std::string> smsCode, std::uint64_t businessType)
        : smsCode_(smsCode.value_or("")), businessType_(businessType) {}
    static std::shared_ptr<QVFirstBuyWithSmsVerifyRequest> initWithSmsCode(
        std::optional<std::string> smsCode, std::uint64_t businessType) {
        return std::make_shared<QVFirstBuyWithSmsVerifyRequest>(std::move(smsCode), businessType);
    }
    std::string requestUrl() const override { return KQVFirstBuySmsVerifyPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string smsCode_;
    std::uint64_t businessType_;
};

// Holds everything the purchase needs in one body. The first three constructor parameters are all
// optional texts, so swapping code, amount and sign still compiles and only shows in the JSON that
// is sent; keep the order when adding a parameter.
class QVFirstBuyWithSmsSubmitRequest : public QVBaseRequest {
  public:
    // buyToken: the routing check's token of this purchase, which the server spends once.
    QVFirstBuyWithSmsSubmitRequest(std::optional<std::string> smsCode,
                                   std::optional<std::string> rechargeAmount,
                                   std::optional<std::string> sign, std::uint64_t businessType,
                                   std::optional<std::string> buyToken = std::nullopt)
        : smsCode_(smsCode.value_or("")),
          rechargeAmount_(rechargeAmount.value_or("")),
          sign_(sign.value_or("")),
          buyToken_(buyToken.value_or("")),
          businessType_(businessType) {}
    // Unlike the constructor, the factory gives buyToken no default, so whoever uses it has to
    // state the token or pass nullopt on purpose. A nullopt still puts "buyToken":"" in the body.
    static std::shared_ptr<QVFirstBuyWithSmsSubmitRequest> initWithSmsCode(
        std::optional<std::string> smsCode, std::optional<std::string> rechargeAmount,
        std::optional<std::string> sign, std::uint64_t businessType,
        std::optional<std::string> buyToken) {
        return std::make_shared<QVFirstBuyWithSmsSubmitRequest>(
            std::move(smsCode), std::move(rechargeAmount), std::move(sign), businessType,
            std::move(buyToken));
    }
    std::string requestUrl() const override { return KQVFirstBuySmsSubmitPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string smsCode_, rechargeAmount_, sign_, buyToken_;
    std::uint64_t businessType_;
};

// The argument order differs from the submit request above: the amount comes first and the code
// last. As both are optional texts, a call copied from there with the two exchanged may still
// compile. The type is signed here and unsigned in the other classes, which makes no difference to
// the JSON number for small values such as 5.
class QVFirstBuySevenDaysRequest : public QVBaseRequest {
  public:
    QVFirstBuySevenDaysRequest(std::optional<std::string> amount,
                               std::optional<std::string> experienceGoldId,
                               std::int64_t businessType, std::optional<std::string> smsCode)
        : amount_(amount.value_or("")),
          experienceGoldId_(experienceGoldId.value_or("")),
          businessType_(businessType),
          smsCode_(smsCode.value_or("")) {}
    static std::shared_ptr<QVFirstBuySevenDaysRequest> initWithAmount(
        std::optional<std::string> amount, std::optional<std::string> experienceGoldId,
        std::int64_t businessType, std::optional<std::string> smsCode) {
        return std::make_shared<QVFirstBuySevenDaysRequest>(
            std::move(amount), std::move(experienceGoldId), businessType, std::move(smsCode));
    }
    std::string requestUrl() const override { return KQVFirstBuySevenDaysSubmitPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    // Members are initialised in the order declared here, which the constructor's list follows;
    // keep both in step when adding a field.
    std::string amount_, experienceGoldId_;
    std::int64_t businessType_;
    std::string smsCode_;
};
