// The app's navigation stack: the animation switch, the back-swipe switch and the root
// screen class that can never be swiped away.

#include <memory>

#include "QVBaseUI/QVNavigationController.h"
#include "platform/ui/Gestures.h"
#include "tests/app/QVBaseUI/QVBaseScreenTestFixture.h"

using namespace platform::ui;

class QVNavigationControllerTest : public QVBaseScreenTest {
  protected:
    // Asks the recognizer itself rather than the stored switch, because the two can differ until
    // another screen is shown.
    bool swipeEnabled() { return nav_->interactivePopGestureRecognizer()->isEnabled(); }
};

TEST_F(QVNavigationControllerTest, HidesThePlatformBar) {
    showStack(ViewController::make<QVTestScreenA>());
    EXPECT_TRUE(nav_->isNavigationBarHidden());
}

TEST_F(QVNavigationControllerTest, AnimationSwitchTurnsEveryPushAndPopOff) {
    auto nav = showStack(ViewController::make<QVTestScreenA>());
    // The switch is static and outlives this controller, so the test has to turn it back further
    // down.
    QVNavigationController::setNavigationTransitionAnimationDisable(true);
    nav->pushViewController(ViewController::make<QVTestScreenB>(), true);
    EXPECT_FALSE(nav->isTransitioning());
    // Follows the previous push with no wait, which works because no transition is under way.
    nav->pushViewController(ViewController::make<QVTestScreenC>(), true);
    nav->popViewControllerAnimated(true);
    EXPECT_FALSE(nav->isTransitioning());
    nav->popToRootViewControllerAnimated(true);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    QVNavigationController::setNavigationTransitionAnimationDisable(false);
    // Lifting the switch does not force an animation: the caller's own flag decides again.
    nav->pushViewController(ViewController::make<QVTestScreenB>(), false);
    EXPECT_FALSE(nav->isTransitioning());  // not asked, never animated
    auto c = ViewController::make<QVTestScreenC>();
    nav->pushViewController(c, true);
    EXPECT_TRUE(nav->isTransitioning());
    // Lets the push finish before the pop is requested, so the transition seen next belongs to the
    // pop.
    advance(1);
    nav->popToViewController(nav->viewControllers().front(), true);
    EXPECT_TRUE(nav->isTransitioning());
    advance(1);
}

TEST_F(QVNavigationControllerTest, BackSwipeIsOffDuringAPushAndFollowsTheSwitchAtTheNextScreen) {
    auto nav = showStack(ViewController::make<QVTestScreenA>());
    nav->pushViewController(ViewController::make<QVTestScreenB>(), true);
    EXPECT_FALSE(swipeEnabled());  // during the push animation
    advance(1);
    // The recognizer comes back once the push has finished, since the process-wide switch still
    // allows it.
    EXPECT_TRUE(swipeEnabled());

    // Switch off: the next screen shown keeps the swipe off; a swipe does nothing.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(false);
    // The static switch only stores its value; the controller applies it when it shows a screen.
    EXPECT_TRUE(swipeEnabled());  // not at once
    nav->pushViewController(ViewController::make<QVTestScreenC>(), true);
    advance(1);
    EXPECT_FALSE(swipeEnabled());
    swipeBack();
    // All three screens are still on the stack, so the swipe had no effect.
    EXPECT_EQ(nav->viewControllers().size(), 3u);

    // Switch on: again only from the next screen shown.
    QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(true);
    EXPECT_FALSE(swipeEnabled());
    // Popping C shows B, and that counts as the next screen, so the stored switch now takes
    // effect.
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(swipeEnabled());
    swipeBack();
    // The swipe removed B and left only the root.
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // The instance switch acts at once.
    nav->pushViewController(ViewController::make<QVTestScreenB>(), false);
    // Unlike the static switch, this call changes the recognizer of the screen already on display.
    nav->setInteractivePopGestureRecognizerEnable(false);
    EXPECT_FALSE(swipeEnabled());
}

TEST_F(QVNavigationControllerTest, BaseScreenSwitchesTheProcessWideBackSwipe) {
    auto a = ViewController::make<QVTestScreenA>();
    auto nav = showStack(a);
    // Called on one screen, yet it changes the static switch, so it also affects screens pushed
    // later.
    a->removeBackGesture();
    EXPECT_FALSE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
    nav->pushViewController(ViewController::make<QVTestScreenB>(), false);
    EXPECT_FALSE(swipeEnabled());
    // The first screen is covered by now, but its call still works because the switch belongs to
    // the process. It has to be paired with `removeBackGesture`, or the swipe stays off for later
    // screens.
    a->resumeBackGesture();
    EXPECT_TRUE(QVNavigationController::navigationInteractivePopGestureRecognizerEnable());
    nav->pushViewController(ViewController::make<QVTestScreenC>(), false);
    EXPECT_TRUE(swipeEnabled());
}

TEST_F(QVNavigationControllerTest, TheRootClassCanNeverBeSwipedAway) {
    auto nav = showStack(ViewController::make<QVTestScreenA>());
    // Registers a class, not an instance: each check depends on the type of the screen on top.
    nav->setRootViewControllerClass<QVTestScreenB>();
    nav->pushViewController(ViewController::make<QVTestScreenB>(), false);
    EXPECT_FALSE(swipeEnabled());
    swipeBack();
    // B lies above another screen and could be popped, but its class keeps the swipe off, so both
    // screens stay.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    nav->pushViewController(ViewController::make<QVTestScreenC>(), false);
    // Only the registered class is protected. A swipe from C merely goes back to B.
    EXPECT_TRUE(swipeEnabled());
}

TEST_F(QVNavigationControllerTest, GestureDelegateAnswers) {
    auto nav = showStack(ViewController::make<QVTestScreenA>());
    auto edge = nav->interactivePopGestureRecognizer();
    // Stands for an arbitrary other recognizer that competes with the edge swipe.
    TapGestureRecognizer tap;
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin(*edge));  // only the root on the stack
    EXPECT_TRUE(
        nav->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*edge, tap));
    // The answer depends on the order of the arguments: the tap has to wait until the edge swipe
    // fails, while the edge swipe does not wait for the tap.
    EXPECT_TRUE(nav->gestureRecognizer_shouldBeRequiredToFailByGestureRecognizer(*edge, tap));
    EXPECT_FALSE(nav->gestureRecognizer_shouldBeRequiredToFailByGestureRecognizer(tap, *edge));
    EXPECT_EQ(UIAlertController_SupportedInterfaceOrientations::supportedInterfaceOrientations(),
              2u);
}
