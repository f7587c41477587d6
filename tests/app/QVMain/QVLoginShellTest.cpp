// What the shell does around a login: the success stores the session, announces itself
// and has the home open a kept deep link 0.3 s later; a login a web page asked for opens
// its target in the page's place only when the page sat right on the main frame; and the
// gesture set-up put up after a login, once closed, asks for the pop-up layers again.

#include <gtest/gtest.h>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVBaseLib/QVLinkMe/QVLinkMeMgr.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVGestureView/Controller/GestureViewController.h"
#include "QVGestureView/QVGestureAndTouchMgr.h"
#include "QVHome/Controller/QVHomeViewController.h"
#include "QVLayerMgr/QVLayerMgr.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "platform/foundation/ProcessState.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using platform::ui::ViewController;

// Adds a fixed session and a bare web page to the base fixture, whose main frame (main_) and
// navigation root (root_) the tests drive directly.
class QVLoginShellTest : public QVEntriesTest {
  protected:
    void SetUp() override { QVEntriesTest::SetUp(); }
    void TearDown() override { QVEntriesTest::TearDown(); }

    static QVLoginInfo info() {
        QVLoginInfo login;
        login.userId = "10001";
        login.token = "token-10001";
        login.phoneNumber = "13800001234";
        return login;
    }

    // The page gets a default model with nothing filled in, as the tests only care where it sits
    // in the stack.
    std::shared_ptr<ViewController> web() {
        auto screen = QVWKWebViewController::initWithNibName();
        screen->setWebViewModel(std::make_shared<QVWebViewModel>());
        return screen;
    }
};

TEST_F(QVLoginShellTest, SuccessStoresTheSessionAndTheHomeOpensTheKeptLinkAfterTheDelay) {
    auto home = main_->homeViewController();
    ASSERT_TRUE(home);
    home->view();  // observes from its view's loading on
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVLoginSuccessNotification, [&](const platform::Notification&) { ++posted; });
    // The link has to be kept before the login succeeds, because it is the home's delayed step
    // after the success that opens it.
    QVLinkMeMgr::shareLinkMge()->setParamsDictionary(
        nlohmann::json{{"$control", {{"view", "event"}}}});
    // Leaves the home on tab 1, so that the later move to tab 3 can only be seen once the link
    // opens.
    main_->updateBaseViewType(1);

    QVUserLoginMgr::sharedUserLoginMgr().handleLoginSuccessEvent(info());
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(posted, 1);
    // The two advances add up to 0.31 s and so straddle the 0.3 s delay: at 0.29 the tab is still
    // 1, at 0.31 it is 3.
    platform::RunLoop::main().advance(0.29);
    EXPECT_EQ(main_->selectBaseViewType(), 1);  // not yet
    platform::RunLoop::main().advance(0.02);
    EXPECT_EQ(main_->selectBaseViewType(), 3);
    EXPECT_FALSE(QVLinkMeMgr::shareLinkMge()->paramsDictionary());  // opened once
}

TEST_F(QVLoginShellTest, AddRateLoginFromAWebPageOpensTheBuyPageInThePagesPlace) {
    struct Row {
        const char* name;
        bool otherScreenFirst;
        bool opens;
    };
    // In the first row the page lies directly on the main frame and is replaced, so the stack
    // still counts 2. In the second another screen lies between, so all 3 stay and the page
    // remains on top.
    for (const Row& row :
         {Row{"[main, web]", false, true}, Row{"[main, other, web]", true, false}}) {
        SCOPED_TRACE(row.name);
        // Each row starts from the main frame alone; without this the second row would inherit the
        // login flow or the buy page left by the first.
        if (root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        root_->setViewControllers({main_}, false);
        if (row.otherScreenFirst) pushOtherScreen();
        auto page = web();
        root_->pushViewController(page, false);
        settle();

        auto& manager = QVUserLoginMgr::sharedUserLoginMgr();
        // The login type is given only here. The success call below passes just the session, so
        // the manager has to remember from this call which target to open.
        manager.handlePresentUserLoginViewControllerWithLoginTypeEvent(QVLoginEnterTypeAddRate);
        settle();
        ASSERT_TRUE(root_->presentedViewController());
        manager.handleLoginSuccessEvent(info());
        settle();
        if (row.opens) {
            // The size is asserted first because the next line indexes into the stack.
            ASSERT_EQ(root_->viewControllers().size(), 2u);
            EXPECT_EQ(root_->viewControllers()[0], main_);
            EXPECT_TRUE(topAs<QVAddRateInfoViewController>());
        } else {
            EXPECT_EQ(root_->viewControllers().size(), 3u);
            EXPECT_EQ(top(), page);
        }
        // Ends the session so that the next row asks for a login while logged out again.
        QVUserAccount::sharedUserAccount().clearUserAccount();
    }
}

TEST_F(QVLoginShellTest, ClosingTheGestureSetUpClosesTheLoginFlowAndAsksForTheLayers) {
    QVUserLoginMgr::sharedUserLoginMgr().handlePresentUserLoginViewControllerWithLoginTypeEvent(
        QVLoginEnterTypeLoginOnly);
    settle();
    auto flow = std::dynamic_pointer_cast<QVNavigationController>(root_->presentedViewController());
    ASSERT_TRUE(flow);
    // The bottom screen of the flow puts up the gesture set-up, which makes a chain of root, login
    // flow and gesture screen.
    auto login = flow->viewControllers().at(0);

    auto locks = std::make_shared<QVGestureAndTouchMgr>();
    locks->setGestureOrTouchType(QVGestureOrTouchTypeGesture);
    locks->handleShowViewController(login);
    settle();
    auto gesture = locks->gestureViewController();
    EXPECT_EQ(login->presentedViewController(), gesture);
    locks->handleShowViewController(login);  // up already: not presented twice
    settle();
    EXPECT_EQ(login->presentedViewController(), gesture);
    // Checked before closing, so that the same value found at the end must come from the close and
    // not from an earlier step.
    EXPECT_NE(QVLayerMgr::shareInstance().layerDealingType(), KQVLayerDealingTypeAfterLockSetup);

    gesture->handleDismissEvent();
    settle();
    // The root presented the login flow, not the gesture screen, so a null here shows that closing
    // the gesture took the whole flow down with it.
    EXPECT_FALSE(root_->presentedViewController());
    EXPECT_EQ(QVLayerMgr::shareInstance().layerDealingType(), KQVLayerDealingTypeAfterLockSetup);
}

TEST_F(QVLoginShellTest, OtherLockTypesPutUpNothing) {
    auto over = ViewController::make<QVBaseViewController>();
    root_->pushViewController(over, false);
    settle();
    QVGestureAndTouchMgr locks;
    // An empty initializer gives the enum the value zero, which stands here for a type other than
    // the gesture one.
    locks.setGestureOrTouchType(QVGestureOrTouchType{});
    locks.handleShowViewController(over);
    settle();
    EXPECT_FALSE(over->presentedViewController());
}

}  // namespace
