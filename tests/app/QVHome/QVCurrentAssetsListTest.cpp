// The current-assets list: the ledger's movements through qv-server (signed exact amounts,
// the agreement road for purchases, the filter item), paging by cursor with stale replies
// dropped, and how one reply fills the rows.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVHome/Controller/QVCurrentDayAssetsChooseViewController.h"
#include "QVHome/Controller/QVHomeTotalAssetsCurrentViewController.h"
#include "QVHome/View/QVHomeTotalAssetsCurrentCells.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Refresh.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

using namespace platform::ui;

namespace {

// Checks the current-assets page in two ways. The first two tests record purchases and withdrawals
// with a local qv-server, push the page and run the main loop until the expected rows are in; the
// last hands JSON replies straight to the page. Movements have to be recorded before the push,
// because the first load follows it. Row 0 of itemList is the title row, so a list of n entries
// has n + 1 rows and the nth entry sits at index n.
constexpr std::int64_t kListMinuteMs = 60 * 1000;
constexpr std::int64_t kListDayMs = 24 * 60 * kListMinuteMs;

// Cursors count down from 100, newest first as the server sends them: 20 entries run from "100" to
// "81", so no two entries in a reply share one.
nlohmann::json currentEntries(int count, int hasAgreement = 1) {
    auto list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"startIndex", std::to_string(100 - i)},
                        {"investid", "QV" + std::to_string(i)},
                        {"currentAssetsTitle", "买入活期产品"},
                        {"currentAssetsDate", "2026-12-01 10:00"},
                        {"currentAssetsAmountIos", "+1.00元"},
                        {"investProtocolUrl", "http://127.0.0.1/p.html"},
                        {"hasInvestmentAgreement", hasAgreement}});
    return list;
}

class QVCurrentAssetsListTest : public QVHomeAssetsTest {
  protected:
    // Kept in the server's log order, so back() is the latest list request and a growth in size()
    // counts the new ones.
    std::vector<qvserver::LoggedRequest> listRequests() const {
        std::vector<qvserver::LoggedRequest> out;
        // The path must end in the 17 characters of "v1/account/assets"; a longer path that merely
        // contains them is not counted. The length test comes first because size() - 17 is
        // unsigned and would wrap on a shorter path, making compare() throw.
        for (const auto& r : server_->core().requests())
            if (r.path.size() >= 17 &&
                r.path.compare(r.path.size() - 17, 17, "v1/account/assets") == 0)
                out.push_back(r);
        return out;
    }
    // Null when the table has no footer or one of another class, so check the result before using
    // it where that is in doubt.
    static std::shared_ptr<RefreshAutoStateFooter> footerOf(
        QVHomeTotalAssetsCurrentViewController& page) {
        return std::dynamic_pointer_cast<RefreshAutoStateFooter>(page.tableView()->refreshFooter());
    }
    std::shared_ptr<QVHomeTotalAssetsCurrentViewController> loadedOfflinePage() {
        return offlinePage<QVHomeTotalAssetsCurrentViewController>();
    }
};

