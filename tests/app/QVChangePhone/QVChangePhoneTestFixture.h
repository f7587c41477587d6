#pragma once
// A launched phone for the phone change: the main frame on the root stack in a key window,
// qv-server in this process with the app pointed at it, helpers that send a request and
// wait for its reply, drive the screens by identifier and read the shared toast.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeMgr.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/media/ImagePickerController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

// The outcome of one request.
struct QVChangePhoneReply {
    bool done = false;
    bool failed = false;
    std::shared_ptr<QVBaseResponse> response;
    std::optional<QVRequestError> error;
    long code() const { return error ? error->code() : 0; }
    nlohmann::json data() const {
        return response && response->data() ? *response->data() : nlohmann::json::object();
    }
};

class QVChangePhoneTest : public QVEntriesTest {
  protected:
    static constexpr const char* kOldPhone = "13800001234";
    static constexpr const char* kNewPhone = "13911112222";
    static constexpr const char* kPassword = "135790";

    void SetUp() override {
        QVEntriesTest::SetUp();
        platform::HttpClient::setOffline(false);
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        platform::media::ImagePickerController::resetForTesting();
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_, true);
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        platform::media::ImagePickerController::resetForTesting();
        settle();
        server_.reset();
        QVEntriesTest::TearDown();
    }

    // A registered user with a payment password; logged in on the phone when asked.
    qvserver::NewUserSession makeUser(bool logIn, bool withPassword = true) {
        nlohmann::json state = {{"userName", "张*"}, {"identityCard", "1101**********1234"}};
        if (withPassword) {
            state["paymentPasswordStatus"] = 1;
            state["paymentPasswordMd5"] = platform::toHex(platform::md5(kPassword), true);
        }
        auto session = server_->createUserWithSession(kOldPhone, state);
        EXPECT_TRUE(session);
        if (session && logIn) {
            QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                               session->phone);
        }
        return session.value_or(qvserver::NewUserSession{});
    }

    // Starts the request and runs the main loop until it has answered.
    QVChangePhoneReply send(const std::shared_ptr<QVBaseRequest>& request) {
        auto reply = std::make_shared<QVChangePhoneReply>();
        request->startRequestWithCompletionBlock([reply](bool failed,
                                                         std::shared_ptr<QVBaseResponse> response,
                                                         std::optional<QVRequestError> error) {
            reply->done = true;
            reply->failed = failed;
            reply->response = std::move(response);
            reply->error = std::move(error);
        });
        EXPECT_TRUE(waitFor([&] { return reply->done; }));
        return *reply;
    }
    QVChangePhoneReply upload(const std::shared_ptr<QVBaseRequest>& request,
                              const std::string& bytes = "jpeg-bytes") {
        auto reply = std::make_shared<QVChangePhoneReply>();
        request->startUploadImageDataRequest(
            bytes, [reply](bool failed, std::shared_ptr<QVBaseResponse> response,
                           std::optional<QVRequestError> error) {
                reply->done = true;
                reply->failed = failed;
                reply->response = std::move(response);
                reply->error = std::move(error);
            });
        EXPECT_TRUE(waitFor([&] { return reply->done; }));
        return *reply;
    }

    // The last SMS code the server issued to the phone.
    std::string smsCode(const std::string& phone) {
        return server_->lastSmsCode(phone).value_or("");
    }

    // A captcha issued by the server, as {openId, text}.
    std::pair<std::string, std::string> freshCaptcha(const std::string& text = "4321") {
        auto& store = server_->core().store();
        std::string openId = store.issueCaptchaId();
        store.setCaptchaText(openId, text);
        return {openId, text};
    }
    // The text the server drew for the captcha a screen shows.
    std::string captchaText(const std::optional<std::string>& openId) {
        return openId ? server_->core().store().captchaText(*openId).value_or("") : "";
    }

    // Runs the main loop until the condition holds (for
    // requests that really travel to qv-server).
    template <class Condition>
    static bool waitFor(Condition condition) {
        return qvRunLoopUntil(std::move(condition));
    }
    // Waits until the last logged request went to the path and the main loop has settled.
    bool waitForRequestTo(const std::string& path, std::size_t countBefore) {
        // Any request after countBefore: background uploads (analytics) may arrive after it.
        return waitFor([&] {
            auto requests = server_->core().requests();
            for (std::size_t i = countBefore; i < requests.size(); ++i)
                if (requests[i].path == "/app/" + path) return true;
            return false;
        });
    }
    std::size_t requestCount() const { return server_->core().requests().size(); }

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
    // Pushes the screen on the root stack and lets the push settle.
    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        root_->pushViewController(screen, false);
        settle();
        screen->view()->layoutIfNeeded();
        return screen;
    }
    std::shared_ptr<platform::ui::ViewController> top() const { return root_->topViewController(); }

    // The shared toast's text while it is on screen.
    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }

    std::unique_ptr<QVTestServer> server_;
};
