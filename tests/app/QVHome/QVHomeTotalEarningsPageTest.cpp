// The total-earnings page: paging through qv-server's incomes (cursor 0, 20 a page, the
// end), refresh, the head row kept when a reply lacks it, the entry amounts, and failures.

#include <gtest/gtest.h>

#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVHome/Controller/QVHomeTotalEarningsViewController.h"
#include "QVHome/View/QVHomeTotalEarningsCells.h"
#include "platform/ui/Refresh.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

using namespace platform::ui;

namespace {

std::shared_ptr<QVBaseResponse> earningsResponse(const nlohmann::json& data) {
    auto response = std::make_shared<QVBaseResponse>();
    response->setSourceData(nlohmann::json{
        {"control", {{"type", 0}, {"error", 0}, {"serverTime", 5000}}}, {"data", data}});
    return response;
}

nlohmann::json earningsEntries(int count, int first = 1) {
    auto list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"startIndex", std::to_string(first + i)},
                        {"earningTitle", "活期收益"},
                        {"earningDate", "2026-12-01"},
                        {"earningAmount", "1.00元"}});
    return list;
}

class QVHomeTotalEarningsPageTest : public QVHomeAssetsTest {
  protected:
    // The incomes the ledger holds: one a day for `days` days, 1.00 each.
    void putIncomes(int days) {
        for (int day = 1; day <= days; ++day)
            server_->ledger().setIncome(
                {userId_, "demand", qvserver::chinaDate(server_->clock().nowMs(), day), 100});
    }
    std::size_t incomeRequests() const {
        std::size_t n = 0;
        for (const auto& r : server_->core().requests())
            if (r.path.find("v1/account/incomes") != std::string::npos) ++n;
        return n;
    }
    std::optional<qvserver::LoggedRequest> lastIncomeRequest() const {
        std::optional<qvserver::LoggedRequest> last;
        for (const auto& r : server_->core().requests())
            if (r.path.find("v1/account/incomes") != std::string::npos) last = r;
        return last;
    }
    static std::shared_ptr<RefreshAutoStateFooter> footerOf(QVHomeTotalEarningsViewController& p) {
        return std::dynamic_pointer_cast<RefreshAutoStateFooter>(p.tableView()->refreshFooter());
    }
    std::shared_ptr<QVHomeTotalEarningsViewController> loadedOfflinePage() {
        return offlinePage<QVHomeTotalEarningsViewController>();
    }
};

// Pages of 20 from cursor 0, the next from the 20th entry's cursor, the end with the
// server's tip; a refresh starts over, and a second pull while it runs sends nothing.
TEST_F(QVHomeTotalEarningsPageTest, PagesThroughTheIncomes) {
    startServerWithUser();
    putIncomes(23);
    auto page = push(ViewController::make<QVHomeTotalEarningsViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->itemList().size() == 21; }));
    auto first = lastIncomeRequest();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->query, "count=20&startIndex=0");
    auto footer = footerOf(*page);
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    EXPECT_TRUE(page->backgroundView()->isHidden());
    EXPECT_EQ(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalEarnings(), "23.00");
    auto head = cellAt<QVHomeTotalEarningsInfoCell>(*page->tableView(), 0);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->toalEarningsLabel->text(), "23.00");
    EXPECT_EQ(head->nearWeekEarningsLabel->text(), "7.00");

    EXPECT_EQ(page->startId(), "20");
    footer->beginRefreshing();
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->itemList().size() == 24; }));
    EXPECT_EQ(lastIncomeRequest()->query, "count=20&startIndex=20");
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    EXPECT_EQ(footer->titleForState(RefreshState::NoMoreData), "没有更多收益记录了");

    const auto before = incomeRequests();
    page->handleListLoadInitDataEvent(nullptr);
    page->handleListLoadInitDataEvent(nullptr);  // still running: ignored
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->itemList().size() == 21; }));
    EXPECT_EQ(incomeRequests(), before + 1);
    EXPECT_EQ(lastIncomeRequest()->query, "count=20&startIndex=0");
    EXPECT_FALSE(page->isLoadingNewData());
}

