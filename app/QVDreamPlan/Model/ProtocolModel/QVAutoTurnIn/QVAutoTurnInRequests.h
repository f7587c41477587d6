/*
 * Pairs requests, which carry the values of one call, with parsers, which keep the latest reply as
 * shared records. A request gets its values when it is made and has no setters; the base class
 * interface asks it for path, method and parameters. On the way back parseData fills a parser's
 * members and the const getters read them, giving the defaults until a first reply has been
 * parsed. Since a parser is shared by its class, a later reply changes what an earlier holder
 * reads from it, so values needed longer have to be taken out.
 */
#pragma once
// The automatic turn-in of one dream plan, six requests of the new protocol:
//  - "v1/plan/dream/autoTurnIn" (GET): the form's set-up data;
//  - "v1/plan/dream/autoTurnIn/autofill" (GET): the amount per period for a day and pay way;
//  - "v1/dreamPlan/autoTurnIn/add" (POST), "v1/plan/dream/autoTurnIn/modify" (POST),
//    "v1/plan/dream/autoTurnIn/stop" (POST): the changes, each with a pay token;
//  - "v1/dreamPlan/autoTurnIn/manage" (GET): the management page's data.
//
// Every parser is the reused instance of its class: a reply whose "data" is not an object
// leaves it as the previous reply left it, and a nested object a reply lacks leaves its
// record empty. Only QVAutoTurnInMgr starts these requests. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

// The paths use two prefixes, "v1/plan/dream" and "v1/dreamPlan", so one path cannot be derived
// from its neighbour.
inline constexpr const char KQVAutoTurnInSettingPath[] = "v1/plan/dream/autoTurnIn";
inline constexpr const char KQVAutoTurnInComputePath[] = "v1/plan/dream/autoTurnIn/autofill";
inline constexpr const char KQVAutoTurnInAddPath[] = "v1/dreamPlan/autoTurnIn/add";
inline constexpr const char KQVAutoTurnInModifyPath[] = "v1/plan/dream/autoTurnIn/modify";
inline constexpr const char KQVAutoTurnInStopPath[] = "v1/plan/dream/autoTurnIn/stop";
inline constexpr const char KQVAutoTurnInManagePath[] = "v1/dreamPlan/autoTurnIn/manage";

// Period types and pay ways as the server speaks them.
inline constexpr std::uint64_t QVAutoTurnInPeriodsTypeWeekly = 1;
// The period type decides how a turn-in day reads: day 3 is Wednesday for a weekly turn-in and the
// 3rd of the month for a monthly one.
inline constexpr std::uint64_t QVAutoTurnInPeriodsTypeMonthly = 2;
inline constexpr std::uint64_t QVAutoTurnInPaymentTypeBalance = 1;
inline constexpr std::uint64_t QVAutoTurnInPaymentTypeBankCard = 2;
// A value of QVAutoTurnInPaymentInfo::paymentAvailable, not a pay way, though it shares the number
// 2 with the bank card; compare it with that field alone.
inline constexpr std::uint64_t QVAutoTurnInPaymentUnavailable = 2;

// ---- Requests

