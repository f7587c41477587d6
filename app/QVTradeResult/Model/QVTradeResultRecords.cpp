/*
 * Turns parsed JSON replies into the records the result pages read. Timeline rows take two passes:
 * the objects in the list are collected first, then numbered by place. Activity and purchase share
 * offers each keep their share fields in a separate shared record, which a getter creates on first
 * read, so builders can write through it at once. No state is kept between calls outside the
 * records themselves.
 */
#include "QVTradeResult/Model/QVTradeResultRecords.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVShareInfo.h"

std::shared_ptr<QVAddRateHandleResultItem> QVAddRateHandleResultItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVAddRateHandleResultItem>();
    item->title = QVSafety::stringValueForKey(data, "title");
    item->subTitle = QVSafety::stringValueForKey(data, "subTitle");
    item->iconType = QVSafety::integerValueForKey(data, "iconType");
    item->titleColorType = QVSafety::integerValueForKey(data, "titleColorType");
    item->subTitleColorType = QVSafety::integerValueForKey(data, "subTitleColorType");
    return item;
}

// Null rows are skipped but still hold their place, as only the index counts. The first test wins:
// one row gets 0, two get 0 and 2, four get 0, 1, 1, 2. Run it again after adding or removing
// rows, since old values stay.
void QVSetResultItemCellTypes(QVAddRateHandleResultItemList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[i]->cellType = i == 0 ? 0 : (i + 1 == list.size() ? 2 : 1);
    }
}

QVAddRateHandleResultItemList QVResultItemsFromDescriptionList(const nlohmann::json& data) {
    QVAddRateHandleResultItemList rows;
    if (!data.is_object()) return rows;
    const auto list = QVSafety::arrayValueForKey(data, "descriptionList");
    if (!list) return rows;
    for (const auto& element : *list) {
        if (auto item = QVAddRateHandleResultItem::fromJSON(element)) rows.push_back(item);
    }
    // Numbering waits until elements that are not objects have been dropped. For an object, an
    // object and a number, two rows remain and get 0 and 2; numbered by place in the reply they
    // would get 0 and 1, with no last row.
    QVSetResultItemCellTypes(rows);
    return rows;
}

// Stores the new record before returning it, so what a caller writes through the pointer is there
// at the next read.
std::shared_ptr<QVShareInfo> QVBuyActivityItem::shareInfo() {
    if (!shareInfo_) shareInfo_ = std::make_shared<QVShareInfo>();
    return shareInfo_;
}

std::shared_ptr<QVBuyActivityItem> QVBuyActivityItem::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVBuyActivityItem>();
    item->showActivityType = QVSafety::integerValueForKey(data, "showActivity");
    item->activityJumpType = QVSafety::integerValueForKey(data, "jumpType");
    item->activityImageUrl = QVSafety::stringValueForKey(data, "activityImageUrl");
    item->activityTitle = QVSafety::stringValueForKey(data, "activityTitle");
    item->activityDescription = QVSafety::stringValueForKey(data, "activityDescription");
    item->activityButtonTitle = QVSafety::stringValueForKey(data, "activityButtonTitle");
    item->activityLinkUrl = QVSafety::stringValueForKey(data, "activityLinkUrl");
    // The activity's own object is read as a share record first; a null answer becomes an empty
    // record so the writes below have a target.
    auto share = QVShareInfo::modelWithJSON(data);
    if (!share) share = std::make_shared<QVShareInfo>();
    // A nested "data" object carries the share fields in their own keys.
    if (auto nested = QVSafety::dictionaryValueForKey(data, "data")) {
        // The nested object replaces all nine fields, not just those it holds: with only
        // shareTitle inside, a shareLinkUrl read from the outer object ends up empty. The content
        // type comes from the key "shareType".
        share->shareTitle = QVSafety::stringValueForKey(*nested, "shareTitle");
        share->shareLinkUrl = QVSafety::stringValueForKey(*nested, "shareLinkUrl");
        share->shareImageUrl = QVSafety::stringValueForKey(*nested, "shareImageUrl");
        share->shareDescription = QVSafety::stringValueForKey(*nested, "shareDescription");
        share->wechatShareLinkUrl = QVSafety::stringValueForKey(*nested, "wechatShareLinkUrl");
        share->shareShowType = QVSafety::integerValueForKey(*nested, "shareShowType");
        share->shareActionType = QVSafety::integerValueForKey(*nested, "shareActionType");
        share->sharePlatformType = QVSafety::integerValueForKey(*nested, "sharePlatformType");
        share->shareContentType = QVSafety::unsignedIntegerValueForKey(*nested, "shareType", 0);
    }
    item->setShareInfo(share);
    return item;
}

std::shared_ptr<QVSevenDayBtnInfo> QVSevenDayBtnInfo::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVSevenDayBtnInfo>();
    item->btnStatus = QVSafety::integerValueForKey(data, "btnStatus");
    item->btnText = QVSafety::stringValueForKey(data, "btnText");
    return item;
}

std::shared_ptr<QVBuySubmitBuyResultItem> QVBuySubmitBuyResultItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVBuySubmitBuyResultItem>();
    item->investType = QVSafety::unsignedIntegerValueForKey(data, "investType", 0);
    item->showAddRate = QVSafety::unsignedIntegerValueForKey(data, "showAddRate", 0);
    item->showMatchScheduleType = QVSafety::integerValueForKey(data, "showSchedule");
    item->showMatchRuleType = QVSafety::integerValueForKey(data, "showType");
    item->firstRechargeType = QVSafety::integerValueForKey(data, "isFirstRecharge");
    item->expMoneyByFirstBuy = QVSafety::stringValueForKey(data, "expMoneyByFirstBuy");
    item->toBeActivatedExpMoney = QVSafety::stringValueForKey(data, "toBeActivatedExpMoney");
    item->resultTitle = QVSafety::stringValueForKey(data, "resultTitle");
    item->addRateTitle = QVSafety::stringValueForKey(data, "addRateTitle");
    item->followLinkUrl = QVSafety::stringValueForKey(data, "followLinkUrl");
    return item;
}

std::shared_ptr<QVShareInfo> QVBuySubmitBuyResultShareInfo::shareInfo() {
    if (!shareInfo_) shareInfo_ = std::make_shared<QVShareInfo>();
    return shareInfo_;
}

std::shared_ptr<QVBuySubmitBuyResultShareInfo> QVBuySubmitBuyResultShareInfo::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto info = std::make_shared<QVBuySubmitBuyResultShareInfo>();
    info->showShare = QVSafety::unsignedIntegerValueForKey(data, "showShare", 0);
    // showShare and the share fields sit side by side in one object, so the whole of it is passed
    // on. The getter creates the record here and info keeps it.
    info->shareInfo()->setData(data);
    return info;
}

// Same create-and-keep pattern as the share getters above.
std::shared_ptr<QVBuyPayProtocolItem> QVAuthorizeInfoItem::protocolItem() {
    if (!protocolItem_) protocolItem_ = std::make_shared<QVBuyPayProtocolItem>();
    return protocolItem_;
}
