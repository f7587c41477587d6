// The trade records list against qv-server's ledger: paging by the records' own cursor,
// refresh, replies overtaken by a later request, the empty state, the rows' look, a
// visitor's screen and the back rule below the failure page.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "QVTradeRecords/Controller/QVTradeRecordDetailsController.h"
#include "QVTradeRecords/Controller/QVTradeRecordsViewController.h"
#include "QVTradeRecords/Model/QVTradeRecordsRequests.h"
#include "QVTradeRecords/View/QVTradeRecordTableViewCell.h"
#include "QVTradeResult/Controller/QVTradeResultFailViewController.h"
#include "platform/media/Image.h"
#include "tests/app/QVTradeRecords/QVTradeRecordsTestFixture.h"

using namespace platform::ui;

namespace {

class QVTradeRecordsListTest : public QVTradeRecordsTest {
  protected:
    // A user with `buys` purchases of 1.00, 2.00, ... and the list open on them.
    std::shared_ptr<QVTradeRecordsViewController> openListWithBuys(int buys, std::size_t rows) {
        startServerWithUser();
        for (int i = 1; i <= buys; ++i) postTrade("buy", 100 * i);
        auto page = push(ViewController::make<QVTradeRecordsViewController>());
        EXPECT_TRUE(qvRunLoopUntil([&] { return page->itemList().size() == rows; }));
        return page;
    }
    // Runs the main loop until the server has answered `requests` page requests and a
    // while longer, so a late reply would have been handled too.
    void waitForReplies(std::size_t requests) {
        EXPECT_TRUE(qvRunLoopUntil([&] {
            std::size_t answered = 0;
            for (const auto& r : server_->core().requests())
                if (r.path == std::string("/app/") + KQVTradeRecordsPath && r.httpStatus != 0)
                    ++answered;
            return answered >= requests;
        }));
        EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
        settle();
    }
};

// The first page asks for cursor 0, 20 records, all categories; a full page leaves the
// footer idle and a load-more sends the last record's own cursor; a short page ends the
// list with the server's tip; a refresh starts over and replaces the rows.
TEST_F(QVTradeRecordsListTest, PagesByTheRecordsOwnCursor) {
    auto page = openListWithBuys(23, 20);
    ASSERT_EQ(queriesTo(KQVTradeRecordsPath).size(), 1u);
    EXPECT_EQ(queriesTo(KQVTradeRecordsPath)[0], "count=20&dataType=0&startIndex=0");
    EXPECT_EQ(page->recordAt(0)->tradeAmount, "+23.00") << "newest first, exact text";
    auto footer = footerOf(*page);
    ASSERT_TRUE(footer);
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->state(), RefreshState::Idle);

    const int cursor = static_cast<int>(page->recordAt(19)->startIndex);
    EXPECT_EQ(page->startIndex(), cursor);
    footer->beginRefreshing();
    waitForReplies(2);
    EXPECT_EQ(queriesTo(KQVTradeRecordsPath).back(),
              "count=20&dataType=0&startIndex=" + std::to_string(cursor));
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    EXPECT_EQ(footer->titleForState(RefreshState::NoMoreData), "没有更多记录了");
    EXPECT_EQ(page->recordAt(22)->tradeAmount, "+1.00");

    const auto sent = queriesTo(KQVTradeRecordsPath).size();
    page->handleListLoadInitDataEvent(nullptr);
    page->handleListLoadInitDataEvent(nullptr);  // a reload is running: nothing more is sent
    waitForReplies(3);
    EXPECT_EQ(queriesTo(KQVTradeRecordsPath).size(), sent + 1);
    EXPECT_EQ(queriesTo(KQVTradeRecordsPath).back(), "count=20&dataType=0&startIndex=0");
    EXPECT_FALSE(page->isLoadingNewData());
}

// A load-more still in flight when a reload (pull or filter choice) is sent must not add
// its page to the reloaded list, whichever reply comes first: rows never appear twice.
TEST_F(QVTradeRecordsListTest, AReplyOvertakenByALaterRequestIsDropped) {
    auto page = openListWithBuys(23, 20);
    page->handleListLoadMoreEvent(nullptr);
    page->handleListLoadInitDataEvent(nullptr);
    waitForReplies(3);
    EXPECT_EQ(page->itemList().size(), 20u);
    EXPECT_EQ(page->recordAt(0)->tradeAmount, "+23.00");
    EXPECT_FALSE(page->isLoadingNewData());

    page->handleListLoadMoreEvent(nullptr);
    page->handleChooseTradeTypeClose(true,
                                     nlohmann::json{{"categoryId", "1"}, {"barTitle", "买入"}});
    waitForReplies(5);
    EXPECT_EQ(page->itemList().size(), 20u);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < page->itemList().size(); ++i)
        ids.push_back(page->recordAt(i)->tradeRecordId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "no record twice";
    // Both requests are in flight at once, so the server may see them in either order.
    const auto queries = queriesTo(KQVTradeRecordsPath);
    ASSERT_GE(queries.size(), 2u);
    EXPECT_TRUE(std::find(queries.end() - 2, queries.end(), "count=20&dataType=1&startIndex=0") !=
                queries.end());
}

