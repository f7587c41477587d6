// Lock-screen timing through the shell's lifecycle steps on the manual clock: which lock
// screen a departure builds, the 180 s rule on return, the show type of the WeChat binding,
// the screenshot observation, and the biometric screen's support operations.

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVToastView.h"
#include "QVGestureView/Model/GestureTool.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Biometrics.h"
#include "tests/app/QVLogin/QVUserLoginMgrTestFixture.h"

namespace {

// Adds the two halves of a trip to the background, leave() and comeBackAfter(), to the login
// manager fixture, along with a count of biometric unlock starts. The unlock step is replaced by
// that counter, so a test can tell a lock that stays from one that is closed again.
class QVLockTimingTest : public QVUserLoginMgrTestBase {
  protected:
    void SetUp() override {
        QVUserLoginMgrTestBase::SetUp();
        QVApplicationSteps::shared().handleTouchIDUnlockEvent = [this] { ++unlockStarts; };
    }

    static void leave() {
        QVApplication::handleAppEnterBackgroundEvent();
        settle();
    }
    // The clock moves before the foreground event, because the time away is judged when the app
    // returns. The final settle lets a closing lock screen finish its dismissal.
    static void comeBackAfter(double seconds) {
        platform::RunLoop::main().advance(seconds);
        QVApplication::handleAppEnterForegroundEvent();
        settle();
    }
    int unlockStarts = 0;
};

TEST_F(QVLockTimingTest, ReturnKeepsTheLockOnlyAfterMoreThanThreeMinutes) {
    logIn();
    setState(KQVGestureCodeKey, true);
    struct Row {
        double awaySeconds;
        bool stays;
    };
    // The limit is exclusive: exactly 180.0 s away still closes the lock, and 180.1 s keeps it.
    for (const Row row : {Row{10, false}, Row{180.0, false}, Row{180.1, true}}) {
        SCOPED_TRACE(row.awaySeconds);
        // Leaving builds the lock screen at once, before the return decides.
        QVApplication::handleAppEnterBackgroundEvent();
        EXPECT_TRUE(mgr().gestureViewControllerTopOfWindow());
        EXPECT_TRUE(
            std::dynamic_pointer_cast<GestureViewController>(main_->presentedViewController()));
        // Zero seconds runs the pending work without adding to the time away, which the row at
        // exactly 180.0 depends on.
        settle(0);
        comeBackAfter(row.awaySeconds);
        EXPECT_EQ(mgr().gestureViewControllerTopOfWindow(), row.stays);
        EXPECT_EQ(main_->presentedViewController() != nullptr, row.stays);
        // In the last row the lock stays up, so it is removed here. A lock still held would change
        // what the next departure does.
        mgr().handleDismissGestureOrTouchIDViewControllerAnimated(false);
        settle();
    }
}

TEST_F(QVLockTimingTest, LeavingWhileALockIsUpKeepsItWhateverTheTime) {
    logIn();
    setState(KQVGestureCodeKey, true);
    leave();
    comeBackAfter(200);  // stays
    ASSERT_TRUE(mgr().gestureViewControllerTopOfWindow());
    auto first = main_->presentedViewController();
    leave();
    EXPECT_TRUE(mgr().showUnlockView());
    // Two seconds would close a freshly built lock. This one was already up when the app left, so
    // the short absence must not open the app.
    comeBackAfter(2);
    EXPECT_TRUE(mgr().gestureViewControllerTopOfWindow());
    ASSERT_TRUE(main_->presentedViewController());
}

TEST_F(QVLockTimingTest, TheSwitchesChooseTheLockAndNoUserGetsNone) {
    struct Row {
        const char* name;
        bool loggedIn, touchID, gesture;
        bool expectTouch, expectGesture;
    };
    // With both switches on, the biometric screen wins. The last row has both on but nobody signed
    // in, and no lock may appear.
    for (const Row row : {Row{"both", true, true, true, true, false},
                          Row{"gesture", true, false, true, false, true},
                          Row{"touch", true, true, false, true, false},
                          Row{"neither", true, false, false, false, false},
                          Row{"no user", false, true, true, false, false}}) {
        SCOPED_TRACE(row.name);
        // The account is cleared in every round, because the previous row's login would otherwise
        // carry over into the row without a user.
        QVUserAccount::sharedUserAccount().clearUserAccount();
        if (row.loggedIn) logIn();
        setState(KQVTouchIDKey, row.touchID);
        setState(KQVGestureCodeKey, row.gesture);
        leave();
        EXPECT_EQ(mgr().touchIDViewControllerTopOfWindow(), row.expectTouch);
        EXPECT_EQ(mgr().gestureViewControllerTopOfWindow(), row.expectGesture);
        EXPECT_EQ(main_->presentedViewController() != nullptr,
                  row.expectTouch || row.expectGesture);
        mgr().handleDismissGestureOrTouchIDViewControllerAnimated(false);
        settle();
    }
}

// Preferences the phone cannot read (damaged or gone) no longer say which lock a signed-in
// user chose: the app asks for the stored pattern, or for a new login when none is stored,
// never neither.
TEST_F(QVLockTimingTest, UnreadablePreferencesAskASignedInUserForThePatternOrALogin) {
    // This must be the very file the standard preferences are read from, or the damage below would
    // go unnoticed and the stored switches would still be found.
    const std::string path = platform::FileUtil::join(
        platform::Sandbox::preferencesPath(), platform::Sandbox::bundleIdentifier() + ".plist");
    struct Damage {
        const char* name;
        // Each function gets the path and the intact contents, though only the truncated case uses
        // the contents. An ASSERT inside one leaves just that function and not the test body.
        void (*apply)(const std::string& path, const std::string& whole);
    };
    const Damage damages[] = {
        {"empty",
         [](const std::string& p, const std::string&) {
             ASSERT_TRUE(platform::FileUtil::writeAtomically(p, ""));
         }},
        {"half",
         [](const std::string& p, const std::string& whole) {
             ASSERT_TRUE(platform::FileUtil::writeAtomically(p, whole.substr(0, whole.size() / 2)));
         }},
        {"noise",
         [](const std::string& p, const std::string&) {
             ASSERT_TRUE(platform::FileUtil::writeAtomically(p, "\x93\x01noise{<plist"));
         }},
        {"folder",
         [](const std::string& p, const std::string&) {
             // The file must go first, since a folder cannot be created under a name that a file
             // still holds.
             platform::FileUtil::removeItem(p);
             ASSERT_TRUE(platform::FileUtil::createDirectories(p));
         }},
        {"missing",
         [](const std::string& p, const std::string&) { platform::FileUtil::removeItem(p); }},
    };
    for (const auto& damage : damages) {
        // Every kind of damage runs with and without a stored pattern, ten rounds in all. The
        // pattern must outlive the damaged preferences, as it decides between the gesture lock and
        // a new login.
        for (const bool pattern : {true, false}) {
            SCOPED_TRACE(std::string(damage.name) + (pattern ? " with a pattern" : " without"));
            logIn();
            setState(KQVTouchIDKey, false);
            setState(KQVGestureCodeKey, true);
            if (pattern) {
                ASSERT_TRUE(GestureTool::settingPassword("14789"));
            } else {
                // The pattern is removed explicitly, because deleting the preferences file after
                // each round does not clear the one stored in the round before.
                GestureTool::removePassword();
            }
            settle();  // the preferences on disk
            const auto whole = platform::FileUtil::readFile(path);
            ASSERT_TRUE(whole && !whole->empty());
            damage.apply(path, *whole);
            // Drops the preferences held in memory, so the next read has to go to the damaged
            // file. Without this the old switches would still be answered from memory.
            platform::UserDefaults::resetStandardUserDefaults();
            // Only the test's own server address comes back: the lock switches stay unread.
            sendRequestsNowhere();

            leave();
            if (pattern) {
                EXPECT_TRUE(mgr().gestureViewControllerTopOfWindow());
                EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
            } else {
                // With no pattern to ask for, a lock could never be opened. The user is signed out
                // and shown the login, which may be presented by either the root or the main
                // controller.
                EXPECT_FALSE(mgr().existTouchIDViewcontrollerOrGestureViewcontroller());
                EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
                EXPECT_TRUE(root_->presentedViewController() || main_->presentedViewController());
            }
            mgr().handleDismissGestureOrTouchIDViewControllerAnimated(false);
            if (root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
            settle();
            // Removes the damaged file, or the folder in its place, and then the memory copy, so
            // the next round starts from empty preferences.
            platform::FileUtil::removeItem(path);
            platform::UserDefaults::resetStandardUserDefaults();
        }
    }
}

TEST_F(QVLockTimingTest, LeavingForWeChatBuildsNoLockTheNextDepartureDoes) {
    logIn();
    setState(KQVGestureCodeKey, true);
    mgr().setGestureViewControllerShowType(2);
    leave();
    EXPECT_FALSE(mgr().existTouchIDViewcontrollerOrGestureViewcontroller());
    // Show type 2 covers a single departure: leaving puts it back to 1, which is why the second
    // departure builds the gesture lock again.
    EXPECT_EQ(mgr().gestureViewControllerShowType(), 1);
    comeBackAfter(1);
    leave();
    EXPECT_TRUE(mgr().gestureViewControllerTopOfWindow());
}

TEST_F(QVLockTimingTest, ABiometricLockStartsTheUnlockOnlyWhenItStays) {
    logIn();
    setState(KQVTouchIDKey, true);
    leave();
    comeBackAfter(5);  // closed again: no biometric prompt
    EXPECT_FALSE(mgr().touchIDViewControllerTopOfWindow());
    EXPECT_EQ(unlockStarts, 0);

    leave();
    // One second over the limit keeps the lock, and only then does the unlock start, exactly once.
    // The earlier 5 s trip must have left the counter at zero.
    comeBackAfter(181);
    ASSERT_TRUE(mgr().touchIDViewControllerTopOfWindow());
    EXPECT_EQ(unlockStarts, 1);
    auto touch = mgr().touchIDViewController();
    // Touches wait until the biometric service has started, then come back 1 s later.
    EXPECT_FALSE(touch->view()->isUserInteractionEnabled());
    mgr().setTouchIDViewBecomeFirsrResonpser();
    // The two steps bracket the 1 s delay: touches are still off at 0.99 s and back on at 1.01 s.
    platform::RunLoop::main().advance(0.99);
    EXPECT_FALSE(touch->view()->isUserInteractionEnabled());
    platform::RunLoop::main().advance(0.02);
    EXPECT_TRUE(touch->view()->isUserInteractionEnabled());
}

TEST_F(QVLockTimingTest, TheGestureScreenTakesShakesWhenShakeAndEarningsAreOn) {
    logIn();
    // All three switches are needed: the gesture code builds the lock, while shake and earnings
    // together make it first responder, which is where shake events are delivered.
    for (const char* key : {KQVGestureCodeKey, KQVShakeKey, KQVEarningStatusKey})
        setState(key, true);
    leave();
    comeBackAfter(200);
    ASSERT_TRUE(mgr().gestureViewControllerTopOfWindow());
    EXPECT_TRUE(mgr().gestureViewController()->isFirstResponder());
}

TEST_F(QVLockTimingTest, AScreenshotIsRecordedOnceHoweverOftenTheAppLeft) {
    // Posted before the first departure to show that nothing is listening yet. After three
    // departures one more post must count once, so the observer may be registered only one time.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVUserDidTakeScreenshotNotification);
    EXPECT_EQ(trackedEvents("screenshot001"), 0u);  // observed from the first departure on
    for (int i = 0; i < 3; ++i) {
        leave();
        comeBackAfter(1);
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVUserDidTakeScreenshotNotification);
    EXPECT_EQ(trackedEvents("screenshot001"), 1u);
}

TEST_F(QVLockTimingTest, TheNoBiometricsAlertOffersTheGestureOrAPhoneLogin) {
    // Without a held biometric screen the support operations do nothing.
    mgr().alertViewInTouchIDViewController();
    EXPECT_FALSE(QVAlertViewMgr::isShowAlertView());

    logIn();
    setState(KQVTouchIDKey, true);
    setState(KQVGestureCodeKey, true);
    leave();
    // The screen is kept in a local pointer, because the alert is looked up over it and the
    // manager lets go of it when a button is tapped.
    auto touch = mgr().touchIDViewController();
    mgr().alertViewInTouchIDViewController();
    auto alert = alertOver(touch);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "未检测到有效设备指纹");
    tapAlertButton(alert, "手势登录");
    settle();
    EXPECT_FALSE(mgr().touchIDViewControllerTopOfWindow());
    EXPECT_TRUE(mgr().gestureViewControllerTopOfWindow());
    mgr().handleDismissGestureOrTouchIDViewControllerAnimated(false);
    settle();

    // With the gesture switch off, the alert's other choice becomes the phone login. That choice
    // signs the user out and opens the login as a relogin, where the gesture choice only swaps the
    // lock screen.
    setState(KQVGestureCodeKey, false);
    leave();
    // The second departure builds a new biometric screen, so the pointer has to be fetched again
    // before the alert is looked up over it.
    touch = mgr().touchIDViewController();
    mgr().alertViewInTouchIDViewController();
    tapAlertButton(alertOver(touch), "手机登录");
    settle();
    EXPECT_FALSE(mgr().existTouchIDViewcontrollerOrGestureViewcontroller());
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(mgr().loginEnterType(), QVLoginEnterTypeRelogin);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<QVNavigationController>(root_->presentedViewController()));
    root_->dismissViewControllerAnimated(false);
}

