#pragma once
// A launched phone for the card pages: the main frame on the root stack in a key window,
// optionally qv-server in this process with the app pointed at it, a logged-in user, and
// helpers to push a screen, reach a table row and read the shared toast.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/foundation/HttpClient.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "server/QVTestServer.h"
#include "server/routes/BankCardRoutes.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/QVLoopbackWait.h"

class QVMyBankCardsTest : public QVEntriesTest {
  protected:
    static constexpr const char* kPhone = "13800001234";

    void SetUp() override {
        // A screen class an earlier test left behind would change every size.
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVEntriesTest::SetUp();
        platform::HttpClient::setOffline(false);
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        platform::ui::Screen::mainScreen().setSizeClass(3);
        settle();
        server_.reset();
        QVEntriesTest::TearDown();
    }

    // qv-server in this process, the app pointed at it, and a user logged in on the phone
    // with the given account state.
    void startServerWithUser(const nlohmann::json& state = nlohmann::json::object()) {
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_, true);
        auto session = server_->createUserWithSession(kPhone, state);
        ASSERT_TRUE(session);
        QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                           session->phone);
    }
    void putCard(const nlohmann::json& cardJson) {
        std::string why;
        ASSERT_TRUE(qvserver::putBankCard(server_->core().store(), server_->ledger(), kPhone,
                                          cardJson, &why))
            << why;
    }

    // Pushes the screen on the root stack and lets the push settle.
    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        root_->pushViewController(screen, false);
        settle();
        screen->view()->layoutIfNeeded();
        return screen;
    }

    platform::ui::Driver driver() { return platform::ui::Driver(window_); }
    void tap(const std::string& identifier) {
        window_->layoutIfNeeded();
        auto error = driver().tap(platform::ui::Query::identifier(identifier));
        EXPECT_FALSE(error) << identifier << ": " << (error ? error->message : "");
    }

    // The shared toast's text while it is on screen.
    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }

    // Renders the window on screen classes 1, 2 and 5 and compares with the goldens.
    template <class Prepare>
    void expectGoldens(const std::string& stem, Prepare prepare) {
        for (int sizeClass : {1, 2, 5}) {
            SCOPED_TRACE(sizeClass);
            qvtest::useScreenClass(sizeClass, *window_, *root_->view());
            prepare();
            window_->layoutIfNeeded();
            const std::string name = stem + "_class" + std::to_string(sizeClass);
            qvtest::expectWindowMatchesGolden(*window_, "app/QVBindCards", name);
        }
    }

    std::unique_ptr<QVTestServer> server_;
};
