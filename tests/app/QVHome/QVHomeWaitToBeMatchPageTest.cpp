// The wait-to-be-matched page: rows by reply and paging state, the allowance badge and its
// dialog, the dialog's button layouts, and paging through qv-server's waiting purchases.

#include <gtest/gtest.h>

#include "QVHome/Controller/QVDialogWithDetailedDescriptionViewController.h"
#include "QVHome/Controller/QVHomeWaitToBeMatchViewController.h"
#include "QVHome/View/QVHomeTotalEarningsCells.h"
#include "QVHome/View/QVHomeWaitToBeMatchCells.h"
#include "platform/ui/Refresh.h"
#include "tests/app/QVHome/QVHomeAssetsTestFixture.h"

using namespace platform::ui;

namespace {

// The page goes by control.type: the tests send accepted replies with the default 181, and the
// paging test passes 113 to get one refused.
nlohmann::json waitEnvelope(const nlohmann::json& data, long type = 181) {
    return {{"control", {{"type", type}, {"error", 0}, {"serverTime", 1000}}}, {"data", data}};
}

// Ids count down from firstId, so (20, 100) gives 100 to 81 and (3, 80) gives 80 to 78. The last
// element therefore has the lowest id, and that is the one the paging cursor is checked against.
nlohmann::json waitTransactions(int count, int firstId) {
    auto list = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"toBeMatch", "10.00"},
                        {"stateDescription", "匹配中"},
                        {"transactionId", std::to_string(firstId - i)},
                        {"transactionTime", "2026-12-17 11:00"},
                        {"transactionAmount", "10.00"}});
    return list;
}

// The transactions go in untouched, so a test can pass an empty list or malformed elements. A
// showTips of 1 makes the page add a notice row, while 2 leaves it out.
nlohmann::json waitReply(const nlohmann::json& transactions, int showTips = 1) {
    return {{"waitMatchAssetsAmounts", "200.00"},
            {"yesterdayEarnings", "0.02"},
            {"sevenDayYield", "4.2350"},
            {"showTipsStatus", showTips},
            {"tipsContent", "待匹配资金同样计算收益"},
            {"toBeMatchDetailStatus", transactions}};
}

// Adds to the assets fixture a page that is sized without being pushed, and a way to compare the
// page's rows as plain words.
class QVHomeWaitToBeMatchPageTest : public QVHomeAssetsTest {
  protected:
    // Sizes the view to the window by hand because this page isn't pushed; the table needs a real
    // frame before cells can be taken from it.
    std::shared_ptr<QVHomeWaitToBeMatchViewController> loadedPage() {
        auto page = ViewController::make<QVHomeWaitToBeMatchViewController>();
        page->view()->setFrame(window_->bounds());
        return page;
    }
    // Gives one word for each row, in order. A row is named by the model it carries, and only a
    // row without a model is judged by its cellType: 0 is the heading, anything else is the
    // no-record row, "none". Transactions appear under their own ids, so an expectation also shows
    // their order.
    static std::vector<std::string> rowNames(const QVHomeWaitToBeMatchViewController& page) {
        std::vector<std::string> names;
        for (const auto& row : page.rows()) {
            if (row.status)
                names.push_back("status");
            else if (row.tips)
                names.push_back("tips");
            else if (row.transaction)
                names.push_back(row.transaction->transactionId);
            else if (row.cellType == 0u)
                names.push_back("heading");
            else
                names.push_back("none");
        }
        return names;
    }
};

