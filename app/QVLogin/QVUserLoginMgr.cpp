#include "QVLogin/QVUserLoginMgr.h"

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVMain/AppDelegate.h"
#include "platform/foundation/RunLoop.h"

QVUserLoginMgr& QVUserLoginMgr::sharedInstance() {
    static QVUserLoginMgr* instance = new QVUserLoginMgr();
    return *instance;
}

QVUserLoginMgr::QVUserLoginMgr() {
    abnormalObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNetworkAbnormalNotification,
        [this](const platform::Notification& note) { handleNetworkAbnormalNotification(note); });
}

void QVUserLoginMgr::handleNetworkAbnormalNotification(const platform::Notification& notification) {
    const auto code = QVSafety::integerValueForKey(notification.userInfo, "errorCode", 0);
    if (code != -101 && code != -20401) return;
    handleKickOfflineEvent(QVSafety::stringValueForKey(notification.userInfo, "message"));
}

void QVUserLoginMgr::handleKickOfflineEvent(const std::string& message) {
    if (QVAlertViewMgr::isShowAlertView()) return;
    handleUserExitLoginEvent();
    platform::RunLoop::main().postDelayed(KQVKickOfflineAlertDelay, [message] {
        std::shared_ptr<platform::ui::ViewController> top;
        if (auto root = AppDelegate::rootNavigationCotroller()) top = root->topViewController();
        QVAlertViewMgr::showAlertView(top, "登录提示", message, "确定", nullptr);
    });
}

void QVUserLoginMgr::handleUserExitLoginEvent() {
    QVUserAccount& account = QVUserAccount::sharedUserAccount();
    account.clearUserAccount();
    account.setIsSevenDayYieldAnimated(false);
    QVAppSharedDataMgr::sharedAppSharedDataMgr().clearData();
}
