/*
 * Turns one coupon entry of a server reply into a record and looks up a usable coupon by id.
 * Absent texts do not fail the parse, so the checks on id and status fall to the lookup and to the
 * record's own predicates.
 */
#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVSafety.h"

std::shared_ptr<QVAddRateExperienceGoldListItem> QVAddRateExperienceGoldListItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    using namespace QVSafety;
    auto item = std::make_shared<QVAddRateExperienceGoldListItem>();
    item->experienceGoldId = stringValueForKey(data, "experienceGoldId");
    item->experienceGoldName = stringValueForKey(data, "experienceGoldName");
    item->experienceGoldDescription = stringValueForKey(data, "experienceGoldDescription");
    item->experienceGoldPeriod = stringValueForKey(data, "experienceGoldPeriod");
    item->experienceGoldBuyAmount = stringValueForKey(data, "experienceGoldBuyAmount");
    item->experienceGoldMoney = stringValueForKey(data, "experienceGoldMoney");
    item->experienceGoldAccrualDay = stringValueForKey(data, "experienceGoldAccrualDay");
    item->receiveExperienceGoldDate = stringValueForKey(data, "receiveExperienceGoldDate");
    item->experienceGoldIndate = stringValueForKey(data, "experienceGoldIndate");
    // With the fallback 0, mayBeChosen still accepts the coupon (it is not 2) but mayGoWithAddRate
    // refuses it (it is not 1).
    item->experienceGoldChooseStauts = unsignedIntegerValueForKey(data, "chosenStatus", 0);
    return item;
}

std::shared_ptr<QVAddRateExperienceGoldListItem> QVAddRateExperienceGoldListItem::heldCoupon(
    const std::vector<std::shared_ptr<QVAddRateExperienceGoldListItem>>& list,
    const std::string& id) {
    // A coupon sent without an id has an empty one, so an empty search text would otherwise match
    // it.
    if (id.empty()) return nullptr;
    // An unusable coupon does not end the search: a later one with the same id may still be
    // returned.
    for (const auto& coupon : list)
        if (coupon && coupon->experienceGoldId == id && coupon->mayBeChosen()) return coupon;
    return nullptr;
}
