#pragma once
// A launched phone for the account tab: the main frame on the root stack in a key window,
// the shell's screens registered by name, routes that also record the login enter types the
// tab asks for, optionally qv-server in this process with a user logged in, and helpers to
// reach the tab, its rows and the shared toast.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVAccount/Controller/QVAccountViewController.h"
#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVToastView.h"
#include "QVMain/AppDelegate.h"
#include "platform/foundation/HttpClient.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

// The shell's answers where a test needs them, and a record of the logins asked for.
class QVAccountTestRoutes : public QVAppRoutes {
  public:
    std::shared_ptr<platform::ui::NavigationController> rootNavigationCotroller() override {
        return root.lock();
    }
    std::shared_ptr<platform::ui::ViewController> mainViewController() override {
        return main.lock();
    }
    void handlePresentUserLoginViewControllerWithLoginTypeEvent(long type) override {
        loginTypes.push_back(type);
    }
    bool checkVersionUpdateRedTipStatus() override { return versionSeen; }
    bool handleCheckMyExperienceGoldRedTipStatus() override { return goldSeen; }
    void handleSaveLatestExperienceGoldIdEvent() override { goldSeen = true; }
    void updateEventTipViewWithEventId(const OptString&, QVBaseViewType type) override {
        tipUpdates.push_back(type);
    }

    std::weak_ptr<platform::ui::NavigationController> root;
    std::weak_ptr<platform::ui::ViewController> main;
    std::vector<long> loginTypes;
    std::vector<QVBaseViewType> tipUpdates;
    bool versionSeen = true;
    bool goldSeen = true;
};

class QVAccountTest : public QVEntriesTest {
  protected:
    static constexpr const char* kPhone = "13800004321";

    void SetUp() override {
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVEntriesTest::SetUp();
        AppDelegate::installRoutes();
        routes_ = std::make_shared<QVAccountTestRoutes>();
        routes_->root = root_;
        routes_->main = main_;
        QVAppRoutes::install(routes_);
        platform::HttpClient::setOffline(false);
        QVToastView::sharedToastView()->hide();
        QVAppSharedDataMgr::sharedAppSharedDataMgr().clearData();
    }
    void TearDown() override {
        QVToastView::sharedToastView()->hide();
        platform::HttpClient::setOffline(false);
        platform::ui::Screen::mainScreen().setSizeClass(3);
        settle();
        server_.reset();
        QVEntriesTest::TearDown();
    }

    // qv-server in this process and the app pointed at it; a user logged in when asked.
    void startServer(bool withUser) {
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_, true);
        if (!withUser) return;
        auto session = server_->createUserWithSession(kPhone);
        ASSERT_TRUE(session);
        userId_ = session->userId;
        QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                           session->phone);
    }

    // The account tab shown by the main frame, as a tap on its tab button does.
    std::shared_ptr<QVAccountViewController> showTab() {
        main_->updateBaseViewType(KQVBaseViewTypeAccount);
        settle();
        auto tab = main_->accountViewController();
        tab->view()->layoutIfNeeded();
        return tab;
    }

    // The rows by type, in order.
    static std::vector<std::uint64_t> rowTypes(const QVAccountViewController& tab) {
        std::vector<std::uint64_t> types;
        for (const auto& row : tab.itemList()) types.push_back(row.at(KQVAccountUIType));
        return types;
    }

    // The cell the table shows for the first row of the type.
    template <class Cell = platform::ui::TableViewCell>
    static std::shared_ptr<Cell> cellOf(QVAccountViewController& tab, std::uint64_t type) {
        const auto& rows = tab.itemList();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].at(KQVAccountUIType) != type) continue;
            auto table = tab.tableView();
            return std::dynamic_pointer_cast<Cell>(tab.tableView_cellForRowAtIndexPath(
                *table, platform::ui::IndexPath::indexPathForRow(static_cast<long>(i), 0)));
        }
        return nullptr;
    }

    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }

    std::shared_ptr<QVAccountTestRoutes> routes_;
    std::unique_ptr<QVTestServer> server_;
    std::string userId_;
};
