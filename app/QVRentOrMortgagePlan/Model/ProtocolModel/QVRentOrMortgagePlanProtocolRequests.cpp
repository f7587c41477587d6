/*
 * Builds form bodies for the older plan protocol and reads its replies. A builder sets its path on
 * construction and gets its body from a separate build call, which has to come before the request
 * is sent. Bodies are joined from name and value pairs, with amounts written as decimal text. The
 * parsers refill their own records and lists, and create new items for each list entry, so an item
 * kept from an earlier reply is not changed by a later one.
 */
#include "QVRentOrMortgagePlan/Model/ProtocolModel/QVRentOrMortgagePlanProtocolRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

using namespace QVSafety;

namespace {

// The fragments every older-protocol body starts with.
std::string rentBodyHead() {
    // Has no trailing "&": each later field brings its own, and the list request sends this head
    // as its entire body.
    return QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
           QVBaseLibCommon::statistics() + "&" +
           QVJsonBuilder::formPair("packageName", QVAppInfo::packageName());
}

// The leading "&" means that a field can only follow something already in the body, never open it.
std::string rentField(const char* name, const std::string& value) {
    return "&" + QVJsonBuilder::formPair(name, value);
}

}  // namespace

// Used for both add and change, so the two send an amount in the same form: 5050 fen is "50.50"
// and goes out as "50.500000".
std::string QVRentOrMortgagePlanSixDecimalText(QVMoney amount) {
    // Two decimals of fen, then four zeros: the wire wants six and no binary rounding.
    return amount.text() + "0000";
}

// ---- Add and change

QVRentOrMortgagePlanAddPlanBuilder::QVRentOrMortgagePlanAddPlanBuilder() {
    setRequestPath(KQVRentOrMortgagePlanAddPath);
}

// Date, token and plan id are all strings, so a swapped argument compiles unnoticed. The cycle and
// plan types go out as plain decimal numbers.
void QVRentOrMortgagePlanAddPlanBuilder::buildPostDataWithJoinInDate(
    const std::string& joinInDate, QVMoney joinInAmount, const std::string& payToken,
    std::uint64_t rentCycleType, std::uint64_t planType, const std::string& planId) {
    setPostData(rentBodyHead() + rentField("joinInDate", joinInDate) +
                rentField("joinInAmount", QVRentOrMortgagePlanSixDecimalText(joinInAmount)) +
                rentField("payToken", payToken) +
                rentField("rentCycleType", std::to_string(rentCycleType)) +
                rentField("planType", std::to_string(planType)) + rentField("planId", planId));
}

QVRentOrMortgagePlanModifyPlanBuilder::QVRentOrMortgagePlanModifyPlanBuilder() {
    setRequestPath(KQVRentOrMortgagePlanModifyPath);
}

// Takes its arguments in another order than the add call, with planId first and the token after
// the types. It also sends rentOrMortgagePlanId, which add does not have.
void QVRentOrMortgagePlanModifyPlanBuilder::buildPostDataWithPlanId(
    const std::string& planId, QVMoney joinInAmount, const std::string& joinInDate,
    long rentCycleType, long planType, const std::string& payToken,
    const std::string& rentOrMortgagePlanId) {
    setPostData(rentBodyHead() + rentField("planId", planId) +
                rentField("joinInAmount", QVRentOrMortgagePlanSixDecimalText(joinInAmount)) +
                rentField("joinInDate", joinInDate) +
                rentField("rentCycleType", std::to_string(rentCycleType)) +
                rentField("planType", std::to_string(planType)) + rentField("payToken", payToken) +
                rentField("rentOrMortgagePlanId", rentOrMortgagePlanId));
}

// All three results exist from the start, so they can be handed out before a reply arrives and are
// filled in place later.
QVRentOrMortgagePlanSettingResultParser::QVRentOrMortgagePlanSettingResultParser()
    : paymentDetailItem_(std::make_shared<QVPaymentDetailItem>()),
      settingJoinSalaryPlanItem_(std::make_shared<QVSettingJoinSalaryPlanItem>()),
      progressList_(std::make_shared<QVSettingPlanProgressList>()) {}

// Spreads one flat reply over three results: the payment texts, the progress steps and the salary
// plan offer. A reply that is not an object leaves all three as they were.
void QVRentOrMortgagePlanSettingResultParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    paymentDetailItem_->planSettingSuccess = stringValueForKey(data, "planSettingSuccess");
    paymentDetailItem_->paymentAmountTitle = stringValueForKey(data, "paymentAmountTitle");
    paymentDetailItem_->paymentAmount = stringValueForKey(data, "paymentAmount");
    paymentDetailItem_->nextPaymentDate = stringValueForKey(data, "nextPaymentDate");
    // Cleared before the array is looked up, so a reply without "planProgress" leaves an empty
    // list rather than the steps of an earlier one.
    progressList_->clear();
    if (auto steps = arrayValueForKey(data, "planProgress")) {
        for (const auto& step : *steps) {
            if (!step.is_object()) continue;
            auto item = std::make_shared<QVSettingPlanProgressDetailItem>();
            item->title = stringValueForKey(step, "title");
            item->subTitle = stringValueForKey(step, "subTitle");
            progressList_->push_back(std::move(item));
        }
    }
    auto& offer = *settingJoinSalaryPlanItem_;
    offer.currentAssets = stringValueForKey(data, "currentAssets");
    // Read as unsigned with 0 as the default, so a missing type cannot be told from a 0 that was
    // sent.
    offer.salaryPlanType = unsignedIntegerValueForKey(data, "salaryPlanType", 0);
    offer.salaryPlanTips = stringValueForKey(data, "salaryPlanTips");
    offer.guaranteeAfterwardJoinIn = stringValueForKey(data, "guaranteeAfterwardJoinIn");
    offer.salaryPlanJumpUrl = stringValueForKey(data, "salaryPlanJumpUrl");
    offer.salaryPlanImageUrl = stringValueForKey(data, "salaryPlanImageUrl");
    offer.salaryPlanId = stringValueForKey(data, "salaryPlanId");
}

