/*
 * Builds the parameters of the plan requests and turns their JSON replies into records the screens
 * can read. The parsers write into record objects they already own, so a pointer obtained from a
 * getter shows the values of the latest parse. Calendar years and months are the exception: they
 * are created anew each time. A reply that is not a JSON object changes nothing, so the earlier
 * values remain.
 */
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanDetailRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// Parameters with a value; an empty one is left out.
nlohmann::json salaryDetailParameters(
    std::initializer_list<std::pair<const char*, const std::string*>> pairs) {
    // Created explicitly as an object, so that with every value empty the result is {} and not
    // JSON null. A planId of "12" with an empty planDetailId gives {"planId":"12"}.
    nlohmann::json parameters = nlohmann::json::object();
    for (const auto& [key, value] : pairs)
        if (!value->empty()) parameters[key] = *value;
    return parameters;
}

}  // namespace

// Excludes two states rather than listing the open ones, so a status number outside the enum, such
// as 5, also counts as openable.
bool QVSalaryPlanDetailCalendarMonthItem::canBeOpened() const {
    return salaryPlanDetailCalendarMonthStatus != QVSalaryPlanMonthStatusNone &&
           salaryPlanDetailCalendarMonthStatus != QVSalaryPlanMonthStatusClosed;
}

// Lists its states explicitly, so a failed month (2) can be opened but is not a success, and
// neither is an unlisted number.
bool QVSalaryPlanDetailCalendarMonthItem::isSuccess() const {
    return salaryPlanDetailCalendarMonthStatus == QVSalaryPlanMonthStatusTransferred ||
           salaryPlanDetailCalendarMonthStatus == QVSalaryPlanMonthStatusSucceeded;
}

// Looks at this year's months only and is false for a year without any. It is separate from the
// parser's hasFailedMonth, which is a number taken from the reply.
bool QVSalaryPlanDetailCalendarItem::hasFailedMonth() const {
    for (const auto& month : itemList)
        if (month->salaryPlanDetailCalendarMonthStatus == QVSalaryPlanMonthStatusFailed)
            return true;
    return false;
}

std::optional<nlohmann::json> QVLoadSalaryPlanDetailRequest::requestParameters() const {
    return salaryDetailParameters({{"planId", &salaryPlanId_}, {"planDetailId", &planDetailId_}});
}

std::optional<nlohmann::json> QVStopSalaryPlanRequest::requestParameters() const {
    return salaryDetailParameters(
        {{"planId", &salaryPlanId_}, {"planDetailId", &planDetailId_}, {"payToken", &payToken_}});
}

// Identifies the payment by turnInId alone; no plan id is sent.
std::optional<nlohmann::json> QVSupplementSalaryPlanRequest::requestParameters() const {
    return salaryDetailParameters({{"turnInId", &turnInId_}, {"payToken", &payToken_}});
}

