/*
 * Checks a navigation controller by comparing one ordered log with the exact calls expected. The
 * screens and a recording delegate write to the same log, so the way appearance calls and delegate
 * calls interleave is itself under test. The fixture shows a controller with root A in a window
 * and then clears the log, so a test starts from a settled stack of one screen. Animated changes
 * finish when the main run loop's clock is advanced, which lets a test look at a transition
 * halfway. Later tests pop by swipe and by back button, then cover modal presentation, ownership
 * and the starting size of a view.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ScreensTestSupport.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDispatch.h"

using namespace platform::ui;
using screens_test::Log;
using screens_test::LoggingScreen;

namespace {

// Writes into the screens' log instead of keeping its own, so an expected list can fix where
// willShow and didShow fall among the appearance calls. The casts to LoggingScreen are unchecked,
// so a stack using this delegate must hold nothing else. The animated flag is dropped, which is
// why these entries carry no (a) suffix.
class RecordingNavDelegate : public NavigationControllerDelegate {
  public:
    explicit RecordingNavDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void navigationController_willShowViewController_animated(
        NavigationController&, const std::shared_ptr<ViewController>& vc, bool) override {
        log_->push_back("willShow " + static_cast<LoggingScreen&>(*vc).name());
    }
    void navigationController_didShowViewController_animated(
        NavigationController&, const std::shared_ptr<ViewController>& vc, bool) override {
        log_->push_back("didShow " + static_cast<LoggingScreen&>(*vc).name());
    }

  private:
    std::shared_ptr<Log> log_;
};

// Counts the requests for permission and answers from a field, so a single instance can refuse one
// swipe and allow the next.
class RefusingPopDelegate : public GestureRecognizerDelegate {
  public:
    int asked = 0;
    bool answer = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        ++asked;
        return answer;
    }
};

class NavigationTest : public screens_test::ScreensTest {
  protected:
    // The delegate is in place before the window is shown, so the root's first appearance gets
    // logged and the final clear throws it away. The table test calls this again for each row to
    // get new screens, a new controller and a new window.
    void SetUp() override {
        ScreensTest::SetUp();
        a = screen("A");
        b = screen("B");
        c = screen("C");
        nav = ViewController::make<NavigationController>(a);
        delegate = std::make_shared<RecordingNavDelegate>(log);
        nav->setDelegate(delegate);
        window = showInWindow(nav);
        log->clear();
    }

  public:  // the case table's lambdas reach these
    std::shared_ptr<LoggingScreen> a, b, c;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<RecordingNavDelegate> delegate;
    std::shared_ptr<Window> window;
};

// Builds its own controller and log because the fixture's first appearance is already over and
// cleared by the time a test body runs.
TEST_F(NavigationTest, FirstAppearanceShowsTheRootAndTellsTheDelegate) {
    auto log2 = std::make_shared<Log>();
    auto root = ViewController::make<LoggingScreen>("R", log2);
    auto nav2 = ViewController::make<NavigationController>(root);
    auto d = std::make_shared<RecordingNavDelegate>(log2);
    nav2->setDelegate(d);
    auto w = showInWindow(nav2);
    EXPECT_EQ(*log2, (Log{"R.load", "R.willAppear", "willShow R", "R.didAppear", "didShow R"}));
    EXPECT_EQ(root->navigationController(), nav2);
    EXPECT_TRUE(root->view()->isDescendantOfView(w.get()));
}

// Each row brings the stack to a starting state, clears the log and makes one change. The log is
// then compared whole, so an extra call fails just as a missing one does.
TEST_F(NavigationTest, StackChangesCallAppearanceInThePlatformOrder) {
    struct Case {
        const char* name;
        std::function<void(NavigationTest&)> setUp;  // runs before the log is cleared
        std::function<void(NavigationTest&)> act;
        Log expected;
        std::vector<const char*> stack;
    };
    const std::vector<Case> cases = {
        {"push",
         [](NavigationTest&) {},
         [](NavigationTest& t) { t.nav->pushViewController(t.b, false); },
         {"B.load", "A.willDisappear", "B.willAppear", "willShow B", "A.didDisappear",
          "B.didAppear", "didShow B"},
         {"A", "B"}},
        {"pop",
         [](NavigationTest& t) { t.nav->pushViewController(t.b, false); },
         [](NavigationTest& t) { EXPECT_EQ(t.nav->popViewControllerAnimated(false), t.b); },
         {"B.willDisappear", "A.willAppear", "willShow A", "B.didDisappear", "A.didAppear",
          "didShow A"},
         {"A"}},
        {"popToRoot skips the middle screen",
         [](NavigationTest& t) {
             t.nav->pushViewController(t.b, false);
             t.nav->pushViewController(t.c, false);
         },
         [](NavigationTest& t) {
             // Two screens come off the stack, but only C was on show. B was already hidden, so
             // the expected log has no entry for it.
             EXPECT_EQ(t.nav->popToRootViewControllerAnimated(false).size(), 2u);
         },
         {"C.willDisappear", "A.willAppear", "willShow A", "C.didDisappear", "A.didAppear",
          "didShow A"},
         {"A"}},
        {"popTo the middle",
         [](NavigationTest& t) {
             t.nav->pushViewController(t.b, false);
             t.nav->pushViewController(t.c, false);
         },
         [](NavigationTest& t) { EXPECT_EQ(t.nav->popToViewController(t.b, false).size(), 1u); },
         {"C.willDisappear", "B.willAppear", "willShow B", "C.didDisappear", "B.didAppear",
          "didShow B"},
         {"A", "B"}},
        {"setViewControllers replaces the top",
         [](NavigationTest&) {},
         [](NavigationTest& t) {
             // B goes in underneath C and does not come on show, so C.load is expected but no
             // B.load.
             t.nav->setViewControllers({t.b, t.c}, false);
         },
         {"C.load", "A.willDisappear", "C.willAppear", "willShow C", "A.didDisappear",
          "C.didAppear", "didShow C"},
         {"B", "C"}},
        {"setViewControllers keeping the top calls nothing",
         [](NavigationTest& t) { t.nav->pushViewController(t.b, false); },
         [](NavigationTest& t) {
             // B stays on top while A beneath it is swapped for C. What is on show has not
             // changed, so neither the screens nor the delegate are called.
             t.nav->setViewControllers({t.c, t.b}, false);
         },
         {},
         {"C", "B"}},
        {"pop on the root does nothing",
         [](NavigationTest&) {},
         [](NavigationTest& t) { EXPECT_EQ(t.nav->popViewControllerAnimated(false), nullptr); },
         {},
         {"A"}},
        {"pushing a screen already on the stack does nothing",
         [](NavigationTest& t) { t.nav->pushViewController(t.b, false); },
         [](NavigationTest& t) { t.nav->pushViewController(t.a, false); },
         {},
         {"A", "B"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Rebuilding the fixture for every row keeps screens pushed by one row out of the next.
        SetUp();
        tc.setUp(*this);
        log->clear();
        tc.act(*this);
        EXPECT_EQ(*log, tc.expected);
        std::vector<std::string> names;
        for (auto& vc : nav->viewControllers())
            names.push_back(static_cast<LoggingScreen&>(*vc).name());
        // The expected names are turned into strings so that the text is compared, not the
        // addresses of the literals.
        EXPECT_EQ(names, std::vector<std::string>(tc.stack.begin(), tc.stack.end()));
        // Only the top screen's view is in the window, and only stacked screens are children.
        auto top = nav->topViewController();
        EXPECT_TRUE(top->view()->isDescendantOfView(window.get()));
        for (auto& vc : nav->viewControllers()) {
            EXPECT_EQ(vc->parentViewController(), nav);
            if (vc != top) {
                // Asking for view() may load a screen that has not been shown, such as B in the
                // replacing row. The log has been compared by then, so a late load entry cannot
                // upset it.
                EXPECT_EQ(vc->view()->superview(), nullptr);
            }
        }
        // The loop above shows that each stacked screen is a child of nav; equal sizes then rule
        // out a removed screen left behind as an extra child.
        EXPECT_EQ(nav->childViewControllers().size(), nav->viewControllers().size());
        TearDown();
    }
}

TEST_F(NavigationTest, AnimatedPushEndsOnlyWhenTheClockPassesTheDuration) {
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->topViewController(), b);  // the stack changes at once
    // The (a) suffix marks appearance calls made with animation; the unanimated rows of the table
    // above have none.
    EXPECT_EQ(*log, (Log{"B.load", "A.willDisappear(a)", "B.willAppear(a)", "willShow B"}));
    EXPECT_TRUE(b->isMovingToParentViewController());
    // Stops just short of the end, where the log must still hold its four opening entries. The
    // next small step makes up the full duration and lets the did calls through.
    platform::RunLoop::main().advance(NavigationController::kTransitionDuration - 0.01);
    EXPECT_EQ(log->size(), 4u);
    EXPECT_TRUE(nav->isTransitioning());
    platform::RunLoop::main().advance(0.01);
    EXPECT_EQ(*log, (Log{"B.load", "A.willDisappear(a)", "B.willAppear(a)", "willShow B",
                         "A.didDisappear(a)", "B.didAppear(a)", "didShow B"}));
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_FALSE(b->isMovingToParentViewController());
    EXPECT_EQ(a->view()->superview(), nullptr);
}

TEST_F(NavigationTest, AChangeDuringAnAnimationEndsTheRunningOneFirst) {
    nav->pushViewController(b, true);
    log->clear();
    // B's push is still running here. Its three closing entries come first and keep their (a)
    // suffix, and only then does C's push begin, so B has had didAppear before it gets
    // willDisappear.
    nav->pushViewController(c, false);
    EXPECT_EQ(*log,
              (Log{"A.didDisappear(a)", "B.didAppear(a)", "didShow B", "C.load", "B.willDisappear",
                   "C.willAppear", "willShow C", "B.didDisappear", "C.didAppear", "didShow C"}));
    log->clear();
    platform::RunLoop::main().advance(1);  // the cancelled end runs nothing twice
    EXPECT_TRUE(log->empty());
}

TEST_F(NavigationTest, PoppedScreensLeaveTheirParentWhenTheTransitionEnds) {
    nav->pushViewController(b, false);
    nav->popViewControllerAnimated(true);
    // An animated pop takes B off the top but keeps it as a child until the transition ends. The
    // moving flag is true only during that gap, and the parent and navigation controller become
    // null together afterwards.
    EXPECT_TRUE(b->isMovingFromParentViewController());
    EXPECT_EQ(b->parentViewController(), nav);
    platform::RunLoop::main().advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_FALSE(b->isMovingFromParentViewController());
}

TEST_F(NavigationTest, OffScreenChangesWaitForTheControllerToAppear) {
    auto log2 = std::make_shared<Log>();
    auto r = ViewController::make<LoggingScreen>("R", log2);
    auto s = ViewController::make<LoggingScreen>("S", log2);
    auto nav2 = ViewController::make<NavigationController>(r);
    // With the controller not yet in a window, the push changes the stack but loads nothing and
    // starts no transition, although animation was asked for. On showing, only the top screen S
    // gets calls, without the (a) suffix, and R is not loaded.
    nav2->pushViewController(s, true);
    EXPECT_TRUE(log2->empty());
    EXPECT_FALSE(nav2->isTransitioning());
    auto w = showInWindow(nav2);
    EXPECT_EQ(*log2, (Log{"S.load", "S.willAppear", "S.didAppear"}));
}

TEST_F(NavigationTest, SwipeBackPopsTheTopScreen) {
    nav->pushViewController(b, false);
    log->clear();
    Driver driver;
    // The result is false here, where the pop happens, and also in the refused case below, so it
    // does not tell whether a screen was popped; the stack and the log do. The did entries are
    // present without advancing the clock in the test, so the transition has ended when the call
    // returns.
    EXPECT_FALSE(driver.swipeBack());
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(*log, (Log{"B.willDisappear(a)", "A.willAppear(a)", "willShow A", "B.didDisappear(a)",
                         "A.didAppear(a)", "didShow A"}));
}

TEST_F(NavigationTest, SwipeBackRefusedByTheDelegateDoesNothing) {
    nav->pushViewController(b, false);
    auto refusing = std::make_shared<RefusingPopDelegate>();
    nav->interactivePopGestureRecognizer()->setDelegate(refusing);
    log->clear();
    Driver driver;
    EXPECT_FALSE(driver.swipeBack());
    // One swipe asks the delegate exactly once, and its refusal leaves no trace in the log.
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(log->empty());

    // The same recognizer and delegate are used again, which shows that a refusal does not block a
    // later swipe.
    refusing->answer = true;
    driver.swipeBack();
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(NavigationTest, SwipeBackDoesNothingOnTheRootOrWhenDisabled) {
    Driver driver;
    // Only the root is on the stack, so there is nothing to go back to. The second half puts B on
    // top, leaving the disabled recognizer as the reason that nothing happens.
    driver.swipeBack();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(log->empty());

    nav->pushViewController(b, false);
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    log->clear();
    driver.swipeBack();
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(log->empty());
}

TEST_F(NavigationTest, ASwipeThatStopsShortDoesNotPop) {
    nav->pushViewController(b, false);
    // Starts 2 points from the left edge and moves 58 points across with y held at 300.
    dragFrom(*window, Point{2, 300}, Point{60, 300}, 10, 1.0);  // slow and short
    EXPECT_EQ(nav->topViewController(), b);
}

TEST_F(NavigationTest, TheSystemBarShowsTitlesAndItsBackButtonPops) {
    a->setTitle("首页");
    b->setTitle("详情");
    nav->pushViewController(b, false);
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->displayTexts(), (std::vector<std::string>{"详情"}));
    // The back button carries the title of the screen underneath, while the bar's own text is that
    // of the screen on show.
    EXPECT_EQ(bar->backButtonTitle(), "首页");
    Driver driver;
    // A false result is the good outcome here, since the test goes on to expect that this tap
    // popped B.
    ASSERT_FALSE(driver.tap(Query::text("‹ 首页")));
    platform::RunLoop::main().advance(NavigationController::kTransitionDuration);
    EXPECT_EQ(nav->topViewController(), a);

    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(bar->isHidden());
    // A is on top again, so its title would be the bar's text; with the bar hidden, the search
    // must find nothing.
    EXPECT_FALSE(driver.exists(Query::text("首页")));
}

// The root page presents while another page is pushed over it (its view off the window): the
// presented screen still comes in front of the page on show, and that page is back after it.
TEST_F(NavigationTest, APagePushedOverThePresenterIsCoveredByWhatItPresents) {
    nav->pushViewController(b, false);
    // Guards the premise: if A's view were still in the window, the rest would pass without
    // testing a covered presenter.
    ASSERT_FALSE(a->view()->window());
    auto lock = screen("L");
    lock->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
    a->presentViewController(lock, false);
    ASSERT_EQ(lock->view()->window(), window);
    // The last subview is the one drawn in front.
    EXPECT_EQ(window->subviews().back(), lock->view());
    EXPECT_EQ(lock->view()->frame(), window->bounds());
    const auto middle = window->bounds();
    auto hit = window->hitTest({middle.midX(), middle.midY()});
    // The touch may land on the presented view itself or on something inside it; either shows that
    // B no longer receives it.
    EXPECT_TRUE(hit == lock->view() || (hit && hit->isDescendantOfView(lock->view().get())));
    // Dismissal is asked of A, which presented the screen, although B is the page on show.
    a->dismissViewControllerAnimated(false);
    EXPECT_FALSE(lock->view()->window());
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->view()->window(), window);
}

// A full-screen presentation takes the presenter's view out of the window and puts it back
// on dismissal; a screen still presented when everything else lets go must not keep its
// presenter (and so itself) alive.
TEST_F(NavigationTest, AFullScreenPresentationRestoresThePresenterAndHoldsNoCycle) {
    auto modal = screen("M");
    modal->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    nav->presentViewController(modal, false);
    EXPECT_FALSE(nav->view()->superview());
    nav->dismissViewControllerAnimated(false);
    EXPECT_EQ(nav->view()->superview(), window);

    std::weak_ptr<NavigationController> weakNav = nav;
    std::weak_ptr<ViewController> weakModal = modal;
    nav->presentViewController(modal, false);
    // The window lets go while the modal is still presented, so no dismissal has undone the link
    // between presenter and presented. After the strong pointers below are reset, a cycle between
    // the two would keep both weak pointers from expiring.
    window->setRootViewController(nullptr);
    window.reset();
    nav.reset();
    modal.reset();
    a.reset();
    EXPECT_TRUE(weakNav.expired());
    EXPECT_TRUE(weakModal.expired());
}

// A page that lays out from its bounds in viewDidLoad sees the phone's size, on every class.
TEST_F(NavigationTest, AScreenViewStartsAtTheScreenSize) {
    struct Case {
        int sizeClass;
        double width, height;
    };
    for (const Case& c : {Case{1, 320, 480}, Case{2, 320, 568}, Case{5, 375, 812}}) {
        // Set before the page and its view are made, so that both are built under the new size.
        Screen::mainScreen().setSizeClass(c.sizeClass);
        auto page = screen("P");
        // This b is a rectangle and hides the fixture's screen of the same name.
        auto b = page->view()->bounds();
        EXPECT_EQ(b.width(), c.width) << "class " << c.sizeClass;
        EXPECT_EQ(b.height(), c.height) << "class " << c.sizeClass;
        // A view made without loadView's default (none set) starts there too.
        struct Bare : ViewController {
            // The empty body supplies no view, so the width checked below comes from what the
            // controller falls back on.
            void loadView() override {}
        };
        auto bare = ViewController::make<Bare>();
        EXPECT_EQ(bare->view()->bounds().width(), c.width) << "class " << c.sizeClass;
    }
}

}  // namespace
