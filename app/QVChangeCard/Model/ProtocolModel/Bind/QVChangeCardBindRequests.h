#pragma once
// The requests of the new-card form of a bound-card replacement (newer protocol, POST with
// an encrypted JSON body):
//   SMS code           "v1/bankCard/change/sms/send"    answers "checkPowerId"
//   SMS verification   "v1/bankCard/change/sms/verify"  answers "assetsStatus", "encodedName"
//
// Guarantees:
//  - Main thread only. Parsers are the one reused instance of their class
//    (jsonParserWithSelfClass); every parse starts from empty values, so a reply without a
//    value never hands on an earlier reply's.
//  - Values a request is made with are kept as given; a missing one is sent as "".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

class QVChangeCardSendSmsRequest : public QVBaseRequest {
  public:
    using Text = std::optional<std::string>;
    QVChangeCardSendSmsRequest(Text realName, Text idNo, Text cardNo, Text bankProvince,
                               Text bankCity, Text bankName, Text bankSimpleCode, Text phoneNumber);
    static std::shared_ptr<QVChangeCardSendSmsRequest> initWithRealName(
        Text realName, Text idNo, Text cardNo, Text bankProvince, Text bankCity, Text bankName,
        Text bankSimpleCode, Text phoneNumber) {
        return std::make_shared<QVChangeCardSendSmsRequest>(
            std::move(realName), std::move(idNo), std::move(cardNo), std::move(bankProvince),
            std::move(bankCity), std::move(bankName), std::move(bankSimpleCode),
            std::move(phoneNumber));
    }
    std::string requestUrl() const override { return "v1/bankCard/change/sms/send"; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;
    // The picture code the server asked for, sent as "validateCode" and "openId".
    void setPictureCode(std::string validateCode, std::string openId) {
        validateCode_ = std::move(validateCode);
        openId_ = std::move(openId);
    }

  private:
    std::string validateCode_;
    std::string openId_;
    std::string realName_;
    std::string idNo_;
    std::string cardNo_;
    std::string bankProvince_;
    std::string bankCity_;
    std::string bankName_;
    std::string bankSimpleCode_;
    std::string phoneNumber_;
};

class QVChangeCardSendSmsParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVChangeCardSendSmsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVChangeCardSendSmsParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // "" when the reply has none.
    const std::string& checkPowerId() const { return checkPowerId_; }

  private:
    std::string checkPowerId_;
};

class QVChangeCardBindAuthRequest : public QVBaseRequest {
  public:
    using Text = std::optional<std::string>;
    QVChangeCardBindAuthRequest(Text phoneVerCode, Text checkPowerId, Text bankSimpleCode,
                                Text cardNo);
    static std::shared_ptr<QVChangeCardBindAuthRequest> initWithPhoneVerCode(Text phoneVerCode,
                                                                             Text checkPowerId,
                                                                             Text bankSimpleCode,
                                                                             Text cardNo) {
        return std::make_shared<QVChangeCardBindAuthRequest>(
            std::move(phoneVerCode), std::move(checkPowerId), std::move(bankSimpleCode),
            std::move(cardNo));
    }
    std::string requestUrl() const override { return "v1/bankCard/change/sms/verify"; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string phoneVerCode_;
    std::string checkPowerId_;
    std::string bankSimpleCode_;
    std::string cardNo_;
};

// The verification's answer.
struct QVChangeCardBindAuthItem {
    std::uint64_t assetsStatus = 0;  // 1: a face check follows; else the replacement is done
    std::string encodedName;         // the holder's name as the face-check screen shows it
};

class QVChangeCardBindAuthParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVChangeCardBindAuthParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVChangeCardBindAuthParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVChangeCardBindAuthItem> bindAuthItem() const { return bindAuthItem_; }

  private:
    std::shared_ptr<QVChangeCardBindAuthItem> bindAuthItem_ =
        std::make_shared<QVChangeCardBindAuthItem>();
};
