/*
 * Reads the product page's detail and reservation replies into the parsers' members and forms the
 * day text a reservation is sent with. Both parsers return early on data that is absent or not an
 * object, which leaves the values of the previous reply in place. The sale time goes from the
 * detail reply in milliseconds, through planTimeForSaleTime, to the "planTime" text of the reserve
 * request.
 */
#include "QVSevenDaysPlan/Model/ProtocolModel/Info/QVSevenDaysPlanDetailRequests.h"

#include <cstdio>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

// The lock-period record exists before the first reply, but a reply without "lockInfo" sets it to
// null, so readers must still test it.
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
    // Cleared before the array is looked up, so a reply without the list leaves it empty rather
    // than showing old rows. Elements that are not objects are skipped.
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
    // The sale is booked by its day on the server's calendar: a phone in another zone would
    // name the day before or after, and the server would refuse it or book another sale.
    const auto day = QVDate::serverDay(nextSaleTimeMilliseconds);
    // A 64-bit long prints in at most 20 characters, so three of them, two dashes and the closing
    // zero need 63.
    char text[64];  // room for any three longs
    // Zero padding keeps the fixed width: year 2024, month 3, day 5 gives "2024-03-05".
    std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", static_cast<long>(day.year),
                  static_cast<long>(day.month), static_cast<long>(day.day));
    return text;
}

void QVSevenDaysPlanReservationParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    sevenDayReservationItem_.reservePromptTitle =
        stringValueForKey(*data, "reservePromptTitle", "");
    sevenDayReservationItem_.reservePromptContent =
        stringValueForKey(*data, "reservePromptContent", "");
}