// Purchases and withdrawals come newest first with their exact signed amounts; only the
// purchase has an agreement, which opens as a web page whose "下载" starts the e-mail flow;
// the server's filter switch shows "筛选", which opens the filter.
TEST_F(QVCurrentAssetsListTest, ListsTheLedgersMovements) {
    startServerWithUser();
    // Amounts are in cents and the second argument is the movement's age: 100000 becomes
    // "+1000.00元" two days ago, 25050 becomes "-250.50元" one day ago, and the title row shows the
    // difference, 749.50.
    buy(100000, 2 * kListDayMs);
    withdraw(25050, kListDayMs);
    auto page = push(ViewController::make<QVHomeTotalAssetsCurrentViewController>());
    // Three rows are the title and the two movements.
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->itemList().size() == 3; }));
    EXPECT_EQ(listRequests().back().query, "count=20&startIndex=0");
    EXPECT_EQ(page->navigationBar()->barTitle(), "可转出资产");
    EXPECT_TRUE(page->backgroundView()->isHidden());

    auto title = cellAt<QVHomeTotalAssetsCurrentTitleCell>(*page->tableView(), 0);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->totalAssetsTitleLabel->text(), "749.50");

    // The withdrawal is a day younger than the purchase, so it takes row 1 and the purchase row 2.
    auto out = cellAt<QVHomeTotalAssetsCurrentCell>(*page->tableView(), 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->titleLabel->text(), "转出到银行卡");
    EXPECT_EQ(out->amountLabel->text(), "-250.50元");
    EXPECT_EQ(out->amountLabel->textColor(), QVColor::colorWithValue(0xFF333333));
    EXPECT_TRUE(out->investProtocolButton->isHidden());
    auto in = cellAt<QVHomeTotalAssetsCurrentCell>(*page->tableView(), 2);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->amountLabel->text(), "+1000.00元");
    EXPECT_EQ(in->amountLabel->textColor(), QVColor::colorWithValue(0xFF976A01));
    EXPECT_EQ(in->amountLabel->textAlignment(), TextAlignment::Right);
    // The expected text is worked out from the server's clock in China time, not from the device's
    // own time or zone.
    EXPECT_EQ(in->dateLabel->text(),
              qvserver::chinaTimeText(server_->clock().nowMs() - 2 * kListDayMs, "%Y-%m-%d %H:%M"));
    ASSERT_FALSE(in->investProtocolButton->isHidden());

    in->investProtocolButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    // Index 2 is the purchase whose button was tapped; the page has to hold that entry's id, not
    // the withdrawal's.
    const auto orderNo = page->itemList()[2].entry->currentAssetsId;
    EXPECT_EQ(page->investId(), orderNo);
    auto web = std::dynamic_pointer_cast<QVBaseViewController>(root_->topViewController());
    ASSERT_TRUE(web);
    auto download = web->navigationBar()->rightBarItem();
    ASSERT_TRUE(download);
    EXPECT_EQ(download->currentTitle(), "下载");
    download->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    EXPECT_EQ(root_->topViewController()->className(), "QVHomeDownloadProtocolViewController");

    // Two pages, the agreement and the download page, lie above the list by now, and this one pop
    // takes both off.
    root_->popToViewController(page, false);
    settle();
    ASSERT_TRUE(page->navigationBar()->isRightBarItemShow());
    EXPECT_EQ(page->navigationBar()->rightBarItem()->currentTitle(), "筛选");
    page->navigationBar()->rightBarItem()->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVCurrentDayAssetsChooseViewController>(
        root_->topViewController()));
}

// Pages of 20 from cursor 0, the next from the 20th entry's cursor; a load-more whose reply
// comes after a refresh started is dropped, so no entry is ever shown twice.
TEST_F(QVCurrentAssetsListTest, PagesAndDropsStaleReplies) {
    startServerWithUser();
    // Recorded oldest first, as they happened.
    for (int i = 23; i >= 1; --i) buy(100 * i, i * kListMinuteMs);
    // 23 purchases exceed one page, so the first load shows 20 of them plus the title row.
    auto page = push(ViewController::make<QVHomeTotalAssetsCurrentViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->itemList().size() == 21; }));
    auto footer = footerOf(*page);
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    // Index 20 is the 20th entry because the title holds index 0. Its cursor is where the next
    // page has to start.
    const std::string cursor = page->itemList()[20].entry->indexId;
    EXPECT_EQ(page->startId(), cursor);

    // The load-more's reply is held back until the refresh's has overtaken it.
    server_->injectFault(
        {.kind = qvserver::Fault::Kind::Delay, .delaySeconds = 3600, .path = "v1/account/assets"});
    const auto before = listRequests().size();
    footer->beginRefreshing();
    // Waits until the load-more has used up the injected delay. Were the refresh sent earlier, it
    // could be the one held back and the replies would not cross.
    ASSERT_TRUE(qvRunLoopUntil([&] { return server_->core().pendingFaultCount() == 0; }));
    page->handleListLoadInitDataEvent(nullptr);
    // A held request is logged only after its release, so before + 1 is the refresh alone, and the
    // one network activity left is the waiting load-more.
    ASSERT_TRUE(qvRunLoopUntil([&] {
        return listRequests().size() == before + 1 &&
               platform::HttpClient::networkActivityCount() == 1;
    }));
    // Ends the 3600 second delay at once; the stale reply now arrives after the refresh's, and the
    // log reaches before + 2.
    server_->core().releaseDelays();
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(listRequests().size(), before + 2);
    // Had the stale reply been appended, its three entries would make 24 rows.
    EXPECT_EQ(page->itemList().size(), 21u);
    // A set drops repeats, so 20 ids for 20 entries means each is different. The title row has no
    // entry and is skipped.
    std::set<std::string> ids;
    for (const auto& row : page->itemList())
        if (row.entry) ids.insert(row.entry->indexId);
    EXPECT_EQ(ids.size(), 20u) << "no entry twice";
    EXPECT_FALSE(page->isLoadingNewData());

    // The footer is taken out of its refreshing state first, so that beginRefreshing starts a new
    // load-more.
    footer->endRefreshing();
    footer->beginRefreshing();
    // The last three entries bring the list to 24 rows. Being fewer than 20, they also put the
    // footer in NoMoreData.
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->itemList().size() == 24; }));
    EXPECT_EQ(listRequests().back().query, "count=20&startIndex=" + cursor);
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    EXPECT_EQ(footer->titleForState(RefreshState::NoMoreData), "没有更多记录了");
    EXPECT_EQ(page->itemList().back().entry->currentAssetsAmount, "+23.00元") << "the oldest";
}

