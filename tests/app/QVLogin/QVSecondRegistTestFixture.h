#pragma once
// A launched phone with login step two on top of a login flow presented over the root
// stack, as step one pushes it, and, on request, qv-server in this process with the app
// pointed at it. The clock is the manual one: the countdown, the delayed focus and the
// SMS-up polling move only when a test advances it; replies that really travel are waited
// for in real time without moving the clock.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVLogin/Controller/QVSecondRegistViewController.h"
#include "QVLogin/Model/QVOneRegisterParser.h"
#include "QVLogin/QVMessageLogin/QVMessageLoginMgr.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVLogin/View/QVSecondRegistCells.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Driver.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

// How many requests for the path below the API base qv-server has taken.
inline int requestsTo(QVTestServer& server, const std::string& path) {
    int count = 0;
    for (const auto& r : server.core().requests()) {
        if (r.path == "/app/" + path) ++count;
    }
    return count;
}

class QVSecondRegistTest : public QVEntriesTest {
  protected:
    static constexpr const char* kPhone = "13912345678";

    void SetUp() override {
        QVEntriesTest::SetUp();
        platform::HttpClient::setOffline(false);
        // Requests an earlier test left running must not count as this test's.
        QVNetInterface::sharedNetInterface().cancelAllConnectionItems();
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        QVNetInterface::sharedNetInterface().cancelAllConnectionItems();
        if (root_ && root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        platform::RunLoop::main().runUntilIdle();
        screen_.reset();
        flow_.reset();
        server_.reset();
        QVEntriesTest::TearDown();
    }

    // qv-server in this process; the app's API address points at it.
    QVTestServer& startServer() {
        server_ = std::make_unique<QVTestServer>();
        EXPECT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_);
        // Reused builders keep the address they were made with.
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        return *server_;
    }

    struct Opening {
        QVSecondRegistViewControllerType type = QVSecondRegistViewControllerTypeLogin;
        std::int64_t registerUserType = 0;
        std::int64_t showOver = 0;
        std::string warning;
        std::shared_ptr<QVThirdPartyBindItem> bindItem;
    };

    static Opening bindMode(std::shared_ptr<QVThirdPartyBindItem> item) {
        Opening opening;
        opening.type = QVSecondRegistViewControllerTypeBind;
        opening.bindItem = std::move(item);
        return opening;
    }

    // Step two pushed on a login flow as step one does it; no time has passed.
    std::shared_ptr<QVSecondRegistViewController> openStepTwo() { return openStepTwo(Opening{}); }
    std::shared_ptr<QVSecondRegistViewController> openStepTwo(const Opening& opening) {
        flow_ = platform::ui::ViewController::make<QVNavigationController>(
            platform::ui::ViewController::make<QVBaseViewController>());
        root_->presentViewController(flow_, false);
        auto item = std::make_shared<QVOneRegisterItem>();
        item->registerUserType = opening.registerUserType;
        item->showOver = opening.showOver;
        item->showOverMsm = opening.warning;
        item->authCodedDescription = "新用户将自动注册";
        screen_ = platform::ui::ViewController::make<QVSecondRegistViewController>();
        screen_->setPhoneNumber(kPhone);
        screen_->setOneRegisterItem(item);
        screen_->setWarningString(opening.warning);
        screen_->setDescriptionString(item->authCodedDescription);
        screen_->setThirdPartyBindItem(opening.bindItem);
        screen_->setSecondRegistViewControllerType(opening.type);
        screen_->setReturnBackEventBlock([this] { ++returnBackCalls_; });
        flow_->pushViewController(screen_, false);
        window_->layoutIfNeeded();
        platform::RunLoop::main().runUntilIdle();
        return screen_;
    }

    static void advance(double seconds) { platform::RunLoop::main().advance(seconds); }

    // Runs the main loop until the condition holds (or the loopback guard ends it).
    template <class Condition>
    static bool waitFor(Condition condition) {
        return qvRunLoopUntil(std::move(condition));
    }
    // Every request of the net interface has been answered.
    static bool waitForReplies() {
        return waitFor([] { return QVNetInterface::sharedNetInterface().runningItemCount() == 0; });
    }

    platform::ui::Driver driver() { return platform::ui::Driver(window_); }
    void typeCode(const std::string& code) {
        auto error = driver().typeText(code);
        EXPECT_FALSE(error) << (error ? error->message : "");
    }

    std::shared_ptr<QVCommonButton> resendButton() const {
        return screen_->secondRegistSendMsgCell()->verifyCodeButton;
    }
    std::shared_ptr<QVCommonButton> messageLoginButton() const {
        return screen_->secondRegistSendMsgCell()->messageLoginButton;
    }
    std::shared_ptr<QVLoginPasswordView> codeBoxes() const {
        return screen_->secondRegistPasswordCell()->loginPasswordView;
    }
    // The title the resend button shows now.
    std::string resendTitle() const { return resendButton()->currentTitle().value_or(""); }
    std::string warningText() const {
        auto cell = screen_->secondRegistWarningCell();
        if (!cell || cell->noticeLabel->isHidden()) return "";
        return cell->noticeLabel->text();
    }
    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }
    std::shared_ptr<platform::ui::AlertController> alert() const {
        return std::dynamic_pointer_cast<platform::ui::AlertController>(
            screen_->presentedViewController());
    }
    static void tapAlertButton(const std::shared_ptr<platform::ui::AlertController>& alert,
                               const std::string& title) {
        ASSERT_TRUE(alert);
        for (const auto& action : alert->actions()) {
            if (action->title() == title) {
                alert->tapAction(action);
                return;
            }
        }
        FAIL() << "no button " << title;
    }
    // Whether the gesture set-up screen was put over step two after a login.
    bool gestureSetUpShown() const {
        auto presented = screen_->presentedViewController();
        return presented && presented->className() == "GestureViewController";
    }

    std::unique_ptr<QVTestServer> server_;
    std::shared_ptr<platform::ui::NavigationController> flow_;
    std::shared_ptr<QVSecondRegistViewController> screen_;
    int returnBackCalls_ = 0;
};
