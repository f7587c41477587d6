#pragma once
// The requests and reply records of debit-card binding.
//
// Older protocol (form bodies, the reply's "control"."type" echoes the connection type):
//   holder data and help texts  "profile/vII/loadBindCardInfo"   type 222
//   the bank's SMS code         "cmbc/v5/bankCardCheckPower?"    type 209
// Newer protocol:
//   SMS verification            POST "v1/bankCard/bind/sms/verify"
//   supported banks             GET  "v1/banks"
//   bank by card prefix         GET  "v1/bank/byBin"
//   face order of a risky card  GET  "v2/bankCard/bind/verify"
//   face result of a risky card GET  "v1/bankCard/bind/faceAuth"
//
// Guarantees:
//  - Main thread only. Builders and parsers are the one reused instance of their class
//    (jsonBuilderWithSelfClass / jsonParserWithSelfClass).
//  - Every parse starts from new, empty records: a part missing from a reply reads as
//    empty, never as an earlier reply's.
//  - The phone number, the user's token, and the card and order numbers of the face
//    requests travel RSA-encrypted; holder names, ID and card numbers are never logged.
//  - Every form value is percent-escaped (QVJsonBuilder::formPair), so names and the
//    Base64 of encrypted fields arrive as they were.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBindCards/Model/QVBankInfo.h"

inline constexpr QVConnectionType QVConnectionTypeLoadBindCardInfo = 222;
inline constexpr QVConnectionType QVConnectionTypeCmbcBindcard = 209;
inline constexpr const char KQVLoadBindCardInfoPath[] = "profile/vII/loadBindCardInfo";
inline constexpr const char KQVCmbcBindcardPath[] = "cmbc/v5/bankCardCheckPower?";

// Server codes of the check-power and SMS-verification replies the page tells apart, and of
// the face requests (qv-server answers the same values, BindCardRoutes.h).
inline constexpr std::int64_t KQVBindCardErrorToast = -2011;
inline constexpr std::int64_t KQVBindCardErrorDialogClose = -2012;
inline constexpr std::int64_t KQVBindCardErrorDialog = -2013;
inline constexpr std::int64_t KQVBindCardErrorWarning = -2014;
inline constexpr std::int64_t KQVBindCardFaceFailed = -10501;
inline constexpr std::int64_t KQVBindCardFaceOverrun = -10505;

// ---- Records

// Holder data and help texts of the binding page.
struct QVBindCardInfoItem {
    std::string cardHolderDesc;  // every "##" of the server's text is a line break
    std::string phoneNumDesc;
    std::string notReceiveCheckCodeDesc;
    std::int64_t showCertification = 0;  // 1: fill the holder fields from the two below
    std::optional<std::string> realName;
    std::optional<std::string> identityCard;
};

// The new-user reward row of the binding page.
struct QVBindCardNewUserRewardItem {
    std::int64_t showStatus = 0;  // 1 shows the row
    std::string rewardImageUrl;
    std::string rewardContent;  // HTML
};

struct QVBankListItem {
    std::optional<QVBankInfoList> bankList;  // none when the reply has no "bankList"
};

// The order of a risky card's face check.
struct QVBindCardWithFaceOrderItem {
    std::string name;
    std::string identity;
    std::string tradeNo;
    std::string appId;
};

// ---- Older protocol

class QVLoadBindCardInfoBuilder : public QVJsonBuilder {
  public:
    QVLoadBindCardInfoBuilder();
    static std::shared_ptr<QVLoadBindCardInfoBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVLoadBindCardInfoBuilder>();
    }
    // The session fragment, the statistics and the package name.
    void buildPostData() override;
};

class QVLoadBindCardInfoParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadBindCardInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadBindCardInfoParser>();
    }
    void parseData(const nlohmann::json& data) override;
    void clearData();

    std::shared_ptr<QVBindCardInfoItem> bindCardInfoItem() const { return bindCardInfoItem_; }
    std::shared_ptr<QVBindCardNewUserRewardItem> bindCardNewUserRewardItem() const {
        return bindCardNewUserRewardItem_;
    }

  private:
    std::shared_ptr<QVBindCardInfoItem> bindCardInfoItem_ = std::make_shared<QVBindCardInfoItem>();
    std::shared_ptr<QVBindCardNewUserRewardItem> bindCardNewUserRewardItem_ =
        std::make_shared<QVBindCardNewUserRewardItem>();
};

class CmbcBindcardBuilder : public QVJsonBuilder {
  public:
    CmbcBindcardBuilder();
    static std::shared_ptr<CmbcBindcardBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<CmbcBindcardBuilder>();
    }
    // The values as the page read them (spaces already removed from the numbers); the phone
    // number and the user's token are RSA-encrypted here. A picture code answered for the
    // request goes last ("validateCode", "openId"), none when the code is empty.
    void buildPostData(const std::string& realName, const std::string& idNo,
                       const std::string& cardNo, const std::string& bankProvince,
                       const std::string& bankCity, const std::string& bankName,
                       const std::string& bankSimpleCode, const std::string& phoneNumber,
                       const std::string& validateCode = {}, const std::string& openId = {});
    using QVJsonBuilder::buildPostData;
    // Forgets the last body (it holds the holder's data).
    void clearData() override { setPostData({}); }
};