class QVAutoTurnInSettingRequest : public QVBaseRequest {
  public:
    explicit QVAutoTurnInSettingRequest(std::string dreamPlanId)
        : dreamPlanId_(std::move(dreamPlanId)) {}
    // Only makes the request; starting it is a separate step. The text is taken by value and moved
    // on, so a temporary is not copied.
    static std::shared_ptr<QVAutoTurnInSettingRequest> initWithDreamPlanId(
        std::string dreamPlanId) {
        return std::make_shared<QVAutoTurnInSettingRequest>(std::move(dreamPlanId));
    }
    // There is no requestMethod override here, so the base class's method applies; the three
    // changing requests override it with POST.
    std::string requestUrl() const override { return KQVAutoTurnInSettingPath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string dreamPlanId_;
};

// The figures hold for one combination of day, period type and pay way, so a change of any of them
// in the form needs a new request.
class QVAutoTurnInComputeRequest : public QVBaseRequest {
  public:
    // periodsType and paymentType have the same type and both use the values 1 and 2, so swapped
    // arguments compile and send a plausible but different request. The add and modify
    // constructors have such a pair too.
    QVAutoTurnInComputeRequest(std::string dreamPlanId, std::int64_t turnInDate,
                               std::uint64_t periodsType, std::uint64_t paymentType)
        : dreamPlanId_(std::move(dreamPlanId)),
          turnInDate_(turnInDate),
          periodsType_(periodsType),
          paymentType_(paymentType) {}
    static std::shared_ptr<QVAutoTurnInComputeRequest> initWithDreamPlanId(
        std::string dreamPlanId, std::int64_t turnInDate, std::uint64_t periodsType,
        std::uint64_t paymentType) {
        return std::make_shared<QVAutoTurnInComputeRequest>(std::move(dreamPlanId), turnInDate,
                                                            periodsType, paymentType);
    }
    std::string requestUrl() const override { return KQVAutoTurnInComputePath; }
    // A day of 0 is sent as 1.
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string dreamPlanId_;
    // Kept as given; a day of 0 becomes 1 when the parameters are built, not here.
    std::int64_t turnInDate_;
    std::uint64_t periodsType_;
    std::uint64_t paymentType_;
};

// Sets up a new turn-in. Its reply reaches the screen unparsed, unlike those of modify and stop.
class QVDreamPlanAutoTurnInAddRequest : public QVBaseRequest {
  public:
    QVDreamPlanAutoTurnInAddRequest(std::string dreamPlanId, std::int64_t date,
                                    std::uint64_t periodsType, std::uint64_t payType,
                                    std::string payToken)
        : dreamPlanId_(std::move(dreamPlanId)),
          date_(date),
          periodsType_(periodsType),
          payType_(payType),
          payToken_(std::move(payToken)) {}
    static std::shared_ptr<QVDreamPlanAutoTurnInAddRequest> initWithDreamPlanId(
        std::string dreamPlanId, std::int64_t date, std::uint64_t periodsType,
        std::uint64_t payType, std::string payToken) {
        return std::make_shared<QVDreamPlanAutoTurnInAddRequest>(
            std::move(dreamPlanId), date, periodsType, payType, std::move(payToken));
    }
    std::string requestUrl() const override { return KQVAutoTurnInAddPath; }
    // This request changes data on the server. When its answer cannot be read the turn-in may
    // exist all the same, so sending it again blindly could repeat the operation.
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    // The day is sent as given (0 stays 0).
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string dreamPlanId_;
    // 1 to 7 for weekly and 1 to 28 for monthly; 28 is the last day that every month has.
    std::int64_t date_;
    std::uint64_t periodsType_;
    std::uint64_t payType_;
    std::string payToken_;
};

// Day, period type and pay way travel together, so a caller that changes one of them has to pass
// the current values of the other two as well.
class QVAutoTurnInModifyRequest : public QVBaseRequest {
  public:
    QVAutoTurnInModifyRequest(std::string dreamPlanId, std::int64_t turnInDate,
                              std::uint64_t periodsType, std::uint64_t payType,
                              std::string payToken)
        : dreamPlanId_(std::move(dreamPlanId)),
          turnInDate_(turnInDate),
          periodsType_(periodsType),
          payType_(payType),
          payToken_(std::move(payToken)) {}
    static std::shared_ptr<QVAutoTurnInModifyRequest> initWithDreamPlanId(std::string dreamPlanId,
                                                                          std::int64_t turnInDate,
                                                                          std::uint64_t periodsType,
                                                                          std::uint64_t payType,
                                                                          std::string payToken) {
        return std::make_shared<QVAutoTurnInModifyRequest>(
            std::move(dreamPlanId), turnInDate, periodsType, payType, std::move(payToken));
    }
    std::string requestUrl() const override { return KQVAutoTurnInModifyPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    // A day of 0 is sent as 1.
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string dreamPlanId_;
    // Named like the compute request's day, but sent under the key "date", as in the add request.
    std::int64_t turnInDate_;
    std::uint64_t periodsType_;
    std::uint64_t payType_;
    std::string payToken_;
};

// The stop: only the plan id and the pay token travel.
class QVAutoTurnInDeleteRequest : public QVBaseRequest {
  public:
    // Both arguments are texts, the plan id first; the compiler does not notice a swap.
    QVAutoTurnInDeleteRequest(std::string dreamPlanId, std::string payToken)
        : dreamPlanId_(std::move(dreamPlanId)), payToken_(std::move(payToken)) {}
    static std::shared_ptr<QVAutoTurnInDeleteRequest> initWithDreamPlanId(std::string dreamPlanId,
                                                                          std::string payToken) {
        return std::make_shared<QVAutoTurnInDeleteRequest>(std::move(dreamPlanId),
                                                           std::move(payToken));
    }
    // The server calls this operation stop, although the class says delete. Its reply is read by
    // the same parser class as a modify reply.
    std::string requestUrl() const override { return KQVAutoTurnInStopPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string dreamPlanId_;
    std::string payToken_;
};

// The management data; "imageType" picks the picture size (the screen's scale plus 1).
class QVDreamPlanAutoTurnInRequest : public QVBaseRequest {
  public:
    QVDreamPlanAutoTurnInRequest(std::string dreamPlanId, std::int64_t imageType)
        : dreamPlanId_(std::move(dreamPlanId)), imageType_(imageType) {}
    static std::shared_ptr<QVDreamPlanAutoTurnInRequest> initWithDreamPlanId(
        std::string dreamPlanId, std::int64_t imageType) {
        return std::make_shared<QVDreamPlanAutoTurnInRequest>(std::move(dreamPlanId), imageType);
    }
    std::string requestUrl() const override { return KQVAutoTurnInManagePath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string dreamPlanId_;
    // The value of QVAutoTurnInMgr::manageImageType(): a screen scale of 2 gives 3, and 2.6 gives
    // 3 as well, since the fraction is dropped.
    std::int64_t imageType_;
};

// ---- Records

struct QVAutoTurnInDreamInfo {
    // Texts copied from "dreamInfo"; the picture is an address still to be loaded, not image data.
    std::string dreamTitle;
    std::string dreamTips;
    std::string backgroundImageUrl;
};

// A null pointer to this record, not a record of empty texts, tells that the last parsed reply had
// no protocol.
struct QVAutoTurnInProtocolInfo {
    std::string protocolTitle;
    std::string protocolLinkUrl;
};

// One way to pay as the form lists it. An unavailable way stays in the list, marked by
// paymentAvailable, so a reader has to check that field before offering the way.
struct QVAutoTurnInPaymentInfo {
    // 1 balance, 2 bank card.
    std::uint64_t paymentType = 0;
    // For a card: the bank's name and the card's tail joined by "##".
    std::string paymentTitle;
    // Why the way is unavailable.
    std::string paymentSubTitle;
    std::string paymentIconImageUrl;
    // 1 available, 2 unavailable.
    std::uint64_t paymentAvailable = 0;
};

// One shape for the outcome of add, modify and stop, which lets both result parsers share their
// mapping.
struct QVAutoTurnInResultInfo {
    std::string title;
    std::string subTitle;
    std::string followLinkUrl;
};

// The tips still contain their "##" marks; the text operations of QVAutoTurnInMgr remove them and
// colour the marked pieces, and drawn directly the marks would show.
struct QVAutoTurnInNextTurnInInfo {
    std::string title;
    // From the key "description"; highlighted parts are marked with "##".
    std::string descriptionTips;
};

// The date is a description to display, not a day number. A form that needs the day as a number
// gets it from QVAutoTurnInSettingInfoParser::turnInDate().
struct QVAutoTurnInInfo {
    std::string title;
    std::string dateDescription;
    std::string detailDescription;
    std::string backgroundImageUrl;
    std::string tip;
    // 2: a turn-in of this plan is being processed.
    std::uint64_t turnInStatus = 0;
};

// Both values are display texts, and the rows keep the order of the server's list.
struct QVAutoTurnInRecordListInfo {
    std::string date;
    std::string amount;
};

// The totals are the server's own texts, not derived from recordList, so they need not agree with
// the number of rows, for instance when a malformed row was skipped.
struct QVAutoTurnInRecordInfo {
    std::string periods;
    std::string successTimes;
    std::string totalAmount;
    // Holds no null pointers when filled by the parser, which makes a row for an object entry and
    // skips anything else.
    std::vector<std::shared_ptr<QVAutoTurnInRecordListInfo>> recordList;
};

// Message and status are read separately, so the status decides about showing the notice, not
// whether the message has text.
struct QVDreamPlanForRestrictionItem {
    std::string restrictionMsg;
    // 1 shows the notice.
    std::int64_t restrictionStatus = 0;
};

// ---- Parsers

class QVAutoTurnInSettingInfoParser : public QVBaseParser {
  public:
    // Gives the reused instance, so separate callers share one parser and see each other's latest
    // reply.
    static std::shared_ptr<QVAutoTurnInSettingInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAutoTurnInSettingInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    // Never null: a new instance starts with empty records; a reply without the object
    // leaves no record (null).
    std::shared_ptr<QVAutoTurnInDreamInfo> autoTurnInDreamInfo() const { return dreamInfo_; }
    std::shared_ptr<QVAutoTurnInProtocolInfo> autoTurnInProtocolInfo() const {
        return protocolInfo_;
    }
    // Returns a reference into the parser: the next parsed reply changes the text behind it, so
    // copy it to keep it.
    const std::string& turnInTitle() const { return turnInTitle_; }
    std::int64_t turnInDate() const { return turnInDate_; }
    std::uint64_t periodsType() const { return periodsType_; }
    std::uint64_t selectedPaymentType() const { return selectedPaymentType_; }

