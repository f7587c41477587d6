#pragma once
// Repaying a credit card now, new protocol:
//  - GET "v2/creditCard/repay/info" (creditCardId): the repayment page's records;
//  - POST "v1/creditCard/repay/submit" (creditCardId, payToken, cashAmount, couponId): the
//    repayment; the reply holds the result lines or the notice that the coupon expired;
//  - POST "v1/creditCard/reserve/cancel" (creditCardId, payToken): cancels a booking;
//  - POST "v1/creditCard/bill/status/mark" (creditCardId, paidOffStatus as a number): the
//    paid-off mark; the reply is the card's new bill.
// Every text parameter is always sent (an absent value as ""). Parsers are the reused
// instances of the per-class cache: data that is not an object leaves their fields as they
// were, except the repayment reader, whose result lines start empty on every reply.
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

inline constexpr const char KQVCreditCardRepayInfoPath[] = "v2/creditCard/repay/info";
inline constexpr const char KQVCreditCardRepaySubmitPath[] = "v1/creditCard/repay/submit";
inline constexpr const char KQVCreditCardReserveCancelPath[] = "v1/creditCard/reserve/cancel";
inline constexpr const char KQVCreditCardBillMarkStatusPath[] = "v1/creditCard/bill/status/mark";

// The card record of a reply's "creditCardInfo"; nullptr when it is missing or no object.
std::shared_ptr<QVCreditCardBankInfoItem> QVCreditCardRepaymentBankInfoFromJSON(
    const nlohmann::json& data);
// What the repayment pages show of a card record (empty texts for none).
struct QVCreditCardRepaymentBankTexts {
    std::string bankName;
    std::string creditCardCategory;
    std::string creditCardNo;
    std::string bankIconUrl;
    std::string creditCardId;
};
QVCreditCardRepaymentBankTexts QVCreditCardRepaymentBankTextsOf(
    const std::shared_ptr<QVCreditCardBankInfoItem>& item);
// Refills lines from a reply's "descriptionList": object entries only, each typed by its
// place in the whole list (0 first, 2 last, 1 between), so a skipped entry still counts.
void QVCreditCardRepaymentReadResultLines(const nlohmann::json& data,
                                          QVAddRateHandleResultItemList& lines);

class QVCreditCardRepayInfoRequest : public QVBaseRequest {
  public:
    explicit QVCreditCardRepayInfoRequest(std::optional<std::string> creditCardId)
        : creditCardId_(creditCardId.value_or("")) {}
    static std::shared_ptr<QVCreditCardRepayInfoRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardRepayInfoRequest>(std::move(creditCardId));
    }
    std::string requestUrl() const override { return KQVCreditCardRepayInfoPath; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"creditCardId", creditCardId_}};
    }
    const std::string& creditCardId() const { return creditCardId_; }

  private:
    std::string creditCardId_;
};

class QVCreditCardRepaymentLoadInfoParser : public QVBaseParser {
  public:
    QVCreditCardRepaymentLoadInfoParser()
        : cardInfoItem_(std::make_shared<QVCreditCardRepaymentCardInfoItem>()) {}
    static std::shared_ptr<QVCreditCardRepaymentLoadInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardRepaymentLoadInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> repaymentCouponListDataItem() const {
        return repaymentCouponListDataItem_;
    }
    std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> protocolInfoItem() const {
        return protocolInfoItem_;
    }
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> reserveItem() const {
        return reserveItem_;
    }
    std::shared_ptr<QVCreditCardRepaymentPayInfoItem> payInfoItem() const { return payInfoItem_; }
    std::shared_ptr<QVCreditCardRepaymentTipsItem> tipsItem() const { return tipsItem_; }
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> billInfoItem() const {
        return billInfoItem_;
    }
    // One object for the reader's whole life, refilled by every reply.
    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> cardInfoItem() const {
        return cardInfoItem_;
    }
    std::shared_ptr<QVRestrictInfoItem> restrictInfoItem() const { return restrictInfoItem_; }
    // The server's paid-off mark (1 or 2; 0 when missing).
    std::int64_t paidOffStatus() const { return paidOffStatus_; }
    // The amount the server proposes, as text.
    const std::string& repayment() const { return repayment_; }
    // What became of a booked repayment that failed; empty when none did.
    const std::string& reserveFailedDesc() const { return reserveFailedDesc_; }