class CmbcBindcardParser : public QVJsonParser {
  public:
    static std::shared_ptr<CmbcBindcardParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<CmbcBindcardParser>();
    }
    void parseData(const nlohmann::json& data) override;
    void clearData() { checkPowerId_.reset(); }
    // "data"."checkPowerId" as it comes (a text or a number), none without it.
    const std::optional<std::string>& checkPowerId() const { return checkPowerId_; }

  private:
    std::optional<std::string> checkPowerId_;
};

// ---- Newer protocol

class QVBindCardSmsVerifyRequest : public QVBaseRequest {
  public:
    QVBindCardSmsVerifyRequest(std::string checkPowerId, std::string phoneVerCode,
                               std::string bankSimpleCode, std::string sign);
    static std::shared_ptr<QVBindCardSmsVerifyRequest> initWithCheckPowerId(
        std::string checkPowerId, std::string phoneVerCode, std::string bankSimpleCode,
        std::string sign) {
        return std::make_shared<QVBindCardSmsVerifyRequest>(
            std::move(checkPowerId), std::move(phoneVerCode), std::move(bankSimpleCode),
            std::move(sign));
    }
    std::string requestUrl() const override { return "v1/bankCard/bind/sms/verify"; }
    std::optional<nlohmann::json> requestParameters() const override;
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }

  private:
    std::string checkPowerId_;
    std::string phoneVerCode_;
    std::string bankSimpleCode_;
    std::string sign_;
};

class QVBindCardSmsVerifyParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVBindCardSmsVerifyParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVBindCardSmsVerifyParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::int64_t bankFaceVerify() const { return bankFaceVerify_; }  // 1: face check first
    const std::string& encodedName() const { return encodedName_; }

  private:
    std::int64_t bankFaceVerify_ = 0;
    std::string encodedName_;
};

class QVLoadBankListRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "v1/banks"; }
};

class QVBankListParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVBankListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVBankListParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVBankListItem> bankListItem() const { return bankListItem_; }

  private:
    std::shared_ptr<QVBankListItem> bankListItem_ = std::make_shared<QVBankListItem>();
};

class QVLoadBankInfoRequest : public QVBaseRequest {
  public:
    explicit QVLoadBankInfoRequest(std::optional<std::string> bankCardPreNum);
    static std::shared_ptr<QVLoadBankInfoRequest> initWithbankCardPreNum(
        std::optional<std::string> bankCardPreNum) {
        return std::make_shared<QVLoadBankInfoRequest>(std::move(bankCardPreNum));
    }
    std::string requestUrl() const override { return "v1/bank/byBin"; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& bankCardPreNum() const { return bankCardPreNum_; }

  private:
    std::string bankCardPreNum_;
};

class QVLoadBankInfoParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVLoadBankInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadBankInfoParser>();
    }
    // A fresh record every reply: "bankInfo" mapped, then the top-level "tips" and
    // "bankInfoStatus" written over it.
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVBankInfo> bankInfo() const { return bankInfo_; }

  private:
    std::shared_ptr<QVBankInfo> bankInfo_ = std::make_shared<QVBankInfo>();
};

class QVBankCardWithFaceOrderRequest : public QVBaseRequest {
  public:
    // The card number (spaces are removed) is encrypted here, when the request is made.
    QVBankCardWithFaceOrderRequest(const std::string& cardNo, std::string simpleBankCode);
    static std::shared_ptr<QVBankCardWithFaceOrderRequest> initWithCardNo(
        const std::string& cardNo, std::string simpleBankCode) {
        return std::make_shared<QVBankCardWithFaceOrderRequest>(cardNo, std::move(simpleBankCode));
    }
    std::string requestUrl() const override { return "v2/bankCard/bind/verify"; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string encryptedCardNo_;
    std::string simpleBankCode_;
};

class QVBindCardWithFaceOrderParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVBindCardWithFaceOrderParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVBindCardWithFaceOrderParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVBindCardWithFaceOrderItem> bindCardWithFaceOrderItem() const {
        return bindCardWithFaceOrderItem_;
    }
    const std::string& apiUserId() const { return apiUserId_; }
    const std::string& apiNonce() const { return apiNonce_; }
    const std::string& apiSign() const { return apiSign_; }

  private:
    std::shared_ptr<QVBindCardWithFaceOrderItem> bindCardWithFaceOrderItem_ =
        std::make_shared<QVBindCardWithFaceOrderItem>();
    std::string apiUserId_;
    std::string apiNonce_;
    std::string apiSign_;
};

class QVBindCarWithFaceAuthRequest : public QVBaseRequest {
  public:
    // The order number is encrypted here, when the request is made.
    explicit QVBindCarWithFaceAuthRequest(const std::string& tradeNo);
    static std::shared_ptr<QVBindCarWithFaceAuthRequest> initWithTradeNo(
        const std::string& tradeNo) {
        return std::make_shared<QVBindCarWithFaceAuthRequest>(tradeNo);
    }
    std::string requestUrl() const override { return "v1/bankCard/bind/faceAuth"; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string encryptedTradeNo_;
};