// Pages that are not full end the list; an empty first page shows the no-record view, an
// empty next page leaves the entries listed without it; a reply without the head keeps the last
// figures and the app-wide total.
TEST_F(QVHomeTotalEarningsPageTest, RepliesFillTheRows) {
    auto page = loadedOfflinePage();
    nlohmann::json head = {{"totalEarnings", "10.00"},
                           {"nearWeekEarnings", "1.00"},
                           {"nearMonthEarnings", "3.00"},
                           {"totalEarningDescription", "累计收益(元)"}};
    page->handleUpdateTotalEarninsList(earningsResponse(
        {{"earningInfo", head}, {"listData", earningsEntries(7)}, {"loadAllDataTip", "到底了"}}));
    EXPECT_EQ(page->itemList().size(), 8u);
    EXPECT_EQ(footerOf(*page)->state(), RefreshState::NoMoreData);
    EXPECT_EQ(footerOf(*page)->titleForState(RefreshState::NoMoreData), "到底了");
    EXPECT_TRUE(page->backgroundView()->isHidden());

    page->handleUpdateTotalEarninsList(earningsResponse({{"listData", nlohmann::json::array()}}));
    EXPECT_EQ(page->itemList().size(), 8u) << "earlier entries stay";
    EXPECT_TRUE(page->backgroundView()->isHidden()) << "no no-record view over the entries";
    EXPECT_EQ(page->noRecordTipLabel()->text(), "到底了") << "kept without a tip";
    EXPECT_EQ(QVAppSharedDataMgr::sharedAppSharedDataMgr().totalEarnings(), "10.00");
    auto cell = cellAt<QVHomeTotalEarningsInfoCell>(*page->tableView(), 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->toalEarningsLabel->text(), "10.00");
    EXPECT_EQ(cell->nearMonthEarningsLabel->text(), "3.00");
    EXPECT_EQ(cell->toalEarningsDescriptionLabel->text(), "累计收益(元)");

    auto fresh = loadedOfflinePage();
    fresh->handleUpdateTotalEarninsList(
        earningsResponse({{"earningInfo", head}, {"listData", nlohmann::json::array()}}));
    EXPECT_EQ(fresh->itemList().size(), 1u) << "the head row alone";
    EXPECT_FALSE(fresh->backgroundView()->isHidden());
}

// An amount with "元" is drawn with the smaller unit and aligned right; one without keeps
// the row's own look.
TEST_F(QVHomeTotalEarningsPageTest, EntryAmounts) {
    auto page = loadedOfflinePage();
    auto list = earningsEntries(2);
    list[1]["earningAmount"] = "+1.00";
    list[1]["startIndex"] = 2;  // a number cursor
    page->handleUpdateTotalEarninsList(earningsResponse({{"listData", list}}));
    EXPECT_EQ(page->startId(), "2");
    auto withUnit = cellAt<QVHomeTotalEarningsCell>(*page->tableView(), 1);
    ASSERT_TRUE(withUnit);
    EXPECT_EQ(withUnit->earninsLabel->text(), "1.00元");
    EXPECT_GT(withUnit->earninsLabel->attributedText().runs().size(), 1u);
    auto plain = cellAt<QVHomeTotalEarningsCell>(*page->tableView(), 2);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->earninsLabel->text(), "+1.00");
    EXPECT_EQ(plain->earninsLabel->font().pointSize, QVFont::fontSize(16).pointSize);
}

// No connection on the first load shows the network view, whose retry loads again; with
// rows listed it only retitles the footer.
TEST_F(QVHomeTotalEarningsPageTest, NoConnection) {
    startServerWithUser();
    putIncomes(3);
    platform::HttpClient::setOffline(true);
    auto page = push(ViewController::make<QVHomeTotalEarningsViewController>());
    ASSERT_TRUE(qvRunLoopUntil([&] { return networkBadViewOn(page); }));
    platform::HttpClient::setOffline(false);
    QVNetWorkBadView::sharedNetWorkBadView()->removeFromSuperview();
    page->handleListLoadInitDataEvent(nullptr);
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->itemList().size() == 4; }));

    platform::HttpClient::setOffline(true);
    footerOf(*page)->resetNoMoreData();
    footerOf(*page)->beginRefreshing();
    ASSERT_TRUE(qvRunLoopUntil([&] {
        return footerOf(*page)->titleForState(RefreshState::Idle) ==
               KQVHomeTotalEarningsNoNetworkTitle;
    }));
    EXPECT_FALSE(networkBadViewOn(page));
    EXPECT_EQ(page->itemList().size(), 4u);
}

}  // namespace
