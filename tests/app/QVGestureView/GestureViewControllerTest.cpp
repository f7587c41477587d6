// The gesture screen in the launched shell, drawn on with a finger through the window: the
// set-up the presenter puts over the login flow (closing it closes the flow, ends the login
// background and asks for the pop-up layers), the lock the session manager puts up (unlock,
// wrong drawings with the stored count, five wrong or a forgotten pattern lead to login), a
// modify screen, and the pop-up layers held while the screen shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVDate.h"
#include "QVGestureView/Controller/GestureViewController.h"
#include "QVGestureView/Model/GestureTool.h"
#include "QVGestureView/QVGestureAndTouchMgr.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVTouchID/Controller/QVTouchIDViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TouchDispatch.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::Point;
using platform::ui::ViewController;

// Runs the gesture screen inside the launched app shell and checks what a drawing, a shake or a
// button does to the rest of the app. Most tests use lockWith to store a pattern and have the
// session manager put up the lock, while the set-up and modify tests present a screen over another
// one. The draw helper sends window touches to the screen that front() finds, and settle lets the
// transitions finish before the checks. Two observers collect posts, which tell an unlock, posting
// both, from a set-up or a forced login, posting neither.
class GestureViewControllerTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        observe(KQVLoginSuccessNotification, loginPosts_);
        observe("KQVNewUserTransformStatusCheckNotification", transformPosts_);
    }
    void TearDown() override {
        // Observers go before the lock is closed, so nothing posted during the closing is
        // recorded.
        tokens_.clear();
        // The session manager is shared by the tests, so a lock left up here could still be there
        // for the next one.
        QVUserLoginMgr::sharedUserLoginMgr().handleDismissGestureOrTouchIDViewControllerAnimated(
            false);
        QVEntriesTest::TearDown();
    }

    void observe(const std::string& name, std::vector<std::any>& into) {
        // The callback keeps a reference to the vector, so the vector has to live longer than the
        // token.
        tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
            name, [&into](const platform::Notification& n) { into.push_back(n.object); }));
    }

    // A finger goes down on the first dot, through the others and lifts on the last, as a
    // user draws on the screen in front.
    void draw(const std::vector<int>& nodes) {
        // The list of nodes must not be empty, and a gesture screen has to be in front.
        auto screen = front();
        ASSERT_TRUE(screen);
        auto grid = screen->gestureView()->gestureLockView();
        std::vector<Point> points;
        // Touches are given in window coordinates, so each dot's centre is converted from the
        // grid. All points are worked out before the first touch, because lifting the finger may
        // close the screen that owns the grid.
        for (int node : nodes) {
            const auto r = grid->nodeRect(node);
            points.push_back(grid->convertPointToView(
                Point{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}, nullptr));
        }
        platform::ui::touchDown(*window_, points.front());
        // The finger jumps from centre to centre with no point in between, so a test has to name
        // each node it wants in the path.
        for (std::size_t i = 1; i < points.size(); ++i) platform::ui::touchMove(points[i]);
        platform::ui::touchUp(points.back());
        settle();
    }

    // The gesture screen whose view is in front in the window.
    std::shared_ptr<GestureViewController> front() const {
        // Later subviews lie on top, so the walk goes backwards and stops at the topmost match.
        // The next responder of a controller's own view is that controller, which is how a view
        // leads to its screen. The result is null when no gesture screen is in the window.
        const auto views = window_->subviews();
        for (auto it = views.rbegin(); it != views.rend(); ++it) {
            if (auto screen =
                    std::dynamic_pointer_cast<GestureViewController>((*it)->nextResponder()))
                return screen;
        }
        return nullptr;
    }
    // There is no null check here, so call this only while a gesture screen is up.
    std::string tip() const { return front()->gestureView()->topTipLabel()->text(); }

    // The lock the session manager puts up over the app for a logged-in user.
    std::shared_ptr<GestureViewController> lockWith(const std::string& pattern,
                                                    std::int64_t storedWrong = 0) {
        // Everything the lock starts from is stored before the session manager is asked for it.
        // With storedWrong at 3, for example, two more wrong drawings reach the limit of five.
        logIn();
        QVBaseLibCommon::saveStateValue(true, KQVGestureCodeKey);
        GestureTool::settingPassword(pattern);
        GestureTool::setGestureType(0);
        // Written even for the default 0, so that a count left by an earlier row of the same test
        // does not carry over.
        GestureTool::updateCurrentWrongNumber(storedWrong);
        QVUserLoginMgr::sharedUserLoginMgr().handleSetupGestureViewController();
        settle();
        return front();
    }

    // The login flow a re-login opens over the root stack.
    std::shared_ptr<QVFirstRegistViewController> loginOnScreen() const {
        auto flow = std::dynamic_pointer_cast<platform::ui::NavigationController>(
            root_->presentedViewController());
        // A null cast covers both cases, nothing presented and something presented that is not a
        // navigation flow.
        if (!flow || flow->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<QVFirstRegistViewController>(flow->viewControllers()[0]);
    }

    std::vector<std::any> loginPosts_, transformPosts_;
    // Declared after the vectors its callbacks write to, so it is also destroyed before them.
    std::vector<platform::ObserverToken> tokens_;
};