// One reply: the title row first, the footer's end with the tip, the empty state, the filter
// switch, and the agreement button only for agreement type 1 (also on a reused row).
TEST_F(QVCurrentAssetsListTest, RepliesFillTheRows) {
    auto page = loadedOfflinePage();
    // An empty list still leaves the title row, and loadAllDataTip serves twice: as the
    // empty-state label and as the footer's closing text.
    page->handleUpdateCurrentList(nlohmann::json{{"currentAssets", "0.00"},
                                                 {"loadAllDataTip", "暂无记录"},
                                                 {"listData", nlohmann::json::array()}});
    ASSERT_EQ(page->itemList().size(), 1u);
    EXPECT_TRUE(page->itemList()[0].title);
    EXPECT_FALSE(page->backgroundView()->isHidden());
    EXPECT_EQ(page->noRecordTipLabel()->text(), "暂无记录");
    EXPECT_EQ(footerOf(*page)->state(), RefreshState::NoMoreData);
    EXPECT_EQ(footerOf(*page)->titleForState(RefreshState::NoMoreData), "暂无记录");
    EXPECT_FALSE(page->navigationBar()->isRightBarItemShow()) << "no filter switch";

    // A full page of 20 may have more behind it, so the footer goes back to Idle from the
    // NoMoreData left by the empty reply.
    page->handleUpdateCurrentList(
        nlohmann::json{{"filterSwitch", 1}, {"listData", currentEntries(20)}});
    EXPECT_EQ(page->itemList().size(), 21u);
    EXPECT_EQ(footerOf(*page)->state(), RefreshState::Idle);
    EXPECT_TRUE(page->backgroundView()->isHidden());
    EXPECT_TRUE(page->navigationBar()->isRightBarItemShow());
    // Of the values tried only 1 shows the button. The string checks that a value of the wrong
    // JSON type counts as off and does not throw.
    for (auto filterSwitch : {nlohmann::json(0), nlohmann::json(2), nlohmann::json("x")}) {
        page->handleUpdateCurrentList(
            nlohmann::json{{"filterSwitch", filterSwitch}, {"listData", nlohmann::json::array()}});
        EXPECT_FALSE(page->navigationBar()->isRightBarItemShow()) << filterSwitch;
    }

    auto cell = View::make<QVHomeTotalAssetsCurrentCell>();
    auto item = std::make_shared<QVHomeTotalAssetsCurrentItem>();
    // No "元" at the end, unlike the amounts in the replies, so the label has to take the text
    // without attributes.
    item->currentAssetsAmount = "1.00";
    item->investmentAgreementType = 1;
    page->tableView_cellForRowAtIndexPath_cellData(cell, item);
    EXPECT_FALSE(cell->investProtocolButton->isHidden());
    EXPECT_EQ(cell->amountLabel->text(), "1.00");
    EXPECT_FALSE(cell->amountLabel->hasAttributedText()) << "no unit: the plain look";
    // The same cell is filled again, as the table does when it reuses a row: the button shown for
    // type 1 must be hidden explicitly, or it would stay visible.
    item->investmentAgreementType = 2;
    page->tableView_cellForRowAtIndexPath_cellData(cell, item);
    EXPECT_TRUE(cell->investProtocolButton->isHidden());
}

}  // namespace
