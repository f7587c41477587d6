#pragma once
// Adding a credit card, new protocol:
//  - GET "v1/creditCard/add/info": what the server knows for the form (the verified name
//    and ID number, the holder explanation) and the banks offered for credit cards;
//  - GET "v1/creditCard/bank/byBin" ("creditCardNo"): the issuing bank of a card number;
//  - POST "v2/creditCard/verify" ("bankSimpleCode", "bankCardNo", "cardOwner",
//    "identifierNo"): a face-check order whose name, ID number, order number and app id
//    come enciphered (Base64 of AES-128-CBC with the body key), plus the masked name and
//    the values that start the face-verification kit;
//  - POST "v2/creditCard/add" ("tradeNo", "repaymentRemind" 1 on / 2 off, "repaymentDate"
//    the reminder's day; both JSON numbers) once the face check has passed.
//
// Readers are the reused instances of the per-class cache; a reply whose data is not an
// object leaves their last records in place. A text argument given as nullopt is sent as
// "". Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"

inline constexpr const char KQVCreditCardAddInfoPath[] = "v1/creditCard/add/info";
inline constexpr const char KQVCreditCardBinInfoPath[] = "v1/creditCard/bank/byBin";
inline constexpr const char KQVCreditCardVerifyPath[] = "v2/creditCard/verify";
inline constexpr const char KQVCreditCardAddPath[] = "v2/creditCard/add";

// repaymentRemind of the adding request.
inline constexpr std::int64_t KQVCreditCardRemindOn = 1;
inline constexpr std::int64_t KQVCreditCardRemindOff = 2;

struct QVCreditCardAddInfoItem {
    std::string userRealName;  // empty when the server has none
    std::string tips;
    std::string identifierNo;  // empty when the server has none

    bool knowsHolder() const { return !userRealName.empty() && !identifierNo.empty(); }
    static std::shared_ptr<QVCreditCardAddInfoItem> fromJSON(const nlohmann::json& json);
};

struct QVCreditCardBankListModel {
    QVCreditCardBankInfoItemList bankList;
    static std::shared_ptr<QVCreditCardBankListModel> fromJSON(const nlohmann::json& json);
};

// The face-check order after deciphering; a field that did not decipher is empty.
struct QVCreditCardPaymenTradeInfoItem {
    std::string name;
    std::string identity;
    std::string tradeNo;
    std::string appId;
};

class QVCreditCardAddInfoRequest : public QVBaseRequest {
  public:
    static std::shared_ptr<QVCreditCardAddInfoRequest> initWithProjectForAddInfo() {
        return std::make_shared<QVCreditCardAddInfoRequest>();
    }
    std::string requestUrl() const override { return KQVCreditCardAddInfoPath; }
};

class QVCreditCardAddInfoParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardAddInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardAddInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::shared_ptr<QVCreditCardAddInfoItem>& addInfoItem() const { return addInfoItem_; }
    const std::shared_ptr<QVCreditCardBankListModel>& bankListModel() const {
        return bankListModel_;
    }

  private:
    std::shared_ptr<QVCreditCardAddInfoItem> addInfoItem_;
    std::shared_ptr<QVCreditCardBankListModel> bankListModel_;
};

class QVCreditCardBinInfoRequest : public QVBaseRequest {
  public:
    explicit QVCreditCardBinInfoRequest(std::optional<std::string> creditCardNo)
        : creditCardNo_(creditCardNo.value_or("")) {}
    static std::shared_ptr<QVCreditCardBinInfoRequest> initWithCreditCardNo(
        std::optional<std::string> creditCardNo) {
        return std::make_shared<QVCreditCardBinInfoRequest>(std::move(creditCardNo));
    }
    std::string requestUrl() const override { return KQVCreditCardBinInfoPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& creditCardNo() const { return creditCardNo_; }

  private:
    std::string creditCardNo_;
};

class QVCreditCardRecognizeBankParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardRecognizeBankParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardRecognizeBankParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::shared_ptr<QVCreditCardBankInfoItem>& bankInfoItem() const { return bankInfoItem_; }

  private:
    std::shared_ptr<QVCreditCardBankInfoItem> bankInfoItem_;
};

class QVCreditCardVerifyRequest : public QVBaseRequest {
  public:
    QVCreditCardVerifyRequest(std::optional<std::string> bankSimpleCode,
                              std::optional<std::string> bankCardNo,
                              std::optional<std::string> cardOwner,
                              std::optional<std::string> identifierNo)
        : bankSimpleCode_(bankSimpleCode.value_or("")),
          bankCardNo_(bankCardNo.value_or("")),
          cardOwner_(cardOwner.value_or("")),
          identifierNo_(identifierNo.value_or("")) {}
    static std::shared_ptr<QVCreditCardVerifyRequest> initWithProjectForCreditCardBankSimpleCode(
        std::optional<std::string> bankSimpleCode, std::optional<std::string> bankCardNo,
        std::optional<std::string> cardOwner, std::optional<std::string> identifierNo) {
        return std::make_shared<QVCreditCardVerifyRequest>(
            std::move(bankSimpleCode), std::move(bankCardNo), std::move(cardOwner),
            std::move(identifierNo));
    }
    std::string requestUrl() const override { return KQVCreditCardVerifyPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string bankSimpleCode_;
    std::string bankCardNo_;
    std::string cardOwner_;
    std::string identifierNo_;
};

class QVCreditCardVerifyParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardVerifyParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardVerifyParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::shared_ptr<QVCreditCardPaymenTradeInfoItem>& tradeInfoItem() const {
        return tradeInfoItem_;
    }
    const std::string& encodedName() const { return encodedName_; }
    const std::string& apiUserId() const { return apiUserId_; }
    const std::string& apiNonce() const { return apiNonce_; }
    const std::string& apiSign() const { return apiSign_; }

  private:
    std::shared_ptr<QVCreditCardPaymenTradeInfoItem> tradeInfoItem_ =
        std::make_shared<QVCreditCardPaymenTradeInfoItem>();
    std::string encodedName_;
    std::string apiUserId_;
    std::string apiNonce_;
    std::string apiSign_;
};

class QVCreditCardAddRequest : public QVBaseRequest {
  public:
    QVCreditCardAddRequest(std::optional<std::string> tradeNo, std::int64_t repaymentRemind,
                           std::int64_t repaymentDate)
        : tradeNo_(tradeNo.value_or("")),
          repaymentRemind_(repaymentRemind),
          repaymentDate_(repaymentDate) {}
    static std::shared_ptr<QVCreditCardAddRequest> initWithProjectForAdd(
        std::optional<std::string> tradeNo, std::int64_t repaymentRemind,
        std::int64_t repaymentDate) {
        return std::make_shared<QVCreditCardAddRequest>(std::move(tradeNo), repaymentRemind,
                                                        repaymentDate);
    }
    std::string requestUrl() const override { return KQVCreditCardAddPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string tradeNo_;
    std::int64_t repaymentRemind_;
    std::int64_t repaymentDate_;
};

class QVCreditCardAddParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardAddParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardAddParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::string& cardListLinkUrl() const { return cardListLinkUrl_; }
    const std::string& repaymentRecordLinkUrl() const { return repaymentRecordLinkUrl_; }

  private:
    std::string cardListLinkUrl_;
    std::string repaymentRecordLinkUrl_;
};
