#pragma once
// A launched phone for the payment confirmation: the main frame on the root stack in a key
// window, the shell's routes, qv-server in this process with the app pointed at it, a user
// with a payment password, and helpers that drive screens by identifier and read the shared
// toast and alert.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVMain/AppDelegate.h"
#include "QVPayPassword/QVPaymentMgr.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/HttpClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

// What a confirming screen heard from its manager, in order.
class QVRecordingPaymentScreen : public QVBaseViewController, public QVPaymentManagerDelegate {
  public:
    std::vector<std::string> calls;
    void handlePasswordSuccess(const std::string& password, std::uint64_t type) override {
        calls.push_back("success:" + password + ":" + std::to_string(type));
    }
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override {
        calls.push_back("token:" + payToken);
    }
    void handlePaymentPasswordCloseEvent() override { calls.push_back("close"); }
    void handleFirstBuyWithSmsVerifyCompletion(const std::string& payToken,
                                               const std::string& buyToken) override {
        calls.push_back("sms:" + payToken + ":" + buyToken);
    }
    void handlePaymentPasswordBuriedPoint() override { calls.push_back("forget"); }
    void firstBuyCompletion(const nlohmann::json& data) override {
        calls.push_back("firstBuy:" + data.dump());
    }
    void errorCompletion(const QVRequestError& error) override {
        calls.push_back("error:" + std::to_string(error.code()));
    }
};

class QVPaymentTest : public QVEntriesTest {
  protected:
    static constexpr const char* kPhone = "13800001234";
    static constexpr const char* kPassword = "135790";
    static constexpr const char* kCheckPath = "/app/password/v3/checkPaymentPassword";

    void SetUp() override {
        QVEntriesTest::SetUp();
        AppDelegate::installRoutes();
        platform::HttpClient::setOffline(false);
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_, true);
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        settle();
        server_.reset();
        if (sizeClassBefore_) platform::ui::Screen::mainScreen().setSizeClass(*sizeClassBefore_);
        QVEntriesTest::TearDown();
    }
    // The phone of screen class `sizeClass` (1 to 5) with only the main frame on the stack;
    // the class the test started on comes back at its end.
    void onScreenClass(int sizeClass) {
        auto& screen = platform::ui::Screen::mainScreen();
        if (!sizeClassBefore_) sizeClassBefore_ = screen.sizeClass();
        screen.setSizeClass(sizeClass);
        window_->setFrame(screen.bounds());
        root_->view()->setFrame(window_->bounds());
        main_->view()->setFrame(window_->bounds());
        root_->popToRootViewControllerAnimated(false);
        settle();
    }

    // A logged-in user; with a payment password and a bound card unless the state says else.
    qvserver::NewUserSession makeUser(nlohmann::json state = nlohmann::json::object()) {
        if (!state.contains("paymentPasswordStatus")) state["paymentPasswordStatus"] = 1;
        if (!state.contains("isBindCard")) state["isBindCard"] = 1;
        state["paymentPasswordMd5"] = md5Of(kPassword);
        auto session = server_->createUserWithSession(kPhone, state);
        EXPECT_TRUE(session);
        if (session) {
            QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                               session->phone);
        }
        session_ = session.value_or(qvserver::NewUserSession{});
        return session_;
    }
    // Changes the user's account state on the server.
    void patchUser(const nlohmann::json& patch) {
        EXPECT_TRUE(server_->setUserState(session_.userId, patch));
    }
    static std::string md5Of(const std::string& text) {
        return platform::toHex(platform::md5(text), true);
    }

    // Runs the main loop until the condition holds (for
    // requests that really travel to qv-server).
    template <class Condition>
    static bool waitFor(Condition condition) {
        return qvRunLoopUntil(std::move(condition));
    }
    std::vector<qvserver::LoggedRequest> requestsTo(const std::string& path) const {
        std::vector<qvserver::LoggedRequest> out;
        for (auto& r : server_->core().requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    platform::ui::Driver driver() { return platform::ui::Driver(window_); }
    void tap(const std::string& identifier) {
        window_->layoutIfNeeded();
        auto error = driver().tap(platform::ui::Query::identifier(identifier));
        EXPECT_FALSE(error) << identifier << ": " << (error ? error->message : "");
    }
    // Types into whatever has the keyboard.
    void typeDigits(const std::string& digits) {
        auto error = driver().typeText(digits);
        EXPECT_FALSE(error) << (error ? error->message : "");
    }
    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        root_->pushViewController(screen, false);
        settle();
        screen->view()->layoutIfNeeded();
        return screen;
    }
    std::shared_ptr<platform::ui::ViewController> top() const { return root_->topViewController(); }

    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }
    static std::shared_ptr<platform::ui::AlertController> alert() {
        return QVAlertViewMgr::isShowAlertView()
                   ? QVAlertViewMgr::sharedAlertViewMgr().alertController()
                   : nullptr;
    }
    // The dispatcher drops a repeat of one address within a second: each new try of the
    // password check starts later than that.
    static void nextTry() { settle(1.5); }
    // Taps the alert's button; runs nothing after it.
    void tapAlertButton(const std::string& title) {
        auto error = driver().tapAlertButton(title);
        EXPECT_FALSE(error) << title << ": " << (error ? error->message : "");
    }

    std::unique_ptr<QVTestServer> server_;
    qvserver::NewUserSession session_;
    std::optional<int> sizeClassBefore_;
};
