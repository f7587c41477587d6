// The session manager's login success, push alias and tags, local logout and the
// kicked-offline road on the manual clock.

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "tests/app/QVLogin/QVUserLoginMgrTestFixture.h"

namespace {

using platform::ui::ViewController;

class QVUserLoginMgrSessionTest : public QVUserLoginMgrTestBase {
  protected:
    static void postNetworkAbnormal(long code, const std::string& message) {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            KQVNetworkAbnormalNotification, {}, {{"errorCode", code}, {"message", message}});
    }
};

TEST_F(QVUserLoginMgrSessionTest, SuccessStoresTheSessionAndPushTagsBeforeItAnnouncesTheLogin) {
    // Tags are set only while remote notifications are registered, so without this the tag check
    // below could not hold.
    platform::ui::Application::sharedApplication().registerForRemoteNotifications();
    bool loggedInWhenPosted = false;
    std::optional<std::set<std::string>> tagsWhenPosted;
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVLoginSuccessNotification, [&](const platform::Notification&) {
            // State is read inside the observer, since a check after the call would pass even if
            // the session or the tags were stored after the notification.
            ++posted;
            loggedInWhenPosted = QVUserAccount::sharedUserAccount().isLoginned();
            tagsWhenPosted = push().tags();
        });

    mgr().handleLoginSuccessEvent(record());

    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(loggedInWhenPosted);
    ASSERT_TRUE(tagsWhenPosted);
    // The push alias is the third tag of a signed-in user. Without an alias the placeholder takes
    // its place in the expected set, and the comparison fails with a readable value.
    const std::string registrationId = push().alias().value_or("<none>");
    EXPECT_EQ(*tagsWhenPosted, (std::set<std::string>{"ALLUSER", "LOGINUSER", registrationId}));
    EXPECT_EQ(QVUserAccount::sharedUserAccount().userId(), "10001");
    EXPECT_EQ(state(KQVUserHeadImageUrlKey), nlohmann::json(record().headImageUrl));
    // The two switches get their defaults.
    EXPECT_EQ(state(KQVPushNotificationSwitchStateKey), nlohmann::json(true));
    EXPECT_EQ(state(KQVGestureCodeKey), nlohmann::json(true));
}

TEST_F(QVUserLoginMgrSessionTest, LoginUserTypeOneReportsARegistrationAnyOtherALogin) {
    struct Row {
        std::int64_t loginUserType;
        bool registration;
    };
    int n = 0;
    for (const Row row : {Row{1, true}, Row{0, false}, Row{2, false}}) {
        SCOPED_TRACE(row.loginUserType);
        // Each row has its own user id, u1 to u3, and the calls are counted per account, so those
        // of earlier rows do not add to the count.
        QVLoginInfo info = record("u" + std::to_string(++n));
        info.loginUserType = row.loginUserType;
        mgr().handleLoginSuccessEvent(info);
        EXPECT_EQ(analyticsCalls("adTrackingOnRegister", info.userId), row.registration ? 1u : 0u);
        EXPECT_EQ(analyticsCalls("adTrackingOnLogin", info.userId), row.registration ? 0u : 1u);
    }
}

TEST_F(QVUserLoginMgrSessionTest, ARecordWithoutTokenLeavesNoSessionAndNoLock) {
    // With the gesture switch on, a signed-in user would get a lock on leaving the app, so the
    // missing lock below comes from the missing session.
    setState(KQVGestureCodeKey, true);
    QVLoginInfo info = record();
    info.token.clear();
    mgr().handleLoginSuccessEvent(info);
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
    QVApplication::handleAppEnterBackgroundEvent();
    EXPECT_FALSE(mgr().existTouchIDViewcontrollerOrGestureViewcontroller());
    EXPECT_FALSE(main_->presentedViewController());
}

