/*
 * Defines the requests and readers behind a card's management page. A request fixes its values
 * when built and hands them out as a path, a method and a JSON object. The info reply fills a
 * reader that keeps the card, the reminder settings and the reservation data for later getters.
 * Changing the reminder and deleting the card are separate requests, and their readers store
 * nothing of their own.
 */
#pragma once
// A card's management, new protocol:
//  - GET "v2/creditCard/manage/info" ("creditCardId"): the card ("creditCardInfo"), its
//    repayment reminder ("repayRemind": "isRemind" 1 on, "remindDate" the day), the delete
//    confirmation's text ("deleteTips"); the automatic reservation ("autoReserveInfo") is
//    kept as sent for the switch row;
//  - POST "v1/creditCard/manage/remind" ("creditCardId", "isRemind" 1 on / 2 off,
//    "remindDate" the day; both JSON numbers);
//  - POST "v1/creditCard/manage/delete" ("creditCardId").
//
// Readers are the reused instances of the per-class cache; a reply whose data is not an
// object changes nothing. A nullopt card identifier is sent as "". Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"

inline constexpr const char KQVCreditCardManageInfoPath[] = "v2/creditCard/manage/info";
inline constexpr const char KQVCreditCardManageRemindPath[] = "v1/creditCard/manage/remind";
inline constexpr const char KQVCreditCardManageDeletePath[] = "v1/creditCard/manage/delete";

// The default values are what a reader of the model sees when the reply leaves out the reminder.
struct QVCreditCardManageInfoModel {
    // Compare with 1 instead of testing for non-zero: 0 comes from a missing value, and the remind
    // request writes off as 2, which a non-zero test would take for on.
    std::uint64_t remindSwitchStatus = 0;  // "repayRemind.isRemind", 1 on
    std::int64_t remindDate = 0;           // "repayRemind.remindDate"
    std::string deleteTips;

    // Returns nullptr when the JSON is not an object; missing fields do not prevent a model.
    static std::shared_ptr<QVCreditCardManageInfoModel> fromJSON(const nlohmann::json& json);
};

class QVCreditCardManageInfoRequest : public QVBaseRequest {
  public:
    // The absent case is settled once here, so the member is a plain string and requestParameters
    // needs no check.
    explicit QVCreditCardManageInfoRequest(std::optional<std::string> creditCardId)
        : creditCardId_(creditCardId.value_or("")) {}
    static std::shared_ptr<QVCreditCardManageInfoRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardManageInfoRequest>(std::move(creditCardId));
    }
    // There is no requestMethod override here, so the base class's default applies, unlike the two
    // changing requests below, which name POST.
    std::string requestUrl() const override { return KQVCreditCardManageInfoPath; }
    std::optional<nlohmann::json> requestParameters() const override {
        // The key is present even for an empty identifier. The nested braces make this an object
        // and not an array of two texts.
        return nlohmann::json{{"creditCardId", creditCardId_}};
    }

  private:
    std::string creditCardId_;
};

// Carries the whole reminder setting, switch and day together, so a caller changing one of them
// must supply the other as well.
class QVCreditCardManageRemindRequest : public QVBaseRequest {
  public:
    // The two numbers are taken as given, with no range check; the caller must pass 1 or 2 for the
    // switch, not a boolean's 0 or 1.
    QVCreditCardManageRemindRequest(std::optional<std::string> creditCardId, std::int64_t isRemind,
                                    std::int64_t remindDate)
        : creditCardId_(creditCardId.value_or("")), isRemind_(isRemind), remindDate_(remindDate) {}
    static std::shared_ptr<QVCreditCardManageRemindRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId, std::int64_t isRemind, std::int64_t remindDate) {
        return std::make_shared<QVCreditCardManageRemindRequest>(std::move(creditCardId), isRemind,
                                                                 remindDate);
    }
    std::string requestUrl() const override { return KQVCreditCardManageRemindPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override {
        // The integer members become JSON numbers: a switch turned on for day 8 is sent with
        // "isRemind" 1 and "remindDate" 8, without quotes.
        return nlohmann::json{
            {"creditCardId", creditCardId_}, {"isRemind", isRemind_}, {"remindDate", remindDate_}};
    }

  private:
    std::string creditCardId_;
    std::int64_t isRemind_;
    std::int64_t remindDate_;
};

// The card is named by its identifier alone; asking the user with the model's deleteTips is left
// to the caller.
class QVCreditCardManageDeleteRequest : public QVBaseRequest {
  public:
    explicit QVCreditCardManageDeleteRequest(std::optional<std::string> creditCardId)
        : creditCardId_(creditCardId.value_or("")) {}
    static std::shared_ptr<QVCreditCardManageDeleteRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardManageDeleteRequest>(std::move(creditCardId));
    }
    std::string requestUrl() const override { return KQVCreditCardManageDeletePath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"creditCardId", creditCardId_}};
    }

  private:
    // There is no setter, so deleting another card takes a new request.
    std::string creditCardId_;
};

// Its getters return references into this reused reader, so a later reply changes what they refer
// to; copy the pointer or value to keep a reply's state.
class QVCreditCardManageInfoParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardManageInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardManageInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    const std::shared_ptr<QVCreditCardRepaymentCardInfoItem>& cardInfoItem() const {
        return cardInfoItem_;
    }
    const std::shared_ptr<QVCreditCardManageInfoModel>& creditCardManageInfoModel() const {
        return creditCardManageInfoModel_;
    }
    // "autoReserveInfo" as sent; none when missing or not an object.
    const std::optional<nlohmann::json>& autoReserveInfo() const { return autoReserveInfo_; }

  private:
    // Created with the reader and never replaced, so cardInfoItem() is not null even before a
    // reply; the bankInfoItem inside it may be.
    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> cardInfoItem_ =
        std::make_shared<QVCreditCardRepaymentCardInfoItem>();
    // Null until the first reply whose data is an object.
    std::shared_ptr<QVCreditCardManageInfoModel> creditCardManageInfoModel_;
    // Overwritten by each object reply, so one without this part clears the earlier value.
    std::optional<nlohmann::json> autoReserveInfo_;
};

// The remind and delete replies carry nothing the page reads.
class QVCreditCardManageRemindParser : public QVBaseParser {
  public:
    // No parseData override: the base class's handling of the reply is all that runs.
    static std::shared_ptr<QVCreditCardManageRemindParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardManageRemindParser>();
    }
};

class QVCreditCardManageDeleteParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardManageDeleteParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardManageDeleteParser>();
    }
};
