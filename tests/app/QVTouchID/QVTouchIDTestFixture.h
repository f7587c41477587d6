#pragma once
// A launched phone for the biometric service: the main frame on the root stack, the session
// manager's lock-screen steps installed as the shell installs them, qv-server in this
// process with a logged-in user who has a payment password, and helpers for the biometric
// stand-in, the device list and the requests that reached the server.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVMain/QVAppMain.h"
#include "QVTouchID/QVTouchID.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/UUID.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

class QVTouchIDTest : public QVEntriesTest {
  protected:
    static constexpr const char* kPhone = "13800001234";
    static constexpr const char* kPassword = "135790";

    void SetUp() override {
        QVEntriesTest::SetUp();
        platform::HttpClient::setOffline(false);
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        QVApplicationSteps::shared().reset();
        QVInstallSessionSteps();
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_);
        nlohmann::json state = {
            {"paymentPasswordStatus", 1},
            {"paymentPasswordMd5", platform::toHex(platform::md5(kPassword), true)}};
        auto session = server_->createUserWithSession(kPhone, state);
        ASSERT_TRUE(session);
        userId_ = session->userId;
        QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                           session->phone);
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        QVUserLoginMgr::sharedInstance().handleDismissGestureOrTouchIDViewControllerAnimated(false);
        settle();
        QVApplicationSteps::shared().reset();
        server_.reset();
        QVEntriesTest::TearDown();
    }

    static platform::services::BiometricsStandIn& biometrics() {
        return platform::services::Services::shared().biometrics();
    }
    static void answer(platform::services::Answer<platform::services::NoValue> a) {
        biometrics().answers().enqueue(std::move(a));
    }
    static platform::services::Answer<platform::services::NoValue> yes() {
        return platform::services::Answer<platform::services::NoValue>::success();
    }
    static platform::services::Answer<platform::services::NoValue> failure(long code) {
        return platform::services::Answer<platform::services::NoValue>::failure(
            platform::services::laError(code));
    }
    static platform::services::Answer<platform::services::NoValue> cancel() {
        return platform::services::Answer<platform::services::NoValue>::cancel();
    }
    static std::size_t prompts() { return biometrics().callCount("evaluatePolicy"); }
    static std::size_t passcodePrompts() { return biometrics().callCount("evaluateAccessControl"); }

    // The device list as stored.
    static nlohmann::json paymentList() {
        return QVBaseLibCommon::stateObjectForKey(KQVTouchIDPaymentListKey)
            .value_or(nlohmann::json::array());
    }
    static nlohmann::json entry(const std::string& userId) {
        return nlohmann::json{{userId, platform::DeviceIdentifiers::advertisingIdentifier()}};
    }

    // One completion of the service, as it arrived.
    struct Outcome {
        int calls = 0;
        bool success = false;
        QVTouchIDFailureType failure = QVTouchIDFailureTypeNone;
        std::optional<std::string> result;
    };
    static QVTouchIDCompletionBlock into(std::shared_ptr<Outcome> outcome) {
        return [outcome](bool success, QVTouchIDFailureType failure,
                         const std::optional<std::string>& result) {
            ++outcome->calls;
            outcome->success = success;
            outcome->failure = failure;
            outcome->result = result;
        };
    }
    // Runs an action and waits for its completion (or for the loop to have nothing to do).
    std::shared_ptr<Outcome> run(QVTouchIDActionType action, std::uint64_t checkType) {
        auto outcome = std::make_shared<Outcome>();
        // The network library drops a repeat of the same address within a second.
        settle(1.5);
        QVTouchID::sharedInstance().handleTouchIDEvent(
            action, static_cast<QVCheckPaymentPwdType>(checkType), into(outcome));
        settle();  // the prompts' replies and the restarts after the passcode
        waitFor([&] {
            return outcome->calls > 0 ||
                   QVNetInterface::sharedNetInterface().runningItemCount() == 0;
        });
        settle();
        return outcome;
    }

    // Turns biometric payment on as the settings do once the password check passed: the
    // turn-on road, then the device entry; the server confirms the registration as a check of
    // the payment password would.
    void enrol() {
        answer(yes());
        auto outcome = run(QVTouchIDActionTypeSetting, 0);
        ASSERT_TRUE(outcome->success);
        auto user = server_->core().store().userById(userId_);
        ASSERT_TRUE(user);
        server_->core().store().updateUserState(
            userId_, {{"touchIdPayPwdMd5", user->state.value("touchIdPayPwdPendingMd5", "")}});
        QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
    }
    // The credential the last registration sent.
    std::string sentSecret() const {
        const std::string body = lastBodyTo("password/setTouchIdPayPwd");
        const auto at = body.find("touchIdPayPwd=");
        return at == std::string::npos ? "" : body.substr(at + 14, body.find('&', at) - at - 14);
    }
    // The credential the server holds from the last registration.
    std::string registered() {
        auto user = server_->core().store().userById(userId_);
        return user ? user->state.value("touchIdPayPwdPendingMd5", "") : "";
    }

    std::vector<std::string> requestPaths() const {
        std::vector<std::string> paths;
        for (const auto& r : server_->core().requests()) paths.push_back(r.path);
        return paths;
    }
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server_->core().requests()) n += r.path == "/app/" + path;
        return n;
    }
    std::string lastBodyTo(const std::string& path) const {
        std::string body;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/" + path) body = r.body;
        return body;
    }

    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }
    static std::string alertTitle() {
        auto alert = QVAlertViewMgr::sharedAlertViewMgr().alertController();
        return QVAlertViewMgr::isShowAlertView() && alert ? alert->title() : "";
    }

    static void tapAlertButton(const std::string& title) {
        auto alert = QVAlertViewMgr::sharedAlertViewMgr().alertController();
        ASSERT_TRUE(alert);
        for (const auto& action : alert->actions()) {
            if (action->title() == title) {
                alert->tapAction(action);
                return;
            }
        }
        FAIL() << "no button " << title;
    }

    // Runs the main loop until the condition holds (requests
    // really travel to qv-server).
    template <class Condition>
    static bool waitFor(Condition condition) {
        return qvRunLoopUntil(std::move(condition));
    }

    std::unique_ptr<QVTestServer> server_;
    std::string userId_;
};
