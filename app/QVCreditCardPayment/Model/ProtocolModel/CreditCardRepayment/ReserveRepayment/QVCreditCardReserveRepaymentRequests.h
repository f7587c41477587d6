/*
 * Carries the data of a repayment booking in both directions: request objects hold the values to
 * send and build the JSON parameters, parser objects hold what came back. A page reads the info
 * reply first, for the card, the limits and the proposed day, then submits a booking whose reply
 * fills the result lines. Request values are set in the constructor and have no setters, so
 * another card or amount needs a new request. Parsers, by contrast, are refilled in place by
 * parseData.
 */
#pragma once
// Booking a credit card's repayment, new protocol:
//  - GET "v3/creditCard/reserveRepay/info" (creditCardId): the reservation page's records;
//  - POST "v1/creditCard/reserve/submit" (reserveMoney, reserveDate, payToken,
//    creditCardId): books one repayment; the reply lists the result page's lines;
//  - POST "v1/creditCard/reserveRepay/autoSwitch" (creditCardId, autoReserveStatus as a
//    number, 1 on, 2 off): the card's automatic reservation.
// Parsers are the reused instances of the per-class cache: the info reader keeps its fields
// for data that is no object; the submit reader's lines start empty on every reply.
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"
#include "QVCreditCardPayment/Model/ItemModel/ReserveRepayment/QVCreditCardReserveRepaymentItems.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

// Paths relative to a host that is not part of them; being inline, the constants can sit in a
// header included from several sources.
inline constexpr const char KQVCreditCardReserveRepayInfoPath[] = "v3/creditCard/reserveRepay/info";
inline constexpr const char KQVCreditCardReserveSubmitPath[] = "v1/creditCard/reserve/submit";
inline constexpr const char KQVCreditCardReserveAutoSwitchPath[] =
    "v1/creditCard/reserveRepay/autoSwitch";

// Asks for the reservation page of one card. It does not override requestMethod, unlike the two
// POST requests below, so the base class's default method applies.
class QVCreditCardReserveRepaymentInfoRequest : public QVBaseRequest {
  public:
    // An absent id becomes "", and the parameter is then still sent, with an empty value, rather
    // than left out.
    explicit QVCreditCardReserveRepaymentInfoRequest(std::optional<std::string> creditCardId)
        : creditCardId_(creditCardId.value_or("")) {}
    static std::shared_ptr<QVCreditCardReserveRepaymentInfoRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardReserveRepaymentInfoRequest>(std::move(creditCardId));
    }
    std::string requestUrl() const override { return KQVCreditCardReserveRepayInfoPath; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"creditCardId", creditCardId_}};
    }

  private:
    std::string creditCardId_;
};

// Holds the last reservation reply that was an object. Before the first one, each item except the
// card item is null, the status is 0 and the texts are empty, so a reader has to check the
// pointers.
class QVCreditCardReserveRepaymentInfoParser : public QVBaseParser {
  public:
    // The card item is created here because parseData assigns to its fields without a null check.
    QVCreditCardReserveRepaymentInfoParser()
        : cardInfoItem_(std::make_shared<QVCreditCardRepaymentCardInfoItem>()) {}
    static std::shared_ptr<QVCreditCardReserveRepaymentInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardReserveRepaymentInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    // Returns the same object for the parser's whole life. Its bank and bill fields are reassigned
    // on a later reply, so a page that keeps this pointer sees the new card's data.
    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> cardInfoItem() const {
        return cardInfoItem_;
    }
    // After a parsed reply this is the same object as cardInfoItem()->billInfoItem; a change made
    // through one is visible through the other.
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> billInfoItem() const {
        return billInfoItem_;
    }
    // Unlike the card item, this one is replaced on each parsed reply, so a pointer kept from
    // before still shows the older record.
    std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> protocolInfoItem() const {
        return protocolInfoItem_;
    }
    std::shared_ptr<QVCreditCardRepaymentPayInfoItem> payInfoItem() const { return payInfoItem_; }
    std::shared_ptr<QVCreditCardReserveRepaymentRestrictInfoItem> restrictInfoItem() const {
        return restrictInfoItem_;
    }
    std::shared_ptr<QVCreditCardReserveRepaymentAutoReserveInfoItem> autoReserveInfoItem() const {
        return autoReserveInfoItem_;
    }
    // 0 is both the value before a reply and the fallback given when the key is read, so 0 alone
    // does not prove that the server sent it.
    std::int64_t paidOffStatus() const { return paidOffStatus_; }
    // A reference into the parser, which the next reply overwrites; copy the text if it has to
    // last longer.
    const std::string& repayment() const { return repayment_; }
    // The proposed day, "MM-dd".
    const std::string& repayDate() const { return repayDate_; }

