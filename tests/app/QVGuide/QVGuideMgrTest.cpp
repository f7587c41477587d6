/*
 * Runs the app's launch with the guide steps installed and checks the first-run guide from its
 * showing to its end. Launching puts the guide on top of the window, records the app version and
 * holds back the birthday layer; ending the guide removes it and either releases that layer or
 * leaves it held for a lock screen. The tests share singletons and stored defaults, so what is
 * stored and when an instance is reset decide what the guide does next.
 */
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVLinkMe/QVLinkMeMgr.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "tests/app/QVLaunch/QVLaunchTestFixture.h"

class QVGuideMgrTest : public QVLaunchTest {
  protected:
    // The steps are installed before the launch because the launch itself has to run them;
    // settle() then comes before any check.
    std::shared_ptr<AppDelegate> launchWithGuide() {
        QVGuideMgr::installApplicationSteps();
        auto delegate = launchApp();
        settle();
        return delegate;
    }
    static QVGuideMgr& guide() { return QVGuideMgr::sharedInstance(); }
};

TEST_F(QVGuideMgrTest, ShownOncePerVersionAndVersionRecordedAtOnce) {
    auto delegate = launchWithGuide();
    ASSERT_TRUE(guide().existGuideView());
    EXPECT_EQ(defaults().stringForKey(KQVAppVersionKey), QVAppInfo::appVersion());
    // The last subview is drawn topmost, so the guide covers whatever the launch put in the
    // window.
    EXPECT_EQ(delegate->window()->subviews().back(), guide().guideView());
    EXPECT_TRUE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());
    // Not finished; the next start of the same version shows nothing.
    platform::ProcessState::resetInstance("QVGuideMgr");
    // With the instance reset, the answer can come only from the stored version, which was written
    // when the guide appeared, not when it ended.
    EXPECT_FALSE(guide().isShowGuideView());
    // An update (another stored version) shows it again.
    defaults().setObject("2.9", KQVAppVersionKey);
    // Asking also records the current version: the first call says yes for the stored "2.9", and
    // the same question right after says no.
    EXPECT_TRUE(guide().isShowGuideView());
    EXPECT_FALSE(guide().isShowGuideView());
}

TEST_F(QVGuideMgrTest, FourPagesAndTheStartAreaOnTheBottomFifthOfTheLast) {
    launchWithGuide();
    auto vc = guide().guideViewController();
    ASSERT_TRUE(vc);
    auto scroll = vc->guideScrollView();
    ASSERT_EQ(scroll->subviews().size(), 4u);
    const double w = QVDeviceInfo::screenWidth(), h = QVDeviceInfo::screenHeight();
    EXPECT_EQ(scroll->contentSize().width, 4 * w);
    EXPECT_EQ(scroll->subviews()[3]->frame().origin.x, 3 * w);
    EXPECT_TRUE(scroll->subviews()[0]->isUserInteractionEnabled());
    auto start = vc->startBtn();
    EXPECT_EQ(start->superview(), scroll->subviews()[3]);
    // On a screen 667 points high the area starts at 513.6 and is 133.4 high, so it ends at 647,
    // 20 points above the bottom.
    EXPECT_EQ(start->frame(), platform::ui::Rect(0, h * 4 / 5 - 20, w, h / 5));
    EXPECT_NE(vc->path().find("guide_3~"), std::string::npos);
    EXPECT_TRUE(std::static_pointer_cast<platform::ui::ImageView>(scroll->subviews()[0])->image())
        << "shipped WebP page";
}

// The start area is a full button, made as every view is: its title and image views exist.
TEST_F(QVGuideMgrTest, StartAreaIsAButtonWithItsOwnViews) {
    launchWithGuide();
    auto start = guide().guideViewController()->startBtn();
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->titleLabel());
    ASSERT_TRUE(start->imageView());
    EXPECT_EQ(start->titleLabel()->superview().get(), start.get());
    EXPECT_EQ(start->subviews().size(), 3u);
}

TEST_F(QVGuideMgrTest, StartAreaEndsTheGuideReleasesLayersAndRunsTheKeptLinkLater) {
    launchWithGuide();
    int checks = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNewUserTransformStatusCheckNotification,
        [&](const platform::Notification&) { ++checks; });
    int unlocks = 0;
    QVApplicationSteps::shared().handleTouchIDUnlockEvent = [&] { ++unlocks; };
    // Goes through the button's own touch event, so its wiring to the guide's exit is tested too.
    guide().guideViewController()->startBtn()->sendActionsForControlEvents(
        platform::ui::ControlEventTouchUpInside);
    EXPECT_FALSE(guide().existGuideView());
    EXPECT_FALSE(guide().guideView());
    EXPECT_FALSE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(unlocks, 1);
    // Checked straight after the tap, while work put off to a later turn of the main loop is still
    // queued.
    EXPECT_TRUE(platform::RunLoop::main().pendingCount() > 0);
}

// The layers stay held only for a lock screen that will come and release them: a visitor's
// gesture switch is on by default, but a visitor gets no lock screen.
TEST_F(QVGuideMgrTest, LayersStayHeldOnlyForALockScreenThatWillCome) {
    struct Case {
        const char* name;
        bool loggedIn, gesture, touchID;
        bool held;
    };
    // In these rows the layers are held when the user is logged in and at least one switch is on.
    const Case cases[] = {
        {"visitor, gesture switch on", false, true, false, false},
        {"visitor, no switch", false, false, false, false},
        {"user, gesture lock", true, true, false, true},
        {"user, biometric lock", true, false, true, true},
        {"user, no lock", true, false, false, false},
    };
    launchWithGuide();
    guide().exitGuide();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgetting the recorded version makes the guide due again for each row.
        defaults().removeObjectForKey(KQVAppVersionKey);
        guide().showGuide();
        ASSERT_TRUE(guide().existGuideView());
        if (c.loggedIn)
            logIn("u1");
        else
            QVUserAccount::sharedUserAccount().clearUserAccount();
        // Login and switches are set after the guide is shown and before it ends, so the outcome
        // must follow their state at exit.
        defaults().setBool(c.gesture, "QVGestureCodeKey");
        defaults().setBool(c.touchID, "QVTouchIDKey");
        int checks = 0;
        auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
            KQVNewUserTransformStatusCheckNotification,
            [&](const platform::Notification&) { ++checks; });
        guide().exitGuide();
        EXPECT_EQ(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow(), c.held);
        // The status check is announced only when the layers are released; while they are held, it
        // must not be sent.
        EXPECT_EQ(checks, c.held ? 0 : 1);
    }
}