// Applying replies directly: the footer's end title, the empty state's three lines, a reply
// that is no dictionary, and what a reload replaces.
TEST_F(QVTradeRecordsListTest, RepliesFillTheListAndTheEmptyState) {
    platform::HttpClient::setOffline(true);
    auto page = push(ViewController::make<QVTradeRecordsViewController>());  // a visitor
    platform::HttpClient::setOffline(false);
    auto records = [](int n) {
        auto list = nlohmann::json::array();
        for (int i = 0; i < n; ++i)
            list.push_back({{"tradeRecordId", "r" + std::to_string(i)},
                            {"tradeAmount", "100.00"},
                            {"startIndex", 500 - i}});
        return list;
    };
    page->handleUpdateList(nlohmann::json{{"recordList", records(21)}, {"loadAllDataTip", "完"}});
    auto footer = footerOf(*page);
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData) << "more than a page also ends it";
    EXPECT_EQ(footer->titleForState(RefreshState::NoMoreData), "完");
    EXPECT_EQ(page->startIndex(), 480);
    page->handleUpdateList(nlohmann::json{{"recordList", records(3)}});
    EXPECT_EQ(footer->titleForState(RefreshState::NoMoreData), "完") << "kept without a tip";
    EXPECT_EQ(page->itemList().size(), 24u);
    EXPECT_TRUE(page->backgroundView()->isHidden());

    page->setIsLoadingNewData(true);
    page->handleUpdateList(nlohmann::json{{"recordList", nlohmann::json::array()},
                                          {"noDataTips", "暂无交易记录"},
                                          {"loadAllDataDescription", "<b>一</b>##二##三"}});
    EXPECT_TRUE(page->itemList().empty());
    EXPECT_FALSE(page->backgroundView()->isHidden());
    EXPECT_TRUE(footer->isHidden()) << "no end line left under the empty page";
    EXPECT_EQ(page->noDataTitleLabel()->text(), "暂无交易记录");
    EXPECT_EQ(page->noDataSubTitleLabel()->text(), "一");
    EXPECT_EQ(page->noDataDescriptionLabel()->text(), "二");

    page->handleUpdateList(nlohmann::json("not a dictionary"));
    EXPECT_EQ(page->noDataTitleLabel()->text(), "");
    EXPECT_EQ(page->noDataSubTitleLabel()->text(), "");
    EXPECT_TRUE(footer->isHidden()) << "still nothing to list";

    page->setIsLoadingNewData(true);
    page->handleUpdateList(nlohmann::json{{"recordList", records(2)}});
    EXPECT_FALSE(footer->isHidden()) << "rows bring the end line back";
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    EXPECT_TRUE(page->backgroundView()->isHidden());
}

