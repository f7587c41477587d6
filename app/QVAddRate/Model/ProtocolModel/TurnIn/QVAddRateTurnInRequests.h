#pragma once
// The add-rate purchase's requests.
//
//   QVAddRateTurnInRequest           POST "v3/regular/agent/submit"  new protocol: bank-card
//                                                                    submit after a password,
//                                                                    biometric or
//                                                                    first-purchase SMS check
//   QVTurnInAddRateByBalanceBuilder  "v2/regular/submit"       445   submit from the balance
//   QVTurnInAddRateByQuickBuilder    "v2/regular/quick/submit" 443   bank-SMS confirmed submit
//   QVAddRateTurnInWayBuilder        "regular/paymentInfo"     441   the pay ways
//   QVOrderAddRateBuilder            "vII/loadOrderAddRate"    168   reservation
//
// Older-protocol bodies are the account fragment, then the pairs in the order each builder
// states, with the statistics fragment (its own "statistics=" pair) where stated. Every
// pair is present even when its value is empty. Values are percent-escaped
// (QVJsonBuilder::formValue), so a Base64 cipher text with "+", "/" or "=" and an amount
// arrive as sent. RSA fields (the new submit's "sign", the quick submit's "phoneNumber" and
// "sign") are one PKCS #1 v1.5 block under the app's certificate, as Base64; a value that
// cannot be encrypted (no token, no number) is sent empty.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr const char KQVAddRateTurnInPath[] = "v3/regular/agent/submit";
inline constexpr const char KQVTurnInAddRateByBalancePath[] = "v2/regular/submit";
inline constexpr const char KQVTurnInAddRateByQuickPath[] = "v2/regular/quick/submit";
inline constexpr const char KQVAddRateTurnInWayPath[] = "regular/paymentInfo";
inline constexpr const char KQVOrderAddRatePath[] = "vII/loadOrderAddRate";

inline constexpr QVConnectionType QVConnectionTypeOrderAddRate = 168;
inline constexpr QVConnectionType QVConnectionTypeAddRateTurnInWay = 441;
inline constexpr QVConnectionType QVConnectionTypeTurnInAddRateByQuick = 443;
inline constexpr QVConnectionType QVConnectionTypeTurnInAddRateByBalance = 445;

// The add-rate plan's routing-check recharge type.
inline constexpr std::int64_t KQVAddRateRechargeType = 2;

// passwordType: 0 payment password or first-purchase SMS, 1 biometrics.
inline constexpr std::uint64_t KQVAddRatePasswordTypePassword = 0;
inline constexpr std::uint64_t KQVAddRatePasswordTypeTouchID = 1;

// Body: "rechargeAmount", "payToken", "buyToken", "passwordType" (a number), "sign",
// "addRatePeriodId", "experienceGoldId"; a missing text is sent as "". The sign is made
// when the request is created.
class QVAddRateTurnInRequest : public QVBaseRequest {
  public:
    QVAddRateTurnInRequest(std::optional<std::string> rechargeAmount,
                           std::optional<std::string> payToken, std::optional<std::string> buyToken,
                           std::optional<std::string> addRatePeriodId,
                           std::optional<std::string> experienceGoldId, std::uint64_t passwordType);
    static std::shared_ptr<QVAddRateTurnInRequest> initWithRechargeAmount(
        std::optional<std::string> rechargeAmount, std::optional<std::string> payToken,
        std::optional<std::string> buyToken, std::optional<std::string> addRatePeriodId,
        std::optional<std::string> experienceGoldId, std::uint64_t passwordType) {
        return std::make_shared<QVAddRateTurnInRequest>(
            std::move(rechargeAmount), std::move(payToken), std::move(buyToken),
            std::move(addRatePeriodId), std::move(experienceGoldId), passwordType);
    }
    std::string requestUrl() const override { return KQVAddRateTurnInPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

    const std::string& rechargeAmount() const { return rechargeAmount_; }
    const std::string& payToken() const { return payToken_; }
    const std::string& buyToken() const { return buyToken_; }
    std::uint64_t passwordType() const { return passwordType_; }
    const std::string& sign() const { return sign_; }
    const std::string& addRatePeriodId() const { return addRatePeriodId_; }
    const std::string& experienceGoldId() const { return experienceGoldId_; }

  private:
    std::string rechargeAmount_;
    std::string payToken_;
    std::string buyToken_;
    std::uint64_t passwordType_ = 0;
    std::string sign_;
    std::string addRatePeriodId_;
    std::string experienceGoldId_;
};

// account & addRatePeriodId & rechargeAmount & payToken & packageName & statistics &
// experienceGoldId & passwordType.
class QVTurnInAddRateByBalanceBuilder : public QVJsonBuilder {
  public:
    QVTurnInAddRateByBalanceBuilder();
    static std::shared_ptr<QVTurnInAddRateByBalanceBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVTurnInAddRateByBalanceBuilder>();
    }
    void buildPostData(const std::string& periodId, const std::string& money,
                       const std::string& experienceGoldId, const std::string& payToken,
                       long passwordType);
    using QVJsonBuilder::buildPostData;
};

// account & addRatePeriodId & rechargeAmount & payToken & packageName & statistics &
// experienceGoldId & buyToken & phoneNumber (RSA) & phoneNumberType & smsCode & orderNo &
// projectId & quickCode & sign.
class QVTurnInAddRateByQuickBuilder : public QVJsonBuilder {
  public:
    QVTurnInAddRateByQuickBuilder();
    static std::shared_ptr<QVTurnInAddRateByQuickBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVTurnInAddRateByQuickBuilder>();
    }
    void buildPostData(const std::string& periodId, const std::string& money,
                       const std::string& experienceGoldId, const std::string& payToken,
                       const std::string& buyToken, const std::string& phoneNumber,
                       long phoneNumberType, const std::string& smsCode, const std::string& orderNo,
                       const std::string& quickCode, const std::string& sign);
    using QVJsonBuilder::buildPostData;
};

// account & addRatePeriodId & packageName & statistics & rechargeAmount.
class QVAddRateTurnInWayBuilder : public QVJsonBuilder {
  public:
    QVAddRateTurnInWayBuilder();
    static std::shared_ptr<QVAddRateTurnInWayBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVAddRateTurnInWayBuilder>();
    }
    void buildPostData(const std::string& periodId, const std::string& AndRechargeAmount);
    using QVJsonBuilder::buildPostData;
};

// account & packageName & statistics: the server reserves for the signed-in user.
class QVOrderAddRateBuilder : public QVJsonBuilder {
  public:
    QVOrderAddRateBuilder();
    static std::shared_ptr<QVOrderAddRateBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVOrderAddRateBuilder>();
    }
    void buildPostData() override;
};
