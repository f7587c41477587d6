// The seven-days holdings page and its record detail against qv-server's ledger: both lists
// paging by the records' cursor, the figures broadcast to the top area, the empty state, a
// stale reply, the tabs' events, and the detail's rows drawn with the add-rate rows.

#include <gtest/gtest.h>

#include <set>

#include "QVAddRate/View/QVAddRateDetailCells.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "QVSevenDaysPlan/Controller/QVAddSevenDaysPlanDetailController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsListViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanAssetsViewController.h"
#include "QVSevenDaysPlan/View/QVSevenDaysPlanTradeInfoCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AppAnalytics.h"
#include "platform/services/Services.h"
#include "platform/ui/Refresh.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

using namespace platform::ui;

namespace {

// Runs the holdings page and the record detail against an in-process server whose ledger the tests
// fill themselves. A test starts the server with a user, posts joins and exits, pushes the page
// and then spins the run loop until the lists or the server's request log reach the expected
// state. The order matters: records and faults have to be in place before the push, because
// appearing is what sends the first requests. The request log shows what was asked and answered,
// while labels, rows and footers show what the page made of it.
class QVSevenDaysRecordsTest : public QVHomeAssetsTest {
  protected:
    // A join (+) or exit (-) of the signed-in user, as the join and exit submits post them.
    std::string postRecord(bool join, std::int64_t fen) {
        // Amounts are in fen, so 10000 is 100.00 yuan.
        qvserver::TradeRecord trade;
        trade.userId = userId_;
        trade.kind = join ? "sevenDaysJoin" : "sevenDaysExit";
        trade.product = "sevenDays";
        trade.amountFen = fen;
        // The amount stays positive for both kinds; only the change to the holding carries the
        // sign. An exit of 5000 fen has an amount of 5000 and a delta of -5000.
        trade.holdingDeltaFen = join ? fen : -fen;
        // EXPECT is used because ASSERT cannot return from a function that gives back a value. The
        // order number is read after the post, as nothing here sets it, and tests compare it with
        // the record id the page shows.
        EXPECT_EQ(server_->ledger().post(trade), qvserver::Ledger::PostResult::Posted);
        return trade.orderNo;
    }
    std::vector<nlohmann::json> listQueries() const {
        // Requests are collected in log order, answered or not, so back() is the latest one sent.
        // The parameters are copied, so the result stays valid while further requests arrive.
        std::vector<nlohmann::json> out;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/v1/plan/sevenDay/trade/list") out.push_back(r.params);
        return out;
    }
    std::size_t answered(const std::string& path) const {
        // A status of 0 marks a request that has no answer yet. The path is given without its
        // "/app/" prefix, which is added in the comparison.
        std::size_t n = 0;
        for (const auto& r : server_->core().requests())
            if (r.path == "/app/" + path && r.httpStatus != 0) ++n;
        return n;
    }
    static std::shared_ptr<RefreshAutoStateFooter> footerOf(
        const QVSevenDaysPlanAssetsListViewController& list) {
        // The base footer pointer is cast because the tests read the state and the per-state
        // titles of this footer type.
        return std::dynamic_pointer_cast<RefreshAutoStateFooter>(list.tableView()->refreshFooter());
    }
};

// Reading stops at the first character that is not a digit, so "12ab" gives 12 and "abc" gives 0.
// 99999999999 is above the 32-bit maximum of 2147483647 and gives 0 rather than a clamped or
// wrapped number.
TEST(QVSevenDaysRecordsCursorTest, StartIndexIsTheCursorsLeadingDigits) {
    struct Case {
        const char* cursor;
        std::int32_t index;
    } cases[] = {{"", 0}, {"123", 123}, {"12ab", 12}, {"abc", 0}, {"99999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QVSevenDaysPlanAssetsListViewController::startIndexForStartId(c.cursor), c.index)
            << c.cursor;
    // Progress goes up to the next hundredth and not to the nearest: 0.123 becomes 0.13, where
    // ordinary rounding would give 0.12. A value already on a hundredth stays, and text that is no
    // number gives 0.
    EXPECT_DOUBLE_EQ(QVAddSevenDaysPlanDetailController::roundedProgress("0.123"), 0.13);
    EXPECT_DOUBLE_EQ(QVAddSevenDaysPlanDetailController::roundedProgress("0.5"), 0.5);
    EXPECT_DOUBLE_EQ(QVAddSevenDaysPlanDetailController::roundedProgress("x"), 0);
}

// Both lists load when the page appears; a full page leaves the footer idle, a pull-up
// sends the 20th record's cursor and a short page ends the list with the server's tip.
TEST_F(QVSevenDaysRecordsTest, ListsPageByTheRecordsCursorAndFillTheTopArea) {
    startServerWithUser();
    // Every join has its own amount, from 100.00 to 2700.00 yuan, so an amount identifies its row.
    // 27 records make one full page of 20 and a short one of 7.
    for (int i = 1; i <= 27; ++i) postRecord(true, 10000 * i);
    postRecord(false, 5000);
    auto page = push(ViewController::make<QVSevenDaysPlanAssetsViewController>());
    ASSERT_EQ(page->listViewControllers().size(), 2u);
    auto joins = page->listViewControllers()[0];
    auto exits = page->listViewControllers()[1];
    // Both lists are awaited, since the checks below read the queries of both and their replies
    // may come in either order.
    ASSERT_TRUE(qvRunLoopUntil(
        [&] { return joins->itemList().size() == 20 && exits->itemList().size() == 1; }));
    std::set<std::string> types;
    // A missing key reads as an empty string here and fails the comparison instead of throwing.
    // The first page is asked for with "0", the index an empty cursor gives.
    for (const auto& q : listQueries()) {
        types.insert(q.value("tradeType", ""));
        EXPECT_EQ(q.value("startIndex", ""), "0");
        EXPECT_EQ(q.value("count", ""), "20");
    }
    EXPECT_EQ(types, (std::set<std::string>{"1", "2"}));
    // The joins add up to 10000 * 378 = 3780000 fen; less the exit of 5000 that leaves 3775000
    // fen, or 37750 yuan.
    EXPECT_EQ(page->totalMoneyLabel()->text(),
              qvserver::fenText(10000 * 27 * 28 / 2 - 5000) + "元");
    // The last join posted, 270000 fen, stands first: the list runs from newest to oldest.
    EXPECT_EQ(joins->itemList()[0]->tradeAmount, "2700.00元");
    EXPECT_EQ(footerOf(*joins)->state(), RefreshState::Idle);

    // The cursor is copied before the pull-up, because afterwards back() is the last row of the
    // second page.
    const std::string cursor = joins->itemList().back()->indexId;
    joins->handleListLoadMoreEvent();
    ASSERT_TRUE(qvRunLoopUntil([&] { return joins->itemList().size() == 27; }));
    EXPECT_EQ(listQueries().back().value("startIndex", ""), cursor);
    EXPECT_EQ(footerOf(*joins)->state(), RefreshState::NoMoreData);
    EXPECT_EQ(footerOf(*joins)->titleForState(RefreshState::NoMoreData), "已显示全部记录");
    // A set drops repeats, so 27 distinct ids prove that the second page starts just after the
    // cursor and does not repeat the 20th record.
    std::set<std::string> ids;
    for (const auto& item : joins->itemList()) ids.insert(item->tradeRecordId);
    EXPECT_EQ(ids.size(), 27u) << "no record twice";
}

// A pull-up overtaken by the appearance reload is dropped; the reload's rows alone stay.
TEST_F(QVSevenDaysRecordsTest, AReplyOvertakenByALaterRequestIsDropped) {
    startServerWithUser();
    // With 25 joins the first page leaves five behind, so a late pull-up reply that was wrongly
    // appended would show as 25 rows instead of 20.
    for (int i = 1; i <= 25; ++i) postRecord(true, 10000 * i);
    auto page = push(ViewController::make<QVSevenDaysPlanAssetsViewController>());
    auto joins = page->listViewControllers()[0];
    ASSERT_TRUE(qvRunLoopUntil([&] { return joins->itemList().size() == 20; }));
    // Both tabs' first pages (joins and exits) are in before counting what follows.
    ASSERT_TRUE(qvRunLoopUntil([&] { return answered("v1/plan/sevenDay/trade/list") >= 2; }));
    // Replies may be answered by the server yet still wait to be handed to the page; they are let
    // through so that the baseline starts from a quiet state.
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    const auto before = answered("v1/plan/sevenDay/trade/list");
    // The pull-up goes out first and the notification then makes both lists reload, which gives
    // three requests: one for the next page and two for first pages.
    joins->handleListLoadMoreEvent();
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVSevenDaysPlanRefreshParameter);
    joins->handleListLoadInitDataEvent();  // a reload is running: nothing more is sent
    ASSERT_TRUE(
        qvRunLoopUntil([&] { return answered("v1/plan/sevenDay/trade/list") >= before + 3; }));
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    // The wait above accepts three or more answers, while this exact count shows that the extra
    // load call sent no fourth request.
    EXPECT_EQ(listQueries().size(), before + 3);
    EXPECT_EQ(joins->itemList().size(), 20u);
    EXPECT_EQ(joins->itemList()[0]->tradeAmount, "2500.00元");
    // The dropped reply must not leave the loading flag set, or later loads would be held back as
    // the one above was.
    EXPECT_FALSE(joins->isLoadingNewData());
}

TEST_F(QVSevenDaysRecordsTest, EmptyListShowsTheServersWordsAndTheTopAreaItsDefaults) {
    startServerWithUser();
    auto page = push(ViewController::make<QVSevenDaysPlanAssetsViewController>());
    auto exits = page->listViewControllers()[1];
    // The empty view is hidden until a reply without rows arrives, so its appearing is the sign
    // that the exits' first page has been handled.
    ASSERT_TRUE(qvRunLoopUntil([&] { return !exits->backgroundView()->isHidden(); }));
    EXPECT_EQ(exits->noDataTitleLabel()->text(), "暂无退出记录");
    // Only fragments are looked for, so the wording around them is left open.
    EXPECT_NE(exits->noDataSubTitleLabel()->text().find("后可随时退出"), std::string::npos);
    EXPECT_EQ(exits->noDataSubTitleLabel()->text().find("稳健增值"), std::string::npos);
    EXPECT_EQ(exits->noDataDescriptionLabel()->text(), "已显示全部记录");
    // An empty page counts as the end of the list, just as a short one does.
    EXPECT_EQ(footerOf(*exits)->state(), RefreshState::NoMoreData);

    // Empty figures show zero; an empty caption keeps the one shown.
    const auto caption = page->canWithdrawTitleLabel()->text();
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVSevenDaysPlanAcceptParameter,
        nlohmann::json{{"assets", ""}, {"canWithdrawTitle", ""}, {"canWithdrawAsset", ""}});
    EXPECT_EQ(page->totalMoneyLabel()->text(), "0.00元");
    EXPECT_EQ(page->canWithdrawAssetLabel()->text(), "0.00元");
    EXPECT_EQ(page->canWithdrawTitleLabel()->text(), caption);
    // A payload of the wrong type is ignored: the figures stay as the previous notification left
    // them.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVSevenDaysPlanAcceptParameter, std::string("not a dictionary"));
    EXPECT_EQ(page->totalMoneyLabel()->text(), "0.00元");
}

// A list whose first page fails leaves its tab blank: the network view covers the page, the
// other list's page coming after it leaves the view there, and its reload brings both lists.
// A reload that fails over lists on show keeps their rows under a toast.
TEST_F(QVSevenDaysRecordsTest, AListsFailedFirstPageCoversThePageUntilItsReloadBringsIt) {
    using qvserver::Fault;
    // Faults take the path without the "/app/" prefix that the request log shows.
    constexpr const char kPath[] = "v1/plan/sevenDay/trade/list";
    startServerWithUser();
    postRecord(true, 10000);
    postRecord(false, 5000);
    // One list's request is refused, the other's held until the refusal has been told.
    server_->injectFault({.kind = Fault::Kind::HttpStatus, .path = kPath});
    // The two lists send the same path, so either one may meet the refusal and the other the
    // delay. That is why the wait further down accepts rows in whichever list gets them.
    server_->injectFault({.kind = Fault::Kind::Delay, .delaySeconds = 60, .path = kPath});
    auto page = push(ViewController::make<QVSevenDaysPlanAssetsViewController>());
    const auto& lists = page->listViewControllers();
    // There is one shared network view for the app, so its superview tells whether this page is
    // covered.
    auto bad = QVNetWorkBadView::sharedNetWorkBadView();
    ASSERT_TRUE(qvRunLoopUntil([&] { return bad->superview() == page->view(); }));
    // The held request must have reached the server before the delays are released, otherwise
    // there would be nothing to let go.
    ASSERT_TRUE(qvRunLoopUntil([&] { return server_->core().delayedInFlight() == 1; }));
    server_->core().releaseDelays();
    ASSERT_TRUE(qvRunLoopUntil(
        [&] { return !lists[0]->itemList().empty() || !lists[1]->itemList().empty(); }));
    settle();
    EXPECT_EQ(bad->superview(), page->view()) << "one tab is still blank";
    // The last subview is the topmost, so the navigation bar stays above the network view and
    // remains usable.
    EXPECT_EQ(page->view()->subviews().back(), page->navigationBar());

    // One press has to fill both lists, including the one whose first request was refused; only
    // then does the cover go away.
    bad->handleReloadButtonEvent(nullptr);
    ASSERT_TRUE(qvRunLoopUntil(
        [&] { return lists[0]->itemList().size() == 1 && lists[1]->itemList().size() == 1; }));
    EXPECT_EQ(bad->superview(), nullptr);

    // One bad reply is set up for two reloads, so one list fails while the other succeeds. Both
    // already have a row, which is why a toast is enough and no cover appears.
    server_->injectFault({.kind = Fault::Kind::Garbage, .path = kPath});
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KQVSevenDaysPlanRefreshParameter);
    ASSERT_TRUE(qvRunLoopUntil([&] { return !toastText().empty(); }));
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(bad->superview(), nullptr);
    EXPECT_EQ(lists[0]->itemList().size(), 1u);
    EXPECT_EQ(lists[1]->itemList().size(), 1u);
}