TEST_F(QVUserLoginMgrSessionTest, PushTagsFollowTheSwitchAndTheSystemPermission) {
    logIn();
    auto& app = platform::ui::Application::sharedApplication();

    // Without the system's permission the alias is set and the tags stay as they were.
    app.unregisterForRemoteNotifications();
    mgr().setupUserAliasAndTag();
    EXPECT_TRUE(push().alias());
    // No tags have been set up to here, so staying as they were means none at all.
    EXPECT_FALSE(push().tags());

    app.registerForRemoteNotifications();
    setState(KQVPushNotificationSwitchStateKey, false);
    mgr().setupUserAliasAndTag();
    // Switched off, a signed-in user carries this one tag in place of the usual three.
    EXPECT_EQ(push().tags(), (std::set<std::string>{"NOTRECEIVE"}));

    // The switch was last stored as off, yet the signed-out tags are set and not NOTRECEIVE: the
    // missing session counts before the switch.
    QVUserAccount::sharedUserAccount().clearUserAccount();
    mgr().setupUserAliasAndTag();
    EXPECT_EQ(push().tags(), (std::set<std::string>{"ALLUSER", "UNLOGINUSER"}));
}

TEST_F(QVUserLoginMgrSessionTest, LogoutClearsTheUserStateButNotTheGestureStore) {
    mgr().handleLoginSuccessEvent(record());
    // The head image and gesture keys are not in this list because the login above has stored
    // them; the check after the logout covers them too.
    for (const char* key : {KQVEarningStatusKey, "KQVShowHomeAmountKey", KQVShakeKey, KQVTouchIDKey,
                            "currentUserPhoneNumber", "KQVCreditCardListCouponKey",
                            "KQVCreditCardListRightBadgeKey"}) {
        setState(key, true);
    }
    // Logout puts this switch back to true rather than removing it, so it starts from false here
    // to make the change visible.
    setState(KQVPushNotificationSwitchStateKey, false);
    QVBaseLibCommon::saveStateValue(1, "kGestureTypeKey");
    QVAppSharedDataMgr::sharedAppSharedDataMgr().updateTotalAssets("9.00", 1);
    QVUserAccount::sharedUserAccount().setIsSevenDayYieldAnimated(true);
    const auto aliasBefore = push().alias();

    mgr().handleUserExitLoginEvent();

    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isSevenDayYieldAnimated());
    EXPECT_FALSE(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalAssets());
    for (const char* key : {KQVEarningStatusKey, KQVUserHeadImageUrlKey, "KQVShowHomeAmountKey",
                            KQVShakeKey, KQVTouchIDKey, KQVGestureCodeKey, "currentUserPhoneNumber",
                            "KQVCreditCardListCouponKey", "KQVCreditCardListRightBadgeKey"}) {
        // state() gives an optional, so this asks for no stored value at all; a stored false would
        // fail.
        EXPECT_FALSE(state(key)) << key;
    }
    EXPECT_EQ(state(KQVPushNotificationSwitchStateKey), nlohmann::json(true));
    EXPECT_EQ(push().tags(), (std::set<std::string>{"ALLUSER", "UNLOGINUSER"}));
    EXPECT_EQ(push().alias(), aliasBefore);
    EXPECT_EQ(state("kGestureTypeKey"), nlohmann::json(1));
}

TEST_F(QVUserLoginMgrSessionTest, ThePushClientsSignInAfterALogoutTurnsTheGestureLockOnAgain) {
    mgr().handleLoginSuccessEvent(record());
    mgr().handleUserExitLoginEvent();
    ASSERT_FALSE(state(KQVGestureCodeKey));

    push().setupWithOption(nlohmann::json::object(), "push-app-key", "AppStore", false,
                           std::nullopt);
    settle();

    // No login took place in between: the push client's own sign-in stores the switch again, while
    // the tags still say signed out.
    EXPECT_EQ(state(KQVGestureCodeKey), nlohmann::json(true));
    EXPECT_EQ(push().tags(), (std::set<std::string>{"ALLUSER", "UNLOGINUSER"}));
}

