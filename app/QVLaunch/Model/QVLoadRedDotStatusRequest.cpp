/*
 * Builds the body of the red-dot request and reads four ids out of its reply. The builder joins
 * the user's data, an image type derived from the screen, the statistics and the package name. The
 * parser copies one inner id from each section of the reply into the matching item.
 */
#include "QVLaunch/Model/QVLoadRedDotStatusRequest.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

QVLoadRedDotStatusBuilder::QVLoadRedDotStatusBuilder() { setRequestPath("v3/loadRedDotStatus"); }

// Types 1 to 4 pass through unchanged, 5 becomes 6, and anything else, such as 0 or 7, is sent as
// 3.
long QVLoadRedDotStatusBuilder::imageTypeForScreenSizeType(long screenSizeType) {
    switch (screenSizeType) {
        case 1:
        case 2:
        case 3:
        case 4:
            return screenSizeType;
        case 5:
            return 6;  // there is no image type 5
        default:
            return 3;
    }
}

void QVLoadRedDotStatusBuilder::buildPostData() {
    const long imageType = imageTypeForScreenSizeType(QVDeviceInfo::deviceScreenSizeType());
    // The separators are written by hand, so a further part needs its own "&".
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() +
                "&imageType=" + std::to_string(imageType) + "&" + QVBaseLibCommon::statistics() +
                "&" + formPair("packageName", QVAppInfo::packageName()));
}

namespace {
// The inner value of an object-valued key, as it came (absent: none); a key that is missing
// or not an object leaves the item as it was.
template <class Item>
void readInner(const nlohmann::json& data, const char* key, const char* innerKey,
               std::optional<std::string> Item::*field, Item& item) {
    auto object = QVSafety::dictionaryValueForKey(data, key);
    if (!object) return;
    item.*field = QVSafety::stringValueForKey(*object, innerKey, std::nullopt);
}
}  // namespace

// The sections are independent of each other: {"event":{}} clears eventId and leaves the other
// three ids alone, so an item can still hold the value of an earlier reply.
void QVLoadRedDotStatusParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    readInner(data, "account", "experienceGoldId", &QVAccountEventItem::experienceGoldId,
              *account_);
    readInner(data, "event", "eventId", &QVDiscoveryEventItem::eventId, *discovery_);
    readInner(data, "announcement", "announcementId", &QVQVAnnouncementEventItem::announcementId,
              *announcement_);
    readInner(data, "plan", "updateTagId", &QVPlanListEventItem::updateTagId, *planList_);
}
