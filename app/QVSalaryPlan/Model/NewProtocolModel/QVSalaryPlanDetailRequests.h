/*
 * Defines the plain records a plan's screens read, the requests that fetch or change the plan, and
 * the parsers that connect the two. A request is built by its static factory, holds its values as
 * private strings and hands them out through requestParameters. A parser owns its records and
 * shares them by pointer, so screens and parser look at the same objects and a new parse is
 * visible to whoever holds them.
 */
#pragma once
// An existing salary plan:
//  - "v1/plan/salaryPlan/detail" (GET: planId, planDetailId), read by
//    QVSalaryPlanAlreadySettingParser into the page's header, calendar, card, description and
//    next-month records;
//  - "v1/plan/salaryPlan/stop" (POST: planId, planDetailId, payToken), read by
//    QVSalaryPlanStopPlanParser;
//  - "v1/plan/salaryPlan/supplement" (POST: turnInId, payToken), the make-up of a failed
//    month; only the envelope's message is shown.
// A parameter without a value is left out. The parsers' records are created once and refilled
// by each parse; the calendar list is emptied and the next-month record reset first, while a
// reply without a card object keeps the card of the previous one. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

// The paths carry no host; each is returned by the requestUrl of one request class below.
inline constexpr const char KQVSalaryPlanDetailPath[] = "v1/plan/salaryPlan/detail";
inline constexpr const char KQVSalaryPlanStopPath[] = "v1/plan/salaryPlan/stop";
inline constexpr const char KQVSalaryPlanSupplementPath[] = "v1/plan/salaryPlan/supplement";

// A calendar month's state.
enum QVSalaryPlanMonthStatus : std::uint64_t {
    // Also the initial value of a month record, so a month without a known state cannot be opened.
    QVSalaryPlanMonthStatusNone = 0,
    QVSalaryPlanMonthStatusTransferred = 1,
    // The state that hasFailedMonth searches for.
    QVSalaryPlanMonthStatusFailed = 2,
    QVSalaryPlanMonthStatusClosed = 3,
    // Treated like Transferred by isSuccess, although the two numbers are not adjacent; a range
    // check would wrongly include 2 and 3.
    QVSalaryPlanMonthStatusSucceeded = 4,
};

// Header texts are kept as strings exactly as parsed; no arithmetic is done on amounts or month
// counts here.
struct QVSalaryPlanDetailImageItem {
    std::string persistMonths;
    std::string turnInTotalMoney;
    std::int64_t useGetStatus = 0;
    std::string useGetText;
    std::string useGetTitle;
    std::string useGetExplain;
    std::string bottomOfficialDocuments;
};

struct QVSalaryPlanDetailCalendarMonthItem {
    std::string month;
    // QVSupplementSalaryPlanRequest sends a parameter of this same name.
    std::string turnInId;
    // A plain number of the enum's underlying type, so it can hold values the enum does not list.
    std::uint64_t salaryPlanDetailCalendarMonthStatus = 0;
    std::string turnInMonthDate;
    std::string turnInDescription;
    std::string statusDescription;
    std::string turnInMoney;

    // A month that a tap opens (statuses 0 and 3 cannot be opened).
    bool canBeOpened() const;
    // The month pop-up's success form.
    bool isSuccess() const;
};

// One year of the calendar. hasFailedMonth dereferences each entry without a check, so itemList
// must not contain null pointers; the parser adds only newly created months.
struct QVSalaryPlanDetailCalendarItem {
    std::string year;
    std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarMonthItem>> itemList;

    bool hasFailedMonth() const;
};

// In its initial state, with status 0 and empty texts, this record stands for a plan without a
// card; the parser returns it to that state before reading each reply.
struct QVSalaryPlanDetailBankCardInfoItem {
    std::uint64_t salaryPlanBankCardStatus = 0;
    std::string bankCardIconImageUrl;
    std::string bankNameNumber;
    std::string updatePlanBankMessege;
};

struct QVSalaryPlanDetailDescriptionItem {
    std::string stopSalaryPlanDescription;
    std::string turnInDate;
    // Starts at 3, the same number the parser passes when it reads this field, so the two should
    // be changed together.
    std::int64_t turnInTime = 3;
    std::string turnInMoneys;
    std::string salaryPlanIntroduceUrl;
    std::string restrictionDescription;
};

struct QVSalaryPlanDetailNextMonthStartItem {
    std::string nextMonthStart;
    std::string turnInMoney;
    std::string turnInDate;
    std::string modifyDate;
    std::string modifyTips;

    // Assigns a freshly built record, so fields added later are reset without touching this
    // method, and pointers to the record stay valid.
    void resetValues() { *this = QVSalaryPlanDetailNextMonthStartItem{}; }
};

// Texts for the stop result screen, which keeps this record by shared pointer. If that pointer
// came from a parser, another parse by the same parser changes the texts it holds.
struct QVSalaryPlanStopPlanItem {
    std::string stopTitle;
    std::string stopSubTitle;
    std::string stopDescription;
    std::string stopBottomTips;
};

