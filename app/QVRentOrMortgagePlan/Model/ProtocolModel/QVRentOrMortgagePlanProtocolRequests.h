/*
 * Pairs a body builder with a reply parser for each of the four plan requests, next to the
 * connection type and path that go with them. A caller gets both through the static WithSelfClass
 * methods, fills the body with one buildPostData call, and reads typed records from the parser's
 * getters once parseData has run. State stays in the parser between calls: the getters hand out
 * shared records or references into its members, not copies of their contents. The add and change
 * parsers inherit one parseData, while the list and record parsers hold rows in a vector that
 * clearData empties.
 */
#pragma once
// The rent or mortgage plan's older-protocol requests (form bodies, every value
// percent-escaped):
//  - add, "plan/addRentOrMortgagePlan" (connection type 430): joinInDate, joinInAmount (six
//    decimals, written from the exact amount), payToken, rentCycleType, planType, planId;
//  - change, "plan/modifyRentOrMortgagePlan" (431): planId, joinInAmount, joinInDate,
//    rentCycleType, planType, payToken, rentOrMortgagePlanId;
//  - the plan list, "plan/loadRentOrMortgagePlanList" (432): no fields of its own;
//  - the payment records, "plan/loadRentOrMortgagePaymentRecordList" (434): dataType,
//    rentOrMortgagePlanId, startIndex ("-1" for the first page), count.
// Each body starts with the user fragment and the statistics fragment.
//
// Builders and parsers are the reused instances of the per-class caches; the add and change
// parsers refill their records in place (the success page holds them). Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanListModel/QVRentOrMortgagePlanListItems.h"
#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanSettingModel/QVRentOrMortgagePlanSettingItems.h"

// The numbers are not consecutive: 433 is not declared here, so a type cannot be derived from its
// neighbour by adding one.
inline constexpr QVConnectionType QVConnectionTypeRentOrMortgagePlanAdd = 430;
inline constexpr QVConnectionType QVConnectionTypeRentOrMortgagePlanModify = 431;
inline constexpr QVConnectionType QVConnectionTypeRentOrMortgagePlanList = 432;
inline constexpr QVConnectionType QVConnectionTypeRentOrMortgagePlanRecordList = 434;
inline constexpr const char KQVRentOrMortgagePlanAddPath[] = "plan/addRentOrMortgagePlan";
inline constexpr const char KQVRentOrMortgagePlanModifyPath[] = "plan/modifyRentOrMortgagePlan";
inline constexpr const char KQVRentOrMortgagePlanListPath[] = "plan/loadRentOrMortgagePlanList";
inline constexpr const char KQVRentOrMortgagePlanRecordListPath[] =
    "plan/loadRentOrMortgagePaymentRecordList";
// The payment records' page size.
inline constexpr long KQVRentOrMortgagePlanRecordListCount = 20;

// An amount with six decimals ("3000.000000"), exact.
std::string QVRentOrMortgagePlanSixDecimalText(QVMoney amount);

class QVRentOrMortgagePlanAddPlanBuilder : public QVJsonBuilder {
  public:
    QVRentOrMortgagePlanAddPlanBuilder();
    static std::shared_ptr<QVRentOrMortgagePlanAddPlanBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVRentOrMortgagePlanAddPlanBuilder>();
    }
    // The amount comes in as QVMoney rather than a double, so the six-decimal text carries no
    // binary rounding. joinInDate, payToken and planId are all plain strings, so the compiler does
    // not catch swapped arguments.
    void buildPostDataWithJoinInDate(const std::string& joinInDate, QVMoney joinInAmount,
                                     const std::string& payToken, std::uint64_t rentCycleType,
                                     std::uint64_t planType, const std::string& planId);
};

class QVRentOrMortgagePlanModifyPlanBuilder : public QVJsonBuilder {
  public:
    QVRentOrMortgagePlanModifyPlanBuilder();
    static std::shared_ptr<QVRentOrMortgagePlanModifyPlanBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVRentOrMortgagePlanModifyPlanBuilder>();
    }
    // The argument order differs from the add builder's: the amount comes before the date, and the
    // cycle and plan types are signed here but unsigned there. planId and rentOrMortgagePlanId are
    // two separate fields of the body, both strings, so a mix-up compiles.
    void buildPostDataWithPlanId(const std::string& planId, QVMoney joinInAmount,
                                 const std::string& joinInDate, long rentCycleType, long planType,
                                 const std::string& payToken,
                                 const std::string& rentOrMortgagePlanId);
};

