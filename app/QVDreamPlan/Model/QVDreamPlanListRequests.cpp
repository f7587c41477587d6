/*
 * Builds the form body that asks for the current plans, turns the reply into cards, and does the
 * same for one page of history with JSON parameters. The current-plans parser keeps state between
 * replies: each new list is first compared with the retained one, which decides where a card's bar
 * starts and whether the page scrolls to the top, and then replaces it. The history parser
 * compares nothing and rebuilds its rows from each reply.
 */
#include "QVDreamPlan/Model/QVDreamPlanListRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

using namespace QVSafety;

namespace {

// A history value: a text as sent, a number in its text form, anything else "".
std::string dreamHistoryText(const nlohmann::json& row, const char* key) {
    auto it = row.find(key);
    // A missing key, null, boolean, array or object stops here, so the conversion below sees just
    // a text or a number.
    if (it == row.end() || !(it->is_string() || it->is_number())) return "";
    return stringValueForKey(row, key);
}

}  // namespace

// ---- Current plans

QVDreamPlanListBuilder::QVDreamPlanListBuilder() { setRequestPath(KQVDreamPlanCurrentListPath); }

std::shared_ptr<QVDreamPlanListBuilder> QVDreamPlanListBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVDreamPlanListBuilder>();
}

void QVDreamPlanListBuilder::buildPostData() {
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
                QVBaseLibCommon::statistics() + "&" +
                formPair("packageName", QVAppInfo::packageName()));
}

std::shared_ptr<QVDreamPlanListParser> QVDreamPlanListParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVDreamPlanListParser>();
}

void QVDreamPlanListParser::parseData(const nlohmann::json& data) {
    // A reply that is no object leaves the cards, the total and the flags of the last parse. An
    // object without the array still replaces the cards, with an empty list.
    if (!data.is_object()) return;
    showAddDreamPlanType_ = integerValueForKey(data, "showAddDreamPlanStatus", 0);
    dreamPlanTotalAmount_ = stringValueForKey(data, "dreamPlanTotalAmount");
    QVDreamPlanListItemList list;
    if (auto plans = arrayValueForKey(data, "dreamPlanCurrentList")) {
        for (const auto& element : *plans) {
            if (!element.is_object()) continue;
            auto item = std::make_shared<QVDreamPlanListItem>();
            item->backgroundImageUrl = stringValueForKey(element, "backgroundImageUrl");
            item->dreamPlanId = stringValueForKey(element, "dreamPlanId");
            item->dreamPlanTitle = stringValueForKey(element, "dreamPlanTitle");
            item->surplusDays = stringValueForKey(element, "surplusDays");
            item->goalMoney = stringValueForKey(element, "goalMoney");
            item->savedMoney = stringValueForKey(element, "savedMoney");
            item->savedMoneyDescription = stringValueForKey(element, "savedMoneyDescription");
            item->dreamPlanProgress = floatValueForKey(element, "dreamPlanProgress", 0);
            list.push_back(std::move(item));
        }
    }
    // Must run before the move below, since it reads the old cards from itemList_; afterwards
    // there would be nothing left to compare with.
    handleDreamPlanIsAnimatedEvent(list);
    itemList_ = std::move(list);
}

void QVDreamPlanListParser::handleDreamPlanIsAnimatedEvent(QVDreamPlanListItemList& newList) {
    // Opened from the plans tab every card grows from 0.
    if (planListControllerFromType_ == 1) {
        // Returning here leaves the new cards at their defaults, begin 0 and not yet animated. The
        // flag is cleared because an earlier reload may have set it.
        isScrollToTop_ = false;
        return;
    }
    for (auto& item : newList) {
        for (const auto& old : itemList_) {
            if (old->dreamPlanId != item->dreamPlanId) continue;
            // Cards are matched by plan id. If a plan goes from 0.30 to 0.45, its bar restarts at
            // 0.30; if it stays at 0.45, it takes over the old flag, so a bar already drawn is not
            // played again. A plan with no old card keeps the defaults and grows from 0.
            if (old->dreamPlanProgress != item->dreamPlanProgress) {
                item->dreamPlanBeginProgress = old->dreamPlanProgress;
                item->isAnimationed = false;
            } else {
                item->isAnimationed = old->isAnimationed;
            }
        }
    }
    // Going from 3 cards to 4, or to 2, scrolls to the top. A first load (0 to 3) does not, nor
    // does swapping one plan for another at equal size.
    isScrollToTop_ = newList.size() != itemList_.size() && !itemList_.empty();
}

// ---- History

std::shared_ptr<QVDreamPlanDetailListItem> QVDreamPlanDetailListItem::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto item = std::make_shared<QVDreamPlanDetailListItem>();
    item->dreamPlanId = dreamHistoryText(json, "dreamPlanId");
    item->planAmount = dreamHistoryText(json, "planAmount");
    item->planTitle = dreamHistoryText(json, "planTitle");
    item->planTime = dreamHistoryText(json, "planTime");
    item->planTypeDescription = dreamHistoryText(json, "planTypeDescription");
    item->indexId = dreamHistoryText(json, "indexId");
    return item;
}

std::optional<nlohmann::json> QVLoadDreamPlanAssetsRequest::requestParameters() const {
    return nlohmann::json{{"startIndex", startIndex_}, {"dataType", dataType_}, {"count", count_}};
}

void QVDreamPlanAssetsDetailParser::parseData(const std::optional<nlohmann::json>& data) {
    // Clearing comes before the check, so a failed page yields no rows instead of repeating the
    // previous page's.
    itemList_.clear();
    if (!data || !data->is_object()) return;
    if (auto rows = arrayValueForKey(*data, "dreamPlanDetailList")) {
        for (const auto& element : *rows) {
            if (auto item = QVDreamPlanDetailListItem::fromJSON(element))
                itemList_.push_back(std::move(item));
        }
    }
}
