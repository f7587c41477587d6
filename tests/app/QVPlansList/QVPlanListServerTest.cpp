// The plans tab against qv-server on loopback: the visitor's and the user's catalogues
// arrive, are stored under their own entries, and hold a plan for every way a tap routes.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "QVBaseLib/QVCache/QVLocalCache.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVPlansList/Controller/QVPlanListViewController.h"
#include "server/Ledger.h"
#include "server/QVTestServer.h"
#include "tests/app/QVMain/QVMainServerTestFixture.h"
#include "tests/support/QVLoopbackWait.h"

namespace ui = platform::ui;

class QVPlanListServerTest : public QVMainServerTest {
  protected:
    // Shows the tab and waits for a catalogue reply to fill it.
    void showAndWait(QVPlanListViewController& page) {
        page.setItemList({});
        page.setIsShow(true);
        ASSERT_TRUE(qvRunLoopUntil([&] { return !page.itemList().empty(); }));
    }

    // (jump type, plan type) of every plan on screen.
    static std::set<std::pair<std::uint64_t, std::uint64_t>> routes(
        QVPlanListViewController& page) {
        std::set<std::pair<std::uint64_t, std::uint64_t>> out;
        for (std::size_t i = 0; auto row = page.rowAt(i); ++i)
            if (row->plan) out.insert({row->plan->planJumpType, row->plan->planType});
        return out;
    }
};

TEST_F(QVPlanListServerTest, VisitorAndUserCataloguesArriveAndAreStoredApart) {
    auto page = ui::ViewController::make<QVPlanListViewController>();
    page->view();
    showAndWait(*page);
    // Every way a tap is routed can be walked: web (1, 4), wizard and buy page (2), the
    // dream list (3), the seven-days page (5).
    const std::set<std::pair<std::uint64_t, std::uint64_t>> every = {{1, 3}, {1, 6}, {4, 4}, {2, 1},
                                                                     {2, 2}, {3, 2}, {5, 5}};
    EXPECT_EQ(routes(*page), every);
    ASSERT_TRUE(page->rowAt(0)->group);
    EXPECT_EQ(page->rowAt(0)->group->planGroupTitle, "提升收益");
    EXPECT_EQ(page->rowAt(1)->plan->planGroupType, KQVPlanGroupTypeImproveEarnings);
    EXPECT_TRUE(qvRunLoopUntil([] {
        return QVLocalCache::sharedLocalCache()
            .cacheFromLocalFile(KQVLocalCacheKeyPlanListUnLogin)
            .has_value();
    }));

    // A user who holds the add-rate plan sees it running.
    auto session = server_->createUserWithSession("13800002468");
    ASSERT_TRUE(session);
    qvserver::TradeRecord trade;
    trade.userId = session->userId;
    trade.kind = "planBuy";
    trade.product = "addRate";
    trade.amountFen = 100000;
    trade.holdingDeltaFen = 100000;
    ASSERT_EQ(server_->ledger().post(trade), qvserver::Ledger::PostResult::Posted);
    QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                       "13800002468");
    showAndWait(*page);
    EXPECT_EQ(page->rowsSession(), session->userId);
    EXPECT_EQ(page->rowAt(1)->plan->planStatus, KQVPlanStatusRunning);
    EXPECT_EQ(routes(*page), every);
    EXPECT_TRUE(qvRunLoopUntil([&] {
        return QVLocalCache::sharedLocalCache()
            .cacheFromLocalFile(KQVLocalCacheKeyPlanListLogin, session->userId)
            .has_value();
    }));
}