// The add reply and the change reply share one layout.
class QVRentOrMortgagePlanSettingResultParser : public QVJsonParser {
  public:
    QVRentOrMortgagePlanSettingResultParser();
    // One override serves both replies, so a change to the layout it reads affects adding and
    // changing alike.
    void parseData(const nlohmann::json& data) override;
    // The pointer is returned by value but shares the parser's record: a caller that needs these
    // values after the next reply must copy the struct, not the pointer.
    std::shared_ptr<QVPaymentDetailItem> paymentDetailItem() const { return paymentDetailItem_; }
    std::shared_ptr<QVSettingJoinSalaryPlanItem> settingJoinSalaryPlanItem() const {
        return settingJoinSalaryPlanItem_;
    }
    std::shared_ptr<QVSettingPlanProgressList> progressList() const { return progressList_; }

  private:
    std::shared_ptr<QVPaymentDetailItem> paymentDetailItem_;
    std::shared_ptr<QVSettingJoinSalaryPlanItem> settingJoinSalaryPlanItem_;
    std::shared_ptr<QVSettingPlanProgressList> progressList_;
};

class QVRentOrMortgagePlanAddPlanParser : public QVRentOrMortgagePlanSettingResultParser {
  public:
    static std::shared_ptr<QVRentOrMortgagePlanAddPlanParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVRentOrMortgagePlanAddPlanParser>();
    }
};

// Like the add parser, it differs from the base by type alone. Merging the two into one class
// would make both requests share one cached instance and its three records.
class QVRentOrMortgagePlanModifyPlanParser : public QVRentOrMortgagePlanSettingResultParser {
  public:
    static std::shared_ptr<QVRentOrMortgagePlanModifyPlanParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVRentOrMortgagePlanModifyPlanParser>();
    }
};

// ---- Plan list

class QVRentOrMortgagePlanListBuilder : public QVJsonBuilder {
  public:
    QVRentOrMortgagePlanListBuilder();
    static std::shared_ptr<QVRentOrMortgagePlanListBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVRentOrMortgagePlanListBuilder>();
    }
    // Overrides the base's argument-free build, since a caller has no value to supply; the other
    // builders here take theirs as arguments.
    void buildPostData() override;
};

class QVRentOrMortgagePlanListParser : public QVJsonParser {
  public:
    QVRentOrMortgagePlanListParser();
    static std::shared_ptr<QVRentOrMortgagePlanListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVRentOrMortgagePlanListParser>();
    }
    // Empties the rows alone: planId_ and infoItem_ keep what they held, so after this call they
    // may describe a list that is gone.
    void clearData() { listItemArray_.clear(); }
    void parseData(const nlohmann::json& data) override;

    const std::string& planId() const { return planId_; }
    std::shared_ptr<QVRentOrMortgagePlanListInfoItem> rentOrMortgagePlanListInfoItem() const {
        return infoItem_;
    }
    // A reference into the parser, so clearData changes what the caller sees. A copy of the vector
    // keeps the rows alive, as its elements are shared pointers.
    const std::vector<std::shared_ptr<QVRentOrMortgagePlanListItem>>& listItemArray() const {
        return listItemArray_;
    }

  private:
    std::string planId_;
    std::shared_ptr<QVRentOrMortgagePlanListInfoItem> infoItem_;
    std::vector<std::shared_ptr<QVRentOrMortgagePlanListItem>> listItemArray_;
};

// ---- Payment records

class QVRentOrMortgagePlanRecordListBuilder : public QVJsonBuilder {
  public:
    QVRentOrMortgagePlanRecordListBuilder();
    static std::shared_ptr<QVRentOrMortgagePlanRecordListBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVRentOrMortgagePlanRecordListBuilder>();
    }
    using QVJsonBuilder::buildPostData;
    // Declaring this overload would hide the base's buildPostData under C++ name lookup; the
    // using-declaration keeps it callable. count and dataType are adjacent longs, so their order
    // needs care at the call.
    void buildPostData(const std::string& startIndex, long count, long dataType,
                       const std::string& rentOrMortgagePlanId);
};

class QVRentOrMortgagePlanRecordListParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVRentOrMortgagePlanRecordListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVRentOrMortgagePlanRecordListParser>();
    }
    void clearData() { itemList_.clear(); }
    void parseData(const nlohmann::json& data) override;
    // To page on, the indexId of the last row becomes the next startIndex, which is why that
    // argument is text.
    const std::vector<std::shared_ptr<QVRentOrMortgagePlanRecordListItem>>& itemList() const {
        return itemList_;
    }

  private:
    std::vector<std::shared_ptr<QVRentOrMortgagePlanRecordListItem>> itemList_;
};