TEST_F(QVUserLoginMgrSessionTest, KickedOfflineLogsOutAtOnceAndAlertsAQuarterSecondLater) {
    for (long code : {-101L, -20401L}) {
        SCOPED_TRACE(code);
        mgr().handleLoginSuccessEvent(record());
        setState(KQVGestureCodeKey, true);
        // What the kick and the tap have to undo is set up first: a session, a second screen on
        // the stack, a lock and a tab other than 1.
        pushOtherScreen();
        QVApplication::handleAppEnterBackgroundEvent();  // a gesture lock is held
        ASSERT_TRUE(mgr().gestureViewControllerTopOfWindow());
        main_->updateBaseViewType(3);

        postNetworkAbnormal(code, "您的账号已在其他设备登录");
        EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
        // 0.24 s is just short of the delay and the next 0.01 s reaches it, 0.25 s in all.
        platform::RunLoop::main().advance(0.24);
        EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());
        platform::RunLoop::main().advance(0.01);
        ASSERT_TRUE(QVAlertViewMgr::isShowAlertView());
        auto alert = QVAlertViewMgr::sharedAlertViewMgr().alertController();
        EXPECT_EQ(alert->title(), "登录提示");
        EXPECT_EQ(alert->message(), "您的账号已在其他设备登录");
        ASSERT_EQ(alert->actions().size(), 1u);

        tapAlertButton(alert, "确定");
        settle();
        // After the tap on the alert's button the stack is back to the main frame, with no lock
        // over it and tab 1 selected in place of 3.
        EXPECT_EQ(root_->viewControllers().size(), 1u);
        EXPECT_FALSE(mgr().existTouchIDViewcontrollerOrGestureViewcontroller());
        EXPECT_FALSE(main_->presentedViewController());
        EXPECT_EQ(main_->selectBaseViewType(), 1u);
    }
}

TEST_F(QVUserLoginMgrSessionTest, ASecondKickWhileTheAlertShowsChangesNothing) {
    mgr().handleLoginSuccessEvent(record());
    postNetworkAbnormal(-101, "first");
    platform::RunLoop::main().advance(KQVKickOfflineAlertDelay);
    ASSERT_TRUE(QVAlertViewMgr::isShowAlertView());

    mgr().handleLoginSuccessEvent(record("20002"));  // a session the second code must not end
    postNetworkAbnormal(-20401, "second");
    platform::RunLoop::main().advance(1);
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(QVAlertViewMgr::sharedAlertViewMgr().alertController()->message(), "first");

    // Other codes are left to others.
    QVAlertViewMgr::dismissAlertView();
    // The alert is dismissed first; while it was up even a kick code was ignored, so these codes
    // would have proved nothing.
    postNetworkAbnormal(-50301, "请升级");
    postNetworkAbnormal(-20103, "验证码错误");
    platform::RunLoop::main().advance(1);
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
}

TEST_F(QVUserLoginMgrSessionTest, ALoginOnTheDiscoveryTabAlsoAnnouncesItselfToDiscovery) {
    struct Row {
        std::uint64_t tab;
        bool otherScreen;
        int expected;
    };
    // The tab alone is not enough: the main frame must also be the top screen. Tab 3 posts once,
    // tab 1 posts nothing, and tab 3 under another screen posts nothing.
    for (const Row row : {Row{3, false, 1}, Row{1, false, 0}, Row{3, true, 0}}) {
        SCOPED_TRACE(row.tab);
        main_->updateBaseViewType(row.tab);
        if (row.otherScreen) pushOtherScreen();
        // Declared before token, so it is destroyed after it; the observer writes to it by
        // reference.
        int posted = 0;
        auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
            KQVDiscoverySuccessNotification, [&](const platform::Notification&) { ++posted; });
        mgr().handleLoginSuccessEvent(record());
        EXPECT_EQ(posted, row.expected);
        // Takes away the screen a row may have pushed, so that the next row starts on the main
        // frame.
        root_->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVUserLoginMgrSessionTest, TheLoginPresenterRecordsTheTypeAndPutsTheBackgroundUp) {
    mgr().handlePresentUserLoginViewControllerWithLoginTypeEvent(QVLoginEnterTypeRelogin);
    settle();
    EXPECT_EQ(mgr().loginEnterType(), QVLoginEnterTypeRelogin);
    auto flow = std::dynamic_pointer_cast<QVNavigationController>(root_->presentedViewController());
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->viewControllers().front()->className(), "QVFirstRegistViewController");
    auto& background = QVLoginBgAnimationMgr::sharedLoginBgMgr();
    ASSERT_TRUE(background.bgImageView());
    // The background sits directly on the window and outside the presented flow, so dismissing the
    // flow would leave it up; it has its own dismissAction().
    EXPECT_EQ(background.bgImageView()->superview(), window_);
    background.dismissAction();
    root_->dismissViewControllerAnimated(false);
    settle();
}

}  // namespace