// The rows of first pages and of loads of more, with the footer's state and the cursor.
// A visitor's page sends nothing, so the paging state is driven by the two load calls.
TEST_F(QVHomeWaitToBeMatchPageTest, RowsByReplyAndPagingState) {
    auto page = push(ViewController::make<QVHomeWaitToBeMatchViewController>());
    auto footer = page->refreshFooter();
    ASSERT_TRUE(footer);

    // The reply doesn't say which page it answers; the load call made before it decides whether
    // its transactions replace the list or extend it. Each reply fed in by hand therefore follows
    // the matching load call.
    page->handleListLoadInitDataEvent(nullptr);
    page->handleUpdateToBeMatchAssets(waitEnvelope(waitReply(nlohmann::json::array())));
    EXPECT_EQ(rowNames(*page), (std::vector<std::string>{"status", "tips", "heading", "none"}));
    EXPECT_TRUE(page->isShowNoRecordCell());
    EXPECT_TRUE(footer->isHidden());
    // With no records the table can't be scrolled: an offset of 50 goes straight back to 0.
    page->tableView()->setContentOffset(Point{0, 50});
    EXPECT_EQ(page->tableView()->contentOffset().y, 0) << "pinned to the top";

    page->handleListLoadInitDataEvent(nullptr);
    // Twenty transactions are a full page, so more may follow and the footer stays visible and
    // idle. The 22 rows are the status row, the heading and the 20 transactions.
    page->handleUpdateToBeMatchAssets(waitEnvelope(waitReply(waitTransactions(20, 100), 2)));
    EXPECT_EQ(page->rows().size(), 22u) << "no notice row for status 2";
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    page->handleListLoadMoreEvent(nullptr);
    EXPECT_EQ(page->startIndex(), "81") << "the 20th transaction's id";

    // Three transactions are fewer than a page of 20, which ends the paging: 20 + 3 = 23 in the
    // list, and the footer says there is no more.
    page->handleUpdateToBeMatchAssets(waitEnvelope(waitReply(waitTransactions(3, 80))));
    EXPECT_EQ(page->calculateList().size(), 23u);
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);

    page->handleListLoadMoreEvent(nullptr);
    // An empty reply means "no records" only for a first page. Here the 23 transactions stay, and
    // the last row is still id 78, from 80 - 2.
    page->handleUpdateToBeMatchAssets(waitEnvelope(waitReply(nlohmann::json::array())));
    EXPECT_EQ(page->calculateList().size(), 23u) << "an empty next page keeps the list";
    EXPECT_FALSE(page->isShowNoRecordCell());
    EXPECT_EQ(rowNames(*page).back(), "78");
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);

    // A reload sets the cursor back to "-1", the value for a first page, so the old last id can't
    // leak into the new request.
    page->handleListLoadInitDataEvent(nullptr);
    EXPECT_EQ(page->startIndex(), "-1");
    page->handleUpdateToBeMatchAssets(waitEnvelope(waitReply(waitTransactions(2, 200))));
    EXPECT_EQ(page->calculateList().size(), 2u) << "a refresh replaces the list";

    // Five well-formed transactions under type 113 change nothing in the list, which keeps its
    // two, and the user gets a toast instead.
    page->handleUpdateToBeMatchAssets(waitEnvelope(waitReply(waitTransactions(5, 9)), 113));
    EXPECT_EQ(page->calculateList().size(), 2u) << "another type is refused";
    EXPECT_EQ(toastText(), "您请求的服务暂无响应");

    // A last transaction without an id sends an empty cursor; a non-object element is
    // skipped.
    auto odd = waitTransactions(1, 5);
    // The list now has three elements: a transaction with id 5, a plain string and an object
    // without an id. The string is dropped and the other two are kept, so the last one kept has no
    // id to page from.
    odd.push_back("not a transaction");
    odd.push_back({{"toBeMatch", "1.00"}});
    page->handleListLoadInitDataEvent(nullptr);
    page->handleUpdateToBeMatchAssets(waitEnvelope(waitReply(odd)));
    EXPECT_EQ(page->calculateList().size(), 2u);
    page->handleListLoadMoreEvent(nullptr);
    EXPECT_EQ(page->startIndex(), "");
}

// The badge shows while the campaign runs and opens the one-button dialog; a reply without
// the campaign keeps the last one's state.
TEST_F(QVHomeWaitToBeMatchPageTest, AllowanceBadgeOpensTheDialog) {
    auto page = loadedPage();
    // Kept in a variable because the same reply is sent three times, changed in its campaign part
    // each time.
    auto reply = waitReply(nlohmann::json::array());
    reply["activityInfo"] = {
        {"activityTitle", "待匹配补贴"},     {"activityDescription", "匹配前平台补贴收益"},
        {"netAssetValueText", "产品收益"},   {"netAssetValueYieldRate", "4.00%"},
        {"platformSubsidyText", "平台补贴"}, {"platformSubsidyYieldRate", "0.23%"},
        {"attention", "补贴每日发放"},       {"activityShowFlag", 1}};
    page->handleListLoadInitDataEvent(nullptr);
    page->handleUpdateToBeMatchAssets(waitEnvelope(reply));
    // Sends the same reply with the campaign taken out; the badge must still be visible in the
    // cell read afterwards.
    reply.erase("activityInfo");
    page->handleUpdateToBeMatchAssets(waitEnvelope(reply));
    auto head = cellAt<QVHomeTotalEarningsInfoCell>(*page->tableView(), 0);
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->activityImageView->isHidden());
    EXPECT_EQ(head->toalEarningsLabel->text(), "200.00");
    // The cell's labels are filled with this page's own figures: the nearWeek caption reads as
    // yesterday's earnings, and the nearMonth label shows sevenDayYield, 4.2350.
    EXPECT_EQ(head->nearWeekDescriptionLabel->text(), "昨日收益");
    EXPECT_EQ(head->nearMonthEarningsLabel->text(), "4.2350");

    // Runs the button's handler directly instead of sending a tap. The dialog is then expected as
    // the page's only child view controller.
    head->handleActivityEvent(*head->activityButton);
    ASSERT_EQ(page->childViewControllers().size(), 1u);
    auto dialog = std::dynamic_pointer_cast<QVDialogWithDetailedDescriptionViewController>(
        page->childViewControllers().front());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel->text(), "待匹配补贴");
    EXPECT_EQ(dialog->platformAllowanceRateLabel->text(), "0.23%");
    EXPECT_EQ(dialog->descriptionLabel->text(), "补贴每日发放");
    EXPECT_FALSE(dialog->singleButton->isHidden());
    EXPECT_EQ(dialog->singleButton->titleForState(ControlStateNormal), "我知道了");
    // Closing has two halves, leaving the parent controller and leaving the view tree, and both
    // are checked.
    dialog->singleButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(page->childViewControllers().empty());
    EXPECT_FALSE(dialog->view()->superview());

    // A campaign that is present with flag 0 hides the badge, unlike one that is absent. The cell
    // is fetched from the table again after the reply.
    reply["activityInfo"] = {{"activityShowFlag", 0}};
    page->handleUpdateToBeMatchAssets(waitEnvelope(reply));
    head = cellAt<QVHomeTotalEarningsInfoCell>(*page->tableView(), 0);
    EXPECT_TRUE(head->activityImageView->isHidden());
}