// Gold status text with the light-yellow arrow only for status 3, also in a reused cell;
// "元" amounts right-aligned; the last row without its separator, shown again after more.
TEST_F(QVTradeRecordsListTest, RowsLook) {
    platform::HttpClient::setOffline(true);
    auto page = push(ViewController::make<QVTradeRecordsViewController>());
    platform::HttpClient::setOffline(false);
    page->handleUpdateList(nlohmann::json{{"recordList",
                                           {{{"tradeTitle", "提现"},
                                             {"tradeAmount", "50.00元"},
                                             {"tradeStatus", 3},
                                             {"tradeStatusDescription", "处理中"},
                                             {"tradeDate", "2026-12-17 10:00"}},
                                            {{"tradeTitle", "买入"},
                                             {"tradeAmount", "+1.00"},
                                             {"tradeStatus", 1},
                                             {"tradeStatusDescription", "交易成功"}}}}});
    auto first = cellAt<QVTradeRecordTableViewCell>(*page->tableView(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->descriptionLabel()->textColor(), Color::fromARGB(0xFFC8A556));
    EXPECT_EQ(first->rightArrowImageView()->image(),
              platform::media::Image::named("icon_home_rightarrow_lightyellow"));
    EXPECT_EQ(first->moneyLabel()->textAlignment(), TextAlignment::Right);
    EXPECT_EQ(first->moneyLabel()->text(), "50.00元");
    EXPECT_FALSE(first->lineView()->isHidden());
    EXPECT_EQ(first->reuseIdentifier(), "QVTradeRecordTableViewCellIdentifier");
    page->tableView()->reloadData();
    auto last = cellAt<QVTradeRecordTableViewCell>(*page->tableView(), 1);
    EXPECT_EQ(last->descriptionLabel()->textColor(), Color::fromARGB(0xFF878787));
    EXPECT_EQ(last->rightArrowImageView()->image(),
              platform::media::Image::named("icon_home_rightarrow_lightgray"));
    EXPECT_TRUE(last->lineView()->isHidden());
    page->handleUpdateList(nlohmann::json{{"recordList", {{{"tradeTitle", "买入"}}}}});
    EXPECT_FALSE(cellAt<QVTradeRecordTableViewCell>(*page->tableView(), 1)->lineView()->isHidden());
}

// A visitor's screen sends nothing and a pull ends at once.
TEST_F(QVTradeRecordsListTest, AVisitorSendsNothing) {
    startServerWithUser();
    QVUserAccount::sharedUserAccount().clearUserAccount();
    auto page = push(ViewController::make<QVTradeRecordsViewController>());
    page->refreshHeader()->beginRefreshing();
    settle();
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    EXPECT_FALSE(page->isLoadingNewData());
    EXPECT_TRUE(queriesTo(KQVTradeRecordsPath).empty());
}

// A row opens its detail with the record's id, type and title; back from the list opened
// by the failure page goes to the root, from anywhere else one screen back.
TEST_F(QVTradeRecordsListTest, RowTapAndBack) {
    auto page = openListWithBuys(1, 1);
    page->tableView_didSelectRowAtIndexPath(*page->tableView(), IndexPath::indexPathForRow(0, 0));
    settle();
    auto detail = topAs<QVTradeRecordDetailsController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->tradeRecordId(), page->recordAt(0)->tradeRecordId);
    EXPECT_EQ(detail->tradeType(), 1u);
    EXPECT_EQ(detail->pageTitleStr(), std::optional<std::string>("交易详情"));
    EXPECT_FALSE(detail->planRecordId());
    detail->handleBackEvent(nullptr);
    settle();
    EXPECT_EQ(top(), page);
    page->handleBackEvent(nullptr);
    settle();
    EXPECT_EQ(top(), main_);

    auto fail = push(ViewController::make<QVTradeResultFailViewController>());
    fail->handleViewTradeRecordsEvent(nullptr);
    settle();
    auto list = topAs<QVTradeRecordsViewController>();
    ASSERT_TRUE(list);
    list->handleBackEvent(nullptr);
    settle();
    EXPECT_EQ(top(), main_);
    EXPECT_EQ(root_->viewControllers().size(), 1u);
}

// The records' own readings: the detail title's default, the no-data texts, and the
// request's parameters with no category.
TEST_F(QVTradeRecordsListTest, RecordReadings) {
    struct Row {
        nlohmann::json record;
        std::optional<std::string> pageTitle;
    };
    const Row rows[] = {
        {{{"pageTitle", "提现详情"}}, "提现详情"}, {{{"pageTitle", ""}}, ""},
        {{{"pageTitle", nullptr}}, "交易详情"},    {{{"pageTitle", 7}}, "7"},
        {nlohmann::json::object(), std::nullopt},
    };
    for (const auto& row : rows) {
        auto item = QVTradeRecordItem::fromJSON(row.record);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->pageTitle, row.pageTitle) << row.record.dump();
    }
    auto parser = QVTradeRecordParser::jsonParserWithSelfClass();
    parser->setDataDictionary(nlohmann::json{{"loadAllDataDescription", "只有一段"},
                                             {"noDataTips", 5},
                                             {"recordList", {1, {{"tradeTitle", "x"}}}}});
    EXPECT_EQ(parser->itemList().size(), 1u) << "elements that are no objects are skipped";
    EXPECT_EQ(parser->noDataItem()->noDataTips, "5");
    EXPECT_EQ(parser->noDataItem()->noDataSubTitle, "只有一段");
    EXPECT_EQ(parser->noDataItem()->noDataDescription, "");
    EXPECT_FALSE(parser->loadAllDataTip());
    auto request = QVTradeRecordRequest::initWithStartIndex(0, 20, std::nullopt);
    EXPECT_EQ(*request->requestParameters(),
              (nlohmann::json{{"startIndex", 0}, {"count", 20}, {"dataType", ""}}));
}

}  // namespace
