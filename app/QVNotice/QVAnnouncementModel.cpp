/*
 * Turns the reply's "listData" array into items and marks each as read or not by asking
 * QVAnnouncementMgr for its noticeId.
 */
#include "QVNotice/QVAnnouncementModel.h"

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVNotice/QVAnnouncementMgr.h"

using namespace QVSafety;

void QVAnnouncementItem::setJsonDictionary(const nlohmann::json& json) {
    jsonDictionary = json;
    announcementItemType = integerValueForKey(json, "type", 0);
    announcementId = stringValueForKey(json, "announcementId");
    noticeId = stringValueForKey(json, "noticeId");
    topTitle = stringValueForKey(json, "topTitle");
    title = stringValueForKey(json, "title");
    content = stringValueForKey(json, "content");
    url = stringValueForKey(json, "url");
    headImageUrl = stringValueForKey(json, "headImageUrl");
    nameAndPosition = stringValueForKey(json, "nameAndPosition");
    // Formatted once here, so the cell just shows text. A missing time counts as 0 and is
    // formatted like any other value.
    time =
        QVDate::announcementsTimeStringFromIntegerTime(unsignedIntegerValueForKey(json, "time", 0));
    stickStatus = integerValueForKey(json, "stickStatus", 0);
}

void QVAnnouncementsJsonParser::parseData(const std::optional<nlohmann::json>& data) {
    // The parser object is reused, so the old page must go before the early return; otherwise a
    // bad reply would yield the previous notices again.
    announcementlist_.clear();
    if (!data || !data->is_object()) return;
    for (const auto& element : arrayValueForKey(*data, "listData", nlohmann::json::array())) {
        // Elements that are not objects are skipped.
        if (!element.is_object()) continue;
        auto item = std::make_shared<QVAnnouncementItem>();
        item->setJsonDictionary(element);
        // Has to follow setJsonDictionary, which fills in noticeId.
        item->isRead =
            QVAnnouncementMgr::sharedAnnouncementMgr().isAnnouncementIdExist(item->noticeId);
        announcementlist_.push_back(item);
    }
}
