#include "QVSevenDaysPlan/Model/ProtocolModel/Info/QVSevenDaysPlanDetailRequests.h"

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

QVSevenDaysPlanDetailParser::QVSevenDaysPlanDetailParser()
    : detailCenterContentItem_(std::make_shared<QVDetailCenterContentItem>()) {}

void QVSevenDaysPlanDetailParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    sevenDaysPlanId_ = stringValueForKey(d, "sevenDaysPlanId", "");
    buyButtonStatus_ = unsignedIntegerValueForKey(d, "buyButtonStatus", 0);
    productSaleStatus_ = unsignedIntegerValueForKey(d, "productSaleStatus", 0);
    sevenDayPlanStatus_ = unsignedIntegerValueForKey(d, "sevenDayPlanStatus", 0);
    todaySalesStatusItem_ = QVTodaySalesStatusItem::fromJSON(d);
    nextTermSalesStatusItem_ = QVNextTermSalesStatusItem::fromJSON(d);
    auto lockInfo = dictionaryValueForKey(d, "lockInfo");
    detailCenterContentItem_ = lockInfo ? QVDetailCenterContentItem::fromJSON(*lockInfo) : nullptr;
    productIntroduceList_.clear();
    if (auto list = arrayValueForKey(d, "productIntroduceList")) {
        for (const auto& element : *list) {
            if (auto item = QVProductIntroduceItem::fromJSON(element))
                productIntroduceList_.push_back(std::move(item));
        }
    }
}

std::string QVSevenDaysPlanReservationRequest::planTimeForSaleTime(
    double nextSaleTimeMilliseconds) {
    const double seconds = nextSaleTimeMilliseconds / 1000;
    return QVDate::currentYearWithTime(seconds) + "-" + QVDate::currentMonthWithTime(seconds) +
           "-" + QVDate::currentDayWithTime(seconds);
}

void QVSevenDaysPlanReservationParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    sevenDayReservationItem_.reservePromptTitle =
        stringValueForKey(*data, "reservePromptTitle", "");
    sevenDayReservationItem_.reservePromptContent =
        stringValueForKey(*data, "reservePromptContent", "");
}