  private:
    std::shared_ptr<QVAutoTurnInDreamInfo> dreamInfo_ = std::make_shared<QVAutoTurnInDreamInfo>();
    std::shared_ptr<QVAutoTurnInProtocolInfo> protocolInfo_ =
        std::make_shared<QVAutoTurnInProtocolInfo>();
    // parseData repeats these defaults as its fallbacks; change both places together, or a missing
    // field will read differently before and after a reply.
    std::string turnInTitle_ = "--";
    std::int64_t turnInDate_ = 1;
    std::uint64_t periodsType_ = 1;
    std::uint64_t selectedPaymentType_ = 1;
};

// The day and pay way that were asked for are not stored here, so the parser alone cannot tell
// which inputs its figures belong to.
class QVAutoTurnInComputeParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVAutoTurnInComputeParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAutoTurnInComputeParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    // The next parsed reply clears and refills this vector, which invalidates iterators and
    // element references. A copy of the vector keeps its records alive.
    const std::vector<std::shared_ptr<QVAutoTurnInPaymentInfo>>& paymentInfoArray() const {
        return paymentInfoArray_;
    }
    const std::string& autoTurnInAmount() const { return autoTurnInAmount_; }
    const std::string& dreamRealizedDesc() const { return dreamRealizedDesc_; }
    // 1 the bound card is usable; 2 also disables the form's confirm button.
    std::uint64_t bankStatus() const { return bankStatus_; }
    // The server's choice, not matched against paymentInfoArray(), so a search for it in the list
    // has to allow for no hit.
    std::uint64_t selectedPaymentType() const { return selectedPaymentType_; }