TEST_F(QVLockTimingTest, TheMismatchToastNamesTheDevicesBiometric) {
    logIn();
    setState(KQVTouchIDKey, true);
    leave();
    auto touch = mgr().touchIDViewController();
    auto toastText = [&] {
        for (const auto& view : touch->view()->subviews()) {
            if (auto toast = std::dynamic_pointer_cast<QVToastView>(view)) return toast->text();
        }
        return std::string("<none>");
    };
    mgr().toastViewInTouchIDViewController();
    EXPECT_EQ(toastText(), "指纹不匹配");
    settle(1.5);
    EXPECT_EQ(toastText(), "指纹不匹配");  // shown 1.5 s, then its 1 s fade
    // 2.6 s have now passed, just beyond the 1.5 s display and the 1 s fade.
    settle(1.1);
    EXPECT_EQ(toastText(), "<none>");
    // The biometric type changes while the same screen is held, so the wording must be chosen when
    // the toast is shown and not when the screen is built.
    platform::services::Services::shared().biometrics().setBiometryType(
        platform::services::BiometryType::FaceID);
    mgr().toastViewInTouchIDViewController();
    EXPECT_EQ(toastText(), "面容不匹配");
}

TEST_F(QVLockTimingTest, TheSessionGoneAlertClosesTheBiometricScreenButKeepsItHeld) {
    logIn();
    setState(KQVTouchIDKey, true);
    leave();
    auto touch = mgr().touchIDViewController();
    mgr().handleTouchIDViewControllerKickOfflineView();
    auto alert = alertOver(touch);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "登录提示");
    EXPECT_NE(alert->message().find("客服电话："), std::string::npos);
    tapAlertButton(alert, "确定");
    settle();
    EXPECT_FALSE(main_->presentedViewController());
    // The manager's flag follows the screen it holds and not what is presented, so it remains true
    // although the main controller no longer shows anything.
    EXPECT_TRUE(mgr().touchIDViewControllerTopOfWindow());
}

}  // namespace
