/*
 * Builds the plain records from JSON objects and puts the two long-lived ones back to their blank
 * state. The parsers call a fromJSON once per array element and skip a nullptr, so one malformed
 * element drops out without costing its neighbours. The reset functions clear the objects that the
 * parsers keep and hand out, before a new reply is read into them.
 */
#include "QVTradeRecords/Model/QVTradeRecordsRecords.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

std::shared_ptr<QVTradeRecordItem> QVTradeRecordItem::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVTradeRecordItem>();
    item->tradeRecordId = stringValueForKey(data, "tradeRecordId");
    item->tradeAmount = stringValueForKey(data, "tradeAmount");
    item->tradeType = unsignedIntegerValueForKey(data, "tradeType", 0);
    item->tradeTitle = stringValueForKey(data, "tradeTitle");
    item->tradeDate = stringValueForKey(data, "tradeDate");
    item->tradeBankIconImageUrl = stringValueForKey(data, "tradeBankIconImageUrl");
    item->tradeBankBriefInfo = stringValueForKey(data, "tradeBankBriefInfo");
    item->arrivalDate = stringValueForKey(data, "arrivalDate");
    item->tradeStatus = unsignedIntegerValueForKey(data, "tradeStatus", 0);
    item->tradeStatusDescription = stringValueForKey(data, "tradeStatusDescription");
    // The default 0 is also the cursor that asks for the list from its start.
    item->startIndex = intValueForKey(data, "startIndex", 0);
    item->tradeStatusTitle = stringValueForKey(data, "tradeStatusTitle");
    item->tradeStatusTitleColor = stringValueForKey(data, "tradeStatusTitleColor");
    // Only a record that has the key at all names the detail page; null names it the default.
    if (data.contains("pageTitle"))
        item->pageTitle = stringValueForKey(data, "pageTitle", KQVTradeRecordDetailTitle);
    return item;
}

// Clears the texts in place, because the parser hands out this same object by shared pointer and
// its holders must see the new state.
void QVTradeRecordNoDataItem::resetNoDataItem() {
    loadAllDataTip.clear();
    noDataTips.clear();
    noDataSubTitle.clear();
    noDataDescription.clear();
}

std::shared_ptr<QVTradeRecordTagCategoryItem> QVTradeRecordTagCategoryItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVTradeRecordTagCategoryItem>();
    item->categoryId = stringValueForKey(data, "categoryId");
    item->categoryDesc = stringValueForKey(data, "categoryDesc");
    return item;
}

void QVTradeRecordDetailProgressItem::resetProgressItem() {
    acceptedTitle.clear();
    acceptedDate.clear();
    handleTitle.clear();
    handleDate.clear();
    finishedTitle.clear();
    finishedDate.clear();
    // Same values as the member initialisers: 2 is what a step keeps when the reply has no entry
    // for it.
    acceptedProgressStatus = handleProgressStatus = finishedProgressStatus = 2;
    tradeStatus = 0;
    sevenDaysPlanTradeStatus = 0;
    // The detail parser resets this field and sevenDaysPlanTradeStatus but never fills them, so a
    // value set before a parse is lost.
    tradeRecordDetailUIType = 0;
}

std::shared_ptr<QVTradeRecordDetailListItem> QVTradeRecordDetailListItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVTradeRecordDetailListItem>();
    item->title = stringValueForKey(data, "title");
    item->iconImageUrl = stringValueForKey(data, "iconImageUrl");
    // The nullopt default keeps a missing description apart from an empty one.
    item->tradeDescription = stringValueForKey(data, "description", std::nullopt);
    item->viewDetailLinkUrl = stringValueForKey(data, "viewDetailLinkUrl");
    item->jumpType = unsignedIntegerValueForKey(data, "jumpType", 0);
    // Not read from the reply: each line starts with its separator on, and the cell hides it for
    // any value but 1.
    item->lineShowType = 1;
    return item;
}
