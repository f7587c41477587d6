/*
 * Asks for the discovery page and splits its reply into typed records. parseData looks up each
 * section by key and passes it to the matching fromJSON, mostly through discoveryRecords, which
 * drops elements that give no record. The results stay in the parser until a later reply replaces
 * them, so what a missing section means depends on whether its member is reset first.
 */
#include "QVDiscovery/Model/QVDiscoveryRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/ui/Screen.h"

using namespace QVSafety;

namespace {

// Each element that is an object becomes one record, in order.
template <class T>
std::vector<std::shared_ptr<T>> discoveryRecords(const nlohmann::json& list) {
    // Builds a new vector, so assigning the result replaces a former list instead of extending it.
    // The result can be shorter than the input: two objects with a number between them give two
    // records.
    std::vector<std::shared_ptr<T>> out;
    for (const auto& element : list)
        if (auto record = T::fromJSON(element)) out.push_back(std::move(record));
    return out;
}

}  // namespace

std::shared_ptr<QVDiscoveryBannerItem> QVDiscoveryBannerItem::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto item = std::make_shared<QVDiscoveryBannerItem>();
    item->imageUrl = stringValueForKey(json, "imageUrl");
    item->linkUrl = stringValueForKey(json, "linkUrl");
    // A missing goal falls back to 0, the plain link.
    item->jumpGoal = unsignedIntegerValueForKey(json, "jumpGoal", 0);
    return item;
}

std::shared_ptr<QVDiscoveryHotActivityListItem> QVDiscoveryHotActivityListItem::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto item = std::make_shared<QVDiscoveryHotActivityListItem>();
    item->imageUrl = stringValueForKey(json, "imageUrl");
    item->linkUrl = stringValueForKey(json, "linkUrl");
    item->isShowHot = integerValueForKey(json, "isShowHot", 0);
    return item;
}

std::shared_ptr<QVDiscoveryHotActivityModel> QVDiscoveryHotActivityModel::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto model = std::make_shared<QVDiscoveryHotActivityModel>();
    model->moreActivityH5Url = stringValueForKey(json, "moreActivityH5Url");
    // Without the list the model still exists, with its link and no activities, so callers must
    // allow for an empty hotActivityList.
    if (auto list = arrayValueForKey(json, "hotActivityList"))
        model->hotActivityList = discoveryRecords<QVDiscoveryHotActivityListItem>(*list);
    return model;
}

std::shared_ptr<QVDiscoveryHotActivityOperationItem> QVDiscoveryHotActivityOperationItem::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto item = std::make_shared<QVDiscoveryHotActivityOperationItem>();
    // The fallback 0 keeps the row hidden unless the reply asks for it.
    item->isShow = integerValueForKey(json, "isShow", 0);
    item->imageUrl = stringValueForKey(json, "imageUrl");
    item->linkUrl = stringValueForKey(json, "linkUrl");
    return item;
}

std::shared_ptr<QVDiscoverySafeguardItem> QVDiscoverySafeguardItem::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    // isHiddenRightLine is not read from the reply: it depends on the position in the list, which
    // only parseData knows.
    auto item = std::make_shared<QVDiscoverySafeguardItem>();
    item->imageUrl = stringValueForKey(json, "imageUrl");
    item->linkUrl = stringValueForKey(json, "linkUrl");
    item->safeguardId = stringValueForKey(json, "safeguardId");
    item->title = stringValueForKey(json, "title");
    item->jumpGoal = unsignedIntegerValueForKey(json, "jumpGoal", 0);
    return item;
}

std::shared_ptr<QVDiscoveryPlatformInfoListItem> QVDiscoveryPlatformInfoListItem::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto item = std::make_shared<QVDiscoveryPlatformInfoListItem>();
    item->title = stringValueForKey(json, "title");
    item->redPointId = stringValueForKey(json, "redPointId");
    item->imageUrl = stringValueForKey(json, "imageUrl");
    item->linkUrl = stringValueForKey(json, "linkUrl");
    // Kept as text, the form in which the media reports request takes its operation id.
    item->eventOperationId = stringValueForKey(json, "eventOperationId");
    item->jumpGoal = unsignedIntegerValueForKey(json, "jumpGoal", 0);
    return item;
}