TEST_F(QVSevenDaysRecordsTest, TabChangesRecordTheirEventsOnce) {
    // Analytics are set up before the page is made, and the events are counted from a baseline
    // taken after the push, so anything recorded on entry does not matter.
    QVAppAnalyticsMgr::appAnalyticsSettings();
    auto& kit = platform::services::Services::shared().appAnalytics();
    auto page = push(ViewController::make<QVSevenDaysPlanAssetsViewController>());
    EXPECT_EQ(page->navigationBar()->barTitle(), "7天计划明细");
    const auto before = kit.acceptedEventIds().size();
    // A swipe is imitated in two steps: the offset moves by one page width, then the end of the
    // deceleration is reported, which is when the page works out its index.
    const double width = page->scrollView()->bounds().width();
    page->scrollView()->setContentOffset(Point{width, 0});
    page->scrollViewDidEndDecelerating(*page->scrollView());
    page->view()->layoutIfNeeded();
    EXPECT_EQ(page->selectedIndex(), 1);
    page->scrollViewDidEndDecelerating(*page->scrollView());  // resting on the same page
    // The segment's buttons act on touch down, unlike the row's button in the detail test, which
    // acts on touch up inside.
    page->segmentControl()->buttons()[0]->sendActionsForControlEvents(ControlEventTouchDown);
    page->view()->layoutIfNeeded();
    EXPECT_EQ(page->selectedIndex(), 0);
    const auto events = kit.acceptedEventIds();
    // Three actions give two events: the swipe to tab 1 and the tap back to tab 0. The second
    // report on the same page adds none. The count is asserted first because the indexes below
    // depend on it.
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_EQ(events[before], "seven04002");
    EXPECT_EQ(events[before + 1], "seven04001");
}