  private:
    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> cardInfoItem_;
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> billInfoItem_;
    std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> protocolInfoItem_;
    std::shared_ptr<QVCreditCardRepaymentPayInfoItem> payInfoItem_;
    std::shared_ptr<QVCreditCardReserveRepaymentRestrictInfoItem> restrictInfoItem_;
    std::shared_ptr<QVCreditCardReserveRepaymentAutoReserveInfoItem> autoReserveInfoItem_;
    std::int64_t paidOffStatus_ = 0;
    std::string repayment_;
    std::string repayDate_;
};

// Books one repayment. The amount travels as text, in the form QVCreditCardReserveMoneyText makes,
// so no floating-point number enters the JSON.
class QVCreditCardReserveRepaymentRequest : public QVBaseRequest {
  public:
    // Only the amount may be absent, and it is then sent as "". The other three must be supplied
    // as strings by the caller, and an empty one is passed on unchecked.
    QVCreditCardReserveRepaymentRequest(std::optional<std::string> reserveMoney,
                                        std::string reserveDate, std::string payToken,
                                        std::string creditCardId)
        : reserveMoney_(reserveMoney.value_or("")),
          reserveDate_(std::move(reserveDate)),
          payToken_(std::move(payToken)),
          creditCardId_(std::move(creditCardId)) {}
    static std::shared_ptr<QVCreditCardReserveRepaymentRequest> initWithReserveMoney(
        std::optional<std::string> reserveMoney, std::string reserveDate, std::string payToken,
        std::string creditCardId) {
        return std::make_shared<QVCreditCardReserveRepaymentRequest>(
            std::move(reserveMoney), std::move(reserveDate), std::move(payToken),
            std::move(creditCardId));
    }
    std::string requestUrl() const override { return KQVCreditCardReserveSubmitPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"reserveMoney", reserveMoney_},
                              {"reserveDate", reserveDate_},
                              {"payToken", payToken_},
                              {"creditCardId", creditCardId_}};
    }

  private:
    std::string reserveMoney_;
    std::string reserveDate_;
    std::string payToken_;
    std::string creditCardId_;
};

// Keeps the lines of the latest submit reply for the result page. A reply without data is handed
// to the line reader as JSON null, not skipped as in the info parser.
class QVCreditCardReserveRepaymentParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardReserveRepaymentParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardReserveRepaymentParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Refers to the list inside the parser, so its contents change with the next submit reply; a
    // page that shows it for longer needs its own copy.
    const QVAddRateHandleResultItemList& descriptionList() const { return descriptionList_; }

  private:
    QVAddRateHandleResultItemList descriptionList_;
};

// Turns the card's automatic reservation on or off. The wanted state is sent, not a toggle, so
// sending the same request twice asks for the same state.
class QVCreditCardReserveRepaymentAutoSwitchRequest : public QVBaseRequest {
  public:
    QVCreditCardReserveRepaymentAutoSwitchRequest(std::optional<std::string> creditCardId,
                                                  std::int64_t autoReserveStatus)
        : creditCardId_(creditCardId.value_or("")), autoReserveStatus_(autoReserveStatus) {}
    static std::shared_ptr<QVCreditCardReserveRepaymentAutoSwitchRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId, std::int64_t autoReserveStatus) {
        return std::make_shared<QVCreditCardReserveRepaymentAutoSwitchRequest>(
            std::move(creditCardId), autoReserveStatus);
    }
    std::string requestUrl() const override { return KQVCreditCardReserveAutoSwitchPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    // The status stays an integer in the JSON, giving 1 rather than "1", while the card id beside
    // it is a string.
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"creditCardId", creditCardId_},
                              {"autoReserveStatus", autoReserveStatus_}};
    }

  private:
    std::string creditCardId_;
    std::int64_t autoReserveStatus_ = 0;
};

// The "%f" text of an amount in fen as the booking sends it: 1500.50 gives "1500.500000".
std::string QVCreditCardReserveMoneyText(QVMoney amount);
// "03-05" -> "3月5日"; "" for a text without "-".
std::string QVCreditCardReserveDisplayDate(const std::string& monthDay);
