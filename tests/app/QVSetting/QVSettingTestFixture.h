#pragma once
// A launched phone for the settings and About pages: the main frame on the root stack in a
// key window, the shell's routes and screens, qv-server in this process with a logged-in
// user, and helpers to open a page, reach its rows, flip switches and read the toast.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVToastView.h"
#include "QVMain/AppDelegate.h"
#include "QVTouchID/View/QVSettingCell.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/HttpClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

class QVSettingTest : public QVEntriesTest {
  protected:
    static constexpr const char* kPhone = "13800002468";

    void SetUp() override {
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVEntriesTest::SetUp();
        AppDelegate::installRoutes();
        platform::HttpClient::setOffline(false);
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_, true);
        // As the About page's switch of environment does: older-protocol builders keep the
        // root they were made with, and the main frame made its first ones against nowhere.
        // Left alone, the home's loads after a log-out would fail there and their toasts
        // land over the page's own.
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    }
    void TearDown() override {
        QVAlertViewMgr::dismissAlertView();
        QVToastView::sharedToastView()->hide();
        platform::HttpClient::setOffline(false);
        platform::ui::Screen::mainScreen().setSizeClass(3);
        settle();
        server_.reset();
        QVEntriesTest::TearDown();
    }

    // A user on the server, logged in on the phone.
    void logInUser(bool withPassword, const std::string& phone = kPhone) {
        nlohmann::json state = nlohmann::json::object();
        if (withPassword) {
            state["paymentPasswordStatus"] = 1;
            state["paymentPasswordMd5"] = platform::toHex(platform::md5("135790"), true);
        }
        auto session = server_->createUserWithSession(phone, state);
        ASSERT_TRUE(session);
        userId_ = session->userId;
        QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                           session->phone);
    }

    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        root_->pushViewController(screen, false);
        settle();
        screen->view()->layoutIfNeeded();
        return screen;
    }

    // The cells the table draws now, in row order.
    static std::shared_ptr<QVSettingCell> settingCellAt(platform::ui::TableView& table, long row) {
        table.layoutIfNeeded();
        return std::dynamic_pointer_cast<QVSettingCell>(
            table.dataSource()->tableView_cellForRowAtIndexPath(
                table, platform::ui::IndexPath::indexPathForRow(row, 0)));
    }
    static std::vector<std::string> titles(platform::ui::TableView& table) {
        std::vector<std::string> out;
        const long rows = table.dataSource()->tableView_numberOfRowsInSection(table, 0);
        for (long r = 0; r < rows; ++r) {
            auto cell = settingCellAt(table, r);
            out.push_back(cell ? cell->titleLabel()->text() : "");
        }
        return out;
    }

    platform::ui::Driver driver() { return platform::ui::Driver(window_); }
    void tap(const std::string& identifier) {
        window_->layoutIfNeeded();
        auto error = driver().tap(platform::ui::Query::identifier(identifier));
        EXPECT_FALSE(error) << identifier << ": " << (error ? error->message : "");
    }
    void tapAlert(const std::string& title) {
        auto error = driver().tapAlertButton(title);
        EXPECT_FALSE(error) << title << ": " << (error ? error->message : "");
    }
    template <class Condition>
    static bool waitFor(Condition condition) {
        return qvRunLoopUntil(std::move(condition));
    }
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/" + path) ++n;
        return n;
    }
    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }

    std::unique_ptr<QVTestServer> server_;
    std::string userId_;
};
