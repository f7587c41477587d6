/*
 * Turns the decoded plan catalogue into one flat list of rows that can be read by index. parseData
 * walks the groups and hands each object to the matching itemWithDictionary, which copies the
 * fields key by key. Those builders return a record even for a value that is not an object, so
 * callers need no null check. Rows share ownership of their records, so a copied row stays valid
 * after the parser is filled again.
 */
#include "QVPlansList/Model/QVPlanListModels.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

std::shared_ptr<QVPlanListItem> QVPlanListItem::itemWithDictionary(
    const nlohmann::json& dictionary) {
    using namespace QVSafety;
    auto item = std::make_shared<QVPlanListItem>();
    if (!dictionary.is_object()) return item;
    item->planId = stringValueForKey(dictionary, "planId");
    item->planH5Url = stringValueForKey(dictionary, "planH5Url");
    item->planImageUrl = stringValueForKey(dictionary, "planImageUrl");
    item->planDetailId = stringValueForKey(dictionary, "planDetailId");
    item->planIconUrl = stringValueForKey(dictionary, "planIconUrl");
    item->planSubtitle = stringValueForKey(dictionary, "planSubtitle");
    item->planDesc = stringValueForKey(dictionary, "planDesc");
    item->planSecondDesc = stringValueForKey(dictionary, "planSecondDesc");
    item->addNewUsersDesc = stringValueForKey(dictionary, "newUsersDesc");
    item->indexIconImageUrl = stringValueForKey(dictionary, "newTagImageUrl");
    item->planType = unsignedIntegerValueForKey(dictionary, "planType", 0);
    item->planStatus = unsignedIntegerValueForKey(dictionary, "planStatus", 0);
    // Newer replies name the jump "jumpType"; older ones "planJumpType".
    item->planJumpType = unsignedIntegerValueForKey(
        dictionary, dictionary.contains("jumpType") ? "jumpType" : "planJumpType", 0);
    item->planGroupType = unsignedIntegerValueForKey(dictionary, "planGroupType", 0);
    return item;
}

std::shared_ptr<QVPlanGroupItem> QVPlanGroupItem::itemWithDictionary(
    const nlohmann::json& dictionary) {
    using namespace QVSafety;
    auto item = std::make_shared<QVPlanGroupItem>();
    if (!dictionary.is_object()) return item;
    item->planGroupIconUrl = stringValueForKey(dictionary, "planGroupIconUrl");
    item->planGroupTitle = stringValueForKey(dictionary, "planGroupTitle");
    return item;
}

void QVPlanListParser::parseData(const std::optional<nlohmann::json>& data) {
    // Cleared before any check, because the parser is reused: a reply without usable data must
    // leave no rows, not those of the reply before it.
    itemList_.clear();
    if (!data || !data->is_object()) return;
    const auto groups = data->find("planList");
    if (groups == data->end() || !groups->is_array()) return;
    for (const auto& group : *groups) {
        if (!group.is_object()) continue;
        // Two groups with 2 and 0 plans give four rows: header, plan, plan, header. The header is
        // pushed before the plans are looked at, so it does not depend on them.
        itemList_.push_back({QVPlanGroupItem::itemWithDictionary(group), nullptr});
        const auto plans = group.find("planGroupList");
        if (plans == group.end() || !plans->is_array()) continue;
        for (const auto& plan : *plans) {
            if (plan.is_object())
                itemList_.push_back({nullptr, QVPlanListItem::itemWithDictionary(plan)});
        }
    }
}