// ---- Plan list

QVRentOrMortgagePlanListBuilder::QVRentOrMortgagePlanListBuilder() {
    setRequestPath(KQVRentOrMortgagePlanListPath);
}

// The list takes no fields of its own; the user information in the head is what identifies whose
// plans are meant.
void QVRentOrMortgagePlanListBuilder::buildPostData() { setPostData(rentBodyHead()); }

QVRentOrMortgagePlanListParser::QVRentOrMortgagePlanListParser()
    : infoItem_(std::make_shared<QVRentOrMortgagePlanListInfoItem>()) {}

// Returns before touching anything when the reply is not an object, so the previous list stays.
// The record parser below does the opposite and clears first.
void QVRentOrMortgagePlanListParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    // planId belongs to the whole reply and is kept on the parser; each entry has its own
    // rentOrMortgagePlanId, and the change request sends both.
    planId_ = stringValueForKey(data, "planId");
    infoItem_->planTitle = stringValueForKey(data, "planTitle");
    infoItem_->planAmount = stringValueForKey(data, "planAmount");
    infoItem_->showAddNewPlanStatus = integerValueForKey(data, "showAddNewPlanStatus", 0);
    // Comes after the object check but before the array lookup: an object without "planList" gives
    // an empty list.
    listItemArray_.clear();
    if (auto plans = arrayValueForKey(data, "planList")) {
        for (const auto& entry : *plans) {
            if (!entry.is_object()) continue;
            auto item = std::make_shared<QVRentOrMortgagePlanListItem>();
            item->bankInfo = stringValueForKey(entry, "bankInfo");
            item->nextDate = stringValueForKey(entry, "nextDate");
            item->planTitle = stringValueForKey(entry, "planTitle");
            item->planDateAndAmount = stringValueForKey(entry, "planDateAndAmount");
            item->rentOrMortgagePlanId = stringValueForKey(entry, "rentOrMortgagePlanId");
            // The type is kept per entry, so one list can mix plan types.
            item->planType = integerValueForKey(entry, "planType", 0);
            listItemArray_.push_back(std::move(item));
        }
    }
}

// ---- Payment records

QVRentOrMortgagePlanRecordListBuilder::QVRentOrMortgagePlanRecordListBuilder() {
    setRequestPath(KQVRentOrMortgagePlanRecordListPath);
}

// Asks for one page of records: startIndex is passed through as text, so it need not be a number,
// while count and dataType are written as decimals.
void QVRentOrMortgagePlanRecordListBuilder::buildPostData(const std::string& startIndex, long count,
                                                          long dataType,
                                                          const std::string& rentOrMortgagePlanId) {
    // Does not use rentBodyHead, because here the package name and the statistics come after the
    // fields. The "&" before the statistics is written by hand, as that fragment is not made by
    // rentField.
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() +
                rentField("dataType", std::to_string(dataType)) +
                rentField("rentOrMortgagePlanId", rentOrMortgagePlanId) +
                rentField("startIndex", startIndex) + rentField("count", std::to_string(count)) +
                rentField("packageName", QVAppInfo::packageName()) + "&" +
                QVBaseLibCommon::statistics());
}

// Holds just the records of the latest reply. A caller that loads page after page has to gather
// the items itself before the next parse.
void QVRentOrMortgagePlanRecordListParser::parseData(const nlohmann::json& data) {
    // Done before any check, so a reply that is no object or has no record array ends with an
    // empty list, not with old records.
    itemList_.clear();
    if (!data.is_object()) return;
    auto records = arrayValueForKey(data, "paymentRecordList");
    if (!records) return;
    for (const auto& entry : *records) {
        if (!entry.is_object()) continue;
        auto item = std::make_shared<QVRentOrMortgagePlanRecordListItem>();
        item->indexId = stringValueForKey(entry, "indexId");
        item->recordId = stringValueForKey(entry, "recordId");
        item->recordTime = stringValueForKey(entry, "recordTime");
        item->recordTitle = stringValueForKey(entry, "recordTitle");
        item->tradeType = unsignedIntegerValueForKey(entry, "tradeType", 0);
        item->recordAmount = stringValueForKey(entry, "recordAmount");
        item->houseRecordId = stringValueForKey(entry, "houseRecordId");
        item->tradeStatus = unsignedIntegerValueForKey(entry, "tradeStatus", 0);
        item->recordDescription = stringValueForKey(entry, "recordDescription");
        // The reader gets "交易详情" as its default here, so a record can still have a page title when
        // the reply has none.
        item->pageTitle = stringValueForKey(entry, "pageTitle", "交易详情");
        itemList_.push_back(std::move(item));
    }
}