// One title or an empty second title gives the single button; two give the pair with the
// line; the card keeps 35-point margins on 320-point-wide screens.
TEST_F(QVHomeWaitToBeMatchPageTest, DialogLayouts) {
    struct Case {
        int sizeClass;
        const char* ok;
        const char* cancel;
        bool pair;
        double margin;
    };
    // The pair needs both titles: the first row has no cancel title and the last no OK title, and
    // each gets the single button. Size class 3 uses margins of 50, while 1 and 2 use 35.
    const Case cases[] = {
        {3, "我知道了", "", false, 50},
        {1, "确定", "取消", true, 35},
        {2, "", "取消", false, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeClass);
        // Set before the dialog is made, so that it finds this case's screen whenever it works out
        // its margins.
        Screen::mainScreen().setSizeClass(c.sizeClass);
        auto dialog = ViewController::make<QVDialogWithDetailedDescriptionViewController>();
        dialog->setDiaglogTitle("t", "", "a", "1%", "b", "2%", "d");
        dialog->setOKButtonTitle(c.ok, c.cancel);
        EXPECT_EQ(dialog->messageLabel->text(), "");
        EXPECT_EQ(dialog->okButton->isHidden(), !c.pair);
        EXPECT_EQ(dialog->cancelButton->isHidden(), !c.pair);
        EXPECT_EQ(dialog->verlineImageView->isHidden(), !c.pair);
        EXPECT_EQ(dialog->singleButton->isHidden(), c.pair);
        EXPECT_EQ(dialog->containerLeftLayoutConstraint->constant(), c.margin);
        EXPECT_EQ(dialog->containerRightLayoutConstraint->constant(), c.margin);
        // The single button reports through okButtonBlock too, so ok is 1 in every case, whichever
        // button was tapped.
        int ok = 0, cancel = 0;
        dialog->okButtonBlock = [&](Control&) { ++ok; };
        dialog->cancelButtonBlock = [&](Control&) { ++cancel; };
        (c.pair ? dialog->okButton : dialog->singleButton)
            ->sendActionsForControlEvents(ControlEventTouchUpInside);
        // Cancel is tapped on the same dialog after OK, so an OK tap must leave the cancel block
        // in place.
        if (c.pair) dialog->cancelButton->sendActionsForControlEvents(ControlEventTouchUpInside);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(cancel, c.pair ? 1 : 0);
    }
}

// Against qv-server: the waiting purchases of the last day, 20 then the rest by the last
// transaction id, under the ledger's waiting sum.
TEST_F(QVHomeWaitToBeMatchPageTest, PagesThroughTheWaitingPurchases) {
    startServerWithUser();
    // This purchase is three days old and so outside the waiting day. It must be missing from both
    // the list and the sum below.
    buy(500000, 3 * qvserver::kDayMs);
    // Amounts are in hundredths, so each of these shows as 1.00 and the 25 together as 25.00.
    // Their ages run from 25 seconds down to 1 second, which gives every purchase its own time.
    for (int i = 0; i < 25; ++i) buy(100, 1000 * (25 - i));
    auto page = push(ViewController::make<QVHomeWaitToBeMatchViewController>());
    // Pushing the page starts the first load by itself; the run loop has to turn until the first
    // 20 have arrived.
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->calculateList().size() == 20; }));
    auto head = cellAt<QVHomeTotalEarningsInfoCell>(*page->tableView(), 0);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->toalEarningsLabel->text(), "25.00");
    auto row = cellAt<QVHomeWaitToBeMatchCalculateStateCell>(*page->tableView(), 3);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->transactionAmountLabel->text(), "1.00");
    EXPECT_EQ(row->stateDescriptionLabel->text(), "匹配中");

    // Read before the footer refreshes, because the next page moves the end of the list.
    const std::string cursor = page->calculateList().back()->transactionId;
    page->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(qvRunLoopUntil([&] { return page->calculateList().size() == 25; }));
    auto request = server_->core().lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->params.value("startIndex", ""), cursor) << request->params.dump();
    EXPECT_EQ(request->params.value("count", ""), "20");
    // The second page brought 5 of a possible 20, so the footer has nothing more to fetch.
    EXPECT_EQ(page->refreshFooter()->state(), RefreshState::NoMoreData);
}

}  // namespace