TEST_F(GestureViewControllerTest, SetUpAfterALoginClosesTheLoginFlowOnceConfirmed) {
    auto& manager = QVUserLoginMgr::sharedUserLoginMgr();
    manager.handlePresentUserLoginViewControllerWithLoginTypeEvent(QVLoginEnterTypeLoginOnly);
    settle();
    auto login = loginOnScreen();
    ASSERT_TRUE(login);
    ASSERT_TRUE(QVLoginBgAnimationMgr::sharedLoginBgMgr().bgImageView());
    // A pattern of an earlier user stays the lock until the new one is confirmed.
    GestureTool::settingPassword("6,7,8");

    // What a login screen does after a successful login.
    logIn();
    // The type is 1 on the way in and has to be back at 0 once the new pattern is confirmed.
    GestureTool::setGestureType(1);
    auto locks = std::make_shared<QVGestureAndTouchMgr>();
    locks->setGestureOrTouchType(QVGestureOrTouchTypeGesture);
    // The login screen is passed as the base, so the set-up lies over the login flow, which itself
    // lies over the root. Finishing therefore has two levels to take down.
    locks->handleShowViewController(login);
    settle();
    auto gesture = front();
    ASSERT_TRUE(gesture);
    EXPECT_EQ(gesture, locks->gestureViewController());
    EXPECT_EQ(gesture->gestureType(), GestureViewTypeSetting);
    EXPECT_TRUE(gesture->gestureView()->forgetPasswordButton()->isHidden());
    EXPECT_TRUE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());

    // Three nodes are below the minimum of four and are refused. The next path has four and is
    // held as the first drawing, and the third differs from it in the last node, so the
    // confirmation fails.
    draw({0, 1, 2});
    EXPECT_EQ(tip(), "至少连接4个点，请重新绘制");
    draw({0, 1, 2, 5});
    EXPECT_EQ(tip(), "请再次绘制手势图案进行确认");
    draw({0, 1, 2, 4});
    EXPECT_EQ(tip(), "确认失败,请重新设置手势密码");
    // After a refused, a held and a failed drawing the earlier pattern is still the one in the
    // store.
    EXPECT_TRUE(GestureTool::isMatchPassword("6,7,8"));
    EXPECT_EQ(front(), gesture);

    // Two drawings are needed although the failed confirmation had this same path. A failure keeps
    // neither drawing, so the first of these starts over and the second confirms it.
    draw({0, 1, 2, 4});
    draw({0, 1, 2, 4});
    // The set-up and the login flow close in one step; the background ends and the layers
    // are asked for again, now after a lock set-up.
    EXPECT_FALSE(root_->presentedViewController());
    EXPECT_TRUE(QVLoginBgAnimationMgr::sharedLoginBgMgr().isDismiss());
    EXPECT_FALSE(QVLoginBgAnimationMgr::sharedLoginBgMgr().bgImageView()->superview());
    EXPECT_EQ(QVLayerMgr::shareInstance().layerDealingType(), KQVLayerDealingTypeAfterLockSetup);
    EXPECT_FALSE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());
    EXPECT_TRUE(GestureTool::isMatchPassword("0,1,2,4"));
    EXPECT_EQ(GestureTool::getGestureType(), 0u);
    // The first set-up turns the shake switch on; an unlock was not what happened.
    EXPECT_TRUE(QVBaseLibCommon::stateBoolForKey(KQVShakeKey));
    EXPECT_TRUE(transformPosts_.empty());
    EXPECT_TRUE(loginPosts_.empty());
}

