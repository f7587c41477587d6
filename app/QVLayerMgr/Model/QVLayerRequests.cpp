#include "QVLayerMgr/Model/QVLayerRequests.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "platform/ui/Screen.h"

QVLayerBuilder::QVLayerBuilder() { setRequestPath(KQVLoadLayerInfoPath); }

std::shared_ptr<QVLayerBuilder> QVLayerBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVLayerBuilder>();
}

void QVLayerBuilder::buildPostData() {
    const auto imageType =
        static_cast<long>(std::floor(platform::ui::Screen::mainScreen().scale() + 1));
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&imageType=" + std::to_string(imageType);
    setPostData(std::move(body));
}

QVLayerParser::QVLayerParser()
    : versionItem_(std::make_shared<QVLayerVersionUpdateItem>()),
      noticeItem_(std::make_shared<QVPopupNotificationInfo>()) {}

std::shared_ptr<QVLayerParser> QVLayerParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVLayerParser>();
}

void QVLayerParser::clearData() {
    serverTime_ = 0;
    birthdayModel_ = nullptr;
    giveMePraiseInAppShowStatus_ = 0;
    versionItem_->resetData();
    noticeItem_->clearData();
}

void QVLayerParser::parseData(const nlohmann::json& data) {
    using namespace QVSafety;
    versionItem_->setData(dictionaryValueForKey(data, "versionUpdateInfo", nlohmann::json()));
    serverTime_ = doubleValueForKey(data, "serverTime", 0);
    giveMePraiseInAppShowStatus_ = integerValueForKey(
        dictionaryValueForKey(data, "giveMePraiseInfo", nlohmann::json::object()), "reviewStatus",
        0);
    if (const auto& source = sourceData()) {
        const auto control = dictionaryValueForKey(*source, "control", nlohmann::json::object());
        const double serverTime = doubleValueForKey(control, "serverTime", 0);
        if (serverTime > 0) QVPortMgr::sharedPortMgr().handleUpdateServerTime(serverTime);
    }
    birthdayModel_ = dictionaryValueForKey(data, "birthdayInfo", nlohmann::json());
    noticeItem_->setData(dictionaryValueForKey(data, "notificationInfo", nlohmann::json()));
}