  private:
    std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> repaymentCouponListDataItem_;
    std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> protocolInfoItem_;
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> reserveItem_;
    std::shared_ptr<QVCreditCardRepaymentPayInfoItem> payInfoItem_;
    std::shared_ptr<QVCreditCardRepaymentTipsItem> tipsItem_;
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> billInfoItem_;
    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> cardInfoItem_;
    std::shared_ptr<QVRestrictInfoItem> restrictInfoItem_;
    std::int64_t paidOffStatus_ = 0;
    std::string repayment_;
    std::string reserveFailedDesc_;
};

class QVCreditCardImmediatelyRepaymentRequest : public QVBaseRequest {
  public:
    QVCreditCardImmediatelyRepaymentRequest(std::optional<std::string> creditCardId,
                                            std::optional<std::string> payToken,
                                            std::optional<std::string> cashAmount,
                                            std::optional<std::string> couponId)
        : creditCardId_(creditCardId.value_or("")),
          payToken_(payToken.value_or("")),
          cashAmount_(cashAmount.value_or("")),
          couponId_(couponId.value_or("")) {}
    static std::shared_ptr<QVCreditCardImmediatelyRepaymentRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId, std::optional<std::string> payToken,
        std::optional<std::string> cashAmount, std::optional<std::string> couponId) {
        return std::make_shared<QVCreditCardImmediatelyRepaymentRequest>(
            std::move(creditCardId), std::move(payToken), std::move(cashAmount),
            std::move(couponId));
    }
    std::string requestUrl() const override { return KQVCreditCardRepaySubmitPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"creditCardId", creditCardId_},
                              {"payToken", payToken_},
                              {"cashAmount", cashAmount_},
                              {"couponId", couponId_}};
    }

  private:
    std::string creditCardId_;
    std::string payToken_;
    std::string cashAmount_;
    std::string couponId_;
};

class QVCreditCardImmediatelyRepaymentParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardImmediatelyRepaymentParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardImmediatelyRepaymentParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    const QVAddRateHandleResultItemList& descriptionList() const { return descriptionList_; }
    std::shared_ptr<QVCreditCardCouponInfoItem> couponInfoItem() const { return couponInfoItem_; }

  private:
    QVAddRateHandleResultItemList descriptionList_;
    std::shared_ptr<QVCreditCardCouponInfoItem> couponInfoItem_;
};

class QVCreditCardRepaymentCancelReservationRequest : public QVBaseRequest {
  public:
    QVCreditCardRepaymentCancelReservationRequest(std::optional<std::string> creditCardId,
                                                  std::optional<std::string> payToken)
        : creditCardId_(creditCardId.value_or("")), payToken_(payToken.value_or("")) {}
    static std::shared_ptr<QVCreditCardRepaymentCancelReservationRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId, std::optional<std::string> payToken) {
        return std::make_shared<QVCreditCardRepaymentCancelReservationRequest>(
            std::move(creditCardId), std::move(payToken));
    }
    std::string requestUrl() const override { return KQVCreditCardReserveCancelPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"creditCardId", creditCardId_}, {"payToken", payToken_}};
    }

  private:
    std::string creditCardId_;
    std::string payToken_;
};

class QVCreditCardBillMarkStatusRequest : public QVBaseRequest {
  public:
    QVCreditCardBillMarkStatusRequest(std::optional<std::string> creditCardId,
                                      std::int32_t paidOffStatus)
        : creditCardId_(creditCardId.value_or("")), paidOffStatus_(paidOffStatus) {}
    static std::shared_ptr<QVCreditCardBillMarkStatusRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId, std::int32_t paidOffStatus) {
        return std::make_shared<QVCreditCardBillMarkStatusRequest>(std::move(creditCardId),
                                                                   paidOffStatus);
    }
    std::string requestUrl() const override { return KQVCreditCardBillMarkStatusPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"creditCardId", creditCardId_}, {"paidOffStatus", paidOffStatus_}};
    }

  private:
    std::string creditCardId_;
    std::int32_t paidOffStatus_ = 0;
};

class QVCreditCardBillMarkStatusParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardBillMarkStatusParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardBillMarkStatusParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> billInfoItem() const {
        return billInfoItem_;
    }

  private:
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> billInfoItem_;
};
