/*
 * Refills the pop-up notice record from the reply's JSON, clearing it first so that nothing of an
 * earlier notice outlives a reply without a usable object.
 */
#include "QVLayerMgr/QVNotification/QVPopupNotificationInfo.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

void QVPopupNotificationInfo::clearData() { *this = QVPopupNotificationInfo{}; }

void QVPopupNotificationInfo::setData(const nlohmann::json& info) {
    using namespace QVSafety;
    // Goes before the type check, and also puts serverTime back to 0, which no key below fills.
    clearData();
    if (!info.is_object()) return;
    showStatus = integerValueForKey(info, "showStatus", 0);
    notificationId = stringValueForKey(info, "notificationId", std::nullopt);
    notificationType = unsignedIntegerValueForKey(info, "notificationType", 0);
    h5Url = stringValueForKey(info, "loadLinkUrl", std::nullopt);
    imageUrl = stringValueForKey(info, "imageUrl", std::nullopt);
    linkUrl = stringValueForKey(info, "jumpLinkUrl", std::nullopt);
    jumpType = unsignedIntegerValueForKey(info, "jumpType", 0);
}
