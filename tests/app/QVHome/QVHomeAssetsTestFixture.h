#pragma once
// A launched phone for the asset pages: the main frame on the root stack in a key window,
// the shell's routes and screens, optionally qv-server in this process with the app
// pointed at it and a user logged in, and helpers to push a page, reach its rows and read
// the shared toast.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVCommon/QVAppSharedDataMgr.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVToastView.h"
#include "QVMain/AppDelegate.h"
#include "platform/foundation/HttpClient.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "server/Ledger.h"
#include "server/QVTestServer.h"
#include "server/routes/RouteSupport.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

class QVHomeAssetsTest : public QVEntriesTest {
  protected:
    static constexpr const char* kPhone = "13800005678";

    void SetUp() override {
        platform::ui::Screen::mainScreen().setSizeClass(3);
        QVEntriesTest::SetUp();
        AppDelegate::installRoutes();
        platform::HttpClient::setOffline(false);
        QVToastView::sharedToastView()->hide();
        QVAppSharedDataMgr::sharedAppSharedDataMgr().clearData();
    }
    void TearDown() override {
        QVToastView::sharedToastView()->hide();
        QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
        platform::HttpClient::setOffline(false);
        platform::ui::Screen::mainScreen().setSizeClass(3);
        settle();
        server_.reset();
        QVEntriesTest::TearDown();
    }

    // qv-server in this process, the app pointed at it, and a user logged in.
    void startServerWithUser() {
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        qvPointAppAtServer(*server_, true);
        auto session = server_->createUserWithSession(kPhone);
        ASSERT_TRUE(session);
        userId_ = session->userId;
        QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                           session->phone);
    }
    // A purchase or a withdrawal of the current product in the ledger, made `ago`
    // milliseconds before the server's now (which follows the app's clock).
    void buy(std::int64_t fen, std::int64_t ago) { postDemandTrade("buy", fen, fen, ago); }
    void withdraw(std::int64_t fen, std::int64_t ago) {
        postDemandTrade("withdraw", fen, -fen, ago);
    }
    void postDemandTrade(const char* kind, std::int64_t fen, std::int64_t holdingDelta,
                         std::int64_t ago) {
        qvserver::TradeRecord trade;
        trade.userId = userId_;
        trade.kind = kind;
        trade.product = "demand";
        trade.amountFen = fen;
        trade.holdingDeltaFen = holdingDelta;
        server_->clock().setOffsetMs(-ago);
        ASSERT_EQ(server_->ledger().post(trade), qvserver::Ledger::PostResult::Posted);
        server_->clock().setOffsetMs(0);
    }

    template <class T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        root_->pushViewController(screen, false);
        settle();
        screen->view()->layoutIfNeeded();
        return screen;
    }

    // A page loaded with no network, its network-bad view and the toast gone again.
    template <class Page>
    std::shared_ptr<Page> offlinePage() {
        platform::HttpClient::setOffline(true);
        auto page = platform::ui::ViewController::make<Page>();
        page->view()->setFrame(window_->bounds());
        settle();
        QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
        QVToastView::sharedToastView()->hide();
        platform::HttpClient::setOffline(false);
        return page;
    }

    // The cell the table shows at the row (laid out first).
    template <class Cell>
    static std::shared_ptr<Cell> cellAt(platform::ui::TableView& table, long row) {
        table.layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(table.dataSource()->tableView_cellForRowAtIndexPath(
            table, platform::ui::IndexPath::indexPathForRow(row, 0)));
    }

    static std::string toastText() {
        auto toast = QVToastView::sharedToastView();
        if (!toast->superview() || toast->isHidden()) return "";
        return toast->text();
    }
    static bool networkBadViewOn(const std::shared_ptr<platform::ui::ViewController>& page) {
        return QVNetWorkBadView::sharedNetWorkBadView()->superview() == page->view();
    }

    std::unique_ptr<QVTestServer> server_;
    std::string userId_;
};
