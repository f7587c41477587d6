#pragma once
// A launched phone for login step one: the main frame on the root stack in a key window
// (QVEntriesTest), the session manager and the captcha manager fresh, and, on request,
// qv-server in this process with the app pointed at it. Helpers present the login flow
// through the session manager, reach the rows and wait for replies that really travel.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeMgr.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVLogin/QVLoginBgAnimationMgr.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "platform/ui/Driver.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

// A reply envelope of the new protocol, as qv-server writes it.
inline nlohmann::json envelope(long type, long error, const std::string& message,
                               nlohmann::json data = nlohmann::json::object()) {
    return {{"control", {{"type", type}, {"error", error}, {"message", message}}}, {"data", data}};
}

class QVFirstRegistTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        platform::ui::Screen::mainScreen().setSizeClass(3);
        window_->setFrame(platform::ui::Screen::mainScreen().bounds());
        platform::HttpClient::setOffline(false);
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        QVLoginBgAnimationMgr::sharedLoginBgMgr().dismissAction();
        if (root_ && root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        settle();
        screen_.reset();
        server_.reset();
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVEntriesTest::TearDown();
    }

    // qv-server in this process; the app's API and web addresses point at it.
    QVTestServer& startServer() {
        server_ = std::make_unique<QVTestServer>();
        EXPECT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_, true);
        return *server_;
    }

    // Login step one as the session manager presents it.
    std::shared_ptr<QVFirstRegistViewController> presentLogin() {
        QVUserLoginMgr::sharedUserLoginMgr().handlePresentUserLoginViewControllerWithLoginTypeEvent(
            QVLoginEnterTypeLoginOnly);
        settle();
        flow_ = std::dynamic_pointer_cast<platform::ui::NavigationController>(
            root_->presentedViewController());
        EXPECT_TRUE(flow_);
        if (!flow_) return nullptr;
        screen_ =
            std::dynamic_pointer_cast<QVFirstRegistViewController>(flow_->viewControllers().at(0));
        EXPECT_TRUE(screen_);
        if (screen_) screen_->view()->layoutIfNeeded();
        return screen_;
    }

    std::shared_ptr<platform::ui::ViewController> flowTop() const {
        return flow_ ? flow_->topViewController() : nullptr;
    }

    platform::ui::Driver driver() { return platform::ui::Driver(window_); }
    void tap(const std::string& identifier) {
        window_->layoutIfNeeded();
        auto error = driver().tap(platform::ui::Query::identifier(identifier));
        EXPECT_FALSE(error) << identifier << ": " << (error ? error->message : "");
    }
    void type(const std::string& text, const std::string& identifier) {
        window_->layoutIfNeeded();
        auto error = driver().typeText(text, platform::ui::Query::identifier(identifier));
        EXPECT_FALSE(error) << identifier << ": " << (error ? error->message : "");
    }

    std::shared_ptr<QVTextField> phoneField() const {
        return screen_->firstRegistPhoneNumberInputCell()->phoneNumberTextField;
    }
    std::shared_ptr<platform::ui::Button> sendButton() const {
        return screen_->firstRegistButtonCell()->registButton;
    }
    std::shared_ptr<platform::ui::Button> agreeButton() const {
        return screen_->firstRegistButtonCell()->agreeButton;
    }
    // The warning row's text, empty while it is hidden.
    std::string warningText() const {
        auto cell = screen_->firstRegistWarningCell();
        if (!cell || cell->noticeLabel->isHidden()) return "";
        return cell->noticeLabel->text();
    }
    // The shared toast's text while it is on screen.
    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }
    // The row kinds of the list, in order (0 for the bind item).
    std::vector<long> rowKinds() const {
        std::vector<long> kinds;
        for (const auto& entry : screen_->itemList())
            kinds.push_back(QVFirstRegistViewController::uiTypeOfEntry(entry));
        return kinds;
    }

    // Runs the main loop until the condition holds (for
    // requests that really travel to qv-server).
    template <class Condition>
    static bool waitFor(Condition condition) {
        return qvRunLoopUntil(std::move(condition));
    }

    std::unique_ptr<QVTestServer> server_;
    std::shared_ptr<platform::ui::NavigationController> flow_;
    std::shared_ptr<QVFirstRegistViewController> screen_;
};