TEST_F(GestureViewControllerTest, PresenterPutsUpTheBiometricScreenOnceAndNothingForOtherTypes) {
    auto over = ViewController::make<QVBaseViewController>();
    root_->pushViewController(over, false);
    settle();
    QVGestureAndTouchMgr locks;
    // The value-initialised type is zero and names neither screen, so the presenter has to leave
    // without presenting.
    locks.setGestureOrTouchType(QVGestureOrTouchType{});
    locks.handleShowViewController(over);
    settle();
    EXPECT_FALSE(over->presentedViewController());

    locks.setGestureOrTouchType(QVGestureOrTouchTypeTouchID);
    locks.handleShowViewController(over);
    settle();
    auto touch = locks.touchIDViewController();
    EXPECT_EQ(over->presentedViewController(), touch);
    locks.handleShowViewController(over);  // up already: brought to the front only
    settle();
    EXPECT_EQ(over->presentedViewController(), touch);
    // A second presentation would have stacked another screen on this one.
    EXPECT_FALSE(touch->presentedViewController());
    over->dismissViewControllerAnimated(false);
}

TEST_F(GestureViewControllerTest, TheShakeSwitchAUserTurnedOffStaysOff) {
    logIn();
    // A stored false has to be told apart from a missing value: the first set-up turns the switch
    // on for a user who never chose, but must leave this choice alone.
    QVBaseLibCommon::saveStateValue(false, KQVShakeKey);
    auto over = ViewController::make<QVBaseViewController>();
    root_->pushViewController(over, false);
    settle();
    auto gesture = GestureViewController::initWithType(GestureViewTypeSetting);
    int closed = 0;
    // The block only counts, so the screen leaving below shows that it closes without help from
    // its owner.
    gesture->setDissmissBlock([&closed] { ++closed; });
    over->presentViewController(gesture, false);
    settle();
    draw({2, 4, 6, 7});
    draw({2, 4, 6, 7});
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(over->presentedViewController());
    EXPECT_FALSE(QVBaseLibCommon::stateBoolForKey(KQVShakeKey));
}

TEST_F(GestureViewControllerTest, UnlockAnnouncesItselfAndTheLockGoes) {
    // Starting from a count of 2 makes the reset to 0 after the unlock visible.
    auto gesture = lockWith("0,3,6,7,8", 2);
    ASSERT_TRUE(gesture);
    EXPECT_EQ(gesture->gestureType(), GestureViewTypeVerify);
    EXPECT_EQ(tip(), "请绘制图案解锁");
    EXPECT_TRUE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());
    EXPECT_FALSE(gesture->gestureView()->forgetPasswordButton()->isHidden());

    draw({0, 3, 6, 7, 8});
    EXPECT_FALSE(main_->presentedViewController());
    // Taking the screen down is not enough; the session manager must also stop reporting a lock as
    // present.
    EXPECT_FALSE(
        QVUserLoginMgr::sharedUserLoginMgr().existTouchIDViewcontrollerOrGestureViewcontroller());
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 0);
    ASSERT_EQ(loginPosts_.size(), 1u);
    // Home tells an unlock from a login by the object.
    auto object = std::any_cast<std::shared_ptr<ViewController>>(&loginPosts_[0]);
    // The pointer form of any_cast gives null instead of throwing, and it matches the exact type
    // only. A post that held a shared_ptr to GestureViewController would fail here, even for the
    // same screen.
    ASSERT_TRUE(object);
    EXPECT_EQ(*object, gesture);
    EXPECT_EQ(transformPosts_.size(), 1u);
    EXPECT_FALSE(QVLayerMgr::shareInstance().isPreventedBirthdayLayerShow());
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
}