void QVSalaryPlanAlreadySettingParser::parseData(const std::optional<nlohmann::json>& data) {
    // Returns before anything is touched, so no record ends up half old and half new.
    if (!data || !data->is_object()) return;
    const Json& d = *data;
    // What the reply says on every screen: a forced flag would open the calendar on a
    // failed month that is not there.
    hasFailedMonth_ = unsignedIntegerValueForKey(d, "hasFailedMonth", 0);

    // Bound by reference: the fields change inside the shared record, and the pointer that others
    // may hold stays the same.
    auto& image = *imageItem_;
    image.turnInTotalMoney = stringValueForKey(d, "turnInTotalMoney");
    image.persistMonths = stringValueForKey(d, "persistMonths");
    image.useGetExplain = stringValueForKey(d, "useGetExplain");
    image.useGetTitle = stringValueForKey(d, "useGetTitle");
    image.useGetText = stringValueForKey(d, "useGetText");
    image.useGetStatus = integerValueForKey(d, "useGetStatus", 0);
    image.bottomOfficialDocuments = stringValueForKey(d, "bottomOfficialDocuments");

    auto& description = *descriptionItem_;
    description.stopSalaryPlanDescription = stringValueForKey(d, "stopSalaryPlanDescription");
    description.turnInDate = stringValueForKey(d, "turnInDate");
    // Passes 3, the value the record itself starts with, where the other integers here pass 0.
    description.turnInTime = integerValueForKey(d, "turnInTime", 3);
    description.salaryPlanIntroduceUrl = stringValueForKey(d, "salaryPlanIntroduceUrl");
    description.restrictionDescription = stringValueForKey(d, "restrictionDescription");
    description.turnInMoneys = stringValueForKey(d, "turnInMoneys");

    // Emptied first, or a second parse would append the same years again.
    calendarItemList_.clear();
    // A missing list becomes an empty array, so the loop runs zero times and the calendar stays
    // empty.
    const Json years = arrayValueForKey(d, "calenderDataList").value_or(Json::array());
    for (const auto& yearObject : years) {
        // Entries that are not objects are skipped, so [{...}, null, {...}] gives two years. The
        // same holds for months below.
        if (!yearObject.is_object()) continue;
        auto year = std::make_shared<QVSalaryPlanDetailCalendarItem>();
        year->year = stringValueForKey(yearObject, "year");
        const Json months = arrayValueForKey(yearObject, "monthDataList").value_or(Json::array());
        for (const auto& m : months) {
            if (!m.is_object()) continue;
            auto month = std::make_shared<QVSalaryPlanDetailCalendarMonthItem>();
            month->month = stringValueForKey(m, "month");
            month->turnInId = stringValueForKey(m, "turnInId");
            // The number is kept as received, without conversion to the enum, so unlisted states
            // survive for canBeOpened to judge.
            month->salaryPlanDetailCalendarMonthStatus = unsignedIntegerValueForKey(m, "status", 0);
            month->turnInMonthDate = stringValueForKey(m, "turnInMonthDate");
            month->turnInDescription = stringValueForKey(m, "turnInDescription");
            month->statusDescription = stringValueForKey(m, "statusDescription");
            month->turnInMoney = stringValueForKey(m, "turnInMoney");
            year->itemList.push_back(month);
        }
        // A year is added even if none of its months could be read.
        calendarItemList_.push_back(year);
    }

    // A reply without a card has none: the record of an earlier reply (another card, since
    // unbound or replaced) must not show as the plan's card.
    auto& bank = *bankCardInfoItem_;
    // Resets the record's contents, not the pointer, so existing holders see the card disappear
    // too.
    bank = QVSalaryPlanDetailBankCardInfoItem();
    if (auto card = dictionaryValueForKey(d, "bankCardInfo")) {
        bank.bankCardIconImageUrl = stringValueForKey(*card, "bankCardIconImageUrl");
        bank.bankNameNumber = stringValueForKey(*card, "bankNameNumber");
        bank.salaryPlanBankCardStatus = unsignedIntegerValueForKey(*card, "bankCardStatus", 0);
        // This text sits at the top level of the reply, beside the card object, but is taken over
        // only when there is a card.
        bank.updatePlanBankMessege = stringValueForKey(d, "updatePlanBankMessege");
    }

    nextMonthStartShowType_ = integerValueForKey(d, "nextMonthStartShowType", 0);
    modifyStatus_ = unsignedIntegerValueForKey(d, "modifyStatus", 0);
    notModifyDescription_ = stringValueForKey(d, "notModifyDescription");

    auto& next = *nextMonthStartItem_;
    // Has to come before the fields are filled: the tips object is optional, and without the reset
    // its four texts from an earlier reply would remain.
    next.resetValues();
    next.nextMonthStart = stringValueForKey(d, "nextMonthStart");
    if (auto tips = dictionaryValueForKey(d, "nextMonthStartTips")) {
        next.turnInMoney = stringValueForKey(*tips, "turnInMoney");
        next.turnInDate = stringValueForKey(*tips, "turnInDate");
        next.modifyDate = stringValueForKey(*tips, "modifyDate");
        next.modifyTips = stringValueForKey(*tips, "modifyTips");
    }
}

void QVSalaryPlanStopPlanParser::parseData(const std::optional<nlohmann::json>& data) {
    // Without an object the four texts keep their previous values.
    if (!data || !data->is_object()) return;
    item_->stopTitle = stringValueForKey(*data, "stopTitle");
    item_->stopSubTitle = stringValueForKey(*data, "stopSubTitle");
    item_->stopDescription = stringValueForKey(*data, "stopDescription");
    item_->stopBottomTips = stringValueForKey(*data, "stopBottomTips");
}
