/*
 * Posts network-abnormal notifications and checks how the session manager answers the two
 * kicked-offline codes, -101 and -20401. Each test starts with a signed-in user on a one-page root
 * stack. post() sends the code, the manager logs out during that call, and the alert comes up on
 * the page once the manual clock has moved on by the delay. A test therefore checks the account
 * first, advances the run loop, and then reads alert(). An alert that is already showing makes the
 * manager ignore a kick.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVMain/AppDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/AlertController.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

class QVUserLoginMgrTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        QVEntriesTest::sendRequestsNowhere();
        // An alert left from another test would make the manager ignore the kick, so none may be
        // showing at the start.
        QVAlertViewMgr::dismissAlertView();
        page = platform::ui::ViewController::make();
        AppDelegate::setRootNavigationCotroller(
            platform::ui::ViewController::make<QVNavigationController>(page));
        QVUserLoginMgr::sharedInstance();  // observes from its creation on
        QVUserAccount::sharedUserAccount().saveUserAccount("1", "token", "13800138000");
        QVAppSharedDataMgr::sharedAppSharedDataMgr().updateTotalAssets("9.00", 1);
    }
    void TearDown() override {
        QVAppInfo::setBuriedPointSDKURLOverride(std::nullopt);
        QVAlertViewMgr::dismissAlertView();
        AppDelegate::setRootNavigationCotroller(nullptr);
        QVUserAccount::sharedUserAccount().clearUserAccount();
        QVCoreTest::TearDown();
    }
    static void post(long code, const std::string& message) {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            KQVNetworkAbnormalNotification, {},
            {{"errorCode", code}, {"message", message}, {"serverTime", 0}});
    }
    // Null both when nothing is presented and when the presented screen is no alert.
    std::shared_ptr<platform::ui::AlertController> alert() {
        return std::dynamic_pointer_cast<platform::ui::AlertController>(
            page->presentedViewController());
    }
    std::shared_ptr<platform::ui::ViewController> page;
};

TEST_F(QVUserLoginMgrTest, KickedOfflineLogsOutThenShowsTheServerMessage) {
    for (long code : {-101L, -20401L}) {
        SCOPED_TRACE(code);
        // The kick of the pass before logged the user out, so the second code needs a new session
        // to end.
        QVUserAccount::sharedUserAccount().saveUserAccount("1", "token", "13800138000");
        post(code, "您的账号已在其他设备登录");
        EXPECT_EQ(QVUserAccount::sharedUserAccount().token(), "");  // at once
        EXPECT_FALSE(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalAssets());
        EXPECT_FALSE(QVUserAccount::sharedUserAccount().isSevenDayYieldAnimated());
        EXPECT_FALSE(alert());
        platform::RunLoop::main().advance(KQVKickOfflineAlertDelay);
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), "登录提示");
        EXPECT_EQ(alert()->message(), "您的账号已在其他设备登录");
        ASSERT_EQ(alert()->actions().size(), 1u);
        EXPECT_EQ(alert()->actions()[0]->title(), "确定");
        QVAlertViewMgr::dismissAlertView();
    }
}

TEST_F(QVUserLoginMgrTest, OtherCodesAndAShowingAlertChangeNothing) {
    post(-50301, "请升级");
    post(-30000, "余额不足");
    // One second is well past the alert delay, so a logout held back by that delay would show by
    // now.
    platform::RunLoop::main().advance(1);
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());

    QVAlertViewMgr::showAlertView(page, "", "busy", "OK", nullptr);
    post(-101, "kicked");
    platform::RunLoop::main().advance(1);
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(alert()->message(), "busy");
}

}  // namespace