TEST_F(GestureViewControllerTest, FiveWrongDrawingsInAllLogOutAndOpenLogin) {
    // Three were counted before a restart.
    auto gesture = lockWith("0,3,6,7,8", 3);
    ASSERT_TRUE(gesture);
    // The stored 3 plus this one makes 4, which leaves 5 - 4 = 1 try for the prompt.
    draw({0, 1, 2, 5});
    EXPECT_EQ(tip(), "绘制手势图案错误,还可尝试1次");
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 4);
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());

    // The fifth wrong drawing ends the session: the user is logged out, the pattern is removed and
    // the count returns to 0, so the next user starts with neither.
    draw({0, 1, 2, 5});
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_FALSE(GestureTool::findPassword());
    EXPECT_EQ(GestureTool::findCurrentWrongNumber(), 0);
    EXPECT_FALSE(
        QVUserLoginMgr::sharedUserLoginMgr().existTouchIDViewcontrollerOrGestureViewcontroller());
    EXPECT_TRUE(loginOnScreen());
    // The tab under the login flow is Home again.
    EXPECT_EQ(main_->selectBaseViewType(), KQVBaseViewTypeHome);
    EXPECT_TRUE(loginPosts_.empty());
    EXPECT_TRUE(transformPosts_.empty());
}

TEST_F(GestureViewControllerTest, AForgottenOrMissingPatternLeadsToLogin) {
    struct Row {
        const char* name;
        bool stored;  // without a pattern any drawing leads to login
    };
    for (const Row row : {Row{"forgotten", true}, Row{"missing", false}}) {
        SCOPED_TRACE(row.name);
        // The login flow that the previous row opened is still up and has to go before a new lock
        // is shown.
        if (root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        auto gesture = lockWith("0,3,6,7,8");
        // Removed only once the lock is up, so the screen is already there when its drawing finds
        // nothing to compare with.
        if (!row.stored) GestureTool::removePassword();
        ASSERT_TRUE(gesture);
        if (row.stored) {
            // The button only asks; the user stays logged in until the second alert button, at
            // index 1, is tapped.
            gesture->gestureView()->forgetPasswordButton()->sendActionsForControlEvents(
                platform::ui::ControlEventTouchUpInside);
            settle();
            auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(
                gesture->presentedViewController());
            ASSERT_TRUE(alert);
            alert->tapAction(alert->actionButtons().at(1)->action());  // 确定
            settle();
        } else {
            // This path would have unlocked with the pattern in place, so the log-out comes from
            // the missing pattern and not from a wrong drawing.
            draw({0, 3, 6, 7, 8});
        }
        EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
        EXPECT_FALSE(GestureTool::findPassword());
        EXPECT_TRUE(loginOnScreen());
        EXPECT_TRUE(loginPosts_.empty());
    }
}

TEST_F(GestureViewControllerTest, ModifyKeepsTheOldPatternUntilTheNewOneIsConfirmed) {
    logIn();
    GestureTool::settingPassword("0,1,2,5");
    auto over = ViewController::make<QVBaseViewController>();
    root_->pushViewController(over, false);
    settle();
    auto gesture = GestureViewController::initWithType(GestureViewTypeModify);
    over->presentViewController(gesture, false);
    settle();
    EXPECT_EQ(tip(), "请绘制手势图案");

    // A single drawing is only held by the open screen, so dismissing the screen drops it and the
    // store keeps the old pattern.
    draw({8, 7, 6, 3});
    over->dismissViewControllerAnimated(false);  // the user leaves half-way
    settle();
    EXPECT_TRUE(GestureTool::isMatchPassword("0,1,2,5"));

    gesture = GestureViewController::initWithType(GestureViewTypeModify);
    over->presentViewController(gesture, false);
    settle();
    // The new screen knows nothing of the path drawn on the one before, so the path has to be
    // drawn twice again.
    draw({8, 7, 6, 3});
    draw({8, 7, 6, 3});
    EXPECT_FALSE(over->presentedViewController());
    EXPECT_TRUE(GestureTool::isMatchPassword("8,7,6,3"));
    EXPECT_FALSE(GestureTool::isMatchPassword("0,1,2,5"));
}

TEST_F(GestureViewControllerTest, AShakeVibratesShowsTheRewardAndItsPageOpensAfterTheUnlock) {
    GestureViewController::ShakeResultBlock close;
    int shown = 0;
    // The hook is shared by all gesture screens. Putting a recorder in its place counts the
    // rewards and keeps the closing block, so the test itself decides when and how the reward
    // closes.
    GestureViewController::showShakeResultView() = [&](GestureViewController::ShakeResultBlock b) {
        ++shown;
        close = std::move(b);
    };
    struct Row {
        const char* name;
        bool earnings;
        bool detail;  // the reward closed with the detail choice
        int shows;
        std::size_t pages;
    };
    // Without earnings a shake does nothing. With them the reward shows once, and a page follows
    // only when it is closed with the detail choice.
    for (const Row row : {Row{"no earnings", false, false, 0, 0}, Row{"closed", true, false, 1, 0},
                          Row{"detail", true, true, 1, 1}}) {
        SCOPED_TRACE(row.name);
        shown = 0;
        close = nullptr;
        // Back to the main screen alone, so a page pushed by an earlier row does not count in this
        // one.
        root_->setViewControllers({main_}, false);
        auto& app = platform::ui::Application::sharedApplication();
        // The list of played sounds keeps growing over the rows, so each row compares with its
        // length at the start.
        const auto vibrations = app.playedSystemSounds().size();
        QVBaseLibCommon::saveStateValue(true, KQVShakeKey);
        QVBaseLibCommon::saveStateValue(row.earnings, KQVEarningStatusKey);
        auto gesture = lockWith("0,3,6,7,8");
        ASSERT_TRUE(gesture);
        // Shakes are delivered to the first responder, so the screen takes that role only when
        // there is a reward to show.
        EXPECT_EQ(gesture->isFirstResponder(), row.earnings);

        // The motion calls go straight to the screen, so the row without earnings also proves that
        // the screen itself ignores a shake, whether or not it is first responder.
        gesture->motionBegan(platform::ui::MotionType::Shake);
        gesture->motionEnded(platform::ui::MotionType::Shake);
        // A second shake while the reward is up does nothing.
        gesture->motionBegan(platform::ui::MotionType::Shake);
        EXPECT_EQ(app.playedSystemSounds().size() - vibrations, row.earnings ? 1u : 0u);
        EXPECT_EQ(shown, row.shows);
        // The first argument is true for a plain close and false for the detail choice. Both rows
        // pass the same address, so the flag alone decides whether a page opens. In the row
        // without earnings no block was handed over and nothing is called.
        if (close) close(!row.detail, "https://example.com/event.html");
        // This is 1 in all three rows, also where the shake was ignored.
        EXPECT_EQ(gesture->index(), 1);

        draw({0, 3, 6, 7, 8});
        // The stack holds the main screen plus the page: 1 + 0 after a plain close or no reward, 1
        // + 1 after the detail choice.
        EXPECT_EQ(root_->viewControllers().size(), 1 + row.pages);
        if (row.pages) {
            auto page = std::dynamic_pointer_cast<QVRecordingWebScreen>(top());
            ASSERT_TRUE(page);
            EXPECT_EQ(page->url, "https://example.com/event.html");
        }
    }
    // The recorder refers to local variables of this test, so it must not stay in the shared hook
    // after they are gone.
    GestureViewController::showShakeResultView() = nullptr;
}

TEST_F(GestureViewControllerTest, TopAreaShowsTheDateAndTheTipOrTheSaying) {
    struct Row {
        std::optional<std::string> stored;
        std::string shown;
    };
    // A missing saying and an empty one both fall back to the default text; only real text
    // replaces it.
    for (const Row& row :
         {Row{std::nullopt, KQVUserHeadTipDefaultDescription},
          Row{"", KQVUserHeadTipDefaultDescription}, Row{"理财从今天开始", "理财从今天开始"}}) {
        // Closes the lock of the previous row, so that each row reads the labels of a newly made
        // view.
        QVUserLoginMgr::sharedUserLoginMgr().handleDismissGestureOrTouchIDViewControllerAnimated(
            false);
        if (row.stored) {
            QVBaseLibCommon::saveStateValue(*row.stored, KQVUserHeadTipDescriptionKey);
        } else {
            QVBaseLibCommon::clearStateValueWithKey(KQVUserHeadTipDescriptionKey);
        }
        auto gesture = lockWith("0,3,6,7,8");
        ASSERT_TRUE(gesture);
        auto view = gesture->gestureView();
        EXPECT_EQ(view->topDescriptionLabel()->text(), row.shown);
        EXPECT_EQ(view->topDayLabel()->text(), QVDate::currentSystemDay());
        EXPECT_EQ(view->topWeekLabel()->text(), QVDate::currentSystemWeek());
        EXPECT_EQ(view->topMonthLabel()->text(), QVDate::currentSystemMonthAbbreviated());
    }
}

// The lock goes up as the app leaves; a month later its top area shows the day it comes
// back on, whether or not shakes reach it.
TEST_F(GestureViewControllerTest, TheLockShowsTheDayTheAppComesBackOn) {
    for (const bool shake : {false, true}) {
        SCOPED_TRACE(shake);
        QVUserLoginMgr::sharedUserLoginMgr().handleDismissGestureOrTouchIDViewControllerAnimated(
            false);
        // Both switches follow the row, so the screen is checked once with the shake hint's
        // conditions met and once without them.
        QVBaseLibCommon::saveStateValue(shake, KQVShakeKey);
        QVBaseLibCommon::saveStateValue(shake, KQVEarningStatusKey);
        auto gesture = lockWith("0,3,6,7,8");
        ASSERT_TRUE(gesture);
        const std::string leftOn = QVDate::currentSystemDay();
        // Away for a month: the phone suspends the app, so nothing of it runs meanwhile.
        auto& clock = dynamic_cast<platform::ManualClock&>(platform::RunLoop::main().clock());
        // Thirty-two days are longer than any month, so the day of the month changes. A step of 31
        // days from 5 January would land on 5 February and show the same day. The weekday changes
        // too, as 32 is four weeks and four days.
        clock.set(clock.now() + 32 * 24 * 3600.0);
        ASSERT_NE(QVDate::currentSystemDay(), leftOn);
        QVUserLoginMgr::sharedUserLoginMgr()
            .handleApplicationWillEnterForegroundForGestureViewEvent(false);
        settle();
        // The same screen is still in front, so the labels below were refreshed and do not come
        // from a new lock.
        ASSERT_EQ(front(), gesture);
        auto view = gesture->gestureView();
        EXPECT_EQ(view->topDayLabel()->text(), QVDate::currentSystemDay());
        EXPECT_EQ(view->topWeekLabel()->text(), QVDate::currentSystemWeek());
        EXPECT_EQ(view->topMonthLabel()->text(), QVDate::currentSystemMonthAbbreviated());
    }
}

}  // namespace
