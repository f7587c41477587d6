#pragma once
// A launched phone for the tests of the app's outside entries (push messages, deep links,
// quick actions) and of the shell's managers: the fresh sandbox of QVCoreTest, an active
// application with a key window whose root stack starts with the main frame (stored in
// AppDelegate's routing slots), a web screen that records the address it was opened with,
// and every shell manager fresh.

#include <memory>
#include <string>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVMain/AppDelegate.h"
#include "QVMain/QVMainViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

// The web container as the entries see it: a screen that keeps its address.
class QVRecordingWebScreen : public QVBaseViewController {
  public:
    std::string url;
};

class QVEntriesTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        sendRequestsNowhere();
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        auto& app = platform::ui::Application::sharedApplication();
        app.reset();
        app.launch();  // no delegate: the app is active at once

        window_ = platform::ui::View::make<platform::ui::Window>(
            platform::ui::Screen::mainScreen().bounds());
        main_ = platform::ui::ViewController::make<QVMainViewController>();
        root_ = platform::ui::ViewController::make<QVNavigationController>(main_);
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        AppDelegate::setRootNavigationCotroller(root_);
        AppDelegate::setMainViewController(main_);
        QVAppRoutes::registerScreen(
            "QVWKWebViewController",
            [](const std::any& params) -> std::shared_ptr<platform::ui::ViewController> {
                auto model = std::any_cast<std::shared_ptr<QVWebViewModel>>(params);
                auto screen = platform::ui::ViewController::make<QVRecordingWebScreen>();
                screen->url = model->requestUrl;
                return screen;
            });
        settle();
        // The main frame's first requests fail against nowhere; on a loaded machine their
        // failure toasts can land after the test has begun, over the one it looks at. Every
        // test starts once they have ended, with no toast up.
        settleNetwork();
        QVToastView::sharedToastView()->hide();
    }

  public:
    // Requests that no test server answers fail at once on loopback (nothing listens on
    // port 1) instead of reaching for the environment's and the collector's hosts. A
    // fixture with a server stores its own custom environment afterwards.
    static void sendRequestsNowhere() {
        QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(true);
        QVBaseLibCommon::saveStateValue(KQVEnvironmentCustom, KQVEnvironmentKey);
        QVBaseLibCommon::saveStateValue(std::string(kNowhere) + "/app/",
                                        KQVEnvironmentInterfaceKey);
        QVBaseLibCommon::saveStateValue(std::string(kNowhere) + "/", KQVEnvironmentH5Key);
        QVAppInfo::setBuriedPointSDKURLOverride(std::string(kNowhere) + "/collector/");
    }
    static constexpr const char* kNowhere = "http://127.0.0.1:1";

  protected:
    void TearDown() override {
        QVAppInfo::setBuriedPointSDKURLOverride(std::nullopt);
        // A screen still presented holds its presenter; close it so both can go.
        if (root_ && root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        QVAppRoutes::reset();  // the shell installs its routes and screens again
        AppDelegate::setRootNavigationCotroller(nullptr);
        AppDelegate::setMainViewController(nullptr);
        platform::ui::Application::sharedApplication().reset();
        window_.reset();
        root_.reset();
        main_.reset();
        QVCoreTest::TearDown();
    }

    // Lets background work (pictures decoded off the main loop) finish, then transitions and
    // short delays run out on the manual clock.
    static void settle(double seconds = 1.0) {
        platform::BackgroundQueues::waitUntilIdle(60);
        platform::RunLoop::main().advance(seconds);
    }

    // Lets every request in flight end and its reply run: the main frame's own requests fail
    // against nowhere with a toast of their own, which must not land over the one under test.
    // A reply's handling may hop to the background and back: the wait ends once nothing is
    // left anywhere, not when the last transfer ends.
    static void settleNetwork() {
        EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
        settle(0);
    }

    static void logIn() {
        auto& account = QVUserAccount::sharedUserAccount();
        account.setUserId("10001");
        account.setToken("token-10001");
        account.setPhoneNumber("13800001234");
    }

    // Something pushed over the main frame.
    void pushOtherScreen() {
        root_->pushViewController(platform::ui::ViewController::make<QVBaseViewController>(),
                                  false);
        settle();
    }

    std::shared_ptr<platform::ui::ViewController> top() const { return root_->topViewController(); }
    template <class T>
    std::shared_ptr<T> topAs() const {
        return std::dynamic_pointer_cast<T>(root_->topViewController());
    }

    std::shared_ptr<platform::ui::Window> window_;
    std::shared_ptr<QVMainViewController> main_;
    std::shared_ptr<QVNavigationController> root_;
};
