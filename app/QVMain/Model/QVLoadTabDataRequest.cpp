/*
 * Builds the form body of the icon pack request and reads the pack id and archive address from its
 * reply. Both reply fields are optional, and the tab image manager decides what their absence
 * means.
 */
#include "QVMain/Model/QVLoadTabDataRequest.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/ui/Screen.h"

QVLoadTabDataBuilder::QVLoadTabDataBuilder() { setRequestPath("home/tab/activity"); }

void QVLoadTabDataBuilder::buildPostData() {
    // The cast drops any fraction: a scale of 2 sends 3, and a scale of 3 sends 4.
    const long imageType = static_cast<long>(platform::ui::Screen::mainScreen().scale() + 1);
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
                formPair("packageName", QVAppInfo::packageName()) + "&" +
                QVBaseLibCommon::statistics() + "&imageType=" + std::to_string(imageType));
}

void QVLoadTabDataParser::parseData(const nlohmann::json& data) {
    tabId_ = QVSafety::stringValueForKey(data, "tabId", std::nullopt);
    tabImageDownloadUrl_ = QVSafety::stringValueForKey(data, "tabImageDownloadUrl", std::nullopt);
}

void QVLoadTabDataParser::clearData() {
    tabId_.reset();
    tabImageDownloadUrl_.reset();
}