// A row opens its record; each appearance fetches it again; the rows follow the reply.
TEST_F(QVSevenDaysRecordsTest, RecordDetailDrawsTheReplyWithTheInvestmentRows) {
    startServerWithUser();
    // 123456 fen is the 1234.56 yuan that the detail's header shows; the order number is kept to
    // check which record was opened.
    const auto join = postRecord(true, 123456);
    auto page = push(ViewController::make<QVSevenDaysPlanAssetsViewController>());
    auto joins = page->listViewControllers()[0];
    ASSERT_TRUE(qvRunLoopUntil([&] { return joins->itemList().size() == 1; }));
    auto row = cellAt<QVSevenDaysPlanTradeInfoCell>(*joins->tableView(), 0);
    ASSERT_TRUE(row);
    // The tap goes through the row's own button, so the id, type and title checked below come from
    // the list's record.
    row->tradeButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    settle();
    auto detail =
        std::dynamic_pointer_cast<QVAddSevenDaysPlanDetailController>(root_->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->tradeRecordId(), join);
    EXPECT_EQ(detail->tradeType(), 1);
    EXPECT_EQ(detail->navigationBar()->barTitle(), "加入详情");
    ASSERT_TRUE(qvRunLoopUntil([&] { return !detail->rows().empty(); }));
    ASSERT_EQ(detail->rows().size(), 5u) << "amount, three lines, progress";
    auto header = cellAt<QVAddRateDetailHeaderCell>(*detail->tableView(), 0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->amountLabel->text(), "1234.56元");
    EXPECT_EQ(header->statusLabel->text(), "加入成功");
    // Row 0 is the amount, so row 3 is the third line, the lock-in period.
    auto line = cellAt<QVAddRateDetailInfoCell>(*detail->tableView(), 3);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->descriptionLabel->text(), "7天");
    EXPECT_TRUE(line->tipImageView->isHidden());
    EXPECT_EQ(detail->tableView_heightForRowAtIndexPath(*detail->tableView(),
                                                        IndexPath::indexPathForRow(3, 0)),
              50);

    // The count is taken once the first reply is on show, so exactly one more answer can be laid
    // to the repeated appearance.
    const auto sent = answered("v1/plan/sevenDay/trade/detail");
    detail->viewWillAppear(false);
    ASSERT_TRUE(
        qvRunLoopUntil([&] { return answered("v1/plan/sevenDay/trade/detail") == sent + 1; }));

    // An empty progress object gives no progress row; a reply without lines none either.
    detail->handleTradeRecordsDetail(nlohmann::json{
        {"joinInAmount", "5.00元"},
        {"statusDesc", "退出成功"},
        {"tradeDescArray", {{{"title", "a"}, {"content", "1"}}, 3, {{"title", "b"}}}},
        {"progressInfo", nlohmann::json::object()}});
    // The three rows are the amount and the lines "a" and "b". The bare 3 is not an object and is
    // skipped, while a line without content still gets its row.
    EXPECT_EQ(detail->rows().size(), 3u);
    detail->handleTradeRecordsDetail(nlohmann::json{{"joinInAmount", "5.00元"}});
    EXPECT_EQ(detail->rows().size(), 1u);
    detail->handleTradeRecordsDetail(std::nullopt);
    EXPECT_EQ(detail->rows().size(), 1u) << "nothing is read from a reply without data";
}

}  // namespace