std::shared_ptr<QVDiscoveryItem> QVDiscoveryItem::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto item = std::make_shared<QVDiscoveryItem>();
    item->imageUrl = stringValueForKey(json, "imageUrl");
    item->linkUrl = stringValueForKey(json, "linkUrl");
    // Kept as a number, unlike the media reports ids, because buildPostData takes its start id as
    // a 64-bit integer. A missing id becomes 0.
    item->eventId = integerValueForKey(json, "eventId", 0);
    item->eventTitle = stringValueForKey(json, "eventTitle");
    item->eventSummary = stringValueForKey(json, "eventSummary");
    item->jumpGoal = unsignedIntegerValueForKey(json, "jumpGoal", 0);
    return item;
}

std::int64_t QVDiscoveryImageType() {
    // The cast cuts off any fraction before 1 is added: a scale of 3 gives 4, and 2.6 gives 3.
    return static_cast<std::int64_t>(platform::ui::Screen::mainScreen().scale()) + 1;
}

// ---- Builder

QVDiscoveryBuilder::QVDiscoveryBuilder() { setRequestPath(KQVDiscoveryEventPagePath); }

std::shared_ptr<QVDiscoveryBuilder> QVDiscoveryBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVDiscoveryBuilder>();
}

// The numbers need no escaping and are written directly; the package name goes through formPair.
// For the first page at scale 3 the middle reads startIndex=-1&count=100&imageType=4.
void QVDiscoveryBuilder::buildPostData(std::int64_t startId, long count) {
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() +
                "&startIndex=" + std::to_string(startId) + "&count=" + std::to_string(count) +
                "&imageType=" + std::to_string(QVDiscoveryImageType()) + "&" +
                formPair("packageName", QVAppInfo::packageName()) + "&" +
                QVBaseLibCommon::statistics());
}

// ---- Parser

std::shared_ptr<QVDiscoveryParser> QVDiscoveryParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVDiscoveryParser>();
}

void QVDiscoveryParser::parseData(const nlohmann::json& data) {
    // Returns before anything is reset, so data that is not an object leaves every section of the
    // previous reply in place, the hot activities included.
    if (!data.is_object()) return;
    if (auto banners = arrayValueForKey(data, "eventBanner"))
        discoveryBannerItemList_ = discoveryRecords<QVDiscoveryBannerItem>(*banners);

    // Both are reset up front because a reply without "hotActivityData" assigns neither. Holders
    // of the earlier shared pointers keep their objects.
    hotActivityModel_.reset();
    hotActivityOperationItem_.reset();
    if (auto hot = dictionaryValueForKey(data, "hotActivityData")) {
        hotActivityModel_ = QVDiscoveryHotActivityModel::fromJSON(*hot);
        // The operation banner is nested inside the hot-activity object, so it is looked up there
        // and cannot appear without it.
        if (auto operate = dictionaryValueForKey(*hot, "eventOperate"))
            hotActivityOperationItem_ = QVDiscoveryHotActivityOperationItem::fromJSON(*operate);
    }

    // Cleared before the lookup, unlike the other lists, so safeguards vanish when the reply
    // leaves them out.
    discoverySafeguardItemList_.clear();
    if (auto safeguards = arrayValueForKey(data, "eventSafeguard")) {
        discoverySafeguardItemList_ = discoveryRecords<QVDiscoverySafeguardItem>(*safeguards);
        // Needs the finished list, since skipped elements shift the end: with 3 records only index
        // 2 gets true, and a single record gets it at once. An empty list skips the loop.
        for (std::size_t i = 0; i < discoverySafeguardItemList_.size(); ++i)
            discoverySafeguardItemList_[i]->isHiddenRightLine =
                i + 1 == discoverySafeguardItemList_.size();
    }

    if (auto platforms = arrayValueForKey(data, "eventOperation"))
        discoveryPlatformList_ = discoveryRecords<QVDiscoveryPlatformInfoListItem>(*platforms);
    // Holds just the page of this reply, because it is assigned and not appended. The getter
    // returns a reference into the reused parser, so rows to be kept across pages must be copied
    // out.
    if (auto events = arrayValueForKey(data, "eventList"))
        discoveryItemList_ = discoveryRecords<QVDiscoveryItem>(*events);
}