// Does not override requestMethod, unlike the two requests below, so it goes out with the base
// class's method.
class QVLoadSalaryPlanDetailRequest : public QVBaseRequest {
  public:
    // Strings are taken by value and moved into the members, so the request owns its data and the
    // caller's variables may go away.
    QVLoadSalaryPlanDetailRequest(std::string salaryPlanId, std::string planDetailId)
        : salaryPlanId_(std::move(salaryPlanId)), planDetailId_(std::move(planDetailId)) {}
    // Returns a shared_ptr, so the request can be held by several owners while it runs.
    static std::shared_ptr<QVLoadSalaryPlanDetailRequest> initWithSalaryPlanId(
        std::string salaryPlanId, std::string detailPlanId) {
        return std::make_shared<QVLoadSalaryPlanDetailRequest>(std::move(salaryPlanId),
                                                               std::move(detailPlanId));
    }
    std::string requestUrl() const override { return KQVSalaryPlanDetailPath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string salaryPlanId_;
    std::string planDetailId_;
};

// Both ids and the payment token are fixed at construction and have no setters, so a new token
// needs a new request.
class QVStopSalaryPlanRequest : public QVBaseRequest {
  public:
    QVStopSalaryPlanRequest(std::string salaryPlanId, std::string planDetailId,
                            std::string payToken)
        : salaryPlanId_(std::move(salaryPlanId)),
          planDetailId_(std::move(planDetailId)),
          payToken_(std::move(payToken)) {}
    static std::shared_ptr<QVStopSalaryPlanRequest> initWithSalaryPlanId(std::string salaryPlanId,
                                                                         std::string planDetailId,
                                                                         std::string payToken) {
        return std::make_shared<QVStopSalaryPlanRequest>(
            std::move(salaryPlanId), std::move(planDetailId), std::move(payToken));
    }
    std::string requestUrl() const override { return KQVSalaryPlanStopPath; }
    // Sent as a POST because it changes the plan on the server.
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string salaryPlanId_;
    std::string planDetailId_;
    std::string payToken_;
};

// Works on one month's payment, not on the plan, which is why it takes a turnInId instead of the
// plan ids.
class QVSupplementSalaryPlanRequest : public QVBaseRequest {
  public:
    QVSupplementSalaryPlanRequest(std::string turnInId, std::string payToken)
        : turnInId_(std::move(turnInId)), payToken_(std::move(payToken)) {}
    static std::shared_ptr<QVSupplementSalaryPlanRequest> initWithTurnInId(std::string turnInId,
                                                                           std::string payToken) {
        return std::make_shared<QVSupplementSalaryPlanRequest>(std::move(turnInId),
                                                               std::move(payToken));
    }
    std::string requestUrl() const override { return KQVSalaryPlanSupplementPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string turnInId_;
    std::string payToken_;
};

// Keeps everything from one detail reply together. Its getters return initial values before the
// first successful parse, so callers can read them at any time without a null check on the
// records.
class QVSalaryPlanAlreadySettingParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSalaryPlanAlreadySettingParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSalaryPlanAlreadySettingParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    // Returns the parser's own record, not a copy; the next parse rewrites its fields.
    std::shared_ptr<QVSalaryPlanDetailImageItem> imageItem() const { return imageItem_; }
    // Gives direct, changeable access to the parser's list. The reference is valid only while the
    // parser lives, and a later parse empties the list and fills it with new years, so callers who
    // need an old year should keep its shared_ptr.
    std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarItem>>& calendarItemList() {
        return calendarItemList_;
    }
    std::shared_ptr<QVSalaryPlanDetailBankCardInfoItem> bankCardInfoItem() const {
        return bankCardInfoItem_;
    }
    std::shared_ptr<QVSalaryPlanDetailDescriptionItem> descriptionItem() const {
        return descriptionItem_;
    }
    std::shared_ptr<QVSalaryPlanDetailNextMonthStartItem> nextMonthStartItem() const {
        return nextMonthStartItem_;
    }
    // The number the server sent, not a result computed from calendarItemList.
    std::uint64_t hasFailedMonth() const { return hasFailedMonth_; }
    std::int64_t nextMonthStartShowType() const { return nextMonthStartShowType_; }
    std::uint64_t modifyStatus() const { return modifyStatus_; }
    const std::string& notModifyDescription() const { return notModifyDescription_; }

  private:
    // The records are created with the parser and the pointers are not replaced afterwards, which
    // lets parseData dereference them unchecked.
    std::shared_ptr<QVSalaryPlanDetailImageItem> imageItem_ =
        std::make_shared<QVSalaryPlanDetailImageItem>();
    // Starts empty and is the one member here whose elements are replaced, not refilled, by a
    // parse.
    std::vector<std::shared_ptr<QVSalaryPlanDetailCalendarItem>> calendarItemList_;
    std::shared_ptr<QVSalaryPlanDetailBankCardInfoItem> bankCardInfoItem_ =
        std::make_shared<QVSalaryPlanDetailBankCardInfoItem>();
    std::shared_ptr<QVSalaryPlanDetailDescriptionItem> descriptionItem_ =
        std::make_shared<QVSalaryPlanDetailDescriptionItem>();
    std::shared_ptr<QVSalaryPlanDetailNextMonthStartItem> nextMonthStartItem_ =
        std::make_shared<QVSalaryPlanDetailNextMonthStartItem>();
    std::uint64_t hasFailedMonth_ = 0;
    std::int64_t nextMonthStartShowType_ = 0;
    std::uint64_t modifyStatus_ = 0;
    std::string notModifyDescription_;
};

// Holds a single record with the texts of a stop reply; a reply without an object leaves it as it
// was.
class QVSalaryPlanStopPlanParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVSalaryPlanStopPlanParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVSalaryPlanStopPlanParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Not null even before a parse; the texts are then empty strings.
    std::shared_ptr<QVSalaryPlanStopPlanItem> salaryPlanStopPlanItem() const { return item_; }

  private:
    std::shared_ptr<QVSalaryPlanStopPlanItem> item_ = std::make_shared<QVSalaryPlanStopPlanItem>();
};
