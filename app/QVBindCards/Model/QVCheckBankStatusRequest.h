#pragma once
// The pay-status check "v1/recharge/status": where the user stands before money moves
// (buying allowed, product account, bound card, bank, payment password, the notice to
// confirm and how the payment is confirmed).
//
// Main thread only. The parser is reused per class (QVBaseParser): a reply whose "data"
// is not an object leaves every property as the previous reply set it; an object reply
// first resets every property, so nothing of an older reply (a buy token, a phone number)
// survives into a newer one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVPayCheckInfo.h"
#include "QVBuy/Model/QVBuyTipViewItem.h"

class QVCheckBankStatusRequest : public QVBaseRequest {
  public:
    QVCheckBankStatusRequest(std::string latitude, std::string longitude);
    // initWithLatitude:longitude: (every caller passes "0" and "0").
    static std::shared_ptr<QVCheckBankStatusRequest> initWithLatitude(std::string latitude,
                                                                      std::string longitude) {
        return std::make_shared<QVCheckBankStatusRequest>(std::move(latitude),
                                                          std::move(longitude));
    }

    std::string requestUrl() const override;
    std::optional<nlohmann::json> requestParameters() const override;

    const std::string& latitude() const { return latitude_; }
    const std::string& longitude() const { return longitude_; }

  private:
    std::string latitude_;
    std::string longitude_;
};

class QVCheckBankStatusParser : public QVBaseParser {
  public:
    QVCheckBankStatusParser();

    static std::shared_ptr<QVCheckBankStatusParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCheckBankStatusParser>();
    }

    void parseData(const std::optional<nlohmann::json>& data) override;

    std::uint64_t buyStatus() const { return buyStatus_; }  // 1: buying refused
    std::int64_t demandStatus() const { return demandStatus_; }
    std::uint64_t bankCardStatus() const { return bankCardStatus_; }  // "verifyStatus"
    std::int64_t bankStatus() const { return bankStatus_; }
    const std::optional<std::string>& bankMessage() const { return bankMessage_; }
    std::int64_t authenticationStatus() const { return authenticationStatus_; }
    std::int64_t bindCardStatus() const { return bindCardStatus_; }  // 1: a card is bound
    std::uint64_t paymentPasswordStatus() const { return paymentPasswordStatus_; }  // 1: set
    const std::string& phoneNumber() const { return phoneNumber_; }  // "" when missing
    std::uint64_t isBuyFirst() const { return isBuyFirst_; }
    std::shared_ptr<QVBuyTipViewItem> buyTipViewItem() const { return buyTipViewItem_; }
    std::shared_ptr<QVPayCheckInfo> payCheckInfo() const { return payCheckInfo_; }

  private:
    void reset();

    std::uint64_t buyStatus_ = 0;
    std::int64_t demandStatus_ = 0;
    std::uint64_t bankCardStatus_ = 0;
    std::int64_t bankStatus_ = 0;
    std::optional<std::string> bankMessage_;
    std::int64_t authenticationStatus_ = 0;
    std::int64_t bindCardStatus_ = 0;
    std::uint64_t paymentPasswordStatus_ = 0;
    std::string phoneNumber_;
    std::uint64_t isBuyFirst_ = 0;
    std::shared_ptr<QVBuyTipViewItem> buyTipViewItem_;
    std::shared_ptr<QVPayCheckInfo> payCheckInfo_;
};