  private:
    std::vector<std::shared_ptr<QVAutoTurnInPaymentInfo>> paymentInfoArray_;
    std::string autoTurnInAmount_ = "0";
    std::string dreamRealizedDesc_ = "--";
    std::uint64_t bankStatus_ = 1;
    std::uint64_t selectedPaymentType_ = 1;
};

// Reads the add reply. QVAutoTurnInMgr passes that reply on as a plain QVBaseResponse with code 9,
// so the receiver has to have it parsed before resultInfo() tells anything about it.
class QVDreamPlanAutoTurnInAddParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVDreamPlanAutoTurnInAddParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVDreamPlanAutoTurnInAddParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Null after a parsed reply without a result object, so check it before use.
    std::shared_ptr<QVAutoTurnInResultInfo> resultInfo() const { return resultInfo_; }

  private:
    std::shared_ptr<QVAutoTurnInResultInfo> resultInfo_ =
        std::make_shared<QVAutoTurnInResultInfo>();
};

// The modify and stop replies.
class QVAutoTurnInUpdateParser : public QVBaseParser {
  public:
    // Modify and stop share this instance: the result of one replaces that of the other.
    static std::shared_ptr<QVAutoTurnInUpdateParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAutoTurnInUpdateParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // May be null in the same way as the add parser's result.
    std::shared_ptr<QVAutoTurnInResultInfo> resultInfo() const { return resultInfo_; }

  private:
    std::shared_ptr<QVAutoTurnInResultInfo> resultInfo_ =
        std::make_shared<QVAutoTurnInResultInfo>();
};

// Holds the four sections of the management page. Three of them are replaced or set to null by
// each usable reply, while the restriction item stays the same object.
class QVAutoTurnInManageParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVAutoTurnInManageParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAutoTurnInManageParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;

    // Null when the last reply lacked the object (a new instance starts with empty ones).
    std::shared_ptr<QVAutoTurnInNextTurnInInfo> nextTurnInInfo() const { return nextTurnInInfo_; }
    std::shared_ptr<QVAutoTurnInInfo> turnInInfo() const { return turnInInfo_; }
    // Null means the reply had no record section; a plan without past turn-ins can also come as a
    // record with an empty recordList.
    std::shared_ptr<QVAutoTurnInRecordInfo> recordInfo() const { return recordInfo_; }
    // Never null: refilled by every reply, emptied when the reply has no notice.
    std::shared_ptr<QVDreamPlanForRestrictionItem> restrictionInfo() const {
        return restrictionInfo_;
    }

  private:
    std::shared_ptr<QVAutoTurnInNextTurnInInfo> nextTurnInInfo_ =
        std::make_shared<QVAutoTurnInNextTurnInInfo>();
    std::shared_ptr<QVAutoTurnInInfo> turnInInfo_ = std::make_shared<QVAutoTurnInInfo>();
    std::shared_ptr<QVAutoTurnInRecordInfo> recordInfo_ =
        std::make_shared<QVAutoTurnInRecordInfo>();
    // Made once and not reassigned by parseData, which writes through the pointer without a null
    // check; keep it set if this class is changed.
    std::shared_ptr<QVDreamPlanForRestrictionItem> restrictionInfo_ =
        std::make_shared<QVDreamPlanForRestrictionItem>();
};
